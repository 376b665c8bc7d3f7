// Charts from a real archive: SqliteArchive::QueryChart, which reads chart buckets where a
// range holds many beacons, answers exactly what reading every beacon and decimating answers
// (TelemetryArchive::QueryChart), also after imports that put beacons between others or move
// them earlier, and for an archive of schema 1 read as it is or upgraded.
#include "ArchiveTestSupport.h"
#include "SynthRecording.h"
#include "model/DateTimeText.h"

#include <SQLiteCpp/Database.h>

#include <map>

namespace velkor::test {
namespace {

// The timestamp frames of a generated recording ("YYYY-MM-DD HH:MM:SSZ" after FEND and
// command byte 9; no other frame starts so), each changed by edit(index, seconds).
template <class Edit>
Bytes EditTimestamps(Bytes bytes, Edit edit) {
    constexpr std::size_t kTextLength = 19;
    int index = 0;
    for (std::size_t i = 0; i + 2 + kTextLength <= bytes.size(); ++i) {
        if (bytes[i] != 0xC0 || bytes[i + 1] != 9)
            continue;
        char* text = reinterpret_cast<char*>(&bytes[i + 2]);
        const auto seconds = ParseUtcDateTimeText(std::string_view(text, kTextLength));
        if (!seconds)
            continue;
        const std::string edited = edit(index++, *seconds);
        std::copy(edited.begin(), edited.end(), text);
    }
    return bytes;
}

Bytes Generated(std::uint64_t seed, int kind0, int kind1, int passes) {
    synth::SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    options.passes = passes;
    return synth::MakeRecording(options);
}

struct Range {
    std::int64_t from;
    std::int64_t to;
};

// Ranges over an archive's beacons of one kind: all of them, tenths, edges off the minute,
// one minute, and nothing.
std::vector<Range> RangesOver(const ArchiveInfo::KindSummary& kind) {
    const std::int64_t first = *kind.first, end = *kind.last + 1, tenth = (end - first) / 10;
    return {{first, end},
            {first - 86400, end + 86400},
            {first + 4 * tenth, first + 5 * tenth},
            {first + 37, end - 1234},
            {first + 3 * tenth + 11, first + 3 * tenth + 71},
            {first - 1000, first - 10}};
}

void ExpectSameChart(SqliteArchive& archive, const ChartRequest& request, const std::string& what) {
    const ArchiveResult<ChartSeries> fast = archive.QueryChart(request);
    const ArchiveResult<ChartSeries> plain = archive.TelemetryArchive::QueryChart(request);
    ASSERT_TRUE(fast) << fast.Error().Message();
    ASSERT_TRUE(plain) << plain.Error().Message();
    const std::string where = what + ", channel " + std::to_string(request.channel) + ", [" +
                              std::to_string(request.from) + ", " + std::to_string(request.to) + "), " +
                              std::to_string(request.columns) + " columns";
    EXPECT_EQ(fast->beaconsInRange, plain->beaconsInRange) << where;
    EXPECT_EQ(fast->times, plain->times) << where;
    EXPECT_EQ(fast->values, plain->values) << where;
    EXPECT_EQ(fast->timeSources, plain->timeSources) << where;
    EXPECT_EQ(fast->receptions, plain->receptions) << where;
}

// Channels of both kinds: a voltage, a temperature, counters and a status byte (long runs of
// equal values, where the earlier beacon must win).
void ExpectSameCharts(SqliteArchive& archive, const std::string& what) {
    const ArchiveInfo info = InfoOf(archive);
    for (const int channel : {3, 16, 23, 38, 40, 83}) {
        const auto& kind = info.kinds[static_cast<std::size_t>(ChannelCatalogue::TableOf(channel))];
        ASSERT_TRUE(kind.first) << "no beacons of channel " << channel << "'s kind";
        for (const Range& range : RangesOver(kind)) {
            for (const int columns : {1, 7, 100, 1000})
                ExpectSameChart(archive, {channel, range.from, range.to, columns}, what);
        }
    }
}

// Two generated recordings over the same days, the second without a readable reception time
// (its beacons are timed by the OBC clock, between the first one's), then the first one as
// another station heard it: every other beacon earlier, the rest later.
class ArchiveChart : public testing::Test {
protected:
    void SetUp() override {
        path_ = folder_ / "archive.sqlite";
        archive_ = OpenWritable(path_);
        Import(*archive_, folder_.Write("a.kss", Generated(5, 6000, 600, 12)));
    }

    void ImportObcTimed() {
        Import(*archive_,
               folder_.Write("b.kss", EditTimestamps(Generated(6, 3000, 300, 12), [](int, std::int64_t) {
                                 return std::string("not a reception time");
                             })));
    }

