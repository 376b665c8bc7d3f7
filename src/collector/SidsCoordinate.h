#pragma once

#include <optional>
#include <string_view>

namespace velkor {

// One of a station's coordinates as SiDS clients write it: a decimal number of degrees,
// signed ("-12.5") or followed by its hemisphere letter ("12.5W"), never both. positive and
// negative are the letters of the two hemispheres ('N' and 'S', or 'E' and 'W'); either case
// is taken. nullopt for any other text and for a value beyond limit degrees either way.
std::optional<double> ParseSidsCoordinate(std::string_view text, char positive, char negative, double limit);

} // namespace velkor
