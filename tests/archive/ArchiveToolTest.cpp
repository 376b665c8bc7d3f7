// velkor24-archive as a process: what import, export and info print and write, its exports
// against velkor24-decode's for the same recordings, and its exit status and messages.
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "ProcessRunner.h"
#include "model/DateTimeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace velkor::test {
namespace {

// The three recordings that most tests import. The import output is expected to follow this order,
// one line per recording, and the decoder runs get the same order.
const std::vector<std::string> kSampleNames = {
    "velkor24-2026-03-14-pass1.kss", "velkor24-2026-03-14-pass2.kss", "velkor24-2026-03-15-passes1-4.kss"};

// Starts the archive program from the build with these arguments and returns what the tests read
// from it: its exit status and its captured out and err text.
ProcessResult RunArchive(const std::vector<std::string>& arguments) {
    return RunProcess(velkor::build::archiveProgram, arguments);
}

// Builds full paths in kSampleNames order on every call, so each expected text uses the same path
// strings the tool was given.
std::vector<std::string> SamplePaths() {
    std::vector<std::string> paths;
    for (const std::string& name : kSampleNames)
        paths.push_back(Samples(name));
    return paths;
}

// An archive of the three samples, made by the tool.
std::string SampleArchive(const ScratchFolder& folder) {
    // Here --archive comes before the command. The first test puts it after, so both placements
    // are covered.
    std::vector<std::string> arguments{"--archive", folder / "archive.sqlite", "import"};
    for (const std::string& path : SamplePaths())
        arguments.push_back(path);
    const ProcessResult run = RunArchive(arguments);
    // ASSERT macros cannot be used in a function that returns a value, so a failed import throws
    // instead. The test that called this function fails with the tool's error text.
    if (run.exitStatus != 0)
        throw std::runtime_error("import failed: " + run.err);
    return folder / "archive.sqlite";
}

// Parses each line as one JSON value, as JSON Lines output is read. A line that is not JSON makes
// nlohmann::json::parse throw.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> rows;
    for (const std::string& line : Lines(text))
        rows.push_back(nlohmann::json::parse(line));
    return rows;
}

// One import prints a line per recording and then a total. Importing a recording a second time
// adds nothing, and info then reports the counts.
TEST(ArchiveTool, ImportCountsEachRecordingAndAgainAddsNothing) {
    ScratchFolder folder;
    std::vector<std::string> arguments{"import", "--archive",
                                       folder / "a.sqlite"}; // --archive after the command
    for (const std::string& path : SamplePaths())
        arguments.push_back(path);
    const ProcessResult first = RunArchive(arguments);
    EXPECT_EQ(first.exitStatus, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // The total line sums the three recordings: 90 + 83 + 180 = 353 new beacons and receptions,
    // and 0 + 44 + 1185 = 1229 other frames.
    EXPECT_EQ(first.out,
              SamplePaths()[0] + ": 90 new beacons, 0 duplicates, 90 receptions, 0 other frames\n" +
                  SamplePaths()[1] + ": 83 new beacons, 0 duplicates, 83 receptions, 44 other frames\n" +
                  SamplePaths()[2] +
                  ": 180 new beacons, 0 duplicates, 180 receptions, 1185 other frames\n"
                  "total: 3 recordings, 353 new beacons, 0 duplicates, 353 receptions, 1229 other "
                  "frames\n");

    // Importing the second sample again is still exit status 0. The tool reports the path it was
    // first imported under and adds nothing.
    const ProcessResult again = RunArchive({"--archive", folder / "a.sqlite", "import", SamplePaths()[1]});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.out, SamplePaths()[1] + ": already in the archive (imported as " + SamplePaths()[1] +
                             "); nothing added\n");

    const ProcessResult info = RunArchive({"--archive", folder / "a.sqlite", "info"});
    EXPECT_EQ(info.exitStatus, 0);
    const std::vector<std::string> lines = Lines(info.out);
    // Eleven lines are expected. lines[2] is left unchecked.
    ASSERT_EQ(lines.size(), 11u) << info.out;
    EXPECT_EQ(lines[0], "archive: " + folder / "a.sqlite");
    EXPECT_EQ(lines[1], "schema version: 3");
    // 235 kind-0 plus 118 kind-1 gives the 353 beacons of the import total. Every beacon was new,
    // so there are also 353 receptions.
    EXPECT_EQ(lines[3], "kind-0 beacons: 235, 2026-03-14 10:02:00 to 2026-03-15 15:23:51 UTC");
    EXPECT_EQ(lines[4], "kind-1 beacons: 118, 2026-03-14 10:02:09 to 2026-03-15 15:23:12 UTC");
    EXPECT_EQ(lines[5], "receptions: 353");
    // One source and one station per imported recording. The second import of the same file added
    // neither.
    EXPECT_EQ(lines[6], "sources: 3");
    EXPECT_EQ(lines[7], "stations: 3");
    EXPECT_EQ(lines[8], "  " + SamplePaths()[0] +
                            ": 90 beacons, 90 receptions, 2026-03-14 10:02:00 to 2026-03-14 "
                            "10:11:37 UTC");
    EXPECT_EQ(lines[9], "  " + SamplePaths()[1] +
                            ": 83 beacons, 83 receptions, 2026-03-14 11:38:30 to 2026-03-14 "
                            "11:48:43 UTC");
    EXPECT_EQ(lines[10], "  " + SamplePaths()[2] +
                             ": 180 beacons, 180 receptions, 2026-03-15 10:07:40 to "
                             "2026-03-15 15:23:51 UTC");
}

