// The body-level entry to the decoders: which bodies are beacons, and decoding one into a
// record of the caller's gives what a load stores in its table.
#include "decode/BeaconShape.h"
#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"
#include "intake/KissFrameCutter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

struct ShapeCase {
    const char* title;
    std::size_t payloadLength;
    std::uint8_t commandByte;
    std::uint8_t kindByte;
    std::optional<RecordKind> kind;
};

const ShapeCase kShapes[] = {
    {"kind0", 96, 0, 0, RecordKind::Kind0},
    {"kind0_other_command", 96, 5, 0, RecordKind::Kind0},
    {"kind1", 136, 0, 1, RecordKind::Kind1},
    {"kind0_length_with_kind1_byte", 96, 0, 1, std::nullopt},
    {"kind1_length_with_kind0_byte", 136, 0, 0, std::nullopt},
    {"kind0_byte_one_short", 95, 0, 0, std::nullopt},
    {"kind1_byte_one_long", 137, 0, 1, std::nullopt},
    {"timestamp_length", 19, 9, 0, std::nullopt},
};

class BeaconShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(BeaconShapes, FollowTheLoadsRule) {
    const ShapeCase& c = GetParam();
    Bytes body(c.payloadLength + 1, 0);
    body[0] = c.commandByte;
    body[5] = c.kindByte;
    EXPECT_EQ(BeaconKindOf(body), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BeaconShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.title; });

TEST(BeaconShapes, EmptyBodyIsNoBeacon) {
    EXPECT_EQ(BeaconKindOf(ByteView{}), std::nullopt);
}

// Every beacon of a generated recording, decoded body by body into one reused record, equals
// the record the dispatcher stored for it.
TEST(DecodeBeaconBody, EqualsTheLoadsRecords) {
    synth::SynthOptions options;
    options.seed = 7;
    options.passes = 2;
    const synth::Bytes recording = synth::MakeRecording(options);
    TelemetryStore store;
    store.ResetCounts();
    FrameDispatcher dispatcher(store);
    dispatcher.LoadContent(recording, "generated");

    struct Collect {
        std::vector<Bytes> beacons;
        bool Frame(ByteView body, std::uint64_t) {
            if (BeaconKindOf(body))
                beacons.emplace_back(body.begin(), body.end());
            return true;
        }
        bool TooLong(std::uint64_t, std::uint64_t) { return true; }
    } collect;
    KissFrameCutter().Feed(recording, collect);
    ASSERT_EQ(collect.beacons.size(), static_cast<std::size_t>(options.kind0Beacons + options.kind1Beacons));

    TelemetryRecord record;
    int slot[2] = {0, 0};
    for (const Bytes& body : collect.beacons) {
        const RecordKind kind = *BeaconKindOf(body);
        DecodeBeaconBody(kind, body, "rx", record);
        const TelemetryRecord& loaded = *store.Table(kind).Record(++slot[static_cast<int>(kind)]);
        for (int channel = 0; channel < kChannelCount; ++channel) {
            if (ChannelCatalogue::TableOf(channel) == kind) {
                EXPECT_EQ(record.Values[static_cast<std::size_t>(channel)],
                          loaded.Values[static_cast<std::size_t>(channel)]);
            }
        }
        EXPECT_EQ(record.EpsTime, loaded.EpsTime);
        EXPECT_EQ(record.ComTime, loaded.ComTime);
        EXPECT_EQ(record.ObcTime, loaded.ObcTime);
        EXPECT_EQ(record.RxTime, "rx");
    }
}

} // namespace
} // namespace velkor::test
