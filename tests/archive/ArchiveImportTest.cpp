// Imports into a real archive (a file, and a database on a server of the test's own): the samples, the same
// recording twice, one beacon heard in several recordings, and where each beacon's time comes from.
#include "ArchiveBackend.h"
#include "ArchiveTestSupport.h"
#include "SynthRecording.h"
#include "decode/BeaconShape.h"
#include "model/DateTimeText.h"

#include <SQLiteCpp/Database.h>

#include <optional>

namespace velkor::test {
namespace {

const char* const kSamples[] = {"velkor24-2026-03-14-pass1.kss", "velkor24-2026-03-14-pass2.kss",
                                "velkor24-2026-03-15-passes1-4.kss"};

std::int64_t Utc(const char* text) {
    return ParseUtcDateTimeText(text).value();
}

BeaconQuery AllOfKind(RecordKind kind, std::vector<int> channels = {}) {
    BeaconQuery query;
    query.kind = kind;
    query.channels = std::move(channels);
    return query;
}

// Every case runs against an SQLite file and a PostgreSQL database alike.
class ArchiveImport : public BackendTest {};
VELKOR_ON_BOTH_BACKENDS(ArchiveImport);

TEST_P(ArchiveImport, SamplesGiveEveryBeaconOnceInTimeOrder) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    const std::size_t expected[][2] = {{90, 0}, {83, 44}, {180, 1185}}; // beacons, other frames
    for (std::size_t i = 0; i < std::size(kSamples); ++i) {
        const ImportReport report = Import(*archive, Samples(kSamples[i]));
        EXPECT_EQ(report.newBeacons, expected[i][0]) << kSamples[i];
        EXPECT_EQ(report.duplicates, 0u);
        EXPECT_EQ(report.otherFrames, expected[i][1]) << kSamples[i];
        EXPECT_GE(report.timestamps, report.newBeacons) << "one before every beacon";
    }
    const ArchiveInfo info = InfoOf(*archive);
    EXPECT_EQ(info.kinds[0].beacons, 235);
    EXPECT_EQ(info.kinds[1].beacons, 118);
    EXPECT_EQ(info.kinds[0].clockTimed + info.kinds[1].clockTimed, 0);
    EXPECT_EQ(info.receptions, 353);
    EXPECT_EQ(info.sources, 3);
    EXPECT_EQ(info.schemaVersion, CurrentVersion());
    EXPECT_EQ(info.kinds[0].first, Utc("2026-03-14 10:02:00"));
    EXPECT_EQ(info.kinds[0].last, Utc("2026-03-15 15:23:51"));

    const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind1, {38, 83}));
    ASSERT_EQ(rows.size(), 118u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].time.seconds, rows[i].time.seconds);
}

TEST_P(ArchiveImport, SameRecordingAgainAddsNothingAndSaysWhereItCameFrom) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    Import(*archive, Samples(kSamples[0]));
    // A copy under another name is the same recording.
    const std::string copy = folder.Write("copy.kss", ReadBytes(Samples(kSamples[0])));
    for (const std::string& again : {Samples(kSamples[0]), copy}) {
        const ImportReport report = Import(*archive, again);
        ASSERT_TRUE(report.alreadyImported) << again;
        EXPECT_EQ(*report.alreadyImported, Samples(kSamples[0]));
        EXPECT_EQ(report.Receptions(), 0u);
    }
    const ArchiveInfo info = InfoOf(*archive);
    EXPECT_EQ(info.receptions, 90);
    EXPECT_EQ(info.sources, 1);
}

struct Heard {
    const char* rxTime; // the timestamp frame's text before the beacon; nullptr: none
    std::size_t receptions;
    const char* time; // the beacon's time after this import
    BeaconTimeSource source;
};