// A recording that cannot be read is reported on err and skipped. The recordings after it are
// still imported, but the exit status becomes 1.
TEST(ArchiveTool, UnreadableRecordingIsSkippedAndFails) {
    ScratchFolder folder;
    const ProcessResult run =
        RunArchive({"--archive", folder / "a.sqlite", "import", folder / "missing.kss", SamplePaths()[0]});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "velkor24-archive: " + folder / "missing.kss" +
                           ": cannot be read (No such file or directory); skipped\n");
    // Only the start of the recording's line is checked, with find, because the rest is pinned
    // down in the first test.
    EXPECT_NE(run.out.find(SamplePaths()[0] + ": 90 new beacons"), std::string::npos) << run.out;
}

// One file name that contains control bytes. name is the gtest suffix, and shown is that file name
// as the tool is expected to print it.
struct EscapedNameCase {
    const char* name;
    std::string file;  // a recording's file name with a control sequence in it
    std::string shown; // as the tool prints it
};

// gtest prints a parameter with PrintTo when one is given. This one prints only the case's name,
// so the raw bytes of file never reach the test log.
void PrintTo(const EscapedNameCase& c, std::ostream* os) {
    *os << c.name;
}

// Each control byte is expected as \x plus two lowercase hex digits. The two-byte UTF-8 sequence
// is escaped byte by byte. The Utf8Csi literal is split because a hex escape takes every hex digit
// that follows it, and "\x9b2" would run into the 2.
const EscapedNameCase kEscapedNames[] = {
    {"TitleSequence", "e\x1b]0;PWNED\x07.kss", "e\\x1b]0;PWNED\\x07.kss"},
    {"ClearScreen", "\x1b[2J.kss", "\\x1b[2J.kss"},
    {"Utf8Csi",
     "e\xc2\x9b"
     "2J.kss",
     "e\\xc2\\x9b2J.kss"},
};

class ArchiveEscapedName : public testing::TestWithParam<EscapedNameCase> {};

// Whether the recording is imported or cannot be read, its name reaches the terminal escaped.
TEST_P(ArchiveEscapedName, IsPrintedEscapedOnBothStreams) {
    const EscapedNameCase& c = GetParam();
    ScratchFolder folder;
    // The first sample is copied under the odd name so that the import has real beacons: 90, as in
    // the first test.
    std::filesystem::copy_file(SamplePaths()[0], folder / c.file);
    const ProcessResult imported = RunArchive({"--archive", folder / "a.sqlite", "import", folder / c.file});
    EXPECT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_NE(imported.out.find(folder / c.shown + ": 90 new beacons"), std::string::npos) << imported.out;

    // No file by this name exists, so the import must fail. Its err line escapes the name with the
    // same rule as shown, after the plain "missing-" prefix.
    const std::string missing = "missing-" + c.file;
    const ProcessResult failed = RunArchive({"--archive", folder / "a.sqlite", "import", folder / missing});
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(failed.err, "velkor24-archive: " + folder / ("missing-" + c.shown) +
                              ": cannot be read (No such file or directory); skipped\n");

    const ProcessResult info = RunArchive({"--archive", folder / c.file, "info"});
    EXPECT_EQ(info.exitStatus, 1);
    // None of the three runs may emit an ESC or BEL byte, nor the raw two-byte sequence, on either
    // stream.
    for (const ProcessResult* run : {&imported, &failed, &info}) {
        EXPECT_EQ((run->out + run->err).find_first_of("\x1b\x07"), std::string::npos) << run->out << run->err;
        EXPECT_EQ((run->out + run->err).find("\xc2\x9b"), std::string::npos) << run->out << run->err;
    }
    EXPECT_NE(info.err.find(folder / c.shown), std::string::npos) << info.err;
}

