#pragma once

#include "model/Bytes.h"

#include <cstdint>
#include <optional>

namespace velkor {

// The reception time a timestamp frame's body gives, in milliseconds since 1970-01-01
// 00:00:00 UTC: an 8-byte payload that starts with two zero bytes is the milliseconds
// themselves (big-endian); a text payload "YYYY-MM-DD HH:MM:SS" (or with "T" between date
// and time; what follows the seconds is not read) gives whole seconds. nullopt for a text
// that is no such date and time.
std::optional<std::int64_t> ShareReceptionMs(ByteView timestampBody);

} // namespace velkor
