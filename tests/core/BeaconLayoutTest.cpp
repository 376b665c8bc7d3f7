/*
 * Checks where each field of the two record kinds sits in a payload and which channel or time text
 * it decodes into. Each case starts from a synthetic zero body, writes hex bytes at a payload
 * offset with Poke and runs the body through a FrameDispatcher into a fresh TelemetryStore. It
 * then reads back the record that was made. The parameterized tests set one field at a time and
 * check that no other channel or time changed. The remaining tests set every field together, or
 * fill the bytes that are not decoded, to catch readers that are too wide or too narrow.
 */
#include "HexBytes.h"
#include "SynthRecording.h"
#include "intake/FrameDispatcher.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velkor::test {
namespace {

// One field to set: where its bytes go, which channel must receive them and the value that channel
// must then hold.
struct FieldCase {
    int offset;        // payload offset of the field's first byte
    const char* bytes; // the field's bytes, in hex
    int channel;
    double expected;
};

// Every channel of each kind, with bytes that set the top bit of signed fields where it
// matters and otherwise differ from field to field.
const FieldCase kKind0Fields[] = {
    {8, "38 FF", 0, 65336},    {10, "2A 8F", 1, 36650},  {12, "4F B4", 2, 46159},   {14, "74 D9", 3, 55668},
    {16, "99 FE", 4, 65177},   {18, "BE 23", 5, 9150},   {20, "E3 48", 6, 18659},   {22, "08 6D", 7, 27912},
    {24, "2D 92", 8, 37421},   {26, "52 B7", 9, 46930},  {28, "77 DC", 10, 56439},  {30, "9C 01", 11, 412},
    {32, "C1 26", 12, 9921},   {34, "E6 4B", 13, 19430}, {36, "0B 70", 14, 28683},  {38, "30 95", 15, 38192},
    {40, "38 FF", 16, -200},   {42, "7A DF", 17, -8326}, {44, "9F 84", 18, -31585}, {46, "C4 29", 19, 10692},
    {48, "E9 CE", 20, -12567}, {50, "0E 73", 21, 29454}, {52, "FF", 22, 255},       {57, "EB 00", 23, 23.5},
    {59, "7D E2", 24, -755.5}, {61, "9F FF", 25, -97},   {63, "C7 AC", 26, -21305}, {65, "EC 51", 27, 20972},
    {71, "11 76", 28, 30225},  {73, "36 9B", 29, 39734}, {75, "5B C0", 30, 49243},  {77, "80 E5", 31, 58752},
    {79, "A5 0A", 32, 2725},   {81, "CA 2F", 33, 12234}, {83, "9C FF", 34, -10},    {85, "FB FF", 35, -0.5},
};

// Channels continue from 36 to 83 here, after kind 0's 0 to 35, so every channel name used by the
// test naming below stays unique.
const FieldCase kKind1Fields[] = {
    {8, "FF FF FF FF", 36, 4294967295.0},
    {12, "5E C3 28 8D", 37, 2368258910.0},
    {16, "83 E8 4D B2", 38, 2991450243.0},
    {20, "A8 0D 72 D7", 39, 3614576040.0},
    {24, "CD 32 97 FC", 40, 4237767373.0},
    {28, "F2 57 BC 21", 41, 565991410},
    {32, "17 7C E1 46", 42, 1189182487},
    {36, "3C", 43, 60},
    {37, "61", 44, 97},
    {38, "86", 45, 134},
    {39, "AB 10", 46, 4267},
    {41, "D0 35", 47, 13776},
    {43, "F5 5A", 48, 23285},
    {45, "1A 7F", 49, 32538},
    {47, "3F A4", 50, 42047},
    {49, "64 C9", 51, 51556},
    {51, "89", 52, 137},
    {52, "AE", 53, 174},
    {53, "D3", 54, 211},
    {54, "F8", 55, 248},
    {55, "1D", 56, 29},
    {56, "42", 57, 66},
    {57, "67", 58, 103},
    {58, "8C", 59, 140},
    {59, "B1", 60, 177},
    {64, "D6", 61, 214},
    {65, "FB 60 C5 2A", 62, 717578491},
    {69, "20 85 EA 4F", 63, 1340769568},
    {73, "45 AA 0F 74", 64, 1947183685},
    {77, "6A CF 34 99", 65, 2570375018.0},
    {81, "34 12", 66, 4660},
    {83, "B4 19 7E E3", 67, 3816692148.0},
    {87, "D9 3E A3 08", 68, 144916185},
    {91, "FE 63 C8 2D", 69, 768107518},
    {95, "FF", 70, 255},
    {96, "48 AD 12 77", 71, 1997712712},
    {100, "6D D2 37 9C", 72, 2620904045.0},
    {108, "92", 73, 146},
    {109, "B7", 74, 183},
    {110, "DC", 75, 220},
    {111, "01", 76, 1},
    {112, "26", 77, 38},
    {113, "4B", 78, 75},
    {114, "70 D5", 79, 54640},
    {116, "95", 80, 149},
    {117, "BA 1F", 81, 8122},
    {119, "DF 44 A9 0E", 82, 245974239},
    {123, "00 5E 07 5C", 83, 1543986688},
};

// A synthetic body for the kind, all zero in its fields.
synth::Bytes BodyOf(RecordKind kind) {
    return kind == RecordKind::Kind0 ? synth::Kind0Body() : synth::Kind1Body();
}

// Payload offset n lands on body index n+1, so body index 0 is never written here; e.g. offset 8
// with "38 FF" fills indices 9 and 10. at() throws on an offset past the body, which fails the
// test instead of writing out of bounds.
void Poke(synth::Bytes& body, int payloadOffset, const char* hex) {
    const Bytes bytes = FromHex(hex);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        body.at(static_cast<std::size_t>(payloadOffset) + 1 + i) = bytes[i];
}

// Dispatches one body into a fresh store and returns the record it made.
TelemetryRecord Decode(RecordKind kind, const synth::Bytes& body) {
    // A new store on each call, so record 1 is the one this body produced and nothing is left over
    // from another case.
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    const FrameOutcome expected =
        kind == RecordKind::Kind0 ? FrameOutcome::Kind0Stored : FrameOutcome::Kind1Stored;
    // A wrong outcome is reported but the checks continue; when nothing was stored, an empty
    // record is returned so the value checks fail instead of dereferencing null.
    EXPECT_EQ(dispatcher.DispatchFrame(body), expected);
    const TelemetryRecord* record = store.Table(kind).Record(1);
    return record ? *record : TelemetryRecord{};
}

// Holds a reference into the constant tables, which live for the whole program, so copies made by
// the test framework stay valid.
struct LayoutCase {
    RecordKind kind;
    const FieldCase& field;
};

// Kind 0 cases come first, then kind 1, in table order.
std::vector<LayoutCase> AllFields() {
    std::vector<LayoutCase> cases;
    for (const FieldCase& f : kKind0Fields)
        cases.push_back({RecordKind::Kind0, f});
    for (const FieldCase& f : kKind1Fields)
        cases.push_back({RecordKind::Kind1, f});
    return cases;
}

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "kind " << static_cast<int>(c.kind) << ", offset " << c.field.offset << ": " << c.field.bytes;
}