// The lambda turns each case's name into the test name's suffix. gtest accepts only letters,
// digits and underscores there, which these names keep to.
INSTANTIATE_TEST_SUITE_P(Names, ArchiveEscapedName, testing::ValuesIn(kEscapedNames),
                         [](const testing::TestParamInfo<EscapedNameCase>& info) {
                             return std::string(info.param.name);
                         });

// With no --archive option, the tool makes its archive at $XDG_DATA_HOME/velkor24/archive.sqlite.
TEST(ArchiveTool, DefaultArchiveLivesUnderTheXdgDataHome) {
    ScratchFolder folder;
    // env sets XDG_DATA_HOME for the child process only, so the test runner's own environment is
    // untouched.
    const ProcessResult run =
        RunProcess("/usr/bin/env", {"XDG_DATA_HOME=" + folder / "data", velkor::build::archiveProgram,
                                    "import", SamplePaths()[0]});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data/velkor24/archive.sqlite"));
}

// Every kind-0 beacon of the samples, in the decoder's order: the time and 36 values of each
// CSV line are the decoder's table's, field for field.
TEST(ArchiveTool, CsvExportHoldsTheDecodersValues) {
    ScratchFolder folder;
    const std::string archive = SampleArchive(folder);
    std::vector<std::string> decodeArguments{"--csv", folder / "decoded.csv"};
    for (const std::string& path : SamplePaths())
        decodeArguments.push_back(path);
    // The decoder writes its CSV table of the same three samples, in the same order, for
    // comparison.
    ASSERT_EQ(RunDecoder(decodeArguments).exitStatus, 0);
    const ProcessResult run = RunArchive({"--archive", archive, "export", "--csv", folder / "archive.csv"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    const std::string text = folder.Read("archive.csv");
    const std::vector<std::string> decoded = Lines(folder.Read("decoded.csv"));
    const std::vector<std::string> exported = Lines(text);
    // Both files must have the same number of lines, header included.
    ASSERT_EQ(exported.size(), decoded.size());
    // There are as many '\r' as '\n', so every line of the export ends in CRLF.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    const std::vector<std::string> header = CsvFields(exported[0]);
    // 37 fields: the time column followed by the 36 kind-0 values.
    ASSERT_EQ(header.size(), 37u);
    EXPECT_EQ(header[0], "time [UTC]");
    EXPECT_EQ(header[4], "Battery Volt [mV]");
    EXPECT_EQ(header[23], "Battery Mode");
    // Row 0 is the header. The rows after it are compared in order, so the archive must give the
    // beacons in the decoder's order.
    for (std::size_t row = 1; row < exported.size(); ++row) {
        const std::vector<std::string> ours = CsvFields(exported[row]);
        const std::vector<std::string> theirs = CsvFields(decoded[row]);
        ASSERT_EQ(ours.size(), 37u);
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), theirs.begin())) << exported[row] << "\n"
                                                                          << decoded[row];
    }
}

// Both kinds as JSON Lines: the decoder's record objects, with the archive's time and reception
// count added.
TEST(ArchiveTool, JsonExportHoldsTheDecodersRecords) {
    ScratchFolder folder;
    const std::string archive = SampleArchive(folder);
    // With "-" as the path, the decoder writes JSON Lines to its standard output, which is parsed
    // from .out.
    std::vector<std::string> decodeArguments{"--json", "-"};
    for (const std::string& path : SamplePaths())
        decodeArguments.push_back(path);
    const std::vector<nlohmann::json> decoded = JsonLines(RunDecoder(decodeArguments).out);
    // 353 records of both kinds: 235 kind-0 plus 118 kind-1.
    ASSERT_EQ(decoded.size(), 353u);
    std::size_t next = 0;
    // next runs across both exports, so the decoder's output must hold every kind-0 record before
    // any kind-1 record, each in the archive's order.
    for (const char* kind : {"0", "1"}) {
        const ProcessResult run = RunArchive({"--archive", archive, "export", "--kind", kind, "--json", "-"});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        for (nlohmann::json row : JsonLines(run.out)) {
            ASSERT_LT(next, decoded.size());
            nlohmann::json theirs = decoded[next++];
            theirs.erase("alarms"); // the decoder's judgement of its own tables' records
            // Each beacon was heard once, so its time is the reception time, rx_time, and its
            // reception count is 1.
            EXPECT_EQ(row["utc_time"], theirs["rx_time"]);
            EXPECT_EQ(row["time_source"], "reception");
            EXPECT_EQ(row["receptions"], 1);
            // Once the three keys the archive adds are dropped, the row must equal the decoder's
            // object exactly.
            for (const char* key : {"utc_time", "time_source", "receptions"})
                row.erase(key);
            EXPECT_EQ(row, theirs);
        }
    }
    // The archive must give as many records as the decoder, no fewer.
    EXPECT_EQ(next, decoded.size());
}

