// The files velkor24-decode writes, field by field, for hand-built beacons.

#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include "export/TlmReport.h"
#include "model/ChannelCatalogue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace velkor::test {
namespace {

// A reception time with a Latin-1 byte (0xE9, e acute): the CSV keeps the byte, JSON gets UTF-8.
const std::string kRxTimeLatin1 = "Caf\xE9 10:20:30";
// The same text in UTF-8: e acute becomes the two bytes C3 A9.
const std::string kRxTimeUtf8 = "Caf\xC3\xA9 10:20:30";

// Caption padded to 18 characters, then ": ", the value, a blank and the unit; with an empty unit
// the line ends in a blank, as in "Boot Count        : 21 ".
std::string ReportLine(int channel, const std::string& value) {
    return PadRight(std::string(ChannelCatalogue::Caption(channel)), 18) + ": " + value + " " +
           std::string(ChannelCatalogue::Unit(channel));
}

// The tokens of a JSON line's "values" array, as written.
std::vector<std::string> ValueTokens(const std::string& line) {
    // Reads the raw text between the brackets, so tokens keep the number spelling the decoder
    // wrote; for example "values":[1,2.5] gives "1" and "2.5".
    const std::size_t open = line.find("\"values\":[");
    const std::size_t close = line.find(']', open);
    std::vector<std::string> tokens;
    // With no "values" key or no closing bracket the result is empty.
    if (open == std::string::npos || close == std::string::npos)
        return tokens;
    // 10 is the length of "values":[ with its quotes; the added comma lets the loop cut the last
    // token too, and an empty array gives one empty token.
    std::string inner = line.substr(open + 10, close - open - 10) + ",";
    for (std::size_t start = 0, comma; (comma = inner.find(',', start)) != std::string::npos;
         start = comma + 1)
        tokens.push_back(inner.substr(start, comma - start));
    return tokens;
}

// One recording with a timestamp, one hand-built beacon of each kind and one other frame,
// decoded once with each decimal separator; the cases below read the outputs.
class HandBuiltPass : public ::testing::Test {
protected:
    struct Outputs {
        std::string csv, json, report;
    };

    // Runs once per test suite: HandBuiltPass, Kind0Field and Kind1Field each rebuild the shared
    // static folder and outputs.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<ScratchFolder>();
        const std::string recording =
            folder_->Write("pass.kss", Concat({TimestampFrame(kRxTimeLatin1), Frame(HandBuiltKind0Body()),
                                               Frame(HandBuiltKind1Body()), Frame({0x00, 0x01, 0x02})}));
        point_ = Decode(recording, ".");
        comma_ = Decode(recording, ",");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static Outputs Decode(const std::string& recording, const std::string& separator) {
        // The tag keeps the two runs' output files apart.
        const std::string tag = separator == "." ? "point" : "comma";
        const ProcessResult run =
            RunDecoder({"--csv", *folder_ / (tag + ".csv"), "--json", *folder_ / (tag + ".json"), "--report",
                        "1", *folder_ / (tag + ".tlm"), "--decimal-separator", separator, recording});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "") << "no summary when outputs are asked for";
        return {folder_->Read(tag + ".csv"), folder_->Read(tag + ".json"), folder_->Read(tag + ".tlm")};
    }

    static std::unique_ptr<ScratchFolder> folder_;
    static Outputs point_, comma_;
};
std::unique_ptr<ScratchFolder> HandBuiltPass::folder_;
HandBuiltPass::Outputs HandBuiltPass::point_, HandBuiltPass::comma_;

class Kind0Field : public HandBuiltPass, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(Kind0Field, ShowsInCsvJsonAndReport) {
    const FieldCase& field = GetParam();
    // Column 0 holds the time, so channel c is in column c + 1.
    const auto column = static_cast<std::size_t>(1 + field.channel);
    ASSERT_EQ(Lines(point_.csv).size(), 2u);
    EXPECT_EQ(CsvFields(Lines(point_.csv)[1]).at(column), field.csvPoint);
    EXPECT_EQ(CsvFields(Lines(comma_.csv)[1]).at(column), field.csvComma);
    EXPECT_EQ(ValueTokens(Lines(point_.json).at(0)).at(static_cast<std::size_t>(field.channel)), field.json);
    EXPECT_EQ(ValueTokens(Lines(comma_.json).at(0)).at(static_cast<std::size_t>(field.channel)), field.json)
        << "JSON numbers always use a point";
    EXPECT_EQ(Lines(comma_.report).at(static_cast<std::size_t>(3 + field.channel)),
              ReportLine(field.channel, field.reportComma));
}

INSTANTIATE_TEST_SUITE_P(HandBuilt, Kind0Field, ::testing::ValuesIn(Kind0FieldCases()),
                         [](const auto& info) { return "channel" + std::to_string(info.param.channel); });

