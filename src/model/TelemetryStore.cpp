/*
 * Resets both record tables together. It also turns a channel and record number into display text
 * by looking the value up in the table of the channel's kind.
 */
#include "model/TelemetryStore.h"

#include "model/NumberText.h"

namespace velkor {

void TelemetryStore::ResetCounts() {
    Kind0Records.Reset();
    Kind1Records.Reset();
}

std::string TelemetryStore::ValueText(int channel, int n, char decimalSeparator) const {
    // The check keeps the Values index below inside the array.
    if (!ChannelCatalogue::IsValid(channel))
        return {};
    const TelemetryRecord* record = TableOfChannel(channel).Record(n);
    return record ? NumberText(record->Values[static_cast<std::size_t>(channel)], decimalSeparator)
                  : std::string{};
}

} // namespace velkor
