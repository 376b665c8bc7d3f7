#include "BuildPaths.h"
#include "SynthRecording.h"
#include "SynthTime.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace velkor::synth {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// A file name of the running test's own: CTest runs the tests in parallel. A parameterised
// test's name holds a "/", which a file name must not.
std::string ScratchPath(const std::string& name) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    return ::testing::TempDir() + "synth-" + test + "-" + name;
}

// Runs the tool through the shell with arguments, capturing both output streams.
ToolRun RunTool(const std::string& arguments) {
    const std::string outPath = ScratchPath("stdout"), errPath = ScratchPath("stderr");
    const std::string command = std::string("'") + velkor::build::synthProgram + "' " + arguments + " >'" +
                                outPath + "' 2>'" + errPath + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), ReadFile(errPath)};
}

std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

SynthOptions Options(std::uint64_t seed, int kind0, int kind1, int passes, bool noise, const char* start) {
    SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    options.passes = passes;
    options.noise = noise;
    options.startUnixTime = ParseUtcText(start).value();
    return options;
}

TEST(SynthTool, WritesTheLibrarysRecordingToAFileOrStandardOutput) {
    const std::string path = ScratchPath("out.kss");
    const ToolRun toFile = RunTool(
        "--seed 9 --kind0 12 --kind1 5 --passes 2 --noise --start '2026-03-15 06:30:00' -o '" + path + "'");
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(ReadFile(path), AsText(MakeRecording(Options(9, 12, 5, 2, true, "2026-03-15 06:30:00"))));

    const ToolRun toStdout = RunTool("--seed 3 --kind0 4 --kind1 0 -o -");
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, AsText(MakeRecording(Options(3, 4, 0, 1, false, "2026-03-14 10:00:00"))));
}

TEST(SynthTool, SizeTakesBytesWithOptionalUnits) {
    const ToolRun run = RunTool("--kind0 2 --kind1 2 --size 64k -o -");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(static_cast<double>(run.out.size()), 65536.0, 600.0);
}

struct UsageCase {
    const char* arguments;
    const char* message; // part of what standard error must say
};

constexpr UsageCase kUsageErrors[] = {
    {"--kind0 5", "--output is required"},
    {"--start '2026-02-30 10:00:00' -o -",
     "\"2026-02-30 10:00:00\" is not a UTC time \"YYYY-MM-DD HH:MM:SS\""},
    {"--start 2026-03-14 -o -", "\"2026-03-14\" is not a UTC time"},
    {"--passes 0 -o -", "--passes: Value 0 not in range 1 to 10000"},
    {"--kind0 -3 -o -", "--kind0"},
    {"--kind1 many -o -", "--kind1"},
    {"--size lots -o -", "--size"},
    {"--loud -o -", "The following argument was not expected: --loud"},
};

TEST(SynthTool, UsageErrorsExitWithTwoAndSayWhatIsWrongInOneLine) {
    for (const UsageCase& c : kUsageErrors) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.err.rfind("velkor24-synth: ", 0), 0u) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.arguments << "\n" << run.err;
        EXPECT_TRUE(run.err.ends_with("; see --help\n")) << c.arguments << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
}

