/*
 * Lists where each field of a kind-1 beacon lies and how it is read. It then decodes a frame with
 * that list into the kind-1 record table through DecodeBeacon. The clocks sit at offsets 4, 60 and
 * 104. Channels 36 to 83 fill the rest in channel order, with 16- and 32-bit fields at odd offsets
 * as well as even ones.
 */
#include "decode/Kind1Beacon.h"

#include <array>

namespace velkor {
namespace {

using F = FieldForm;

// Payload offsets; every field lies in bytes 4 to 126, unaligned, without gaps or overlaps.
constexpr std::array<BeaconField, 51> kKind1Layout{{
    {4, F::Time, -1, TimeField::Eps},
    {8, F::U32, 36},
    {12, F::U32, 37},
    {16, F::U32, 38},
    {20, F::U32, 39},
    {24, F::U32, 40},
    {28, F::U32, 41},
    {32, F::U32, 42},
    {36, F::U8, 43},
    {37, F::U8, 44},
    {38, F::U8, 45},
    {39, F::U16, 46},
    {41, F::U16, 47},
    {43, F::U16, 48},
    {45, F::U16, 49},
    {47, F::U16, 50},
    {49, F::U16, 51},
    {51, F::U8, 52},
    {52, F::U8, 53},
    {53, F::U8, 54},
    {54, F::U8, 55},
    {55, F::U8, 56},
    {56, F::U8, 57},
    {57, F::U8, 58},
    {58, F::U8, 59},
    {59, F::U8, 60},
    {60, F::Time, -1, TimeField::Com},
    {64, F::U8, 61},
    {65, F::U32, 62},
    {69, F::U32, 63},
    {73, F::U32, 64},
    {77, F::U32, 65},
    {81, F::U16, 66},
    {83, F::U32, 67},
    {87, F::U32, 68},
    {91, F::U32, 69},
    {95, F::U8, 70},
    {96, F::U32, 71},
    {100, F::U32, 72},
    {104, F::Time, -1, TimeField::Obc},
    {108, F::U8, 73},
    {109, F::U8, 74},
    {110, F::U8, 75},
    {111, F::U8, 76},
    {112, F::U8, 77},
    {113, F::U8, 78},
    {114, F::U16, 79},
    {116, F::U8, 80},
    {117, F::U16, 81},
    {119, F::U32, 82},
    {123, F::U32, 83},
}};

} // namespace

// Example: channel 62, four bytes at offset 65, reads cells 67 to 70, right after channel 61's
// byte at 64.
std::span<const BeaconField> Kind1Layout() {
    return kKind1Layout;
}

bool DecodeKind1Beacon(const FrameBuffer& frame, const std::string& rxTime, RecordTable& kind1Records) {
    // The last field, four bytes at 123, ends at byte 126, so payload bytes 127 to 135 are never
    // read.
    return DecodeBeacon(kKind1Layout, frame, rxTime, kind1Records);
}

} // namespace velkor