TEST(ArchiveTool, SplitByDayWritesOneFilePerUtcDay) {
    ScratchFolder folder;
    const std::string archive = SampleArchive(folder);
    // Channels are given once by name and once by number. A comma decimal separator leaves ';' as
    // the field separator.
    const ProcessResult run = RunArchive({"--archive", archive, "export", "--channels", "Battery Volt,16",
                                          "--decimal-separator", ",", "--split-by-day", folder / "days"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "days"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"velkor24-2026-03-14.csv", "velkor24-2026-03-15.csv"}));
    const std::vector<std::string> first = Lines(folder.Read("days/velkor24-2026-03-14.csv"));
    const std::vector<std::string> second = Lines(folder.Read("days/velkor24-2026-03-15.csv"));
    // One header line plus the kind-0 beacons of the two passes on 14 March: 60 + 55. With the 120
    // of 15 March that makes the 235 kind-0 beacons.
    EXPECT_EQ(first.size(), 1u + 60 + 55);
    EXPECT_EQ(second.size(), 1u + 120);
    // Every column, the last included, is followed by ';'.
    EXPECT_EQ(first[0], "time [UTC];Battery Volt [mV];Temp #1 [C];");
    EXPECT_EQ(second[0], first[0]);
    // Values carry two decimals after the chosen separator: 8195 becomes "8195,00".
    EXPECT_EQ(first[1], "2026-03-14 10:02:00;8195,00;11,00;");
    // Only the date of the second file's first row is checked.
    EXPECT_EQ(second[1].substr(0, 11), "2026-03-15 ");
}

