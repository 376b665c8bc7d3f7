/*
 * Tests the synthetic recording generator by decoding its output through the real dispatcher and
 * checking what comes out. Options fixes the start time, so reception times have a known floor.
 * Parameterised cases check that every requested beacon decodes, with ordered reception times and
 * on-board clocks near them. Further tests cover file size from filler, value ranges, sunlight
 * against eclipse, slowly drifting temperatures, counters that fall only at a reboot, repeatable
 * bytes per seed, noise that leaves beacons untouched and KISS escaping. The last test checks
 * ParseUtcText on exact texts and UtcText as its inverse.
 */
#include "SynthRecording.h"
#include "DecodedRecording.h"
#include "SynthTime.h"
#include "intake/KissReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

namespace velkor::synth {
namespace {

using testing::Decode;

constexpr std::int64_t kStart = 1773482400; // 2026-03-14 10:00:00

// By default seed 7, no noise and no filler; every case starts at kStart.
SynthOptions Options(int kind0, int kind1, int passes, bool noise = false, std::uint64_t filler = 0,
                     std::uint64_t seed = 7) {
    SynthOptions options;
    options.seed = seed;
    options.kind0Beacons = kind0;
    options.kind1Beacons = kind1;
    options.passes = passes;
    options.noise = noise;
    options.fillerBytes = filler;
    options.startUnixTime = kStart;
    return options;
}

std::int64_t TimeOf(const std::string& text) {
    const auto seconds = ParseUtcText(text);
    // A bad text is reported here, but 0 is returned so the test goes on; the 0 then also fails
    // the time comparisons that use it.
    EXPECT_TRUE(seconds.has_value()) << '"' << text << "\" is not a YYYY-MM-DD HH:MM:SS time";
    return seconds.value_or(0);
}

bool Contains(const Bytes& haystack, std::initializer_list<std::uint8_t> needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// ---- Every requested beacon arrives, with its reception time and clocks near it.

struct CountCase {
    const char* name;
    SynthOptions options;
};

class BeaconCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(BeaconCounts, DecodeToExactlyTheRequestedRecordsWithTheirTimes) {
    const SynthOptions& options = GetParam().options;
    const auto decoded = Decode(MakeRecording(options));
    const LoadResult& result = decoded->result;

    EXPECT_EQ(result.kind0, static_cast<std::size_t>(options.kind0Beacons));
    EXPECT_EQ(result.kind1, static_cast<std::size_t>(options.kind1Beacons));
    EXPECT_EQ(decoded->store.Kind0Records.Count(), options.kind0Beacons);
    EXPECT_EQ(decoded->store.Kind1Records.Count(), options.kind1Beacons);
    EXPECT_FALSE(result.HasProblems()) << result.ProblemSummary();

    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        // Starts at kStart, so no reception may come before the recording's start.
        std::int64_t previous = kStart;
        for (const TelemetryRecord* record : decoded->Records(kind)) {
            // 19 characters is the length of YYYY-MM-DD HH:MM:SS. The ASSERT ends the test,
            // because the checks that follow would say nothing more about a malformed text.
            ASSERT_EQ(record->RxTime.size(), 19u) << '"' << record->RxTime << '"';
            const std::int64_t rx = TimeOf(record->RxTime);
            EXPECT_GE(rx, previous) << "reception times go back at " << record->RxTime;
            previous = rx;
            // The EPS clock's low byte is the beacon kind, so it reads up to 255 s early.
            EXPECT_NEAR(static_cast<double>(TimeOf(record->EpsTime)), static_cast<double>(rx), 300.0);
            EXPECT_NEAR(static_cast<double>(TimeOf(record->ComTime)), static_cast<double>(rx), 30.0);
            EXPECT_NEAR(static_cast<double>(TimeOf(record->ObcTime)), static_cast<double>(rx), 30.0);
        }
        // With 5 passes, the last reception must lie within 36000 s of kStart.
        EXPECT_LE(previous, kStart + options.passes * 7200) << "the passes lie about one orbit apart";
    }
}

INSTANTIATE_TEST_SUITE_P(Synth, BeaconCounts,
                         ::testing::Values(CountCase{"OnePass", Options(60, 30, 1)},
                                           CountCase{"FivePasses", Options(125, 70, 5)},
                                           CountCase{"OnlyKind1", Options(0, 17, 2)},
                                           CountCase{"MorePassesThanBeacons", Options(3, 2, 6)},
                                           CountCase{"Noise", Options(60, 30, 3, true)},
                                           CountCase{"BusyChannel", Options(40, 40, 2, true, 300000)},
                                           CountCase{"FullTables", Options(1000, 1000, 8)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SynthRecording, FillerBringsTheFileToAboutTheRequestedSize) {
    for (const std::uint64_t size : {50000u, 300000u, 2000000u}) {
        const Bytes recording = MakeRecording(Options(30, 30, 2, false, size));
        // Allows 600 bytes either way: asking for 300000 accepts 299400 to 300600.
        EXPECT_NEAR(static_cast<double>(recording.size()), static_cast<double>(size), 600.0);
    }
}

TEST(SynthRecording, FillerIsOtherStationsTrafficThatIsListedButNeverStored) {
    const auto quiet = Decode(MakeRecording(Options(30, 20, 2)));
    const auto busy = Decode(MakeRecording(Options(30, 20, 2, false, 400000)));
    // Filler adds over a thousand frames, yet the beacon counts stay exactly as requested.
    EXPECT_GT(busy->result.frames, quiet->result.frames + 1000);
    EXPECT_EQ(busy->result.kind0, 30u);
    EXPECT_EQ(busy->result.kind1, 20u);
    // Other stations' AX.25 frames: "Q1LAB" shifted left by one bit is A2 62 98 82 84.
    EXPECT_NE(busy->dispatcher.DebugListing().find("A2 62 98 82 84 "), std::string::npos);
}

// ---- Values move like the satellite's.

struct RangeCase {
    int channel;
    double low;
    double high;
};

// Bounds are inclusive per channel. Equal bounds, as for channels 60, 70 and 80, demand one exact
// value.
constexpr RangeCase kRanges[] = {
    {0, 0, 5200},   {1, 0, 5200},    {2, 0, 5200},      {3, 7000, 8400},  {4, 70, 160},  {5, 45, 620},
    {6, 0, 220},    {7, 85, 170},    {8, 0, 270},       {9, 0, 6},        {10, 0, 6},    {11, 0, 800},
    {12, 0, 800},   {13, 0, 800},    {14, 0, 1500},     {15, 0, 1500},    {16, -30, 45}, {17, -30, 45},
    {18, -30, 45},  {19, -30, 45},   {20, -30, 45},     {21, -30, 45},    {22, 1, 4},    {23, -10, 40},
    {24, -10, 40},  {25, -130, -80}, {26, -9600, 9600}, {27, -130, -110}, {28, 70, 100}, {29, 14, 28},
    {30, 0, 75},    {31, 8, 16},     {32, 0, 3},        {33, 2, 8},       {34, 10, 35},  {35, 10, 35},
    {36, 480, 600}, {37, 0, 172800}, {43, 5, 8},        {44, 5, 8},       {45, 1, 6},    {52, 0, 1},
    {57, 0, 1},     {59, 0, 1},      {60, 2, 2},        {61, 0, 40},      {70, 7, 7},    {73, 0, 1},
    {78, 0, 1},     {80, 1, 1},      {82, 1, 5},
};

TEST(SynthValues, LieInPlausibleRanges) {
    const auto decoded = Decode(MakeRecording(Options(300, 150, 6)));
    for (const RangeCase& range : kRanges) {
        // TableOf picks the record kind whose table holds the channel, and Values is indexed by
        // channel number.
        for (const TelemetryRecord* record : decoded->Records(ChannelCatalogue::TableOf(range.channel))) {
            const double value = record->Values[static_cast<std::size_t>(range.channel)];
            EXPECT_GE(value, range.low) << "channel " << range.channel << " at " << record->RxTime;
            EXPECT_LE(value, range.high) << "channel " << range.channel << " at " << record->RxTime;
        }
    }
}

TEST(SynthValues, PowerFollowsSunlightAndEclipse) {
    const auto decoded = Decode(MakeRecording(Options(400, 100, 8)));
    int sunlit = 0, eclipse = 0;
    double sunlitBattery = 0, eclipseBattery = 0;
    for (const TelemetryRecord* record : decoded->Records(RecordKind::Kind0)) {
        const auto& v = record->Values;
        const double panelCurrent = v[11] + v[12] + v[13];
        // Every kind-0 record must fit one of two cases. Either the panel sum is above 150 and
        // channel 0 is above 4000, or the panel sum is below 10, channel 0 is below 200 and
        // channel 15 is positive. Any other record fails.
        if (panelCurrent > 150 && v[0] > 4000) {
            ++sunlit;
            sunlitBattery += v[3];
        } else if (panelCurrent < 10 && v[0] < 200 && v[15] > 0) {
            ++eclipse;
            eclipseBattery += v[3];
        } else {
            ADD_FAILURE() << "neither sunlit nor in eclipse at " << record->RxTime;
        }
    }
    ASSERT_GT(sunlit, 20);
    ASSERT_GT(eclipse, 20);
    // Compares the mean of channel 3 in the two groups; the ASSERTs above keep both counts above
    // 20, so neither division is by zero.
    EXPECT_GT(sunlitBattery / sunlit, eclipseBattery / eclipse + 50) << "the battery charges in the sun";
}

TEST(SynthValues, TemperaturesDriftSlowly) {
    const auto decoded = Decode(MakeRecording(Options(400, 10, 4)));
    const auto records = decoded->Records(RecordKind::Kind0);
    for (std::size_t i = 1; i < records.size(); ++i) {
        // Pairs more than 60 s apart are skipped, so a gap between passes may change temperatures
        // freely.
        if (TimeOf(records[i]->RxTime) - TimeOf(records[i - 1]->RxTime) > 60)
            continue;
        for (const int channel : {16, 17, 18, 19, 20, 21, 23, 24, 34, 35}) {
            const auto c = static_cast<std::size_t>(channel);
            // Each listed channel may change by at most 4 between close records.
            EXPECT_LE(std::abs(records[i]->Values[c] - records[i - 1]->Values[c]), 4.0)
                << "channel " << channel << " at " << records[i]->RxTime;
        }
    }
}

// A counter, and the boot count whose rise may restart it (-1: it never restarts).
struct CounterCase {
    int channel;
    int restartedBy;
};

// Counters with restartedBy -1 must never fall; the others may fall only in a step where channel
// 66 or 81 rose.
constexpr CounterCase kCounters[] = {
    {38, -1}, {39, -1}, {40, -1}, {41, -1}, {42, -1}, {46, -1}, {47, -1}, {48, -1},
    {49, -1}, {50, -1}, {51, -1}, {62, -1}, {63, -1}, {64, -1}, {65, -1}, {66, -1},
    {79, -1}, {81, -1}, {68, 66}, {69, 66}, {71, 66}, {72, 66}, {83, 81},
};

// Checks kCounters over consecutive kind-1 records; returns the restarts seen.
int CheckCountersOnlyGrow(const std::vector<const TelemetryRecord*>& records) {
    int reboots = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& now = records[i]->Values;
        const auto& before = records[i - 1]->Values;
        for (const CounterCase& counter : kCounters) {
            const auto c = static_cast<std::size_t>(counter.channel);
            // A counter is excused only when its own boot count rose between the two records.
            const bool rebooted =
                counter.restartedBy >= 0 && now[static_cast<std::size_t>(counter.restartedBy)] >
                                                before[static_cast<std::size_t>(counter.restartedBy)];
            if (!rebooted) {
                EXPECT_GE(now[c], before[c]) << "channel " << counter.channel << " at " << records[i]->RxTime;
            }
        }
        // A restart of the radio or the on-board computer: new cause, counters from zero.
        for (const auto& [bootCount, cause, uptime] : {std::tuple{66, 67, 71}, std::tuple{81, 82, 83}}) {
            if (now[bootCount] == before[bootCount])
                continue;
            ++reboots;
            EXPECT_EQ(now[bootCount], before[bootCount] + 1);
            EXPECT_NE(now[cause], before[cause]) << "boot cause at " << records[i]->RxTime;
            EXPECT_LT(now[uptime], before[uptime])
                << "channel " << uptime << " restarts at " << records[i]->RxTime;
        }
    }
    for (const TelemetryRecord* record : records) {
        // Checked on every record rather than on pairs, so a single record can break it.
        EXPECT_LE(record->Values[71], record->Values[62]) << "since boot never exceeds the total";
        EXPECT_LE(record->Values[68], record->Values[64]);
    }
    return reboots;
}

TEST(SynthValues, CountersOnlyGrowExceptAtAReboot) {
    const auto decoded = Decode(MakeRecording(Options(40, 240, 8)));
    // With seed 7, the eight-pass recording must contain at least one reboot of either kind.
    EXPECT_GE(CheckCountersOnlyGrow(decoded->Records(RecordKind::Kind1)), 1) << "eight passes hold a restart";
}

TEST(SynthValues, RecordingsOfLaterPassesContinueTheCounters) {
    // Single-pass recordings of one day and the next, loaded as one open command loads them:
    // counters go on from one file to the next, and a restart between two files shows as
    // one inside a recording would.
    auto decoded = Decode(MakeRecording(Options(10, 20, 1, false, 0, 1)));
    // Seeds 1 to 3 make the files differ. All three load into the same store, so its 60 kind-1
    // records run across the file boundaries.
    for (const auto& [seed, start] : {std::pair{2, kStart + 5800}, std::pair{3, kStart + 86400 + 3000}}) {
        SynthOptions later = Options(10, 20, 1, false, 0, static_cast<std::uint64_t>(seed));
        later.startUnixTime = start;
        decoded->dispatcher.LoadContent(MakeRecording(later), "later.kss");
    }
    const auto records = decoded->Records(RecordKind::Kind1);
    ASSERT_EQ(records.size(), 60u);
    // The reboot count is ignored here: a restart between files is allowed but not required.
    CheckCountersOnlyGrow(records);
}

// ---- Repeatable, and noise stays noise.

TEST(SynthRecording, SameSeedGivesTheSameBytesAndAnotherSeedOthers) {
    const SynthOptions options = Options(50, 25, 3, true, 100000, 42);
    const Bytes first = MakeRecording(options);
    // Equal options must give identical bytes. Seed 43 must give other bytes that still decode to
    // all 50 kind-0 beacons.
    EXPECT_EQ(MakeRecording(options), first);
    SynthOptions other = options;
    other.seed = 43;
    const Bytes second = MakeRecording(other);
    EXPECT_NE(second, first);
    EXPECT_EQ(Decode(second)->result.kind0, 50u);
}

TEST(SynthRecording, NoiseAddsJunkButLeavesEveryBeaconAsItWas) {
    const Bytes clean = MakeRecording(Options(80, 40, 3));
    const Bytes noisy = MakeRecording(Options(80, 40, 3, true));
    const auto cleanDecoded = Decode(clean);
    const auto noisyDecoded = Decode(noisy);
    EXPECT_GT(noisyDecoded->result.frames, cleanDecoded->result.frames + 10);
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const auto expected = cleanDecoded->Records(kind);
        const auto actual = noisyDecoded->Records(kind);
        ASSERT_EQ(actual.size(), expected.size());
        // Records are compared in order, so noise may neither drop, add nor reorder a beacon.
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i]->RxTime, expected[i]->RxTime);
            EXPECT_EQ(actual[i]->EpsTime, expected[i]->EpsTime);
            EXPECT_EQ(actual[i]->Values, expected[i]->Values) << "record " << i + 1;
        }
    }
    EXPECT_TRUE(Contains(noisy, {0xC0, 0xC0, 0xC0})) << "a run of FEND";
    EXPECT_NE(noisy.back(), 0xC0) << "an unclosed frame at the end";
    bool strayEscape = false;
    // Stops at the second-to-last byte so that noisy[i + 1] stays in range. The flag stays set
    // once any DB is followed by neither DC nor DD.
    for (std::size_t i = 0; i + 1 < noisy.size(); ++i)
        strayEscape = strayEscape || (noisy[i] == 0xDB && noisy[i + 1] != 0xDC && noisy[i + 1] != 0xDD);
    EXPECT_TRUE(strayEscape) << "a FESC that starts no escape pair";
    // Near misses are listed but not decoded: a 97-byte payload whose byte 4 is 0.
    EXPECT_NE(noisyDecoded->dispatcher.DebugListing().find("\n097 | 00 "), std::string::npos);
}