    void ImportFromAnotherStation() {
        const Bytes moved = EditTimestamps(Generated(5, 6000, 600, 12), [](int index, std::int64_t seconds) {
            return UtcDateTimeText(seconds + (index % 2 == 0 ? -45 : 45));
        });
        const ImportReport report = Import(*archive_, folder_.Write("a-elsewhere.kss", moved));
        EXPECT_EQ(report.newBeacons, 0u);
        EXPECT_EQ(report.duplicates, 6600u);
    }

    ScratchFolder folder_;
    std::string path_;
    std::unique_ptr<SqliteArchive> archive_;
};

TEST_F(ArchiveChart, AnswersAsEveryBeaconDecimatedDoes) {
    ExpectSameCharts(*archive_, "one recording");
}

TEST_F(ArchiveChart, AnswersAsEveryBeaconDecimatedDoesAfterBeaconsCameBetween) {
    ImportObcTimed();
    ImportFromAnotherStation();
    // Both time sources among the beacons that are charted.
    const auto all = archive_->QueryChart({3, 0, std::int64_t{1} << 40, 1000000});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->beaconsInRange, 9000);
    EXPECT_NE(std::count(all->timeSources.begin(), all->timeSources.end(), BeaconTimeSource::ObcClock), 0);
    EXPECT_NE(std::count(all->timeSources.begin(), all->timeSources.end(), BeaconTimeSource::Reception), 0);
    ExpectSameCharts(*archive_, "three recordings");
}

std::string Dump(const std::string& path, const std::string& table) {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement rows(db, "SELECT * FROM " + table + " ORDER BY bucket");
    std::string text;
    while (rows.executeStep()) {
        for (int c = 0; c < rows.getColumnCount(); ++c)
            text += rows.getColumn(c).getString() + ";";
        text += "\n";
    }
    return text;
}

// An archive of schema 1 is the same without the buckets and the receptions' stations. Read as it is, it is
// charted from its beacons; opened for writing, it gains buckets equal to those kept import by import.
TEST_F(ArchiveChart, ArchiveOfSchemaOneIsChartedAndUpgraded) {
    ImportObcTimed();
    ImportFromAnotherStation();
    archive_.reset();
    const std::string kept0 = Dump(path_, "chart_bucket0"), kept1 = Dump(path_, "chart_bucket1");
    ASSERT_NE(kept0, "");
    {
        SQLite::Database db(path_, SQLite::OPEN_READWRITE);
        db.exec(
            "DROP TABLE chart_bucket0; DROP TABLE chart_bucket1; ALTER TABLE reception DROP COLUMN station; "
            "ALTER TABLE reception DROP COLUMN latitude; ALTER TABLE reception DROP COLUMN longitude; "
            "ALTER TABLE reception DROP COLUMN utc_time; PRAGMA user_version = 1");
    }
    auto reading = SqliteArchive::Open(path_, {false});
    ASSERT_TRUE(reading) << reading.Error().Message();
    EXPECT_EQ(InfoOf(**reading).schemaVersion, 1);
    ExpectSameCharts(**reading, "schema 1 read as it is");
    reading->reset();

    archive_ = OpenWritable(path_);
    EXPECT_EQ(InfoOf(*archive_).schemaVersion, 3);
    EXPECT_EQ(Dump(path_, "chart_bucket0"), kept0);
    EXPECT_EQ(Dump(path_, "chart_bucket1"), kept1);
    ExpectSameCharts(*archive_, "schema 1 upgraded");
}

// The chart's ranges come from each kind's first and last time, read without counting: the
// same times Info() counts its way to, and none for a kind the archive does not hold.
TEST_F(ArchiveChart, TimeSpanIsInfosFirstAndLast) {
    ImportObcTimed();
    const auto info = archive_->Info();
    ASSERT_TRUE(info);
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const auto span = archive_->TimeSpan(kind);
        ASSERT_TRUE(span && *span);
        EXPECT_EQ((*span)->first, *info->kinds[static_cast<std::size_t>(kind)].first);
        EXPECT_EQ((*span)->last, *info->kinds[static_cast<std::size_t>(kind)].last);
    }
    const auto empty = OpenWritable(folder_ / "empty.sqlite")->TimeSpan(RecordKind::Kind0);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(*empty);
}

TEST_F(ArchiveChart, UnknownChannelSaysWhich) {
    const auto chart = archive_->QueryChart({84, 0, 100, 10});
    ASSERT_FALSE(chart);
    EXPECT_EQ(chart.Error().Message(), path_ + ": there is no channel 84");
}

} // namespace
} // namespace velkor::test
