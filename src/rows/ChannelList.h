#pragma once

#include "model/ChannelCatalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The channels named by a comma-separated list, in channel order, each once.
struct ChannelList {
    std::vector<int> channels;
    std::string problem; // empty when every name was a channel of the kind
};

// Every channel of the kind, in order.
std::vector<int> ChannelsOfKind(RecordKind kind);

// Names are channel numbers or captions (letter case and surrounding blanks ignored). A
// caption that two channels of the kind share must be given by number.
ChannelList ParseChannelList(std::string_view text, RecordKind kind);

} // namespace velkor
