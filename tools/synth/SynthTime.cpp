/*
 * Forwards to the model's UTC date-time text functions, so generated timestamps use the decoder's
 * format.
 */
#include "SynthTime.h"

#include "model/DateTimeText.h"

namespace velkor::synth {

std::string UtcText(std::int64_t seconds) {
    return UtcDateTimeText(seconds);
}

std::optional<std::int64_t> ParseUtcText(std::string_view text) {
    return ParseUtcDateTimeText(text);
}

} // namespace velkor::synth
