#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace velkor {

using ByteView = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

namespace kiss {
inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;
} // namespace kiss

// Unescapes one piece of a recording into out (replacing its content): FESC TFEND gives
// FEND, FESC TFESC gives FESC, any other FESC stays as data.
void UnescapeKissPiece(ByteView piece, Bytes& out);

// Calls onFrame(ByteView body, std::size_t offset) for every frame body of a recording, in
// file order: every non-empty piece that a FEND closes, unescaped. offset is where the
// piece starts in content. The body view is only valid during the call. Any content is
// accepted; an unclosed piece at the end is no frame.
template <class OnFrame>
void ForEachKissFrame(ByteView content, OnFrame&& onFrame) {
    const std::uint8_t* const begin = content.data();
    const std::uint8_t* const end = begin + content.size();
    const std::uint8_t* piece = begin;
    Bytes scratch;
    while (piece < end) {
        const auto* fend = static_cast<const std::uint8_t*>(std::memchr(piece, kiss::FEND, end - piece));
        if (fend == nullptr)
            break;
        if (fend != piece) {
            const ByteView raw(piece, fend);
            const auto offset = static_cast<std::size_t>(piece - begin);
            if (std::memchr(piece, kiss::FESC, raw.size()) == nullptr) {
                onFrame(raw, offset);
            } else {
                UnescapeKissPiece(raw, scratch);
                onFrame(ByteView(scratch), offset);
            }
        }
        piece = fend + 1;
    }
}

// The frame bodies of a recording as a list; convenient where speed does not matter.
std::vector<Bytes> SplitKissFrames(ByteView content);

} // namespace velkor
