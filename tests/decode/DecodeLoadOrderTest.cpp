// Several recordings load as one open command loads them: sorted by path with letter case
// ignored, into one pair of tables, the reception time carried from file to file.

#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace velkor::test {
namespace {

// A recording of the case: an optional timestamp frame, then one kind-0 beacon.
struct CaseFile {
    std::string name;
    std::optional<std::string> timestamp;
};

struct LoadOrderCase {
    std::string title;
    std::vector<CaseFile> files;      // in the order given on the command line
    std::vector<std::string> rxTimes; // kind-0 records, slot 1 up
};

class DecodeLoadOrder : public ::testing::TestWithParam<LoadOrderCase> {};

TEST_P(DecodeLoadOrder, StoresRecordsInSortedFileOrder) {
    const LoadOrderCase& c = GetParam();
    ScratchFolder folder;
    std::vector<std::string> arguments{"--json", "-"};
    for (const CaseFile& file : c.files) {
        const Bytes beacon = Frame(Kind0BodyWithChannel0(1));
        folder.Write(file.name, file.timestamp ? Concat({TimestampFrame(*file.timestamp), beacon}) : beacon);
        arguments.push_back(file.name); // relative: the run starts in the folder
    }
    const ProcessResult run = RunDecoder(arguments, {folder.Path().string(), std::nullopt});
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    std::vector<std::string> rxTimes;
    for (const std::string& line : Lines(run.out))
        rxTimes.push_back(nlohmann::json::parse(line)["rx_time"]);
    EXPECT_EQ(rxTimes, c.rxTimes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeLoadOrder,
    ::testing::Values(LoadOrderCase{"given_backwards", {{"b.kss", "b"}, {"a.kss", "a"}}, {"a", "b"}},
                      LoadOrderCase{"case_ignored", {{"A2.kss", "A2"}, {"a1.kss", "a1"}}, {"a1", "A2"}},
                      LoadOrderCase{"capital_not_first", {{"Z.kss", "Z"}, {"a.kss", "a"}}, {"a", "Z"}},
                      LoadOrderCase{"mixed_case_and_digits",
                                    {{"B0.kss", "B0"}, {"b.kss", "b"}, {"A2.kss", "A2"}, {"a1.kss", "a1"}},
                                    {"a1", "A2", "b", "B0"}}, // "." sorts before "0"
                      LoadOrderCase{"time_carried_to_next_file",
                                    {{"b.kss", std::nullopt}, {"a.kss", "2018-12-03 10:20:30Z"}},
                                    {"2018-12-03 10:20:30", "2018-12-03 10:20:30"}},
                      LoadOrderCase{"no_time_before_first_stamp",
                                    {{"b.kss", "2018-12-03 10:20:30Z"}, {"a.kss", std::nullopt}},
                                    {"", "2018-12-03 10:20:30"}}),
    [](const auto& info) { return info.param.title; });

} // namespace
} // namespace velkor::test
