// The stations behind the receptions: each reception keeps who heard it and where, and the
// archive sums them up by station, also for an archive made before receptions kept them.
#include "ArchiveBackend.h"
#include "ArchiveTestSupport.h"
#include "TestBeacons.h"
#include "archive/BeaconKey.h"
#include "decode/BeaconShape.h"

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

// Each beacon's stations as one text: "beacon 1: DL0TST, OK1ABC".
std::vector<std::string> HeardTexts(TelemetryArchive& archive, const std::vector<std::int64_t>& ids,
                                    const std::vector<std::string>& labels) {
    const auto heard = archive.HeardBy(ids);
    if (!heard)
        throw std::runtime_error(heard.Error().Message());
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < heard->size(); ++i) {
        std::string text = labels[i] + ":";
        for (const std::string& station : (*heard)[i])
            text += (text.back() == ':' ? " " : ", ") + station;
        texts.push_back(text);
    }
    return texts;
}

// Every kind-0 beacon's id, labelled by its channel 0.
void BeaconIds(TelemetryArchive& archive, std::vector<std::int64_t>& ids, std::vector<std::string>& labels) {
    BeaconQuery query;
    query.channels = {0};
    for (const BeaconRow& row : Rows(archive, query)) {
        ids.push_back(row.id);
        labels.push_back("beacon " + std::to_string(static_cast<int>(row.values[0])));
    }
}

class ArchiveStations : public BackendTest {};
VELKOR_ON_BOTH_BACKENDS(ArchiveStations);

