#include "intake/KissReader.h"

namespace velkor {

void UnescapeKissPiece(ByteView piece, Bytes& out) {
    out.resize(piece.size());
    std::size_t written = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        std::uint8_t byte = piece[i];
        if (byte == kiss::FESC && i + 1 < piece.size()) {
            const std::uint8_t next = piece[i + 1];
            if (next == kiss::TFEND) {
                byte = kiss::FEND;
                ++i;
            } else if (next == kiss::TFESC) {
                ++i; // byte stays FESC
            }
        }
        out[written++] = byte;
    }
    out.resize(written);
}

std::vector<Bytes> SplitKissFrames(ByteView content) {
    std::vector<Bytes> bodies;
    ForEachKissFrame(content,
                     [&](ByteView body, std::size_t) { bodies.emplace_back(body.begin(), body.end()); });
    return bodies;
}

} // namespace velkor
