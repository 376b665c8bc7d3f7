// The dashboard's API on a real loopback server over an archive of the sample recordings: each
// answer against the archive tool's output or the archive library for the same query, and
// the one-line reasons of bad requests.
#include "ArchiveTestSupport.h"
#include "BuildPaths.h"
#include "LoopbackDashboard.h"
#include "ProcessRunner.h"
#include "SynthRecording.h"
#include "dashboard/JsonAnswer.h"
#include "model/DateTimeText.h"
#include "model/NumberText.h"
#include "rows/ChannelList.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// One archive of the three sample recordings for the whole suite: the tests only read it.
class DashboardApi : public testing::Test {
protected:
    // Builds the archive from the three sample recordings once for the suite. The static members
    // are shared by this fixture and every fixture derived from it.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<ScratchFolder>();
        archivePath_ = *folder_ / "archive.sqlite";
        auto archive = OpenWritable(archivePath_);
        for (const char* name : {"velkor24-2026-03-14-pass1.kss", "velkor24-2026-03-14-pass2.kss",
                                 "velkor24-2026-03-15-passes1-4.kss"})
            Import(*archive, Samples(name));
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // A new client is made for each request, so no connection is shared between requests.
    static httplib::Result Get(LoopbackDashboard& dashboard, const std::string& path) {
        httplib::Client client = dashboard.Client();
        return client.Get(path.c_str());
    }

    // Static, so the archive outlives every test of the suite and is built only once.
    static std::unique_ptr<ScratchFolder> folder_;
    static std::string archivePath_;
};

std::unique_ptr<ScratchFolder> DashboardApi::folder_;
std::string DashboardApi::archivePath_;

struct BadCase {
    const char* path;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
    return out << c.path;
}

// Each case pairs a request path with the whole reason expected in the answer. The paths cover a
// missing or bad channel, columns outside 1 to 10000, a range in the wrong order, times that are
// unreadable, not UTC or not on the calendar, an unknown kind or format, and channel lists that do
// not fit the kind.
const BadCase kBadCases[] = {
    {"/api/chart", "channel is missing: give channel=N, N from 0 to 83"},
    {"/api/chart?channel=84", "channel=84 is outside 0 to 83"},
    {"/api/chart?channel=-1", "channel=-1 is outside 0 to 83"},
    {"/api/chart?channel=3x", "channel=\"3x\" is not a whole number"},
    {"/api/chart?channel=3&columns=0", "columns=0 is outside 1 to 10000"},
    {"/api/chart?channel=3&columns=", "columns=\"\" is not a whole number"},
    {"/api/chart?channel=3&from=2026-03-15&to=2026-03-14", "from must lie before to"},
    {"/api/chart?channel=3&from=yesterday", "from: \"yesterday\" is not a time; give YYYY-MM-DD, "
                                            "\"YYYY-MM-DD HH:MM:SS\" or YYYY-MM-DDTHH:MM:SSZ (UTC)"},
    {"/api/chart?channel=3&to=2026-03-15T10:00:00",
     "to: \"2026-03-15T10:00:00\" is not a UTC time: only times ending in Z are taken; give YYYY-MM-DD, "
     "\"YYYY-MM-DD HH:MM:SS\" or YYYY-MM-DDTHH:MM:SSZ (UTC)"},
    {"/api/beacons?kind=2", "kind=2 is outside 0 to 1"},
    {"/api/beacons?from=2026-02-30",
     "from: \"2026-02-30\" is no date and time of the calendar (years 1970 to 9999)"},
    {"/api/beacons?format=xml", "format=\"xml\" is neither csv nor json"},
    {"/api/beacons?channels=40", "channels: channel 40 is a kind-1 channel; add kind=1"},
    {"/api/beacons?kind=1&channels=Battery%20Volt", "channels: no kind-1 channel is called \"Battery Volt\""},
    {"/api/beacons?channels=3,", "channels: an empty channel name in \"3,\""},
    {"/api/beacons?format=json&channels=3",
     "channels: JSON rows always carry every channel; leave channels out"},
};

class DashboardBadRequests : public DashboardApi, public testing::WithParamInterface<BadCase> {};