// Two stations hear the same beacons, one of them twice and from two places; a source without
// a callsign counts under its own name. The beacon heard by both is stored once.
TEST_P(ArchiveStations, SumsUpReceptionsByStation) {
    auto archive = OpenWritableArchive(NewArchive());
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

// Who heard a beacon: each station once, the first to hear it first, whichever source told
// the archive first; a reception without a callsign (here a recording's) names its source.
TEST_P(ArchiveStations, HeardByNamesEachBeaconsStationsInTheOrderTheyHeardIt) {
    auto archive = OpenWritableArchive(NewArchive());
    // Beacon 1: OK1ABC first by time, though its source came second and its name sorts last.
    Store(*archive, "live one",
          {{1, kNoon + 5, "DL0TST", std::nullopt}, {2, kNoon + 60, "OK1ABC", std::nullopt}});
    Store(*archive, "live two",
          {{1, kNoon, "OK1ABC", std::nullopt},
           {1, kNoon + 7, "DL0TST", std::nullopt},
           {1, kNoon + 9, "OK1ABC", std::nullopt},
           {3, kNoon - 30, "", std::nullopt}});
    const std::string recording = folder_.Write(
        "pass.kss", Concat({TimestampFrame("2026-03-14 12:01:30"), Frame(Kind0BodyWithChannel0(2)),
                            TimestampFrame("2026-03-14 12:10:00"), Frame(Kind0BodyWithChannel0(4))}));
    Import(*archive, recording);

    std::vector<std::int64_t> ids;
    std::vector<std::string> labels;
    BeaconIds(*archive, ids, labels);
    ids.push_back(ids[0]); // asked twice: told twice
    labels.push_back(labels[0]);
    ids.push_back(ids[0] + ids[1] + ids[2] + ids[3] + 1000); // no beacon of the archive
    labels.push_back("none");
    EXPECT_EQ(HeardTexts(*archive, ids, labels), (std::vector<std::string>{
                                                     "beacon 3: live two",
                                                     "beacon 1: OK1ABC, DL0TST",
                                                     "beacon 2: OK1ABC, " + recording,
                                                     "beacon 4: " + recording,
                                                     "beacon 3: live two",
                                                     "none:",
                                                 }));
    EXPECT_EQ(HeardTexts(*archive, {}, {}), std::vector<std::string>{});
}

// The index that finds a beacon's receptions came without a new schema version: an archive
// made before it is read without it, and the next writer adds it.
TEST_P(ArchiveStations, WriterAddsTheReceptionIndexToAnArchiveWithoutIt) {
    const std::string path = NewArchive();
    {
        auto archive = OpenWritableArchive(path);
        Store(*archive, "live", {{1, kNoon, "OK1ABC", std::nullopt}, {1, kNoon + 1, "DL0TST", std::nullopt}});
    }
    RunSql(path, "DROP INDEX reception_by_beacon");
    {
        auto reading = OpenArchive(path);
        ASSERT_TRUE(reading) << reading.Error().Message();
        std::vector<std::int64_t> ids;
        std::vector<std::string> labels;
        BeaconIds(**reading, ids, labels);
        EXPECT_EQ(HeardTexts(**reading, ids, labels), std::vector<std::string>{"beacon 1: OK1ABC, DL0TST"});
    }
    EXPECT_ANY_THROW(RunSql(path, "DROP INDEX reception_by_beacon")) << "a reader adds nothing";
    OpenWritableArchive(path);
    EXPECT_NO_THROW(RunSql(path, "DROP INDEX reception_by_beacon")) << "the writer added it";
}

TEST_P(ArchiveStations, EmptyArchiveHasNone) {
    auto archive = OpenWritableArchive(NewArchive());
    EXPECT_EQ(StationTexts(*archive), std::vector<std::string>{});
}

// An archive of schema 2 has receptions without stations: read as it is, each counts under
// its source's name at its beacon's time; written, it gains the columns and keeps those.
TEST_P(ArchiveStations, ArchiveOfSchemaTwoIsReadAndUpgraded) {
    const std::string path = NewArchive();
    {
        auto archive = OpenWritableArchive(path);
        Store(*archive, "recording.kss", {{1, kNoon, "", std::nullopt}, {2, kNoon + 60, "", std::nullopt}});
    }
    // The database's beacons then counted their receptions too.
    RunSql(path, "ALTER TABLE reception DROP COLUMN station; ALTER TABLE reception DROP COLUMN latitude; "
                 "ALTER TABLE reception DROP COLUMN longitude; ALTER TABLE reception DROP COLUMN utc_time; " +
                     std::string(GetParam() == Backend::Sqlite
                                     ? "PRAGMA user_version = 2"
                                     : "ALTER TABLE beacon ADD COLUMN receptions integer NOT NULL DEFAULT 1; "
                                       "UPDATE velkor24_archive SET version = 2"));
    const std::vector<std::string> before = {
        "recording.kss: 2 beacons, 2 receptions, 1773489600 to 1773489660"};
    {
        auto reading = OpenArchive(path);
        ASSERT_TRUE(reading) << reading.Error().Message();
        EXPECT_EQ(InfoOf(**reading).schemaVersion, 2);
        EXPECT_EQ(StationTexts(**reading), before);
        std::vector<std::int64_t> ids;
        std::vector<std::string> labels;
        BeaconIds(**reading, ids, labels);
        EXPECT_EQ(HeardTexts(**reading, ids, labels),
                  (std::vector<std::string>{"beacon 1: recording.kss", "beacon 2: recording.kss"}));
    }
    auto archive = OpenWritableArchive(path);
    EXPECT_EQ(InfoOf(*archive).schemaVersion, CurrentVersion());
    EXPECT_EQ(StationTexts(*archive), before);
    Store(*archive, "live", {{1, kNoon - 10, "OK1ABC", StationLocation{1, 2}}});
    EXPECT_EQ(StationTexts(*archive),
              (std::vector<std::string>{
                  "OK1ABC: 1 beacons, 1 receptions, 1773489590 to 1773489590 at 1.000000 2.000000",
                  "recording.kss: 2 beacons, 2 receptions, 1773489600 to 1773489660"}));
}

} // namespace
} // namespace velkor::test
