#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace velkor::dashboard {

// A page of channel values as the main window's tabs show them.
struct ChannelPage {
    std::string_view title;
    std::vector<int> channels; // row by row, three to a row, as the window's grid
};

// The window's two telemetry pages. A page is a matter of layout, not of beacon kind: six
// kind-1 channels stand on the first page, beside the kind-0 channels they belong with.
const std::array<ChannelPage, 2>& ChannelPages();

} // namespace velkor::dashboard