// A bad request gets status 400, a plain UTF-8 text body, and the reason followed by one line end.
TEST_P(DashboardBadRequests, AnswerFourHundredWithOneLineReason) {
    LoopbackDashboard dashboard(archivePath_);
    const auto answer = Get(dashboard, GetParam().path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->body, std::string(GetParam().reason) + "\n");
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

INSTANTIATE_TEST_SUITE_P(Parameters, DashboardBadRequests, testing::ValuesIn(kBadCases));

struct ExportCase {
    const char* query;
    std::vector<std::string> exportArguments;
};

std::ostream& operator<<(std::ostream& out, const ExportCase& c) {
    return out << c.query;
}

// Each query is paired with the archive tool's export arguments meant to give the same bytes. %20
// is a blank and %23 is '#' in the query. format=json maps to "--json -", and format=csv adds
// nothing to the tool's arguments.
const ExportCase kExportCases[] = {
    {"", {}},
    {"kind=1", {"--kind", "1"}},
    {"from=2026-03-15&to=2026-03-15%2012:00:00", {"--from", "2026-03-15", "--to", "2026-03-15 12:00:00"}},
    {"channels=battery%20volt,5,Temp%20%233", {"--channels", "battery volt,5,Temp #3"}},
    {"kind=1&from=2026-03-14T11:00:00Z&format=csv", {"--kind", "1", "--from", "2026-03-14T11:00:00Z"}},
    {"format=json", {"--json", "-"}},
    {"kind=1&format=json&to=2026-03-15", {"--kind", "1", "--json", "-", "--to", "2026-03-15"}},
    {"from=2030-01-01", {"--from", "2030-01-01"}},
};

class DashboardBeacons : public DashboardApi, public testing::WithParamInterface<ExportCase> {};

TEST_P(DashboardBeacons, AreTheArchiveToolsExport) {
    // The archive path and the export command come first, then the case's own arguments.
    std::vector<std::string> arguments{"--archive", archivePath_, "export"};
    arguments.insert(arguments.end(), GetParam().exportArguments.begin(), GetParam().exportArguments.end());
    const ProcessResult exported = RunProcess(velkor::build::archiveProgram, arguments);
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    // An empty export would let the comparison below pass with an empty answer.
    ASSERT_FALSE(exported.out.empty());

    LoopbackDashboard dashboard(archivePath_);
    const auto answer = Get(dashboard, std::string("/api/beacons?") + GetParam().query);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    // The answer's body must equal the tool's output byte for byte.
    EXPECT_EQ(answer->body, exported.out);
}

INSTANTIATE_TEST_SUITE_P(Queries, DashboardBeacons, testing::ValuesIn(kExportCases));

// Runs the same comparison for CSV and JSON, each on a fresh dashboard over one synthetic archive.
TEST(DashboardLongExport, StreamsInChunksTheSameBytesAsTheTool) {
    ScratchFolder folder;
    synth::SynthOptions options;
    options.kind0Beacons = 4500; // more than two of the answer's chunks
    options.kind1Beacons = 10;
    options.passes = 6;
    folder.Write("long.kss", synth::MakeRecording(options));
    const std::string archivePath = folder / "long.sqlite";
    Import(*OpenWritable(archivePath), folder / "long.kss");
    for (const auto& [query, format] : {std::pair{"", "--csv"}, std::pair{"?format=json", "--json"}}) {
        const ProcessResult exported =
            RunProcess(velkor::build::archiveProgram, {"--archive", archivePath, "export", format, "-"});
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        LoopbackDashboard dashboard(archivePath);
        httplib::Client client = dashboard.Client();
        const auto answer = client.Get((std::string("/api/beacons") + query).c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->get_header_value("Transfer-Encoding"), "chunked");
        // The sizes are compared first and the bodies with == after it, so a failure prints two
        // sizes instead of both long bodies.
        EXPECT_EQ(answer->body.size(), exported.out.size()) << format;
        EXPECT_TRUE(answer->body == exported.out) << format;
    }
}

// The query text and the ChartRequest it must give: channel, from and to in seconds, and columns.
struct ChartCase {
    const char* query;
    ChartRequest request;
};

std::ostream& operator<<(std::ostream& out, const ChartCase& c) {
    return out << c.query;
}

// 2026-03-14 00:00:00 UTC is 1773446400.
const ChartCase kChartCases[] = {
    {"channel=3&from=2026-03-14&to=2026-03-16&columns=1000", {3, 1773446400, 1773619200, 1000}},
    {"channel=3&from=2026-03-14&to=2026-03-16&columns=20", {3, 1773446400, 1773619200, 20}},
    {"channel=60&from=2026-03-15%2010:00:00&to=2026-03-15T12:00:00Z&columns=50",
     {60, 1773568800, 1773576000, 50}},
};

class DashboardCharts : public DashboardApi, public testing::WithParamInterface<ChartCase> {};

// The expected chart comes from QueryChart on the archive for the same request. The dashboard's
// JSON must match its times, values and beacon count, and echo the range's start and the channel.
TEST_P(DashboardCharts, AreTheArchivesChartQuery) {
    auto archive = SqliteArchive::Open(archivePath_, {false});
    ASSERT_TRUE(archive) << archive.Error().Message();
    const auto expected = (*archive)->QueryChart(GetParam().request);
    ASSERT_TRUE(expected) << expected.Error().Message();
    // An empty expected chart would make the comparisons below say nothing.
    ASSERT_FALSE(expected->times.empty());

    LoopbackDashboard dashboard(archivePath_);
    const auto answer = Get(dashboard, std::string("/api/chart?") + GetParam().query);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const nlohmann::json chart = nlohmann::json::parse(answer->body);
    EXPECT_EQ(chart["times"].get<std::vector<std::int64_t>>(), expected->times);
    EXPECT_EQ(chart["values"].get<std::vector<double>>(), expected->values);
    EXPECT_EQ(chart["beaconsInRange"], expected->beaconsInRange);
    EXPECT_EQ(chart["from"]["seconds"], GetParam().request.from);
    EXPECT_EQ(chart["channel"], GetParam().request.channel);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DashboardCharts, testing::ValuesIn(kChartCases));

// Without from and to, the range starts at the first kind-0 beacon and takes in all 235 of them.
// The limits are the defaults for channel 3.
TEST_F(DashboardApi, ChartWithoutRangeCoversEveryBeaconOfTheKind) {
    LoopbackDashboard dashboard(archivePath_);
    const auto answer = Get(dashboard, "/api/chart?channel=3");
    ASSERT_TRUE(answer);
    const nlohmann::json chart = nlohmann::json::parse(answer->body);
    EXPECT_EQ(chart["from"]["utc"], "2026-03-14 10:02:00");
    EXPECT_EQ(chart["beaconsInRange"], 235);
    EXPECT_EQ(chart["limits"]["alarm"]["low"], 6400.0);
    EXPECT_EQ(chart["limits"]["warn"]["high"], 8300.0);
}

// The newest beacon of each kind, straight from the archive.
BeaconRow NewestRow(const std::string& archivePath, RecordKind kind) {
    auto archive = OpenWritable(archivePath);
    BeaconQuery query;
    query.kind = kind;
    query.channels = ChannelsOfKind(kind);
    return Rows(*archive, query).back();
}

// The UTC text of that kind-0 row, in the form the alarms answer gives under "utc".
std::string NewestRowTime(const std::string& archivePath) {
    return UtcDateTimeText(NewestRow(archivePath, RecordKind::Kind0).time.seconds);
}

TEST_F(DashboardApi, LatestShowsTheNewestBeaconsWithTheWindowsTextsAndLevels) {
    const BeaconRow kind0 = NewestRow(archivePath_, RecordKind::Kind0);
    const BeaconRow kind1 = NewestRow(archivePath_, RecordKind::Kind1);
    // Channel 3 just above its warning limit, channel 4 just above its alarm limit; channel
    // 36 on the limit, which is inside.
    const std::string limitsText = "3 = warn .." + NumberText(kind0.values[3] - 1) + "\n4 = alarm .." +
                                   NumberText(kind0.values[4] - 1) + "\n36 = alarm .." +
                                   NumberText(kind1.values[0]) + "\nNO_BEACON_MINUTES = 7\n";
    // Parse collects any problems in the vector instead of failing, so the test checks that it
    // stayed empty.
    std::vector<LimitProblem> problems;
    LoopbackDashboard dashboard(archivePath_, LimitSet::Parse(limitsText, "limits.ini", problems));
    ASSERT_TRUE(problems.empty());

    const auto answer = Get(dashboard, "/api/latest");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const nlohmann::json latest = nlohmann::json::parse(answer->body);
    EXPECT_EQ(latest["noBeaconMinutes"], 7);
    EXPECT_EQ(latest["kinds"][0]["time"]["seconds"], kind0.time.seconds);
    EXPECT_EQ(latest["kinds"][1]["time"]["seconds"], kind1.time.seconds);
    EXPECT_EQ(latest["kinds"][0]["receptions"], kind0.receptions);
    // Kind-1 values are indexed from kFirstKind1Channel, so channel 36 reads kind1.values[0], the
    // value the limits text puts on channel 36.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const bool first = channel < kFirstKind1Channel;
        const double value = first ? kind0.values[static_cast<std::size_t>(channel)]
                                   : kind1.values[static_cast<std::size_t>(channel - kFirstKind1Channel)];
        const nlohmann::json& shown = latest["channels"][static_cast<std::size_t>(channel)];
        EXPECT_EQ(shown["channel"], channel);
        EXPECT_EQ(shown["text"], NumberText(value)) << "channel " << channel;
        // Only channels 3 and 4 leave the normal level. Channel 36, lying exactly on its limit,
        // stays normal.
        const char* level = channel == 3 ? "warn" : channel == 4 ? "alarm" : "normal";
        EXPECT_EQ(shown["level"], level) << "channel " << channel;
    }
    EXPECT_EQ(latest["channels"][3]["limit"], "above " + NumberText(kind0.values[3] - 1) + " mV (warning)");
    EXPECT_EQ(latest["pages"][0]["title"], "Telemetry 0");
    // The two pages together list all 84 channels.
    EXPECT_EQ(latest["pages"][0]["channels"].size() + latest["pages"][1]["channels"].size(), 84u);
}

