#include "archive/BeaconQuery.h"

namespace velkor {

// Channels are checked in order and only the first bad one is reported, a number out of range
// before a kind mismatch; an empty channel list is no problem.
std::optional<std::string> QueryProblem(const BeaconQuery& query) {
    const int kind = static_cast<int>(query.kind);
    for (const int channel : query.channels) {
        if (!ChannelCatalogue::IsValid(channel))
            return "there is no channel " + std::to_string(channel) + " (channels are 0 to 83)";
        if (ChannelCatalogue::TableOf(channel) != query.kind)
            return "channel " + std::to_string(channel) + " is not a kind-" + std::to_string(kind) +
                   " channel";
    }
    return std::nullopt;
}

} // namespace velkor
