// The stations behind the receptions: each reception keeps who heard it and where, and the
// archive sums them up by station, also for an archive made before receptions kept them.
#include "ArchiveTestSupport.h"
#include "archive/BeaconKey.h"
#include "decode/BeaconShape.h"

#include <SQLiteCpp/Database.h>

namespace velkor::test {
namespace {

constexpr std::int64_t kNoon = 1773489600; // 2026-03-14 12:00:00 UTC

// One reception of a kind-0 beacon told apart by its channel 0.
struct Heard {
    std::uint16_t beacon;
    std::int64_t time;
    std::string station;
    std::optional<StationLocation> location;
};

std::vector<ArchivedBeacon> Receptions(const std::vector<Heard>& heard) {
    std::vector<ArchivedBeacon> beacons;
    for (const Heard& h : heard) {
        ArchivedBeacon beacon;
        beacon.body = Kind0BodyWithChannel0(h.beacon);
        beacon.key = BeaconKey(beacon.body);
        beacon.offset = beacons.size() * 100;
        beacon.time = {h.time, BeaconTimeSource::Reception};
        beacon.station = h.station;
        beacon.location = h.location;
        DecodeBeaconBody(RecordKind::Kind0, beacon.body, "", beacon.record);
        beacons.push_back(std::move(beacon));
    }
    return beacons;
}

void Store(TelemetryArchive& archive, const std::string& source, const std::vector<Heard>& heard) {
    const auto begun = archive.BeginLiveSource(source);
    ASSERT_TRUE(begun) << begun.Error().Message();
    const std::vector<ArchivedBeacon> beacons = Receptions(heard);
    const auto counts = archive.AddBatch(begun->id, beacons, {beacons.size() * 100, 0, true});
    ASSERT_TRUE(counts) << counts.Error().Message();
}

std::string Text(const StationSummary& s) {
    std::string text = s.station + ": " + std::to_string(s.beacons) + " beacons, " +
                       std::to_string(s.receptions) + " receptions, " + std::to_string(s.first.value_or(-1)) +
                       " to " + std::to_string(s.last.value_or(-1));
    if (s.location)
        text += " at " + std::to_string(s.location->latitude) + " " + std::to_string(s.location->longitude);
    return text;
}

std::vector<std::string> StationTexts(TelemetryArchive& archive) {
    const auto stations = archive.Stations();
    if (!stations)
        throw std::runtime_error(stations.Error().Message());
    std::vector<std::string> texts;
    for (const StationSummary& station : *stations)
        texts.push_back(Text(station));
    return texts;
}

// Two stations hear the same beacons, one of them twice and from two places; a source without
// a callsign counts under its own name. The beacon heard by both is stored once.
TEST(ArchiveStations, SumsUpReceptionsByStation) {
    ScratchFolder folder;
    auto archive = OpenWritable(folder / "a.sqlite");
    const StationLocation home{50.0875, 14.4213}, field{49.5, -3.25};
    Store(*archive, "live one", {{1, kNoon, "OK1ABC", home}, {2, kNoon + 60, "OK1ABC", std::nullopt}});
    Store(*archive, "live two",
          {{1, kNoon + 5, "DL2XYZ", std::nullopt},
           {1, kNoon + 7, "OK1ABC", field},
           {3, kNoon - 30, "", std::nullopt}});
    EXPECT_EQ(StationTexts(*archive),
              (std::vector<std::string>{
                  "DL2XYZ: 1 beacons, 1 receptions, 1773489605 to 1773489605",
                  "OK1ABC: 2 beacons, 3 receptions, 1773489600 to 1773489660 at 49.500000 -3.250000",
                  "live two: 1 beacons, 1 receptions, 1773489570 to 1773489570",
              }));
    const ArchiveInfo info = InfoOf(*archive);
    EXPECT_EQ(info.kinds[0].beacons, 3);
    EXPECT_EQ(info.receptions, 5);
}

TEST(ArchiveStations, EmptyArchiveHasNone) {
    ScratchFolder folder;
    auto archive = OpenWritable(folder / "a.sqlite");
    EXPECT_EQ(StationTexts(*archive), std::vector<std::string>{});
}

// An archive of schema 2 has receptions without stations: read as it is, each counts under
// its source's name at its beacon's time; written, it gains the columns and keeps those.
TEST(ArchiveStations, ArchiveOfSchemaTwoIsReadAndUpgraded) {
    ScratchFolder folder;
    const std::string path = folder / "a.sqlite";
    {
        auto archive = OpenWritable(path);
        Store(*archive, "recording.kss", {{1, kNoon, "", std::nullopt}, {2, kNoon + 60, "", std::nullopt}});
    }
    {
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        db.exec("ALTER TABLE reception DROP COLUMN station; ALTER TABLE reception DROP COLUMN latitude; "
                "ALTER TABLE reception DROP COLUMN longitude; ALTER TABLE reception DROP COLUMN utc_time; "
                "PRAGMA user_version = 2");
    }
    const std::vector<std::string> before = {
        "recording.kss: 2 beacons, 2 receptions, 1773489600 to 1773489660"};
    {
        auto reading = SqliteArchive::Open(path, {false});
        ASSERT_TRUE(reading) << reading.Error().Message();
        EXPECT_EQ(InfoOf(**reading).schemaVersion, 2);
        EXPECT_EQ(StationTexts(**reading), before);
    }
    auto archive = OpenWritable(path);
    EXPECT_EQ(InfoOf(*archive).schemaVersion, 3);
    EXPECT_EQ(StationTexts(*archive), before);
    Store(*archive, "live", {{1, kNoon - 10, "OK1ABC", StationLocation{1, 2}}});
    EXPECT_EQ(StationTexts(*archive),
              (std::vector<std::string>{
                  "OK1ABC: 1 beacons, 1 receptions, 1773489590 to 1773489590 at 1.000000 2.000000",
                  "recording.kss: 2 beacons, 2 receptions, 1773489600 to 1773489660"}));
}

} // namespace
} // namespace velkor::test