// Alarms come newest first. Each level and limit text must equal what the default limits give for
// the alarm's value text.
TEST_F(DashboardApi, AlarmsListTheLatestValueOutsideItsLimitsPerChannel) {
    LoopbackDashboard dashboard(archivePath_);
    const auto answer = Get(dashboard, "/api/alarms");
    ASSERT_TRUE(answer);
    const nlohmann::json alarms = nlohmann::json::parse(answer->body)["alarms"];
    ASSERT_FALSE(alarms.empty());
    // Starting at the largest time lets the first alarm pass the order check.
    std::int64_t before = std::numeric_limits<std::int64_t>::max();
    for (const nlohmann::json& alarm : alarms) {
        EXPECT_LE(alarm["time"]["seconds"].get<std::int64_t>(), before) << "newest first";
        before = alarm["time"]["seconds"];
        const int channel = alarm["channel"];
        const std::string limit = alarm["limit"];
        // An alarm on change depends on the beacon before it, so its value alone cannot be judged.
        if (limit.find("alarm on change") != std::string::npos)
            continue; // judged against the beacon before it
        const LimitVerdict verdict =
            LimitSet::Defaults().Judge(channel, std::stod(alarm["text"].get<std::string>()));
        EXPECT_EQ(alarm["level"], dashboard::LevelName(verdict.level)) << alarm.dump();
        EXPECT_EQ(limit, verdict.limit);
    }
}

