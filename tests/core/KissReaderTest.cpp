/*
 * Table-driven cases check SplitKissFrames and ForEachKissFrame against the same expected bodies.
 * The visitor must also report each body's offset. The cases cover a missing opening FEND, an
 * unclosed tail that is dropped, runs of FEND, escape pairs and stray FESC bytes. Each case's name
 * becomes the test name, and PrintTo shows the hex content on failure.
 */
#include "intake/KissReader.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

struct KissCase {
    const char* name;
    const char* content;              // the recording, in hex
    std::vector<const char*> bodies;  // the frame bodies, in hex, in file order
    // For "C0 C0 00 C0 C0 C0" the only body starts at 2, after both leading FENDs.
    std::vector<std::size_t> offsets; // where each body's first byte stands in the recording
};

void PrintTo(const KissCase& c, std::ostream* os) {
    *os << "\"" << c.content << "\"";
}

// Cutting at FEND comes first and unescaping second. In "C0 00 DB C0 DC C0" the FESC ends its
// piece as plain data, and the DC after the next FEND becomes a body of its own at offset 4. A
// FESC followed by anything other than TFEND or TFESC stays as data, as does a FESC that is last
// in its piece.
const KissCase kKissCases[] = {
    {"OpenedAndClosed", "C0 00 41 42 C0", {"00 41 42"}, {1}},
    {"NoOpeningFend", "00 41 42 C0", {"00 41 42"}, {0}},
    {"UnclosedFrameIsDropped", "C0 00 41 42", {}, {}},
    {"RunsOfFendAreNoFrames", "C0 C0 00 C0 C0 C0", {"00"}, {2}},
    {"EmptyContent", "", {}, {}},
    {"NoFendAtAll", "00 41 42 DB DC", {}, {}},
    {"FescTfendGivesFend", "C0 00 DB DC 01 C0", {"00 C0 01"}, {1}},
    {"FescTfescGivesFesc", "C0 00 DB DD 01 C0", {"00 DB 01"}, {1}},
    {"EscapedFescDoesNotCombineWithNextByte", "C0 00 DB DD DC C0", {"00 DB DC"}, {1}},
    {"StrayFescThenEscape", "C0 00 DB DB DC C0", {"00 DB C0"}, {1}},
    {"StrayFescIsData", "C0 00 DB 41 C0", {"00 DB 41"}, {1}},
    {"FescLastInPiece", "C0 00 DB C0", {"00 DB"}, {1}},
    {"TrailingPieceDropped", "C0 00 01 C0 02 03 C0 04", {"00 01", "02 03"}, {1, 4}},
    {"CuttingComesBeforeUnescaping", "C0 00 DB C0 DC C0", {"00 DB", "DC"}, {1, 4}},
    {"LongerEscapedBodyThenShorter",
     "C0 00 DB DC 05 06 07 C0 01 DB DD C0",
     {"00 C0 05 06 07", "01 DB"},
     {1, 8}},
    {"EveryByteValueStandsForItself", "00 7F 80 FF DC DD C0", {"00 7F 80 FF DC DD"}, {0}},
};

class KissSplitting : public testing::TestWithParam<KissCase> {};

TEST_P(KissSplitting, GivesTheBodiesInFileOrder) {
    const KissCase& c = GetParam();
    const Bytes content = FromHex(c.content);

    std::vector<std::string> split;
    for (const Bytes& body : SplitKissFrames(content))
        split.push_back(ToHex(body));

    std::vector<std::string> visited;
    std::vector<std::size_t> offsets;
    // Only the visitor reports offsets, so the split result is compared on bodies alone.
    ForEachKissFrame(content, [&](ByteView body, std::size_t offset) {
        visited.push_back(ToHex(body));
        offsets.push_back(offset);
    });

    const std::vector<std::string> expected(c.bodies.begin(), c.bodies.end());
    EXPECT_EQ(split, expected);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(offsets, c.offsets);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, KissSplitting, testing::ValuesIn(kKissCases),
                         [](const testing::TestParamInfo<KissCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velkor::test