class BeaconField : public testing::TestWithParam<LayoutCase> {};

// One field set, all else zero: the field lands in its channel and in no other, so a
// wrong offset or a reader that reaches into its neighbour shows.
TEST_P(BeaconField, LandsInItsChannelAlone) {
    const auto& [kind, field] = GetParam();
    synth::Bytes body = BodyOf(kind);
    Poke(body, field.offset, field.bytes);
    const TelemetryRecord record = Decode(kind, body);

    // Exact double comparison holds because every expected value is a whole number or a half.
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const double expected = channel == field.channel ? field.expected : 0.0;
        EXPECT_EQ(record.Values[static_cast<std::size_t>(channel)], expected) << "channel " << channel;
    }
    // EpsTime is not compared here, because for kind 1 its zero body does not read as zero
    // seconds; BeaconTimeField covers that case.
    EXPECT_EQ(record.ComTime, "1970-01-01 00:00:00");
    EXPECT_EQ(record.ObcTime, "1970-01-01 00:00:00");
}

INSTANTIATE_TEST_SUITE_P(Layouts, BeaconField, testing::ValuesIn(AllFields()),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             // The framework rejects duplicate parameter names, so each channel
                             // may appear in only one table row.
                             return "Channel" + std::to_string(info.param.field.channel);
                         });

// All fields set at once: a reader one byte too wide or too narrow picks up its
// neighbour's bytes or loses its own.
TEST(BeaconLayout, AllFieldsTogetherKeepTheirValues) {
    // Each kind gets its own body, with only that kind's fields written into it.
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        synth::Bytes body = BodyOf(kind);
        for (const LayoutCase& c : AllFields())
            if (c.kind == kind)
                Poke(body, c.field.offset, c.field.bytes);
        const TelemetryRecord record = Decode(kind, body);
        for (const LayoutCase& c : AllFields()) {
            if (c.kind == kind) {
                EXPECT_EQ(record.Values[static_cast<std::size_t>(c.field.channel)], c.field.expected)
                    << "channel " << c.field.channel;
            }
        }
    }
}

