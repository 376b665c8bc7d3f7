#pragma once

#include "model/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkor {

namespace kiss {
inline constexpr std::uint8_t FEND = 0xC0;
inline constexpr std::uint8_t FESC = 0xDB;
inline constexpr std::uint8_t TFEND = 0xDC;
inline constexpr std::uint8_t TFESC = 0xDD;

// The first FEND or FESC in [from, end), or end. One pass looks for both, so a piece without
// escapes is scanned once and handed on where it lies.
inline const std::uint8_t* FindFendOrFesc(const std::uint8_t* from, const std::uint8_t* end) {
#if defined(__SSE2__)
    const __m128i fend = _mm_set1_epi8(static_cast<char>(FEND));
    const __m128i fesc = _mm_set1_epi8(static_cast<char>(FESC));
    while (end - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, fend), _mm_cmpeq_epi8(block, fesc)));
        if (mask != 0)
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
#endif
    while (from < end && *from != FEND && *from != FESC)
        ++from;
    return from;
}
} // namespace kiss

// Cuts a KISS byte stream into unescaped frame bodies as the bytes arrive, in chunks of any
// size: a file read in blocks, standard input, a socket. Every way of splitting the same
// bytes gives the same frames as cutting them whole: the bytes between two FENDs, or before
// the first one, unescaped (FESC TFEND gives FEND, FESC TFESC gives FESC, any other FESC
// stays as data), empty pieces dropped and an unclosed tail never delivered.
//
// The cutter holds at most one frame's worth of bytes. A body that grows past
// kMaxBodyLength is reported as too long when its FEND comes, with its full length, but
// its bytes beyond the limit are only counted, never kept: an endless stream without a FEND
// costs no memory.
//
// Feed calls, for each frame that a chunk completes, sink.Frame(ByteView body, offset) and,
// for a frame that was too long, sink.TooLong(offset, length); offset is where the frame's
// first byte stood in the stream. Both return false to stop: Feed then returns false at once.
// A body view is valid only during the call; a frame that lies whole in the chunk and holds
// no escape is handed on where it lies, without a copy.
class KissFrameCutter {
public:
    static constexpr std::size_t kMaxBodyLength = 513;

    template <class Sink>
    bool Feed(ByteView chunk, Sink& sink);

    // Forgets a frame that the stream left unfinished (a disconnect, the end of a file), so
    // that the next bytes start afresh. True when there was one.
    bool DropPartial() {
        const bool had = InPiece();
        length_ = 0;
        pendingFesc_ = false;
        return had;
    }
    bool InPiece() const { return length_ > 0 || pendingFesc_; }
    // Bytes fed so far: the stream offset of the next byte.
    std::uint64_t Position() const { return position_; }

private:
    void Keep(const std::uint8_t* from, std::size_t count) {
        if (length_ + count <= kMaxBodyLength)
            std::memcpy(body_.data() + length_, from, count);
        length_ += count;
    }
    void Keep(std::uint8_t byte) {
        if (length_ < kMaxBodyLength)
            body_[length_] = byte;
        ++length_;
    }
    template <class Sink>
    bool Close(Sink& sink) {
        const std::uint64_t length = length_;
        length_ = 0;
        if (length <= kMaxBodyLength)
            return sink.Frame(ByteView(body_.data(), length), pieceStart_);
        return sink.TooLong(pieceStart_, length);
    }

    std::array<std::uint8_t, kMaxBodyLength> body_{};
    std::uint64_t length_ = 0;     // unescaped length of the open piece; only counted past the limit
    bool pendingFesc_ = false;     // the chunk ended on a FESC whose partner has not come yet
    std::uint64_t pieceStart_ = 0; // stream offset of the open piece's first byte
    std::uint64_t position_ = 0;   // stream offset of the chunk being fed
};

template <class Sink>
bool KissFrameCutter::Feed(ByteView chunk, Sink& sink) {
    const std::uint8_t* const begin = chunk.data();
    const std::uint8_t* const end = begin + chunk.size();
    const std::uint8_t* p = begin;
    const auto offsetOf = [&](const std::uint8_t* at) {
        return position_ + static_cast<std::uint64_t>(at - begin);
    };
    const auto finish = [&](bool going) {
        position_ += chunk.size();
        return going;
    };

    while (p < end) {
        if (pendingFesc_) {
            pendingFesc_ = false;
            if (*p == kiss::TFEND || *p == kiss::TFESC) {
                Keep(*p == kiss::TFEND ? kiss::FEND : kiss::FESC);
                ++p;
                continue;
            }
            Keep(kiss::FESC); // starts no pair: stays as data, and this byte is read as usual
        }
        if (!InPiece()) {
            // A piece starts here: the common case is a whole frame in this chunk without escapes.
            const std::uint8_t* const stop = kiss::FindFendOrFesc(p, end);
            if (stop < end && *stop == kiss::FEND) {
                const auto length = static_cast<std::size_t>(stop - p);
                if (length > 0) {
                    const bool going = length <= kMaxBodyLength ? sink.Frame(ByteView(p, length), offsetOf(p))
                                                                : sink.TooLong(offsetOf(p), length);
                    if (!going)
                        return finish(false);
                }
                p = stop + 1;
                continue;
            }
            pieceStart_ = offsetOf(p);
            Keep(p, static_cast<std::size_t>(stop - p));
            if (stop == end)
                break;
            pendingFesc_ = true; // stop is a FESC
            p = stop + 1;
            continue;
        }
        const std::uint8_t* const stop = kiss::FindFendOrFesc(p, end);
        Keep(p, static_cast<std::size_t>(stop - p));
        if (stop == end)
            break;
        p = stop + 1;
        if (*stop == kiss::FESC) {
            pendingFesc_ = true;
        } else if (!Close(sink)) {
            return finish(false);
        }
    }
    return finish(true);
}

} // namespace velkor