// [from, to): the beacon at from is in, the one at to is not.
TEST(ArchiveTool, ExportRangeIncludesFromAndExcludesTo) {
    ScratchFolder folder;
    const std::string archive = SampleArchive(folder);
    // --from uses the space form and --to uses the T...Z form. Both are accepted in one call.
    const ProcessResult run = RunArchive({"--archive", archive, "export", "--channels", "3", "--from",
                                          "2026-03-14 10:02:00", "--to", "2026-03-14T10:02:25Z"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // Without --csv or --split-by-day the table goes to standard output, with CRLF line ends and
    // '.' as the decimal separator. The row at 10:02:00 equals --from and is kept. The output
    // stops before 10:02:25.
    EXPECT_EQ(run.out, "time [UTC];Battery Volt [mV];\r\n2026-03-14 10:02:00;8195.00;\r\n"
                       "2026-03-14 10:02:11;8137.00;\r\n");
}

// arguments follow "--archive a.sqlite". err is the message without the "velkor24-archive: "
// prefix and the "; see --help" tail the test adds.
struct UsageCase {
    std::string title;
    std::vector<std::string> arguments;
    std::string err;
};

const UsageCase kUsageCases[] = {
    {"no_command", {}, "A subcommand is required"},
    {"unknown_option", {"info", "--bogus"}, "The following argument was not expected: --bogus"},
    {"no_recording", {"import"}, "RECORDING is required"},
    {"bad_time",
     {"export", "--from", "2026-02-30"},
     "--from: \"2026-02-30\" is no date and time of the calendar (years 1970 to 9999)"},
    {"empty_range",
     {"export", "--from", "2026-03-15", "--to", "2026-03-14"},
     "--from 2026-03-15 is not before --to 2026-03-14"},
    {"bad_kind", {"export", "--kind", "2"}, "--kind: must be 0 or 1, not \"2\""},
    {"other_kinds_channel",
     {"export", "--channels", "40"},
     "--channels: channel 40 is a kind-1 channel; add --kind 1"},
    {"two_formats", {"export", "--csv", "a.csv", "--json", "a.json"}, "--csv excludes --json"},
    {"channels_for_json", {"export", "--channels", "3", "--json", "-"}, "--channels excludes --json"},
    {"bad_separator",
     {"export", "--decimal-separator", ";"},
     "--decimal-separator: must be \".\" or \",\", not \";\""},
};

class ArchiveUsage : public testing::TestWithParam<UsageCase> {};

// A usage problem gives exit status 2, apart from the 1 of a failed import or info. No archive
// file appears, so the arguments are checked before the archive is opened.
TEST_P(ArchiveUsage, IsOneLineThatPointsToHelp) {
    ScratchFolder folder;
    std::vector<std::string> arguments{"--archive", folder / "a.sqlite"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ProcessResult run = RunArchive(arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "velkor24-archive: " + GetParam().err + "; see --help\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.sqlite")) << "nothing is done";
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveUsage, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) { return info.param.title; });

TEST(ArchiveTool, VersionAndFailuresOfTheArchive) {
    ScratchFolder folder;
    const ProcessResult version = RunArchive({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // rfind with position 0 matches only at the start, which makes it a starts-with check.
    EXPECT_EQ(version.out.rfind("velkor24-archive ", 0), 0u) << version.out;

    // info on a path with no file gives exit status 1 and tells the user to import first.
    const ProcessResult missing = RunArchive({"--archive", folder / "none.sqlite", "info"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "velkor24-archive: " + folder / "none.sqlite" +
                               ": no archive here yet; import a recording first\n");

    const std::string text = folder.Write("text.sqlite", std::string("not an archive\n"));
    const ProcessResult foreign = RunArchive({"--archive", text, "import", SamplePaths()[0]});
    EXPECT_EQ(foreign.exitStatus, 1);
    EXPECT_EQ(foreign.err, "velkor24-archive: " + text +
                               ": is not a telemetry archive (not an SQLite database); left as it is\n");
    EXPECT_EQ(folder.Read("text.sqlite"), "not an archive\n");
}

// A station's recording whose timestamp reads 0 (1970) and another of the same beacon with its
// real reception time: the import tells the one out of range, and the beacon stays on its day.
TEST(ArchiveTool, ReceptionTimesOutOfRangeAreCountedAndTheBeaconKeepsItsDay) {
    ScratchFolder folder;
    // The same hand-built kind-1 beacon is in both recordings, so the second import finds it as a
    // duplicate.
    const Bytes beacon = Frame(HandBuiltKind1Body());
    const std::string good =
        folder.Write("good.kss", Concat({TimestampFrame("2026-03-14 10:05:00"), beacon}));
    // The all-zero frame gives the reception time 0 that the test's comment speaks of. The last
    // one-byte frame is counted as the one other frame, while good.kss's timestamp frame counts as
    // none.
    const std::string zero =
        folder.Write("zero.kss", Concat({Frame(Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0}), beacon, Frame(Bytes{1})}));
    const std::string archive = folder / "archive.sqlite";
    // zero.kss is imported first, so the beacon is new there and a duplicate in good.kss. Even so,
    // its stored time must become good.kss's 10:05:00.
    const ProcessResult import = RunArchive({"--archive", archive, "import", zero, good});
    ASSERT_EQ(import.exitStatus, 0) << import.err;
    // A count of 1 is printed singular ("1 new beacon"). The out-of-range part appears only for
    // the recording that has one, and in the total.
    EXPECT_EQ(import.out,
              zero +
                  ": 1 new beacon, 0 duplicates, 1 reception, 1 other frame, 1 reception time out of "
                  "range\n" +
                  good +
                  ": 0 new beacons, 1 duplicate, 1 reception, 0 other frames\n"
                  "total: 2 recordings, 1 new beacon, 1 duplicate, 2 receptions, 1 other frame, 1 "
                  "reception time out of range\n");
    // The beacon is exported for the one day [2026-03-14, 2026-03-15) through kind-1 channel 38.
    // It must still fall on 14 March.
    const ProcessResult day = RunArchive({"--archive", archive, "export", "--kind", "1", "--channels", "38",
                                          "--from", "2026-03-14", "--to", "2026-03-15"});
    ASSERT_EQ(day.exitStatus, 0) << day.err;
    const std::vector<std::string> lines = Lines(day.out);
    // Two lines: the header and the single beacon.
    ASSERT_EQ(lines.size(), 2u) << day.out;
    EXPECT_TRUE(lines[1].starts_with("2026-03-14 10:05:00;")) << lines[1];
}

} // namespace
} // namespace velkor::test
