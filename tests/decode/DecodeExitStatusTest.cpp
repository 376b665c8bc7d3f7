// Exit status and standard error of velkor24-decode: 0 when everything loaded, 1 when a
// recording could not be read or a table filled up (outputs are still written, unless no
// recording could be read at all), 2 for a usage error (one line, nothing loaded or written).

#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace velkor::test {
namespace {

// Each beacon gets channel 0 = i + 1 (1..count), so the frames differ. The uint16 cast holds
// because count stays at most 1001 here.
Bytes Kind0Beacons(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const Bytes frame = Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(i + 1)));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// csvLines counts every line of out.csv. Two one-beacon files give 3, so it is one line per record
// plus one.
struct ExitCase {
    std::string title;
    std::vector<std::pair<std::string, Bytes>> recordings; // written into the folder first
    std::vector<std::string> arguments;                    // run inside the folder
    int exitStatus;
    std::string err;                     // all of standard error
    std::optional<std::size_t> csvLines; // lines of out.csv; nullopt: no out.csv at all
};

class DecodeExitStatus : public ::testing::TestWithParam<ExitCase> {};

TEST_P(DecodeExitStatus, ReportsOnStandardErrorAndStillWritesOutputs) {
    const ExitCase& c = GetParam();
    ScratchFolder folder;
    for (const auto& [name, bytes] : c.recordings)
        folder.Write(name, bytes);
    // The scratch folder is passed as where the decoder runs, so relative names such as a.kss and
    // out.csv resolve inside it.
    const ProcessResult run = RunDecoder(c.arguments, {folder.Path().string(), std::nullopt});

    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // err is matched whole, so any extra warning line fails the case.
    EXPECT_EQ(run.err, c.err);
    // When no out.csv is expected, standard output must also be empty. Usage text and failures go
    // only to standard error.
    if (c.csvLines) {
        EXPECT_EQ(Lines(folder.Read("out.csv")).size(), *c.csvLines);
    } else {
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.csv"));
        EXPECT_EQ(run.out, "") << "the usage goes to standard error";
    }
}

// One framed beacon, shared by most cases, so each file written with it adds one record.
const Bytes kOneBeacon = Kind0Beacons(1);

// The over-long frame (600 bytes, over 513) is only reported, and the beacons on both sides of it
// still load: 2 records plus one gives 3 lines. Pictures, text and empty files are told apart but
// exit 0. A missing file exits 1 while the readable ones are still written.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeExitStatus,
    ::testing::Values(
        ExitCase{"every_file_loaded",
                 {{"a.kss", kOneBeacon}, {"b.kss", kOneBeacon}},
                 {"--csv", "out.csv", "a.kss", "b.kss"},
                 0,
                 "",
                 3},
        ExitCase{"over_long_frame_reported_only",
                 {{"long.kss", Concat({kOneBeacon, Frame(Bytes(600, 0x00)), kOneBeacon})}},
                 {"--csv", "out.csv", "long.kss"},
                 0,
                 "velkor24-decode: long.kss: frame at byte 100 is 600 bytes long, over 513; skipped\n",
                 3},
        // A file that is no recording is told as what it is; it loads (nothing) all the same.
        ExitCase{"picture_told_as_one",
                 {{"photo.kss",
                   Concat({Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, Frame(Bytes(600, 0x00))})}},
                 {"--csv", "out.csv", "photo.kss"},
                 0,
                 "velkor24-decode: photo.kss is a PNG picture, not a KISS recording\n",
                 1},
        ExitCase{
            "text_told_as_no_recording",
            {{"notes.kss", Bytes(3000, 'n')}},
            {"--csv", "out.csv", "notes.kss"},
            0,
            "velkor24-decode: notes.kss does not look like a KISS recording: no beacon, 100% of its 3 KB "
            "outside frames\n",
            1},
        ExitCase{"empty_file_told",
                 {{"empty.kss", Bytes{}}, {"a.kss", kOneBeacon}},
                 {"--csv", "out.csv", "empty.kss", "a.kss"},
                 0,
                 "velkor24-decode: empty.kss is empty: no frames, no beacons\n",
                 2},
        ExitCase{"missing_file_skipped",
                 {{"good.kss", kOneBeacon}},
                 {"--csv", "out.csv", "good.kss", "absent.kss"},
                 1,
                 "velkor24-decode: absent.kss: cannot be read (No such file or directory); skipped\n",
                 2},
        ExitCase{
            "table_full_stops_load",
            {{"full.kss", Kind0Beacons(1001)}, {"later.kss", kOneBeacon}},
            {"later.kss", "full.kss", "--csv", "out.csv"},
            1,
            "velkor24-decode: full.kss: the kind-0 table is full (1000 records); loading stopped at byte " +
                std::to_string(Kind0Beacons(1000).size() + 1) +
                "\nvelkor24-decode: later.kss: not loaded, since a record table filled up before it\n",
            1001},
        ExitCase{"no_file_readable_writes_nothing",
                 {},
                 {"--csv", "out.csv", "gone.kss", "lost.kss"},
                 1,
                 "velkor24-decode: gone.kss: cannot be read (No such file or directory); skipped\n"
                 "velkor24-decode: lost.kss: cannot be read (No such file or directory); skipped\n"
                 "velkor24-decode: none of the recordings could be read; nothing was written\n",
                 std::nullopt},
        ExitCase{"bad_decimal_separator",
                 {{"a.kss", kOneBeacon}},
                 {"--csv", "out.csv", "--decimal-separator", ";", "a.kss"},
                 2,
                 "velkor24-decode: --decimal-separator: must be \".\" or \",\", not \";\"; see --help\n",
                 std::nullopt},
        ExitCase{"no_recording",
                 {},
                 {"--csv", "out.csv"},
                 2,
                 "velkor24-decode: RECORDING is required; see --help\n",
                 std::nullopt},
        ExitCase{
            "report_number_zero",
            {{"a.kss", kOneBeacon}},
            {"--report", "0", "r.tlm", "--csv", "out.csv", "a.kss"},
            2,
            "velkor24-decode: --report: N must be a record number from 1 to 1000, not \"0\"; see --help\n",
            std::nullopt},
        ExitCase{"report_without_file",
                 {{"a.kss", kOneBeacon}},
                 {"a.kss", "--csv", "out.csv", "--report", "1"},
                 2,
                 "velkor24-decode: --report: 2 required N FILE missing; see --help\n",
                 std::nullopt},
        ExitCase{"unknown_option",
                 {{"a.kss", kOneBeacon}},
                 {"--tlm", "--csv", "out.csv", "a.kss"},
                 2,
                 "velkor24-decode: unknown option --tlm; see --help\n",
                 std::nullopt},
        ExitCase{"recording_named_like_an_option",
                 {{"-x.kss", kOneBeacon}},
                 {"--csv", "out.csv", "-x.kss"},
                 2,
                 "velkor24-decode: unknown option -x.kss; to name a recording that starts with \"-\", put -- "
                 "before it; see --help\n",
                 std::nullopt},
        ExitCase{"recording_after_double_dash",
                 {{"-x.kss", kOneBeacon}},
                 {"--csv", "out.csv", "--", "-x.kss"},
                 0,
                 "",
                 2}),
    [](const auto& info) { return info.param.title; });

} // namespace
} // namespace velkor::test