// Two imports of the same beacons under different names give two stations. Each shown station must
// match the archive's summary field by field and carry no location.
TEST(DashboardStations, AreTheArchivesStationsWithTheirNamesAsText) {
    ScratchFolder folder;
    const std::string archivePath = folder / "stations.sqlite";
    // A recording named like markup, holding the same beacons behind one frame of its own, is
    // another source: its receptions count for a station of that name.
    const std::string markup = "<img src=x onerror=alert(1)>.kss";
    std::string bytes = ReadBytes(Samples("velkor24-2026-03-14-pass1.kss"));
    folder.Write(markup, std::string("\xC0\x01\x42\xC0", 4) + bytes);
    auto archive = OpenWritable(archivePath);
    Import(*archive, Samples("velkor24-2026-03-14-pass1.kss"));
    Import(*archive, folder / markup);
    const auto stations = archive->Stations();
    ASSERT_TRUE(stations) << stations.Error().Message();
    ASSERT_EQ(stations->size(), 2u);

    LoopbackDashboard dashboard(archivePath);
    httplib::Client client = dashboard.Client();
    const auto answer = client.Get("/api/stations");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const nlohmann::json shown = nlohmann::json::parse(answer->body)["stations"];
    ASSERT_EQ(shown.size(), stations->size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const StationSummary& station = (*stations)[i];
        EXPECT_EQ(shown[i]["station"], station.station);
        EXPECT_EQ(shown[i]["beacons"], station.beacons);
        EXPECT_EQ(shown[i]["receptions"], station.receptions);
        // first and last are dereferenced, so both stations must have them.
        EXPECT_EQ(shown[i]["first"]["seconds"], *station.first);
        EXPECT_EQ(shown[i]["last"]["seconds"], *station.last);
        EXPECT_TRUE(shown[i]["location"].is_null());
    }
    // The name comes back in the body as it was imported.
    EXPECT_NE(answer->body.find("<img src=x onerror=alert(1)>"), std::string::npos)
        << "data, kept as it came";
}