// One beacon heard by recording after recording: its time is its earliest readable reception
// time, or its OBC clock until one is known.
TEST_P(ArchiveImport, OneBeaconInManyRecordingsKeepsItsEarliestReceptionTime) {
    const Heard kHearings[] = {
        {nullptr, 1, "2018-12-03 10:20:30", BeaconTimeSource::ObcClock},
        {"not a time at all", 2, "2018-12-03 10:20:30", BeaconTimeSource::ObcClock},
        {"2026-03-14 10:05:00", 3, "2026-03-14 10:05:00", BeaconTimeSource::Reception},
        {"2026-03-14 10:09:00", 4, "2026-03-14 10:05:00", BeaconTimeSource::Reception},
        {"2026-03-14 10:01:00", 5, "2026-03-14 10:01:00", BeaconTimeSource::Reception},
        {nullptr, 6, "2026-03-14 10:01:00", BeaconTimeSource::Reception},
    };
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    const Bytes beacon = Frame(HandBuiltKind1Body()); // its OBC clock: kKind1ObcTime
    int n = 0;
    for (const Heard& heard : kHearings) {
        const Bytes recording = heard.rxTime ? Concat({TimestampFrame(heard.rxTime), beacon}) : beacon;
        // Junk after the beacon keeps the recordings apart where they would be the same bytes.
        const std::string name = "station" + std::to_string(++n) + ".kss";
        Import(*archive,
               folder.Write(name, Concat({recording, Frame(Bytes(static_cast<std::size_t>(n), 0x01))})));
        const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind1));
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0].receptions, static_cast<int>(heard.receptions)) << name;
        EXPECT_EQ(UtcDateTimeText(rows[0].time.seconds), heard.time) << name;
        EXPECT_EQ(rows[0].time.source, heard.source) << name;
    }
    EXPECT_EQ(InfoOf(*archive).receptions, 6);
}

// Another station's recording of the same beacons: each gains a reception, moves to this
// reception's time when it is earlier, and no beacon is added.
TEST_P(ArchiveImport, AnotherStationsRecordingOfTheSameBeaconsAddsReceptionsOnly) {
    struct Beacon {
        const char* first;  // the first station's reception time
        const char* second; // the other station's
        const char* time;   // the beacon's time after both
    };
    const Beacon kBeacons[] = {
        {"2026-03-14 10:00:00", "2026-03-14 10:00:30", "2026-03-14 10:00:00"},  // later: stays
        {"2026-03-14 10:01:00", "2026-03-14 09:59:00", "2026-03-14 09:59:00"},  // earlier: moves
        {"2026-03-14 10:02:00", "no time in this text", "2026-03-14 10:02:00"}, // unreadable: stays
        {"2026-03-14 10:03:00", "2026-03-14 10:03:00", "2026-03-14 10:03:00"},  // the same
        {"2026-03-14 10:04:00", "2026-03-14 10:03:59", "2026-03-14 10:03:59"},  // a second earlier
    };
    Bytes first, second;
    for (std::size_t i = 0; i < std::size(kBeacons); ++i) {
        const Bytes beacon = Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(100 + i)));
        first = Concat({first, TimestampFrame(kBeacons[i].first), beacon});
        second = Concat({second, TimestampFrame(kBeacons[i].second), beacon});
    }
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    Import(*archive, folder.Write("first.kss", first));
    const ImportReport report = Import(*archive, folder.Write("second.kss", second));
    EXPECT_EQ(report.newBeacons, 0u);
    EXPECT_EQ(report.duplicates, std::size(kBeacons));

    const ArchiveInfo info = InfoOf(*archive);
    EXPECT_EQ(info.kinds[0].beacons, 5);
    EXPECT_EQ(info.receptions, 10);
    const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind0, {0}));
    ASSERT_EQ(rows.size(), std::size(kBeacons));
    const double kInTimeOrder[] = {101, 100, 102, 103, 104}; // the second beacon moved first
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t beacon = static_cast<std::size_t>(kInTimeOrder[i]) - 100;
        EXPECT_EQ(rows[i].values[0], kInTimeOrder[i]);
        EXPECT_EQ(UtcDateTimeText(rows[i].time.seconds), kBeacons[beacon].time) << "beacon " << beacon;
        EXPECT_EQ(rows[i].time.source, BeaconTimeSource::Reception);
        EXPECT_EQ(rows[i].receptions, 2);
    }
}

// A recording of known beacons among new ones, one of them heard twice: the known gain a
// reception, the new are added in the order the recording first heard them, which orders
// the beacons of one second.
TEST_P(ArchiveImport, KnownBeaconsAmongNewOnesAreCountedAndTheNewAddedInTheirOrder) {
    const auto beacon = [](int value) {
        return Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(value)));
    };
    Bytes first;
    for (int value = 100; value <= 104; ++value)
        first = Concat(
            {first, TimestampFrame("2026-03-14 10:0" + std::to_string(value - 100) + ":00"), beacon(value)});
    Bytes second = TimestampFrame("2026-03-14 10:05:00");
    for (const int value : {105, 103, 106, 104, 107})
        second = Concat({second, beacon(value)});
    second = Concat({second, TimestampFrame("2026-03-14 10:06:00"), beacon(105)});
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    Import(*archive, folder.Write("first.kss", first));
    const ImportReport report = Import(*archive, folder.Write("second.kss", second));
    EXPECT_EQ(report.newBeacons, 3u);
    EXPECT_EQ(report.duplicates, 3u);
    EXPECT_EQ(InfoOf(*archive).receptions, 11);
    const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind0, {0}));
    ASSERT_EQ(rows.size(), 8u);
    const int kReceptions[] = {1, 1, 1, 2, 2, 2, 1, 1};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].values[0], 100.0 + static_cast<double>(i)) << i;
        EXPECT_EQ(rows[i].receptions, kReceptions[i]) << i;
        if (i > 0) {
            EXPECT_GT(rows[i].id, rows[i - 1].id) << i;
        }
    }
    EXPECT_EQ(UtcDateTimeText(rows[5].time.seconds), "2026-03-14 10:05:00");
}

