// Without an output option velkor24-decode prints a summary of what it loaded.

#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

namespace velkor::test {
namespace {

// The expected text lists a.kss before b.kss, although b.kss is named first on the command line.
TEST(DecodeSummary, CountsEachFileAndGivesTotalsAndReceptionSpan) {
    ScratchFolder folder;
    // Six frames: both timestamps count as frames, {0x00, 0x01} is counted but is neither a beacon
    // nor skipped, and only the 600-byte frame, over 513, is skipped.
    folder.Write("b.kss", Concat({TimestampFrame("2018-12-03 10:20:30Z"), Frame(Kind0BodyWithChannel0(1)),
                                  Frame({0x00, 0x01}), Frame(Bytes(600, 0x00)),
                                  TimestampFrame("2018-12-03 10:25:00Z"), Frame(Kind1BodyWithChannel38(1))}));
    // Three frames: one timestamp and two kind-0 beacons.
    folder.Write("a.kss", Concat({TimestampFrame("2018-12-03 10:22:00Z"), Frame(Kind0BodyWithChannel0(1)),
                                  Frame(Kind0BodyWithChannel0(2))}));
    const ProcessResult run = RunDecoder({"b.kss", "a.kss"}, {folder.Path().string(), std::nullopt});

    EXPECT_EQ(run.exitStatus, 0) << "an over-long frame alone is no failure";
    // Totals add the files (6 + 3 = 9 frames). The span runs from the earliest time in any file
    // (10:20:30 in b.kss) to the latest (10:25:00), with a.kss's 10:22:00 inside it.
    EXPECT_EQ(run.out, "a.kss: 3 frames, 2 kind-0 beacons, 0 kind-1 beacons, 0 frames skipped\n"
                       "b.kss: 6 frames, 1 kind-0 beacon, 1 kind-1 beacon, 1 frame skipped\n"
                       "  b.kss: 1 frame longer than 513 bytes skipped\n"
                       "total: 2 recordings, 9 frames, 3 kind-0 beacons, 1 kind-1 beacon, 1 frame skipped\n"
                       "reception time: 2018-12-03 10:20:30 to 2018-12-03 10:25:00\n");
}

// The missing file still counts among the 2 recordings. With no timestamp frame anywhere, the span
// reads "none".
TEST(DecodeSummary, NamesUnreadableFileAndSaysWhenNoTimeWasReceived) {
    ScratchFolder folder;
    folder.Write("a.kss", Frame(Kind0BodyWithChannel0(1)));
    const ProcessResult run = RunDecoder({"a.kss", "gone.kss"}, {folder.Path().string(), std::nullopt});

    // An unreadable recording alone makes the exit status 1.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "a.kss: 1 frame, 1 kind-0 beacon, 0 kind-1 beacons, 0 frames skipped\n"
                       "gone.kss: cannot be read (No such file or directory); skipped\n"
                       "total: 2 recordings, 1 frame, 1 kind-0 beacon, 0 kind-1 beacons, 0 frames skipped\n"
                       "reception time: none\n");
}

// The generator's recordings: whatever else they hold, their beacons are all counted.
TEST(DecodeSummary, CountsEveryBeaconOfGeneratedRecordings) {
    ScratchFolder folder;
    synth::SynthOptions options;
    options.kind0Beacons = 7;
    options.kind1Beacons = 4;
    folder.Write("gen.kss", synth::MakeRecording(options));
    const ProcessResult run = RunDecoder({"gen.kss"}, {folder.Path().string(), std::nullopt});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Matching the tail of the gen.kss line together with the start of the total line pins the
    // counts to that file while ignoring its frame count.
    EXPECT_NE(run.out.find(", 7 kind-0 beacons, 4 kind-1 beacons, 0 frames skipped\ntotal: 1 recording, "),
              std::string::npos)
        << run.out;
}

} // namespace
} // namespace velkor::test
