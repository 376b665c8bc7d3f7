// libFuzzer entry: feeds the input to the streaming cutter in chunks whose sizes the input's
// first bytes choose, and checks that the frames are those of the same bytes fed whole.
#include "intake/KissFrameCutter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_chunks: broken invariant: %s\n", what);
        std::abort();
    }
}

struct Frames {
    std::vector<std::string> events; // body bytes, or "!" and the length of an over-long one
    bool Frame(velkor::ByteView body, std::uint64_t offset) {
        events.push_back(std::to_string(offset) + ":" + std::string(body.begin(), body.end()));
        return true;
    }
    bool TooLong(std::uint64_t offset, std::uint64_t length) {
        events.push_back(std::to_string(offset) + "!" + std::to_string(length));
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    // Up to 8 leading bytes give the chunk sizes (0 to 255, used in turn); the rest is the stream.
    const std::size_t plan = size < 9 ? 0 : 8;
    const ByteView sizes(data, plan);
    const ByteView content(data + plan, size - plan);

    Frames whole;
    KissFrameCutter wholeCutter;
    wholeCutter.Feed(content, whole);

    Frames chunked;
    KissFrameCutter chunkCutter;
    std::size_t at = 0;
    for (std::size_t turn = 0; at < content.size(); ++turn) {
        // A planned size of 0 feeds an empty chunk, then one byte, so that the walk always moves.
        const std::size_t planned = plan == 0 ? 1 : sizes[turn % plan];
        if (planned == 0)
            chunkCutter.Feed({}, chunked);
        const std::size_t length =
            std::min<std::size_t>(std::max<std::size_t>(planned, 1), content.size() - at);
        chunkCutter.Feed(content.subspan(at, length), chunked);
        at += length;
    }
    Require(chunked.events == whole.events, "chunked frames equal the whole stream's");
    Require(chunkCutter.Position() == content.size(), "every byte is counted");
    Require(chunkCutter.InPiece() == wholeCutter.InPiece(), "the same unclosed tail");
    for (const std::string& event : whole.events)
        Require(event.find(':') == std::string::npos || event.size() - event.find(':') - 1 <= 513,
                "no body over the limit is delivered");
    return 0;
}
