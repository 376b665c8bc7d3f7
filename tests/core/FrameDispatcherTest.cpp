/*
 * Checks FrameDispatcher, which sorts KISS frame bodies by their first byte and payload. A body
 * with kTimestampCommand sets the current reception time and is never listed. A body whose payload
 * length and payload byte 4 fit a beacon shape is stored in the store's Kind0Records or
 * Kind1Records table, stamped with that time. Both beacons and other bodies are added to
 * DebugListing. DispatchFrame handles one body and returns a FrameOutcome; LoadContent cuts a
 * whole recording and returns the counts of that load. The listing, reception time and tables
 * carry across loads on one dispatcher and store.
 */
#include "intake/FrameDispatcher.h"
#include "HexBytes.h"
#include "SynthRecording.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// "NNN | XX XX ... \r\n" for a body: what the listing must show for it.
std::string ListingLine(ByteView body) {
    // Pads the payload length (the body minus its command byte) to three digits, so a 97-byte body
    // shows "096" and a 1-byte body shows "000".
    char count[8];
    std::snprintf(count, sizeof count, "%03zu", body.size() - 1);
    std::string line = std::string(count) + " | ";
    // Each byte is written as two upper-case hex digits and a space, so every line ends with "
    // \r\n".
    for (const std::uint8_t byte : body)
        line += HexByte(byte) + " ";
    return line + "\r\n";
}

// Joins the bodies into one recording, each wrapped as a KISS frame, in the order given.
synth::Bytes Recording(std::initializer_list<synth::Bytes> bodies) {
    synth::Bytes out;
    for (const synth::Bytes& body : bodies)
        synth::AppendKissFrame(out, body);
    return out;
}

TEST(HexByte, IsTwoUpperCaseDigits) {
    EXPECT_EQ(HexByte(0x00), "00");
    EXPECT_EQ(HexByte(0x0A), "0A");
    EXPECT_EQ(HexByte(0xC0), "C0");
    EXPECT_EQ(HexByte(0xFF), "FF");
}

// A timestamp, a kind-0 beacon and a short frame: the listing shows every body byte of the
// two frames that are not timestamps, and the record carries the timestamp's text.
TEST(FrameDispatcher, TimestampBeaconAndShortFrame) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    synth::Bytes beacon = synth::Kind0Body();
    beacon[1 + 95] = 0x7E; // the beacon's last byte must be listed too
    // A 3-byte body with a payload of 2, which is no beacon and is listed as "002".
    const synth::Bytes shortFrame{0x00, 0x01, 0x02};

    const LoadResult result = dispatcher.LoadContent(
        Recording({synth::TimestampBody("2018-12-03 10:20:30Z"), beacon, shortFrame}), "/rec/a.kss");

    // The 20-character text keeps its first 19 characters, so the trailing Z is dropped.
    EXPECT_EQ(dispatcher.CurrentRxTime(), "2018-12-03 10:20:30");
    // The timestamp frame adds nothing to the listing; only the beacon and the short frame appear,
    // in order.
    EXPECT_EQ(dispatcher.DebugListing(), ListingLine(beacon) + "002 | 00 01 02 \r\n");
    EXPECT_EQ(dispatcher.DebugListing().substr(0, 9), "096 | 00 ");
    ASSERT_EQ(store.Kind0Records.Count(), 1);
    EXPECT_EQ(store.Kind0Records.Record(1)->RxTime, "2018-12-03 10:20:30");
    // frames counts all three bodies, the timestamp included.
    EXPECT_EQ(result.frames, 3u);
    EXPECT_EQ(result.timestamps, 1u);
    EXPECT_EQ(result.kind0, 1u);
    EXPECT_EQ(result.kind1, 0u);
    EXPECT_FALSE(result.HasProblems());
    EXPECT_EQ(result.ProblemSummary(), "");
}

TEST(FrameDispatcher, RecordBeforeAnyTimestampHasEmptyReceptionTime) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    // With no timestamp seen yet, the stored record's reception time is "".
    EXPECT_EQ(dispatcher.DispatchFrame(synth::Kind1Body()), FrameOutcome::Kind1Stored);
    EXPECT_EQ(store.Kind1Records.Record(1)->RxTime, "");
}

