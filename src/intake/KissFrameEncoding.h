#pragma once

#include "model/Bytes.h"

namespace velkor {

// Appends one KISS frame to out: FEND, the body escaped (FEND -> FESC TFEND, FESC -> FESC
// TFESC), FEND. The cutter gives the body back whole, however the bytes are split.
void AppendKissFrame(Bytes& out, ByteView body);

} // namespace velkor