TEST(SynthRecording, BeaconsCarryFendAndFescEscaped) {
    const Bytes recording = MakeRecording(Options(20, 10, 1));
    EXPECT_TRUE(Contains(recording, {0xDB, 0xDC})) << "an escaped FEND";
    EXPECT_TRUE(Contains(recording, {0xDB, 0xDD})) << "an escaped FESC";
    int beacons = 0;
    // ForEachKissFrame passes bodies already unescaped, so a raw C0 and DB inside each beacon show
    // that the generator put them there.
    ForEachKissFrame(recording, [&](ByteView body, std::size_t) {
        if (!IsBeaconShaped(body))
            return;
        ++beacons;
        EXPECT_NE(std::find(body.begin(), body.end(), 0xC0), body.end());
        EXPECT_NE(std::find(body.begin(), body.end(), 0xDB), body.end());
    });
    // 20 kind-0 plus 10 kind-1 beacons.
    EXPECT_EQ(beacons, 30);
}

// ---- Time texts.

struct TimeTextCase {
    const char* text;
    std::int64_t seconds; // -1: not a time
};

// Valid entries must round-trip through UtcText exactly. The invalid ones cover a false leap day,
// out-of-range fields, a time before 1970, another separator, missing seconds, a trailing
// character, an unpadded month and the empty text.
constexpr TimeTextCase kTimeTexts[] = {
    {"1970-01-01 00:00:00", 0},
    {"2026-03-14 10:00:00", 1773482400},
    {"2024-02-29 23:59:59", 1709251199},
    {"2106-02-07 06:28:15", 4294967295},
    {"2026-02-29 00:00:00", -1},
    {"2026-13-01 00:00:00", -1},
    {"2026-03-14 24:00:00", -1},
    {"2026-03-14 10:60:00", -1},
    {"1969-12-31 23:59:59", -1},
    {"2026-03-14T10:00:00", -1},
    {"2026-03-14 10:00", -1},
    {"2026-03-14 10:00:00Z", -1},
    {"2026-3-14 10:00:00 ", -1},
    {"", -1},
};

TEST(SynthTime, ParsesExactUtcTextsOnly) {
    for (const TimeTextCase& c : kTimeTexts) {
        const auto seconds = ParseUtcText(c.text);
        if (c.seconds < 0) {
            EXPECT_FALSE(seconds.has_value()) << '"' << c.text << '"';
            continue;
        }
        // Comparing the optional with a plain number also fails when parsing gave nothing.
        EXPECT_EQ(seconds, c.seconds) << c.text;
        EXPECT_EQ(UtcText(c.seconds), c.text);
    }
}

} // namespace
} // namespace velkor::synth
