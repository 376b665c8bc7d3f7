/*
 * Tests how FrameDispatcher::LoadContent and LoadRecordings report trouble: frames over the
 * 513-byte body limit, a full record table, unreadable paths, a progress callback that cancels,
 * and a FIFO refused by the load options. Each test builds content with the synth helpers and
 * loads it into a fresh TelemetryStore. It then checks the LoadResult counters, the issues (kind,
 * path, offset, message), the problem summary, the store's tables and the dispatcher's debug
 * listing. The beforeFile and afterFile hooks show which files LoadRecordings attempted and in
 * what order.
 */
#include "ScratchDir.h"
#include "SynthRecording.h"
#include "TextLines.h"
#include "intake/RecordingFile.h"
#include "intake/RecordingLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// A kind-0 beacon whose channel 0 holds value, so records can be told apart.
synth::Bytes Kind0(int value) {
    synth::Bytes body = synth::Kind0Body();
    // The stored record shows this value as Values[0], which is how later checks tell the beacons
    // apart.
    synth::PutLE(body, 8, 2, static_cast<std::uint64_t>(value));
    return body;
}

// An over-long frame is skipped, counted and reported where it stands; the frames after it
// still load. A body of 513 bytes is the longest that fits and is listed.
TEST(FrameTooLong, IsSkippedReportedAndTheLoadGoesOn) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    synth::Bytes content;
    synth::AppendKissFrame(content, Kind0(1));
    // The issue's offset is the first byte of the body, not the FEND that opens the frame.
    const std::size_t longAt = content.size() + 1; // after its opening FEND
    synth::AppendKissFrame(content, synth::Bytes(514, 0x00));
    synth::AppendKissFrame(content, synth::Bytes(513, 0x00));
    synth::AppendKissFrame(content, Kind0(2));

    // The path is given only as text here; it appears in every issue message and in the summary.
    const LoadResult result = dispatcher.LoadContent(content, "/rec/pass.kss");

    EXPECT_EQ(result.tooLong, 1u);
    // frames counts all four frames, the skipped one included, while kind0 counts only the two
    // beacons.
    EXPECT_EQ(result.frames, 4u);
    EXPECT_EQ(result.kind0, 2u);
    EXPECT_FALSE(result.tableFull);
    EXPECT_TRUE(result.HasProblems());
    ASSERT_EQ(store.Kind0Records.Count(), 2);
    // Records are numbered from 1, so Record(2) is the beacon that comes after both long frames.
    EXPECT_EQ(store.Kind0Records.Record(2)->Values[0], 2);
    // listed: the two beacons and the 513-byte frame, not the 514-byte one
    EXPECT_EQ(CrLfLines(dispatcher.DebugListing()).size(), 3u);
    // A listing line numbered 512 shows the 513-byte body was listed through its last byte; the
    // absence of any "513 | " shows the 514-byte one was not.
    EXPECT_NE(dispatcher.DebugListing().find("\r\n512 | 00 "), std::string::npos);
    EXPECT_EQ(dispatcher.DebugListing().find("513 | "), std::string::npos);

    ASSERT_EQ(result.issues.size(), 1u);
    const LoadIssue& issue = result.issues[0];
    EXPECT_EQ(issue.kind, LoadIssue::Kind::FrameTooLong);
    EXPECT_EQ(issue.path, "/rec/pass.kss");
    EXPECT_EQ(issue.offset, longAt);
    EXPECT_EQ(issue.message, "/rec/pass.kss: frame at byte " + std::to_string(longAt) +
                                 " is 514 bytes long, over 513; skipped");
    // The summary gives a count, not each issue, with "frame" singular for one.
    EXPECT_EQ(result.ProblemSummary(), "/rec/pass.kss: 1 frame longer than 513 bytes skipped");
}

TEST(FrameTooLong, ManyAreAllCountedButReportedOnlyUpToTheLimit) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    synth::Bytes content;
    // Five more than the issue limit, each body of 600 bytes and so over 513.
    const std::size_t many = LoadResult::kMaxIssues + 5;
    for (std::size_t i = 0; i < many; ++i)
        synth::AppendKissFrame(content, synth::Bytes(600, 0x01));

    const LoadResult result = dispatcher.LoadContent(content, "x.kss");

    EXPECT_EQ(result.tooLong, many);
    // Counting goes on past the limit while the issue list stops at kMaxIssues; the summary uses
    // the full count with the plural "frames".
    EXPECT_EQ(result.issues.size(), LoadResult::kMaxIssues);
    EXPECT_EQ(result.ProblemSummary(),
              "x.kss: " + std::to_string(many) + " frames longer than 513 bytes skipped");
    // No over-long frame reaches the listing, so with nothing else in the content it stays empty.
    EXPECT_EQ(dispatcher.DebugListing(), "");
}

struct FullCase {
    const char* name;
    RecordKind kind;
    // The table's name as it appears in the TableFull message.
    const char* table;
};

void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.table;
}

class TableFull : public testing::TestWithParam<FullCase> {};