struct TimeFieldCase {
    RecordKind kind;
    int offset;
    const char* bytes;
    // A pointer to member selecting which of the three time strings this case must set.
    std::string TelemetryRecord::*field;
    const char* text;
};

void PrintTo(const TimeFieldCase& c, std::ostream* os) {
    *os << "kind " << static_cast<int>(c.kind) << ", offset " << c.offset << ": " << c.bytes;
}

const TimeFieldCase kTimeFields[] = {
    {RecordKind::Kind0, 4, "00 5E 07 5C", &TelemetryRecord::EpsTime, "2018-12-05 05:11:28"},
    {RecordKind::Kind0, 53, "80 00 00 80", &TelemetryRecord::ComTime, "2038-01-19 03:16:16"},
    {RecordKind::Kind0, 67, "FF FF FF FF", &TelemetryRecord::ObcTime, "2106-02-07 06:28:15"},
    {RecordKind::Kind1, 4, "01 5E 07 5C", &TelemetryRecord::EpsTime, "2018-12-05 05:11:29"},
    {RecordKind::Kind1, 60, "02 5E 07 5C", &TelemetryRecord::ComTime, "2018-12-05 05:11:30"},
    {RecordKind::Kind1, 104, "78 56 34 12", &TelemetryRecord::ObcTime, "1979-09-05 22:51:36"},
};

class BeaconTimeField : public testing::TestWithParam<TimeFieldCase> {};

TEST_P(BeaconTimeField, IsTheUtcTextOfItsSecondsAndTouchesNoChannel) {
    const TimeFieldCase& c = GetParam();
    synth::Bytes body = BodyOf(c.kind);
    Poke(body, c.offset, c.bytes);
    const TelemetryRecord record = Decode(c.kind, body);

    // Reads the selected string member through the pointer to member.
    EXPECT_EQ(record.*c.field, c.text);
    // the other time fields hold zero seconds, but for a kind-1 EPS time whose lowest byte
    // is the kind byte 1
    const char* zero = "1970-01-01 00:00:00";
    const char* kind1Zero = "1970-01-01 00:00:01";
    // Pointers to members compare by identity, which skips the field under test.
    for (auto other : {&TelemetryRecord::EpsTime, &TelemetryRecord::ComTime, &TelemetryRecord::ObcTime}) {
        if (other != c.field) {
            EXPECT_EQ(record.*other,
                      other == &TelemetryRecord::EpsTime && c.kind == RecordKind::Kind1 ? kind1Zero : zero);
        }
    }
    for (int channel = 0; channel < kChannelCount; ++channel)
        EXPECT_EQ(record.Values[static_cast<std::size_t>(channel)], 0.0) << "channel " << channel;
}

// No name generator is given, so cases are numbered by index and this file's PrintTo describes
// them in failure output.
INSTANTIATE_TEST_SUITE_P(Layouts, BeaconTimeField, testing::ValuesIn(kTimeFields));

// Payload bytes 0 to 3 and the tail after the last field are not decoded.
TEST(BeaconLayout, LeadingBytesAndTailHaveNoEffect) {
    // tailStart is the payload offset just past the last field: kind 0 ends with two bytes at 85
    // and kind 1 with four bytes at 123, giving 87 and 127.
    struct Kind {
        RecordKind kind;
        int tailStart;
        int payloadLength;
    };
    for (const Kind& k : {Kind{RecordKind::Kind0, 87, 96}, Kind{RecordKind::Kind1, 127, 136}}) {
        synth::Bytes body = BodyOf(k.kind);
        for (int offset = 0; offset < 4; ++offset)
            body.at(static_cast<std::size_t>(offset) + 1) = 0xFF;
        // Fills payload offsets tailStart up to payloadLength-1, that is body indices up to
        // payloadLength; for kind 0 these are body indices 88 to 96.
        for (int offset = k.tailStart; offset < k.payloadLength; ++offset)
            body.at(static_cast<std::size_t>(offset) + 1) = 0xFF;
        const TelemetryRecord noisy = Decode(k.kind, body);
        // Compared against an unmodified body instead of fixed values, so whatever a zero body
        // decodes to, such as kind 1's EPS time, cancels out.
        const TelemetryRecord plain = Decode(k.kind, BodyOf(k.kind));

        EXPECT_EQ(noisy.Values, plain.Values);
        EXPECT_EQ(noisy.EpsTime, plain.EpsTime);
        EXPECT_EQ(noisy.ComTime, plain.ComTime);
        EXPECT_EQ(noisy.ObcTime, plain.ObcTime);
    }
}

} // namespace
} // namespace velkor::test
