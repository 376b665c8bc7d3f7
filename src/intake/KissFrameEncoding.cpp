/*
 * Escapes each FEND and FESC of the body between two FENDs; an empty body gives FEND FEND, a piece
 * the cutter drops as empty.
 */
#include "intake/KissFrameEncoding.h"

#include "intake/KissFrameCutter.h"

namespace velkor {

void AppendKissFrame(Bytes& out, ByteView body) {
    out.push_back(kiss::FEND);
    for (const std::uint8_t byte : body) {
        if (byte == kiss::FEND) {
            out.push_back(kiss::FESC);
            out.push_back(kiss::TFEND);
        } else if (byte == kiss::FESC) {
            out.push_back(kiss::FESC);
            out.push_back(kiss::TFESC);
        } else {
            out.push_back(byte);
        }
    }
    out.push_back(kiss::FEND);
}

} // namespace velkor