// The 1001st beacon of a kind is listed but not stored, and nothing after it is processed.
TEST_P(TableFull, StopsTheLoadAndNamesTheTableAndFile) {
    const FullCase& c = GetParam();
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    const bool kind0 = c.kind == RecordKind::Kind0;
    synth::Bytes content;
    // Values 1 through kCapacity fill the table exactly; the next beacon of this kind is the first
    // one refused.
    for (int i = 1; i <= RecordTable::kCapacity; ++i) {
        synth::Bytes body = kind0 ? synth::Kind0Body() : synth::Kind1Body();
        synth::PutLE(body, 8, 2, static_cast<std::uint64_t>(i));
        synth::AppendKissFrame(content, body);
    }
    // fullAt is the body offset of the refused beacon, just after its opening FEND.
    const std::size_t fullAt = content.size() + 1;
    // For kind 0 the refused beacon carries 7777, so a stored overwrite would be visible; for kind
    // 1 it keeps the body's defaults.
    synth::AppendKissFrame(content, kind0 ? Kind0(7777) : synth::Kind1Body());
    synth::AppendKissFrame(content, kind0 ? synth::Kind1Body() : synth::Kind0Body()); // not reached
    synth::AppendKissFrame(content, synth::TimestampBody("2026-03-14 10:00:00Z"));    // not reached

    const LoadResult result = dispatcher.LoadContent(content, "/rec/full.kss");

    const RecordTable& full = store.Table(c.kind);
    const RecordTable& other = store.Table(kind0 ? RecordKind::Kind1 : RecordKind::Kind0);
    EXPECT_EQ(full.Count(), RecordTable::kCapacity);
    // For a kind-1 body, the value written at offset 8 is read back as Values[36]. The last record
    // still holding 1000 shows the refused beacon replaced nothing.
    EXPECT_EQ(full.Record(1000)->Values[kind0 ? 0 : 36], 1000);
    EXPECT_EQ(other.Count(), 0);
    // The timestamp frame comes after the stop and is never processed, so no receive time is set.
    EXPECT_EQ(dispatcher.CurrentRxTime(), "");
    // That is 1000 stored beacons plus the refused one; the two frames after it are missing from
    // the listing.
    EXPECT_EQ(CrLfLines(dispatcher.DebugListing()).size(), 1001u); // the refused beacon is listed
    EXPECT_TRUE(result.tableFull);
    // frames counts up to and including the refused beacon, and nothing after it.
    EXPECT_EQ(result.frames, 1001u);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].kind, LoadIssue::Kind::TableFull);
    EXPECT_EQ(result.issues[0].offset, fullAt);
    const std::string message = "/rec/full.kss: the " + std::string(c.table) +
                                " table is full (1000 records); loading stopped at byte " +
                                std::to_string(fullAt);
    EXPECT_EQ(result.issues[0].message, message);
    // With exactly one issue, the summary is that issue's message unchanged.
    EXPECT_EQ(result.ProblemSummary(), message);
}

