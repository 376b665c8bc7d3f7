/*
 * Lists where each field of a kind-0 beacon lies and how it is read. It then decodes a frame with
 * that list into the kind-0 record table through DecodeBeacon. The clocks at offsets 4, 53 and 67
 * fill EpsTime, ComTime and ObcTime, and the 36 channels fill the rest in channel order.
 */
#include "decode/Kind0Beacon.h"

#include <array>

namespace velkor {
namespace {

using F = FieldForm;

// Payload offsets; every field lies in bytes 4 to 86, without gaps or overlaps.
constexpr std::array<BeaconField, 39> kKind0Layout{{
    {4, F::Time, -1, TimeField::Eps},
    {8, F::U16, 0},
    {10, F::U16, 1},
    {12, F::U16, 2},
    {14, F::U16, 3},
    {16, F::U16, 4},
    {18, F::U16, 5},
    {20, F::U16, 6},
    {22, F::U16, 7},
    {24, F::U16, 8},
    {26, F::U16, 9},
    {28, F::U16, 10},
    {30, F::U16, 11},
    {32, F::U16, 12},
    {34, F::U16, 13},
    {36, F::U16, 14},
    {38, F::U16, 15},
    {40, F::S16, 16},
    {42, F::S16, 17},
    {44, F::S16, 18},
    {46, F::S16, 19},
    {48, F::S16, 20},
    {50, F::S16, 21},
    {52, F::U8, 22},
    {53, F::Time, -1, TimeField::Com},
    {57, F::S16Div10, 23},
    {59, F::S16Div10, 24},
    {61, F::S16, 25},
    {63, F::S16, 26},
    {65, F::S16, 27},
    {67, F::Time, -1, TimeField::Obc},
    {71, F::U16, 28},
    {73, F::U16, 29},
    {75, F::U16, 30},
    {77, F::U16, 31},
    {79, F::U16, 32},
    {81, F::U16, 33},
    {83, F::S16Div10, 34},
    {85, F::S16Div10, 35},
}};

} // namespace

// The span views a namespace-scope table, so it stays valid for the program's whole run. The last
// field, two bytes at 85, ends at byte 86, so payload bytes 87 to 95 are never read.
std::span<const BeaconField> Kind0Layout() {
    return kKind0Layout;
}

bool DecodeKind0Beacon(const FrameBuffer& frame, const std::string& rxTime, RecordTable& kind0Records) {
    return DecodeBeacon(kKind0Layout, frame, rxTime, kind0Records);
}

} // namespace velkor