// The 8-byte form of a timestamp frame (Unix milliseconds, big-endian) is read as the load
// reads it.
TEST_P(ArchiveImport, MillisecondTimestampsAreReceptionTimes) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    Bytes timestamp{9, 0, 0};
    const std::uint64_t milliseconds = 1773482400123; // 2026-03-14 10:00:00.123
    for (int shift = 40; shift >= 0; shift -= 8)
        timestamp.push_back(static_cast<std::uint8_t>(milliseconds >> shift));
    Import(*archive, folder.Write("ms.kss", Concat({Frame(timestamp), Frame(HandBuiltKind0Body())})));
    const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind0));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(UtcDateTimeText(rows[0].time.seconds), "2026-03-14 10:00:00");
    EXPECT_EQ(rows[0].time.source, BeaconTimeSource::Reception);
}

// A recording without timestamp frames: every beacon is timed, and marked, by its OBC clock.
TEST_P(ArchiveImport, RecordingWithoutTimestampsUsesTheObcClock) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    Import(*archive,
           folder.Write("bare.kss", Concat({Frame(HandBuiltKind0Body()), Frame(HandBuiltKind1Body())})));
    for (const auto& [kind, obc] :
         {std::pair{RecordKind::Kind0, kKind0ObcTime}, {RecordKind::Kind1, kKind1ObcTime}}) {
        const auto rows = Rows(*archive, AllOfKind(kind));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(UtcDateTimeText(rows[0].time.seconds), obc);
        EXPECT_EQ(rows[0].time.source, BeaconTimeSource::ObcClock);
    }
    EXPECT_EQ(InfoOf(*archive).kinds[0].clockTimed, 1);
}

// Channel values and the range: [from, to) on the beacons' time, values as the layouts read them.
TEST_P(ArchiveImport, RangeQueryGivesTheChosenChannelsOfTheBeaconsInIt) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    Bytes recording;
    for (int i = 0; i < 5; ++i) {
        const std::string time = "2026-03-14 10:0" + std::to_string(i) + ":00";
        recording = Concat({recording, TimestampFrame(time),
                            Frame(Kind0BodyWithChannel0(static_cast<std::uint16_t>(100 + i)))});
    }
    Import(*archive, folder.Write("five.kss", recording));
    BeaconQuery query = AllOfKind(RecordKind::Kind0, {0, 3});
    query.from = Utc("2026-03-14 10:01:00");
    query.to = Utc("2026-03-14 10:04:00");
    auto series = archive->QuerySeries(query);
    ASSERT_TRUE(series) << series.Error().Message();
    EXPECT_EQ(series->times,
              (std::vector<std::int64_t>{Utc("2026-03-14 10:01:00"), Utc("2026-03-14 10:02:00"),
                                         Utc("2026-03-14 10:03:00")}));
    EXPECT_EQ(series->values[0], (std::vector<double>{101, 102, 103}));
    EXPECT_EQ(series->values[1], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(series->receptions, (std::vector<int>{1, 1, 1}));
}

TEST_P(ArchiveImport, QueryOfAnotherKindsChannelSaysWhich) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    auto cursor = archive->OpenCursor(AllOfKind(RecordKind::Kind0, {40}));
    ASSERT_FALSE(cursor);
    EXPECT_EQ(cursor.Error().what, "channel 40 is not a kind-0 channel");
}

// Two bodies whose keys meet are two beacons; each found again under its own key.
TEST_P(ArchiveImport, BodiesSharingAKeyStayApart) {
    ScratchFolder folder;
    auto archive = OpenWritableArchive(NewArchive());
    auto source = archive->BeginSource({"test", 1, 1});
    ASSERT_TRUE(source);
    std::vector<ArchivedBeacon> beacons(3);
    const std::uint16_t values[] = {7, 8, 7};
    for (std::size_t i = 0; i < beacons.size(); ++i) {
        beacons[i].body = Kind0BodyWithChannel0(values[i]);
        beacons[i].key = 42; // the same key for different bodies
        beacons[i].offset = i;
        DecodeBeaconBody(RecordKind::Kind0, beacons[i].body, "", beacons[i].record);
    }
    const auto counts = archive->AddBatch(source->id, beacons, {3, 0, true});
    ASSERT_TRUE(counts) << counts.Error().Message();
    EXPECT_EQ(counts->newBeacons, 2u);
    EXPECT_EQ(counts->duplicates, 1u);
    const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind0, {0}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values[0] + rows[1].values[0], 15.0);
    EXPECT_EQ(rows[0].receptions + rows[1].receptions, 3);
}

