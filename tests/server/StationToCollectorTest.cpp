// The whole path a team relies on: a station's decoder shares a recorded pass with
// --share, the collector stores it, and the team's archive then holds what the station's own
// archive would: the same beacons at the same times, each with the station that heard it.
#include "ArchiveTestSupport.h"
#include "ProcessRunner.h"
#include "ServerProcess.h"
#include "SynthRecording.h"
#include "archive/RecordingImporter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace velkor::test {
namespace {

// Every beacon's time, by its body.
std::map<Bytes, BeaconTime> TimesByBody(TelemetryArchive& archive) {
    std::map<Bytes, BeaconTime> times;
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1})
        for (const BeaconRow& row : Beacons(archive, kind))
            times[row.body] = row.time;
    return times;
}

TEST(StationToCollector, SharedPassArrivesAsTheStationsOwnArchiveHoldsIt) {
    ScratchFolder folder;
    synth::SynthOptions pass;
    pass.kind0Beacons = 40;
    pass.kind1Beacons = 20;
    pass.noise = true;
    pass.fillerBytes = 20000; // other stations' frames, which are not shared
    const std::string recording = folder.Write("pass.kss", synth::MakeRecording(pass));

    ServerProcess server(folder, folder / "team.sqlite", {"--norad", "99999"});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/api/telemetry/";
    const ProcessResult shared =
        RunDecoder({"--share", url, "--station", "DL0TST", "--location", "45.6789,12.3456", "--norad",
                    "99999", "--outbox", folder / "outbox.sqlite", "--share-wait", "60", recording});
    ASSERT_EQ(shared.exitStatus, 0) << shared.err;
    ASSERT_EQ(server.Stop(SIGTERM), 0) << server.Errors();

    auto opened = SqliteArchive::Open(folder / "own.sqlite", {true});
    ASSERT_TRUE(opened) << opened.Error().Message();
    const std::unique_ptr<SqliteArchive> own = std::move(*opened);
    RecordingImporter importer(*own);
    const ArchiveResult<ImportReport> report = importer.Import(recording);
    ASSERT_TRUE(report) << report.Error().Message();
    ASSERT_EQ(report->newBeacons, 60U);

    const auto team = OpenForReading(folder / "team.sqlite");
    const std::map<Bytes, BeaconTime> teamTimes = TimesByBody(*team);
    const std::map<Bytes, BeaconTime> ownTimes = TimesByBody(*own);
    ASSERT_EQ(teamTimes.size(), ownTimes.size());
    for (const auto& [body, time] : ownTimes) {
        const auto found = teamTimes.find(body);
        ASSERT_NE(found, teamTimes.end());
        EXPECT_EQ(found->second.seconds, time.seconds);
        EXPECT_EQ(found->second.source, BeaconTimeSource::Reception);
    }
    const std::vector<StationSummary> stations = *team->Stations();
    ASSERT_EQ(stations.size(), 1U);
    EXPECT_EQ(stations[0].station, "DL0TST");
    EXPECT_EQ(stations[0].receptions, 60);
    ASSERT_TRUE(stations[0].location);
    EXPECT_DOUBLE_EQ(stations[0].location->latitude, 45.6789);
    EXPECT_DOUBLE_EQ(stations[0].location->longitude, 12.3456);
}

} // namespace
} // namespace velkor::test
