#pragma once

#include "model/Bytes.h"

#include <optional>
#include <string_view>

namespace velkor {

// The bytes that a text of hexadecimal digit pairs spells ("C0A1ff": C0 A1 FF), either case,
// nothing between the pairs. nullopt for any other character or an odd number of digits.
std::optional<Bytes> ParseHexBytes(std::string_view text);

} // namespace velkor