struct KindCase {
    const char* name;
    // The length includes the command byte, so 97 means a payload of 96.
    std::size_t bodyLength;
    std::uint8_t command;
    std::uint8_t payloadByte4;
    FrameOutcome outcome;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the payload length and payload byte 4 tell a beacon; the command byte does not.
const KindCase kKindCases[] = {
    {"Kind0", 97, 0x00, 0, FrameOutcome::Kind0Stored},
    {"Kind0AnyCommandByte", 97, 0x10, 0, FrameOutcome::Kind0Stored},
    {"Kind0LengthWithByte4One", 97, 0x00, 1, FrameOutcome::Listed},
    {"Kind0LengthWithByte4Two", 97, 0x00, 2, FrameOutcome::Listed},
    {"OneByteLonger", 98, 0x00, 0, FrameOutcome::Listed},
    {"OneByteShorter", 96, 0x00, 0, FrameOutcome::Listed},
    {"Kind1", 137, 0x00, 1, FrameOutcome::Kind1Stored},
    {"Kind1LengthWithByte4Zero", 137, 0x00, 0, FrameOutcome::Listed},
    {"Kind1OneByteLonger", 138, 0x00, 1, FrameOutcome::Listed},
    {"LongestAccepted", 513, 0x00, 0, FrameOutcome::Listed},
};

class FrameKind : public testing::TestWithParam<KindCase> {};

// Byte 1 + 4 of the body is payload byte 4, since the command byte comes first.
TEST_P(FrameKind, IsToldByLengthAndPayloadByte4) {
    const KindCase& c = GetParam();
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    synth::Bytes body(c.bodyLength, 0x00);
    body[0] = c.command;
    body[1 + 4] = c.payloadByte4;

    EXPECT_EQ(dispatcher.DispatchFrame(body), c.outcome);
    // FrameCount is expected to equal the payload length of the body just dispatched, e.g. 96 for
    // a 97-byte body.
    EXPECT_EQ(dispatcher.FrameCount(), static_cast<int>(c.bodyLength) - 1);
    EXPECT_EQ(dispatcher.DebugListing(), ListingLine(body));
    EXPECT_EQ(store.Kind0Records.Count(), c.outcome == FrameOutcome::Kind0Stored ? 1 : 0);
    EXPECT_EQ(store.Kind1Records.Count(), c.outcome == FrameOutcome::Kind1Stored ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameKind, testing::ValuesIn(kKindCases),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

struct TimestampCase {
    const char* name;
    const char* payload; // after the command byte 09, in hex
    std::string rxTime;
};

using namespace std::string_literals;

void PrintTo(const TimestampCase& c, std::ostream* os) {
    *os << "09 " << c.payload;
}

// Only an 8-byte payload starting with two zero bytes is read as big-endian Unix milliseconds. An
// 8-byte payload with a single leading zero, and 7- or 9-byte payloads, are text. A millisecond
// count past the year 9999 gives "".
const TimestampCase kTimestampCases[] = {
    // "2018-12-03 10:20:30Z": 20 characters, the usual form
    {"TwentyCharacters", "32 30 31 38 2D 31 32 2D 30 33 20 31 30 3A 32 30 3A 33 30 5A",
     "2018-12-03 10:20:30"},
    // "2018-12-03 10:20:30": 19 characters are kept whole
    {"NineteenCharacters", "32 30 31 38 2D 31 32 2D 30 33 20 31 30 3A 32 30 3A 33 30", "2018-12-03 10:20:30"},
    // "2018-12-03 10:20:30.25Z": the first 19 characters
    {"LongerText", "32 30 31 38 2D 31 32 2D 30 33 20 31 30 3A 32 30 3A 33 30 2E 32 35 5A",
     "2018-12-03 10:20:30"},
    {"Short", "31 32 3A 30 30", "12:00"},
    {"Latin1BytesAsTheyStand", "41 E9 42",
     "A\xE9"
     "B"},
    {"EmptyPayload", "", ""},
    // Unix milliseconds, big-endian: 1543986688999 ms, the milliseconds dropped
    {"BinaryMilliseconds", "00 00 01 67 7C C7 33 E7", "2018-12-05 05:11:28"},
    {"BinaryMilliseconds2026", "00 00 01 9C EB C9 D9 7B", "2026-03-14 10:00:00"},
    {"BinaryZero", "00 00 00 00 00 00 00 00", "1970-01-01 00:00:00"},
    {"BinaryBeyondYear9999", "00 00 FF FF FF FF FF FF", ""},
    // every other payload is text, one byte per character
    {"EightBytesOfText", "31 32 3A 33 34 3A 35 36", "12:34:56"},
    {"EightBytesOneLeadingZero", "00 31 32 33 34 35 36 37",
     "\0"
     "1234567"s},
    {"SevenBytesWithTwoZeros", "00 00 01 67 7C C7 33",
     "\0\0\x01g|\xC7"
     "3"s},
    {"NineBytesWithTwoZeros", "00 00 01 67 7C C7 33 E7 00",
     "\0\0\x01g|\xC7"
     "3\xE7\0"s},
};

class TimestampFrame : public testing::TestWithParam<TimestampCase> {};

TEST_P(TimestampFrame, SetsTheReceptionTimeAndIsNotListed) {
    const TimestampCase& c = GetParam();
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    // Setting "previous" first shows that each payload replaces the earlier time, even when the
    // result is "".
    ASSERT_EQ(dispatcher.DispatchFrame(synth::TimestampBody("previous")), FrameOutcome::Timestamp);

    Bytes body = FromHex(c.payload);
    // Adds the command byte in front of the payload to make a timestamp body.
    body.insert(body.begin(), FrameDispatcher::kTimestampCommand);
    EXPECT_EQ(dispatcher.DispatchFrame(body), FrameOutcome::Timestamp);

    EXPECT_EQ(dispatcher.CurrentRxTime(), c.rxTime);
    EXPECT_EQ(dispatcher.DebugListing(), "");
}

INSTANTIATE_TEST_SUITE_P(Payloads, TimestampFrame, testing::ValuesIn(kTimestampCases),
                         [](const testing::TestParamInfo<TimestampCase>& info) {
                             return std::string(info.param.name);
                         });

// A body that first sets the state, then one lone byte, with the time and listing text expected
// after the lone byte.
struct OneByteCase {
    const char* name;
    const char* previous; // the body dispatched before, in hex
    std::uint8_t lone;
    FrameOutcome outcome;
    const char* rxTime;
    const char* listed; // what the lone byte adds to the listing
};

void PrintTo(const OneByteCase& c, std::ostream* os) {
    *os << c.name;
}

// A one-byte body is judged by its own byte, whatever the frame before it left behind.
const OneByteCase kOneByteCases[] = {
    {"TimestampAfterTimestamp", "09 31 32", 0x09, FrameOutcome::Timestamp, "", ""},
    {"ZeroAfterTimestamp", "09 31 32", 0x00, FrameOutcome::Listed, "12", "000 | 00 \r\n"},
    {"TimestampAfterData", "00 41", 0x09, FrameOutcome::Timestamp, "", ""},
    {"ZeroAfterData", "00 41", 0x00, FrameOutcome::Listed, "", "000 | 00 \r\n"},
    {"OtherByteAfterData", "00 41", 0xFF, FrameOutcome::Listed, "", "000 | FF \r\n"},
};

class OneByteBody : public testing::TestWithParam<OneByteCase> {};

TEST_P(OneByteBody, IsJudgedByItsOwnByte) {
    const OneByteCase& c = GetParam();
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    // "09 31 32" sets the time to "12"; "00 41" is a listed data body that leaves the time
    // unchanged.
    dispatcher.DispatchFrame(FromHex(c.previous));
    const std::string listingBefore = dispatcher.DebugListing();

    // A lone 0x09 is a timestamp with an empty payload, so it sets the time to "" and lists
    // nothing. Any other lone byte is listed with payload length 000.
    EXPECT_EQ(dispatcher.DispatchFrame(Bytes{c.lone}), c.outcome);
    EXPECT_EQ(dispatcher.FrameCount(), 0);
    EXPECT_EQ(dispatcher.CurrentRxTime(), c.rxTime);
    EXPECT_EQ(dispatcher.DebugListing(), listingBefore + c.listed);
}

INSTANTIATE_TEST_SUITE_P(Bodies, OneByteBody, testing::ValuesIn(kOneByteCases),
                         [](const testing::TestParamInfo<OneByteCase>& info) {
                             return std::string(info.param.name);
                         });

// Loads follow one another in one pair of tables and one listing; the reception time
// carries over to a file without timestamps.
TEST(FrameDispatcher, LoadsAppendAndCarryTheReceptionTime) {
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    const synth::Bytes first = synth::Kind0Body();
    synth::Bytes second = synth::Kind0Body();
    // Changes the second beacon so its Values[0] reads 3300, which tells its record apart from the
    // first one's.
    synth::PutLE(second, 8, 2, 3300);
    // C0 and DB are the KISS frame-end and escape bytes, so they must be escaped in the recording
    // and come back unescaped for the listing to show them as they stand.
    const synth::Bytes other{0x00, 0xC0, 0xDB};

    dispatcher.LoadContent(Recording({synth::TimestampBody("2026-03-14 10:00:00Z"), first}), "a.kss");
    const LoadResult result = dispatcher.LoadContent(Recording({second, other}), "b.kss");

    EXPECT_EQ(dispatcher.DebugListing(), ListingLine(first) + ListingLine(second) + "002 | 00 C0 DB \r\n");
    ASSERT_EQ(store.Kind0Records.Count(), 2);
    // The second file has no timestamp, so its record keeps the time set during the first load.
    EXPECT_EQ(store.Kind0Records.Record(2)->RxTime, "2026-03-14 10:00:00");
    EXPECT_EQ(store.Kind0Records.Record(2)->Values[0], 3300);
    // The result counts only the second load's frames and carries its own path.
    EXPECT_EQ(result.frames, 2u);
    EXPECT_EQ(result.kind0, 1u);
    EXPECT_EQ(result.path, "b.kss");
}

} // namespace
} // namespace velkor::test