class Kind1Field : public HandBuiltPass, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(Kind1Field, ShowsInJsonAndReport) {
    const FieldCase& field = GetParam();
    EXPECT_EQ(ValueTokens(Lines(point_.json).at(1)).at(static_cast<std::size_t>(field.channel)), field.json);
    EXPECT_EQ(Lines(comma_.report).at(static_cast<std::size_t>(3 + field.channel)),
              ReportLine(field.channel, field.reportComma));
}

INSTANTIATE_TEST_SUITE_P(HandBuilt, Kind1Field, ::testing::ValuesIn(Kind1FieldCases()),
                         [](const auto& info) { return "channel" + std::to_string(info.param.channel); });

TEST_F(HandBuiltPass, CsvHoldsHeaderAndOneLinePerKind0Record) {
    const std::vector<std::string> lines = Lines(point_.csv);
    ASSERT_EQ(lines.size(), 2u) << "kind-1 records are not in the table";
    const std::vector<std::string> header = CsvFields(lines[0]);
    const std::vector<std::string> record = CsvFields(lines[1]);
    // 85 fields: the time and 84 channels.
    ASSERT_EQ(header.size(), 85u);
    ASSERT_EQ(record.size(), 85u);
    EXPECT_EQ(header[0], "time");
    EXPECT_EQ(header[3], "PV Volt #1") << "channel 2 repeats channel 0's caption";
    EXPECT_EQ(record[0], kRxTimeLatin1) << "the reception time keeps its single byte";
    // Columns 37..84 hold channels 36..83, the kind-1 channels, which read 0.00 in a kind-0
    // record.
    for (std::size_t column = 37; column < 85; ++column)
        EXPECT_EQ(record[column], "0.00") << "kind-1 channel " << column - 1 << " of a kind-0 record";
    // Lines drops the line ends, so comparing the whole text checks that each line ends in CR LF.
    EXPECT_EQ(point_.csv, lines[0] + "\r\n" + lines[1] + "\r\n") << "every line ends in CR LF";
    EXPECT_EQ(lines[1].back(), ';') << "the last field is followed by ';' too";
}

TEST_F(HandBuiltPass, JsonHoldsEveryRecordWithKeysInOrder) {
    const std::vector<std::string> lines = Lines(point_.json);
    ASSERT_EQ(lines.size(), 2u);
    // In JSON the Latin-1 byte becomes its UTF-8 form.
    const std::string times = "\"rx_time\":\"" + kRxTimeUtf8 + "\",\"eps_time\":\"";
    EXPECT_EQ(lines[0].substr(0, lines[0].find("\"values\"")),
              "{\"kind\":0,\"slot\":1," + times + std::string(kKind0EpsTime) + "\",\"com_time\":\"" +
                  std::string(kKind0ComTime) + "\",\"obc_time\":\"" + std::string(kKind0ObcTime) + "\",");
    EXPECT_EQ(lines[1].substr(0, lines[1].find("\"values\"")),
              "{\"kind\":1,\"slot\":1," + times + std::string(kKind1EpsTime) + "\",\"com_time\":\"" +
                  std::string(kKind1ComTime) + "\",\"obc_time\":\"" + std::string(kKind1ObcTime) + "\",");
    for (const std::string& line : lines) {
        const auto record = nlohmann::json::parse(line);
        // 8 keys: kind, slot, the four times, values and alarms.
        ASSERT_EQ(record.size(), 8u);
        EXPECT_EQ(record["values"].size(), 84u);
        EXPECT_TRUE(record["alarms"].is_array()) << "the last key lists the channels in alarm";
    }
    // Channels of the other kind are 0 in every record.
    const std::vector<std::string> kind0 = ValueTokens(lines[0]);
    const std::vector<std::string> kind1 = ValueTokens(lines[1]);
    // Channels 0..35 belong to kind 0 and 36..83 to kind 1.
    for (std::size_t channel = 36; channel < 84; ++channel)
        EXPECT_EQ(kind0.at(channel), "0") << channel;
    for (std::size_t channel = 0; channel < 36; ++channel)
        EXPECT_EQ(kind1.at(channel), "0") << channel;
}

TEST_F(HandBuiltPass, ReportHasTitleRuleAndEightyFourChannelLines) {
    const std::vector<std::string> lines = Lines(point_.report);
    // 87 lines: title, rule, blank line and 84 channel lines.
    ASSERT_EQ(lines.size(), 87u);
    EXPECT_EQ(lines[0].rfind("Velkor24 Telemetry Decoder   ", 0), 0u);
    EXPECT_EQ(lines[1], std::string(54, '='));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3 + 25], "RSSI              : -97 dBm");
    // The value 0, a blank, then the one-blank unit.
    EXPECT_EQ(lines[3 + 45], "Boot Cause        : 0  ") << "a unit of one blank";
}

