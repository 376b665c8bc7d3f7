/*
 * Checks that AppendKissFrame wraps each body in FEND bytes and escapes FEND and FESC inside it.
 * It also checks that KissFrameCutter cuts the appended stream back into the same bodies, whether
 * the stream is fed whole or one byte at a time.
 */
#include "intake/KissFrameEncoding.h"
#include "HexBytes.h"
#include "intake/KissFrameCutter.h"

#include <gtest/gtest.h>

#include <vector>

namespace velkor::test {
namespace {

TEST(KissFrameEncoding, EscapesFendAndFesc) {
    Bytes out;
    AppendKissFrame(out, FromHex("00 C0 01 DB 02"));
    EXPECT_EQ(ToHex(out), "C0 00 DB DC 01 DB DD 02 C0");
    AppendKissFrame(out, FromHex("09"));
    // Each call writes its own opening and closing FEND, so consecutive frames meet as "C0 C0"
    // rather than sharing one.
    EXPECT_EQ(ToHex(out), "C0 00 DB DC 01 DB DD 02 C0 C0 09 C0");
}

// What is appended cuts back into the same bodies, fed whole or byte by byte.
TEST(KissFrameEncoding, CutsBackIntoTheSameBodies) {
    const std::vector<Bytes> bodies{FromHex("00 C0 C0 DB DB DC DD"), FromHex("DB"), FromHex("C0"),
                                    FromHex("09 32 30 32 36")};
    Bytes stream;
    for (const Bytes& body : bodies)
        AppendKissFrame(stream, body);

    struct Collect {
        std::vector<Bytes> frames;
        bool Frame(ByteView body, std::uint64_t) {
            frames.emplace_back(body.begin(), body.end());
            return true;
        }
        // Returning false would stop the feed; these short bodies should never reach the length
        // limit.
        bool TooLong(std::uint64_t, std::uint64_t) { return false; }
    };
    Collect whole;
    KissFrameCutter().Feed(stream, whole);
    EXPECT_EQ(whole.frames, bodies);

    Collect bytewise;
    KissFrameCutter cutter;
    for (std::size_t i = 0; i < stream.size(); ++i)
        cutter.Feed(ByteView(stream).subspan(i, 1), bytewise);
    EXPECT_EQ(bytewise.frames, bodies);
}

} // namespace
} // namespace velkor::test