// The same pass heard by two stations (two recordings of it, one named like markup): the
// newest beacon and the alarm name both, the first to import it first, the names as data.
TEST(DashboardStations, LatestAndAlarmsNameTheStationsThatHeardTheBeacon) {
    ScratchFolder folder;
    const std::string archivePath = folder / "heard.sqlite";
    const std::string sample = Samples("velkor24-2026-03-14-pass1.kss");
    const std::string markup =
        folder.Write("<b>DL0TST.kss", std::string("\xC0\x01\x42\xC0", 4) + ReadBytes(sample));
    {
        auto archive = OpenWritable(archivePath);
        Import(*archive, sample);
        Import(*archive, markup);
    }
    std::vector<LimitProblem> problems;
    // An alarm whose channel 3 values lie above 1 covers every beacon, so exactly one alarm is
    // expected.
    LoopbackDashboard dashboard(archivePath, LimitSet::Parse("3 = alarm ..1\n", "limits.ini", problems));
    ASSERT_TRUE(problems.empty());
    httplib::Client client = dashboard.Client();
    // Stations appear under their recordings' paths, in the order they were imported.
    const nlohmann::json both = {sample, markup};

    const auto latest = client.Get("/api/latest");
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->status, 200) << latest->body;
    const nlohmann::json kinds = nlohmann::json::parse(latest->body)["kinds"];
    EXPECT_EQ(kinds[0]["stations"], both);
    // Both recordings carry the newest kind-0 beacon, so it counts two receptions.
    EXPECT_EQ(kinds[0]["receptions"], 2);

    const auto alarms = client.Get("/api/alarms");
    ASSERT_TRUE(alarms);
    ASSERT_EQ(alarms->status, 200) << alarms->body;
    const nlohmann::json list = nlohmann::json::parse(alarms->body)["alarms"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["channel"], 3);
    EXPECT_EQ(list[0]["stations"], both);
}

// The dashboard keeps running while a later recording is imported. Its single alarm must then move
// to the newest beacon.
TEST(DashboardAlarms, FollowBeaconsThatArriveAfterTheFirstAnswer) {
    ScratchFolder folder;
    const std::string archivePath = folder / "growing.sqlite";
    Import(*OpenWritable(archivePath), Samples("velkor24-2026-03-14-pass1.kss"));
    std::vector<LimitProblem> problems;
    // Every battery voltage is an alarm, and only that.
    LoopbackDashboard dashboard(archivePath, LimitSet::Parse("3 = alarm ..1\n", "limits.ini", problems));
    httplib::Client client = dashboard.Client();
    // at(0) throws on an empty list instead of reading past it.
    const auto timeOfAlarm = [&client] {
        const auto answer = client.Get("/api/alarms");
        const nlohmann::json alarms = nlohmann::json::parse(answer->body)["alarms"];
        EXPECT_EQ(alarms.size(), 1u);
        return alarms.at(0)["time"]["utc"].get<std::string>();
    };
    EXPECT_EQ(timeOfAlarm(), NewestRowTime(archivePath));
    Import(*OpenWritable(archivePath), Samples("velkor24-2026-03-15-passes1-4.kss"));
    EXPECT_EQ(timeOfAlarm(), NewestRowTime(archivePath));
    EXPECT_EQ(timeOfAlarm(), "2026-03-15 15:23:51");
}

TEST_F(DashboardApi, PageAndAnswersCarryThePolicyAndThePageRevalidates) {
    LoopbackDashboard dashboard(archivePath_);
    // Every kind of answer carries the security policy and nosniff headers: the page, its script
    // and style, an API answer and a bad request.
    for (const char* path : {"/", "/dashboard.js", "/dashboard.css", "/api/latest", "/api/chart?channel=x"}) {
        const auto answer = Get(dashboard, path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->get_header_value("Content-Security-Policy"), dashboard::kContentSecurityPolicy)
            << path;
        EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    }
    httplib::Client client = dashboard.Client();
    const auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string etag = page->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // Sending the page's own ETag back must give 304 with an empty body.
    const auto again = client.Get("/", {{"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
}

// A missing archive gives status 503, not 400, and the body names the file.
TEST_F(DashboardApi, ArchiveThatIsNotThereIsAServiceProblemNotABadRequest) {
    LoopbackDashboard dashboard(*folder_ / "no-such.sqlite");
    const auto answer = Get(dashboard, "/api/latest");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_NE(answer->body.find("no-such.sqlite"), std::string::npos) << answer->body;
}

} // namespace
} // namespace velkor::test