TEST(SynthTool, AFileThatCannotBeWrittenIsReportedWithExitOne) {
    const std::string path = ScratchPath("no-such-folder/out.kss");
    const ToolRun run = RunTool("-o '" + path + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("velkor24-synth: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
}

struct BadSizeCase {
    const char* name;
    const char* size;
};

void PrintTo(const BadSizeCase& c, std::ostream* os) {
    *os << c.name;
}

const BadSizeCase kBadSizes[] = {
    {"Negative", "-1"},
    {"Zero", "0"},
    {"BelowOneKilobyte", "1023"},
    {"BelowInBytes", "1023b"},
    {"Above64Gigabytes", "65gb"},
    {"JustAbove", "68719476737"},
    {"Junk", "lots"},
    {"Fraction", "1.5g"},
    {"UnknownUnit", "3tb"},
    {"Overflowing", "99999999999999999999g"},
};

class SynthBadSize : public ::testing::TestWithParam<BadSizeCase> {};

TEST_P(SynthBadSize, IsAUsageErrorThatNamesTheOptionAndTheRange) {
    const BadSizeCase& c = GetParam();
    const ToolRun run = RunTool(std::string("--size '") + c.size + "' -o -");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              std::string("velkor24-synth: --size: \"") + c.size +
                  "\" is not a size from 1 KB to 64 GB (bytes, or a whole number with k, m or g: 64k, "
                  "200mb, 2g); see --help\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SynthBadSize, ::testing::ValuesIn(kBadSizes),
                         [](const ::testing::TestParamInfo<BadSizeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SynthTool, SizesOnTheBoundsAreTaken) {
    const ToolRun smallest = RunTool("--kind0 0 --kind1 0 --size 1k -o -");
    ASSERT_EQ(smallest.exitCode, 0) << smallest.err;
    EXPECT_NEAR(static_cast<double>(smallest.out.size()), 1024.0, 600.0);
    const ToolRun bytes = RunTool("--kind0 0 --kind1 0 --size 1024B -o -");
    EXPECT_EQ(bytes.out, smallest.out);
}

// A full disk, a missing folder (named to clear the screen): one escaped line, exit 1.
TEST(SynthTool, AWriteFailureIsOneEscapedLineAndExitOne) {
    const ToolRun full = RunTool("--size 4m -o /dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "velkor24-synth: cannot write /dev/full: No space left on device\n");

    const ToolRun missing = RunTool("-o \"$(printf '/nonexistent-velkor/\\033[2J\\007.kss')\"");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent-velkor/\\x1b[2J\\x07.kss"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find_first_of("\x1b\x07"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;

    const ToolRun utf8 = RunTool("-o \"$(printf '/nonexistent-velkor/\\302\\2332J.kss')\"");
    EXPECT_EQ(utf8.exitCode, 1);
    EXPECT_NE(utf8.err.find("/nonexistent-velkor/\\xc2\\x9b2J.kss"), std::string::npos) << utf8.err;
    EXPECT_EQ(utf8.err.find("\xc2\x9b"), std::string::npos) << utf8.err;
}

// The recording is written as it is made: a 64 MB one takes a few megabytes of memory.
TEST(SynthTool, MemoryStaysBoundedForALargeSize) {
    // AddressSanitizer keeps up to 256 MB of freed memory aside to catch a use after free; the
    // bound is on what the generator holds, so that keeping is turned off for this run.
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string options = (sanitizerOptions != nullptr && *sanitizerOptions != '\0')
                                    ? std::string(sanitizerOptions) + ":quarantine_size_mb=0"
                                    : std::string("quarantine_size_mb=0");
    ASSERT_EQ(::setenv("ASAN_OPTIONS", options.c_str(), 1), 0);
    const ToolRun run = RunTool("--size 64mb -o - | wc -c");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(std::stod(run.out), 64.0 * (1 << 20), 1024.0) << run.out;
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // ru_maxrss is in kilobytes: the largest of the finished children and theirs. Half the
    // size leaves room for the sanitizers' own memory (about 25 MB); holding the recording
    // would take all of it.
    EXPECT_LT(usage.ru_maxrss, 32L * 1024) << "peak resident set " << usage.ru_maxrss << " KB";
}

// The committed samples, with the options scripts/make-samples gives the tool. They match
// only while the generator's bytes depend on nothing but seed and options: not on the
// compiler (this runs under g++ and clang), nor the order in which it evaluates arguments.
struct SampleCase {
    const char* file;
    SynthOptions options;
};

TEST(SynthSamples, AreWhatTheGeneratorMakesOfTheirOptions) {
    SynthOptions busy = Options(31501, 120, 60, 4, false, "2026-03-15 10:07:40");
    busy.fillerBytes = 160 * 1024;
    const SampleCase samples[] = {
        {"velkor24-2026-03-14-pass1.kss", Options(31401, 60, 30, 1, false, "2026-03-14 10:02:00")},
        {"velkor24-2026-03-14-pass2.kss", Options(31402, 55, 28, 1, true, "2026-03-14 11:38:30")},
        {"velkor24-2026-03-15-passes1-4.kss", busy},
    };
    for (const SampleCase& sample : samples) {
        const std::string bytes = ReadFile(std::string(velkor::build::samplesDir) + "/" + sample.file);
        EXPECT_EQ(bytes, AsText(MakeRecording(sample.options)))
            << sample.file << " differs from the generator's output: run scripts/make-samples";
    }
}

TEST(SynthTool, VersionNamesTheToolAndExitsWithZero) {
    const ToolRun run = RunTool("--version");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("velkor24-synth ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
}

TEST(SynthTool, HelpExitsWithZero) {
    const ToolRun run = RunTool("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("--seed"), std::string::npos);
}

} // namespace
} // namespace velkor::synth
