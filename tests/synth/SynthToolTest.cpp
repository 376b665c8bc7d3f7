#include "SynthRecording.h"
#include "SynthTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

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

// A file name of the running test's own: CTest runs the tests in parallel.
std::string ScratchPath(const std::string& name) {
    return ::testing::TempDir() + "synth-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "-" + name;
}

// Runs the tool through the shell with arguments, capturing both output streams.
ToolRun RunTool(const std::string& arguments) {
    const std::string outPath = ScratchPath("stdout"), errPath = ScratchPath("stderr");
    const std::string command =
        std::string("'") + VELKOR_SYNTH_TOOL + "' " + arguments + " >'" + outPath + "' 2>'" + errPath + "'";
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
        const std::string bytes = ReadFile(std::string(VELKOR_SAMPLES_DIR) + "/" + sample.file);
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
