/*
 * Keeps the window's two pages in a function-local static built on the first call. Each page lists
 * 42 channels, fourteen rows of three, and together they name every channel from 0 to 83 exactly
 * once.
 */
#include "dashboard/ChannelPages.h"

namespace velkor::dashboard {

const std::array<ChannelPage, 2>& ChannelPages() {
    static const std::array<ChannelPage, 2> pages{{
        {"Telemetry 0", {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 14, 15, 16, 9,  13, 28, 25, 26, 27,
                         17, 18, 19, 20, 22, 24, 29, 21, 23, 36, 38, 40, 44, 37, 39, 30, 31, 32, 33, 34, 35}},
        {"Telemetry 1", {41, 42, 43, 45, 46, 47, 48, 49, 64, 52, 51, 50, 55, 54, 53, 58, 57, 56, 61, 60, 59,
                         62, 63, 65, 67, 66, 68, 70, 69, 71, 73, 72, 74, 76, 75, 77, 79, 78, 80, 82, 81, 83}},
    }};
    return pages;
}

} // namespace velkor::dashboard