// The JSON lines list the kind-0 table first, then the kind-1 table, whatever the order of
// the beacons in the recording.
TEST(DecodeJson, ListsKind0TableBeforeKind1Table) {
    ScratchFolder folder;
    // Kind-1 and kind-0 beacons alternate, starting with kind 1.
    const std::string recording = folder.Write(
        "mixed.kss", Concat({Frame(Kind1BodyWithChannel38(7)), Frame(Kind0BodyWithChannel0(1)),
                             Frame(Kind1BodyWithChannel38(8)), Frame(Kind0BodyWithChannel0(2))}));
    const ProcessResult run = RunDecoder({"--json", "-", recording});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::tuple<int, int, double>> order;
    for (const std::string& line : Lines(run.out)) {
        const auto record = nlohmann::json::parse(line);
        const int kind = record["kind"];
        // Channel 0 identifies a kind-0 record and channel 38 a kind-1 record.
        order.emplace_back(kind, record["slot"].get<int>(),
                           record["values"][kind == 0 ? 0 : 38].get<double>());
    }
    const std::vector<std::tuple<int, int, double>> expected{
        {0, 1, 1.0}, {0, 2, 2.0}, {1, 1, 7.0}, {1, 2, 8.0}};
    EXPECT_EQ(order, expected);
}

// --report N for record numbers at and above each table's count: a table without slot N in
// this load leaves its channels' values empty, never showing an older record.
struct ReportCase {
    // The N passed to --report.
    int recordNumber;
    int channel;
    std::string line;
};

class DecodeReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DecodeReport, ShowsSlotNOfEachChannelsTable) {
    ScratchFolder folder;
    // The kind-0 table gets two records (11, 12) and the kind-1 table one (21).
    const std::string recording =
        folder.Write("two.kss", Concat({Frame(Kind0BodyWithChannel0(11)), Frame(Kind1BodyWithChannel38(21)),
                                        Frame(Kind0BodyWithChannel0(12))}));
    const ReportCase& c = GetParam();
    const std::string report = folder / "record.tlm";
    const ProcessResult run = RunDecoder({"--report", std::to_string(c.recordNumber), report, recording});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> lines = Lines(folder.Read("record.tlm"));
    ASSERT_EQ(lines.size(), 87u);
    // Channel c's line sits at 3 + c, after the title, rule and blank line.
    EXPECT_EQ(lines[static_cast<std::size_t>(3 + c.channel)], c.line);
}

INSTANTIATE_TEST_SUITE_P(AboveCount, DecodeReport,
                         ::testing::Values(
                             // N  channel  line
                             ReportCase{1, 0, "PV Volt #1        : 11 mV"},  //
                             ReportCase{1, 38, "Boot Count        : 21 "},   //
                             ReportCase{2, 0, "PV Volt #1        : 12 mV"},  // kind-0 table has 2 records
                             ReportCase{2, 38, "Boot Count        :  "},     // kind-1 table has only 1
                             ReportCase{3, 0, "PV Volt #1        :  mV"},    // above both counts
                             ReportCase{3, 45, "Boot Cause        :   "},    // empty value, one-blank unit
                             ReportCase{1000, 83, "OBC Clock         :  "}), // the last slot there is
                         [](const auto& info) {
                             // Names each case, for example record2_channel38.
                             return "record" + std::to_string(info.param.recordNumber) + "_channel" +
                                    std::to_string(info.param.channel);
                         });

// Several outputs to "-" go to standard output one after the other, in a fixed order.
TEST(DecodeStandardOutput, WritesEachRequestedOutputInTurn) {
    ScratchFolder folder;
    const std::string recording = folder.Write(
        "short.kss",
        Concat({TimestampFrame("2018-12-03 10:20:30Z"), Frame({0x00, 0x01, 0x02}), Frame({0x00})}));

    const ProcessResult listing = RunDecoder({"--listing", "-", recording});
    EXPECT_EQ(listing.exitStatus, 0) << listing.err;
    // One CR LF line per frame, bytes in hex, each followed by a blank; the timestamp frame is not
    // listed.
    EXPECT_EQ(listing.out, "002 | 00 01 02 \r\n000 | 00 \r\n");

    // Both outputs go to standard output.
    const ProcessResult both = RunDecoder({"--report", "1", "-", "--listing", "-", recording});
    EXPECT_EQ(both.exitStatus, 0) << both.err;
    ASSERT_EQ(both.out.rfind("002 | 00 01 02 \r\n000 | 00 \r\nVelkor24 Telemetry Decoder", 0), 0u)
        << "the listing comes before the reports";
    // 2 listing lines followed by the 87 report lines.
    EXPECT_EQ(Lines(both.out).size(), 2u + 87u);
}

} // namespace
} // namespace velkor::test
