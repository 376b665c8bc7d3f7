#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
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

namespace detail {

// UnescapeKissPiece for a piece whose first FESC is known, writing into out from its start;
// returns the body's length. out holds at least piece.size() bytes. Runs between escapes
// are found with memchr and copied whole: binary payloads carry a FESC every few hundred
// bytes, so most of a piece is never looked at byte by byte.
inline std::size_t UnescapeKissPieceFrom(ByteView piece, std::size_t firstFesc, std::uint8_t* out) {
    const std::uint8_t* in = piece.data();
    const std::uint8_t* const end = in + piece.size();
    const std::uint8_t* fesc = in + firstFesc;
    std::uint8_t* written = out;
    for (;;) {
        const auto run = static_cast<std::size_t>(fesc - in);
        std::memcpy(written, in, run);
        written += run;
        in = fesc + 1;
        if (in < end && (*in == kiss::TFEND || *in == kiss::TFESC)) {
            *written++ = *in == kiss::TFEND ? kiss::FEND : kiss::FESC;
            ++in;
        } else {
            *written++ = kiss::FESC; // starts no pair: stays as data, and the next byte is scanned
        }
        if (in >= end)
            break;
        fesc =
            static_cast<const std::uint8_t*>(std::memchr(in, kiss::FESC, static_cast<std::size_t>(end - in)));
        if (fesc == nullptr) {
            std::memcpy(written, in, static_cast<std::size_t>(end - in));
            written += end - in;
            break;
        }
    }
    return static_cast<std::size_t>(written - out);
}

// Calls onFrame; a callback that returns bool ends the walk by returning false.
template <class OnFrame>
bool Deliver(OnFrame& onFrame, ByteView body, std::size_t offset) {
    if constexpr (std::is_same_v<std::invoke_result_t<OnFrame&, ByteView, std::size_t>, bool>) {
        return onFrame(body, offset);
    } else {
        onFrame(body, offset);
        return true;
    }
}

} // namespace detail

// Calls onFrame(ByteView body, std::size_t offset) for every frame body of a recording, in
// file order: every non-empty piece that a FEND closes, unescaped. offset is where the
// piece starts in content. The body view is only valid during the call. Any content is
// accepted; an unclosed piece at the end is no frame. A callback returning bool stops the
// walk with false.
template <class OnFrame>
void ForEachKissFrame(ByteView content, OnFrame&& onFrame) {
    const std::uint8_t* const begin = content.data();
    const std::uint8_t* const end = begin + content.size();
    const std::uint8_t* piece = begin;
    Bytes scratch; // only grows, so that it is never cleared or refilled between frames
    while (piece < end) {
        const auto* fend = static_cast<const std::uint8_t*>(std::memchr(piece, kiss::FEND, end - piece));
        if (fend == nullptr)
            break;
        if (fend != piece) {
            const ByteView raw(piece, fend);
            const auto offset = static_cast<std::size_t>(piece - begin);
            const auto* fesc = static_cast<const std::uint8_t*>(std::memchr(piece, kiss::FESC, raw.size()));
            if (fesc == nullptr) {
                if (!detail::Deliver(onFrame, raw, offset))
                    return;
            } else {
                if (scratch.size() < raw.size())
                    scratch.resize(raw.size());
                const std::size_t length = detail::UnescapeKissPieceFrom(
                    raw, static_cast<std::size_t>(fesc - piece), scratch.data());
                if (!detail::Deliver(onFrame, ByteView(scratch.data(), length), offset))
                    return;
            }
        }
        piece = fend + 1;
    }
}

// The frame bodies of a recording as a list; convenient where speed does not matter.
std::vector<Bytes> SplitKissFrames(ByteView content);

} // namespace velkor
