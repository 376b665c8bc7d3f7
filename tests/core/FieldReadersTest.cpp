/*
 * Checks the little-endian field readers. ReadU8, ReadU16, ReadS16 and ReadU32 take a FrameBuffer
 * and a cell number, and ReadLittleEndian takes a byte list with first and last byte numbers and a
 * flag. Each reader case plants its field bytes inside a body of 0xAA filler, stores the body in a
 * FrameBuffer and reads at cell 10 through the Read switch, so any stray byte or wrong byte order
 * shows as a wrong number.
 */
#include "decode/FieldReaders.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velkor::test {
namespace {

// Picks which reader Read calls for a case.
enum class Reader { U8, U16, S16, U32 };

struct ReaderCase {
    const char* name;
    Reader reader;
    const char* bytes; // the field's bytes, in hex
    double expected;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name << " over " << c.bytes;
}

// The same bytes "38 FF" read as 65336 unsigned and as -200 signed. "80 00" reads as 128, so the
// low byte is never sign-extended.
const ReaderCase kReaderCases[] = {
    {"U8Top", Reader::U8, "FF", 255},
    {"U16LittleEndian", Reader::U16, "34 12", 4660},
    {"U16TopBitSetStaysPositive", Reader::U16, "38 FF", 65336},
    {"S16Negative", Reader::S16, "38 FF", -200},
    {"S16Lowest", Reader::S16, "00 80", -32768},
    {"S16Highest", Reader::S16, "FF 7F", 32767},
    {"S16MinusOne", Reader::S16, "FF FF", -1},
    {"S16LowByteCountsUnsigned", Reader::S16, "80 00", 128},
    {"U32Highest", Reader::U32, "FF FF FF FF", 4294967295.0},
    {"U32Time", Reader::U32, "00 5E 07 5C", 1543986688},
    {"U32TopBitSet", Reader::U32, "00 00 00 80", 2147483648.0},
};

// Calls the chosen reader and returns its result as a double, so every case compares one way.
double Read(Reader reader, const FrameBuffer& frame, int cell) {
    switch (reader) {
    case Reader::U8:
        return ReadU8(frame, cell);
    case Reader::U16:
        return ReadU16(frame, cell);
    case Reader::S16:
        return ReadS16(frame, cell);
    case Reader::U32:
        return ReadU32(frame, cell);
    }
    return 0;
}

class FieldReader : public testing::TestWithParam<ReaderCase> {};

// The field sits at cell 10, between bytes of 0xAA: a reader that strays outside its own
// cells, or reads them in the wrong order, gives another number.
TEST_P(FieldReader, ReadsExactlyItsOwnCells) {
    const ReaderCase& c = GetParam();
    const Bytes field = FromHex(c.bytes);
    Bytes body(20, 0xAA);
    std::copy(field.begin(), field.end(), body.begin() + 9); // cell k holds body byte k - 1
    FrameBuffer frame;
    // The 20-byte body must be accepted; otherwise the reads below would not see the planted
    // field.
    ASSERT_TRUE(frame.Store(body));

    EXPECT_EQ(Read(c.reader, frame, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, FieldReader, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                             return std::string(info.param.name);
                         });

// Byte numbers start at 1 and the lowest-numbered byte is least significant. Bytes 2 to 4 are 02
// 03 FF, which give 0xFF0302 = 16712450 with the flag true. With the flag false the set top bit
// makes it 16712450 - 16777216 = -64766.
TEST(ReadLittleEndian, UsesOnlyTheNumberedBytesAndSignsTheTopOne) {
    const Bytes bytes = FromHex("11 02 03 FF 44");
    EXPECT_EQ(ReadLittleEndian(bytes, 2, 3, true), 0x0302);
    EXPECT_EQ(ReadLittleEndian(bytes, 2, 4, true), 0xFF0302);
    EXPECT_EQ(ReadLittleEndian(bytes, 2, 4, false), 0xFF0302 - 0x1000000);
    // Four FF bytes read signed give -1.
    EXPECT_EQ(ReadLittleEndian(FromHex("FF FF FF FF"), 1, 4, false), -1);
}

} // namespace
} // namespace velkor::test