// The name field becomes the test name, and table is the text expected in the message.
INSTANTIATE_TEST_SUITE_P(Kinds, TableFull,
                         testing::Values(FullCase{"Kind0", RecordKind::Kind0, "kind-0"},
                                         FullCase{"Kind1", RecordKind::Kind1, "kind-1"}),
                         [](const testing::TestParamInfo<FullCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LoadRecordings, AFullTableStopsBeforeLaterFiles) {
    ScratchDir dir;
    synth::Bytes full;
    // The loop runs from 0 to kCapacity inclusive, giving kCapacity + 1 beacons, so a.kss alone
    // overflows the kind-0 table.
    for (int i = 0; i <= RecordTable::kCapacity; ++i)
        synth::AppendKissFrame(full, Kind0(i));
    const std::string first = dir.Write("a.kss", full);
    const std::string second = dir.Write("b.kss", synth::KissFrame(synth::Kind1Body()));
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    std::vector<std::string> seen;

    const std::vector<LoadResult> results = LoadRecordings(
        dispatcher, {first, second},
        {.beforeFile = [&](const std::string& path) { seen.push_back(path); }, .afterFile = {}});

    // A full table ends the whole run: only a.kss has a result, beforeFile never saw b.kss, and
    // its kind-1 beacon was never stored.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].tableFull);
    EXPECT_EQ(seen, std::vector<std::string>{first});
    EXPECT_EQ(store.Kind1Records.Count(), 0);
}

// A path that does not exist and a folder are reported with the system's reason and
// skipped; the files after them still load.
TEST(LoadRecordings, UnreadableFilesAreReportedAndSkipped) {
    ScratchDir dir;
    const std::string first = dir.Write("a.kss", synth::KissFrame(Kind0(1)));
    // File only forms a path here and nothing is written, so this recording does not exist.
    const std::string missing = dir.File("missing.kss");
    const std::string folder = dir.File("folder.kss");
    std::filesystem::create_directory(folder);
    const std::string last = dir.Write("z.kss", synth::KissFrame(Kind0(2)));
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    std::vector<std::string> after;

    const std::vector<LoadResult> results = LoadRecordings(
        dispatcher, {first, missing, folder, last}, {.beforeFile = {}, .afterFile = [&](const LoadResult& r) {
                                                         after.push_back(r.ProblemSummary());
                                                     }});

    ASSERT_EQ(results.size(), 4u);
    // Both readable files load even though two unreadable paths stand between them.
    EXPECT_EQ(store.Kind0Records.Count(), 2);
    EXPECT_EQ(store.Kind0Records.Record(2)->Values[0], 2);
    // The text in parentheses is the system's own error string, so these expectations follow the
    // platform's wording.
    const std::string missingMessage = missing + ": cannot be read (No such file or directory); skipped";
    const std::string folderMessage = folder + ": cannot be read (Is a directory); skipped";
    // afterFile runs for each of the four paths, readable or not, and a file without problems
    // gives an empty summary.
    EXPECT_EQ(after, (std::vector<std::string>{"", missingMessage, folderMessage, ""}));
    for (const std::size_t i : {1u, 2u}) {
        EXPECT_TRUE(results[i].unreadable);
        EXPECT_TRUE(results[i].HasProblems());
        EXPECT_EQ(results[i].frames, 0u);
        ASSERT_EQ(results[i].issues.size(), 1u);
        EXPECT_EQ(results[i].issues[0].kind, LoadIssue::Kind::Unreadable);
        EXPECT_EQ(results[i].issues[0].path, i == 1 ? missing : folder);
    }
    EXPECT_FALSE(results[3].unreadable);
}

// A load the progress callback ends keeps what was dispatched before it, and the files after
// it are not attempted.
TEST(LoadRecordings, ACancelEndsTheLoadAfterThatFile) {
    ScratchDir dir;
    synth::SynthOptions options;
    options.kind0Beacons = 200;
    // The beacons and filler make a file large enough to need more than two read blocks, so the
    // callback gets its second call.
    options.fillerBytes = 3'000'000;
    const std::string first = dir.Write("a.kss", synth::MakeRecording(options));
    const std::string second = dir.Write("b.kss", synth::KissFrame(Kind0(1)));
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    std::vector<std::string> seen;
    std::vector<std::uint64_t> reported;
    LoadOptions load;
    load.progress = [&](std::uint64_t done, std::uint64_t total) {
        reported.push_back(done);
        EXPECT_EQ(total, std::filesystem::file_size(first));
        // Returns true on the first call and false on the second, so the load is cancelled after
        // two full blocks.
        return reported.size() < 2;
    };

    const std::vector<LoadResult> results = LoadRecordings(
        dispatcher, {first, second},
        {.beforeFile = [&](const std::string& path) { seen.push_back(path); }, .afterFile = {}}, load);

    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].cancelled);
    // A cancel by itself does not count as a problem.
    EXPECT_FALSE(results[0].HasProblems());
    // done grows by one full block per call, and bytes equals what had been read when the cancel
    // came.
    EXPECT_EQ(reported,
              (std::vector<std::uint64_t>{RecordingFile::kMaxBlockSize, 2 * RecordingFile::kMaxBlockSize}));
    EXPECT_EQ(results[0].bytes, 2 * RecordingFile::kMaxBlockSize);
    EXPECT_EQ(seen, std::vector<std::string>{first});
    EXPECT_GT(store.Kind0Records.Count(), 0);
    // Some beacons from the blocks read before the cancel were kept, but not all 200.
    EXPECT_LT(store.Kind0Records.Count(), 200);
}

// The options reach every file: a FIFO among the recordings is refused at once, without
// being opened for reading, and the file after it still loads.
TEST(LoadRecordings, TheOptionsHoldForEveryFile) {
    ScratchDir dir;
    const std::string fifo = dir.File("fifo.kss");
    // The test cannot go on where a FIFO cannot be made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string last = dir.Write("z.kss", synth::KissFrame(Kind0(2)));
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    LoadOptions load;
    // Without this option, opening the FIFO for reading could block while it waits for a writer.
    load.regularFilesOnly = true;

    // Empty hooks, since only the results and the store are checked.
    const std::vector<LoadResult> results = LoadRecordings(dispatcher, {fifo, last}, {}, load);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].unreadable);
    EXPECT_EQ(results[0].ProblemSummary(),
              fifo + ": cannot be read (it is a FIFO, not a recording file); skipped");
    EXPECT_EQ(store.Kind0Records.Count(), 1);
}

TEST(SortRecordingPaths, IgnoresLetterCase) {
    std::vector<std::string> paths{"/r/b.kss", "/r/A2.kss", "/r/a1.kss", "/r/B.kss"};
    // Names that differ only in case still come out in a fixed order: B.kss precedes b.kss
    // although b.kss was given first.
    SortRecordingPaths(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"/r/a1.kss", "/r/A2.kss", "/r/B.kss", "/r/b.kss"}));
}

} // namespace
} // namespace velkor::test
