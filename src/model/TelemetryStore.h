#pragma once

#include "model/RecordTable.h"

#include <string>

namespace velkor {

// The two record tables of the run. Only the beacon decoders write them; only the open
// command resets their counts.
class TelemetryStore {
public:
    RecordTable Kind0Records{true};
    RecordTable Kind1Records{false};

    RecordTable& Table(RecordKind kind) { return kind == RecordKind::Kind0 ? Kind0Records : Kind1Records; }
    const RecordTable& Table(RecordKind kind) const {
        return kind == RecordKind::Kind0 ? Kind0Records : Kind1Records;
    }
    const RecordTable& TableOfChannel(int channel) const { return Table(ChannelCatalogue::TableOf(channel)); }

    void ResetCounts();

    // The value text of a channel at record number n, as the record view shows it: the
    // number text of the value in slot n of the channel's table, or the empty text when
    // slot n holds no record of the current load.
    std::string ValueText(int channel, int n, char decimalSeparator = '.') const;
};

} // namespace velkor