struct TimeCase {
    const char* title;
    Bytes timestamp;    // the frame before the beacon
    const char* rxText; // the reception time text it gives
    const char* time;   // the beacon's time after the import
    BeaconTimeSource source;
    std::size_t outOfRange;
};

// A reception time that is no real date and time, lies before 2000 or more than a day after
// the moment of the import never becomes the beacon's time: the beacon takes its OBC clock,
// the reception keeps its text, and the import counts it.
TEST(ArchiveImport, ReceptionTimesOutOfRangeGiveWayToTheNextRule) {
    const std::int64_t now = Utc("2026-03-15 12:00:00");
    const char* const obc = "2018-12-03 10:20:30"; // the hand-built kind-1 beacon's
    const TimeCase kCases[] = {
        {"binary 0", Frame(Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0}), "1970-01-01 00:00:00", obc,
         BeaconTimeSource::ObcClock, 1},
        {"before 2000", TimestampFrame("1999-12-31 23:59:59"), "1999-12-31 23:59:59", obc,
         BeaconTimeSource::ObcClock, 1},
        {"first second of 2000", TimestampFrame("2000-01-01 00:00:00"), "2000-01-01 00:00:00",
         "2000-01-01 00:00:00", BeaconTimeSource::Reception, 0},
        {"a day ahead", TimestampFrame("2026-03-16 12:00:00"), "2026-03-16 12:00:00", "2026-03-16 12:00:00",
         BeaconTimeSource::Reception, 0},
        {"a day and a second ahead", TimestampFrame("2026-03-16 12:00:01"), "2026-03-16 12:00:01", obc,
         BeaconTimeSource::ObcClock, 1},
        {"two days ahead", TimestampFrame("2026-03-17 12:00:00"), "2026-03-17 12:00:00", obc,
         BeaconTimeSource::ObcClock, 1},
        {"no such date", TimestampFrame("2026-02-30 10:00:00"), "2026-02-30 10:00:00", obc,
         BeaconTimeSource::ObcClock, 1},
    };
    for (const TimeCase& c : kCases) {
        ScratchFolder folder;
        const std::string path = folder / "archive.sqlite";
        ImportOptions options;
        options.now = [now] {
            return now;
        };
        {
            auto archive = OpenWritable(path);
            const auto report =
                RecordingImporter(*archive, options)
                    .Import(folder.Write("r.kss", Concat({c.timestamp, Frame(HandBuiltKind1Body())})));
            ASSERT_TRUE(report) << report.Error().Message();
            EXPECT_EQ(report->timesOutOfRange, c.outOfRange) << c.title;
            const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind1));
            ASSERT_EQ(rows.size(), 1u) << c.title;
            EXPECT_EQ(UtcDateTimeText(rows[0].time.seconds), c.time) << c.title;
            EXPECT_EQ(rows[0].time.source, c.source) << c.title;
        }
        SQLite::Database db(path);
        EXPECT_EQ(db.execAndGet("SELECT rx_time FROM reception").getString(), std::string(c.rxText))
            << c.title << ": the reception keeps its text";
    }
}

// A beacon timed by one station's reception keeps that time when another station's
// recording of it carries a timestamp of 0, and the other way round it moves to it.
TEST_P(ArchiveImport, ZeroTimestampNeverMovesABeaconTo1970) {
    const Bytes zero = Frame(Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes timed = TimestampFrame("2026-03-14 10:05:00");
    const Bytes beacon = Frame(HandBuiltKind1Body());
    for (const auto& [first, second] : {std::pair{timed, zero}, std::pair{zero, timed}}) {
        ScratchFolder folder;
        auto archive = OpenWritableArchive(NewArchive());
        Import(*archive, folder.Write("first.kss", Concat({first, beacon})));
        Import(*archive, folder.Write("second.kss", Concat({second, beacon, Frame(Bytes{1})})));
        const auto rows = Rows(*archive, AllOfKind(RecordKind::Kind1));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].receptions, 2);
        EXPECT_EQ(UtcDateTimeText(rows[0].time.seconds), "2026-03-14 10:05:00");
        EXPECT_EQ(rows[0].time.source, BeaconTimeSource::Reception);
    }
}

} // namespace
} // namespace velkor::test
