#pragma once

#include "limits/ChannelLimit.h"

#include <QColor>

namespace velkor::ui {

// How a value box shows its limit verdict. Normal values keep the window's white (pale yellow
// for the selected channel). A warning is amber with black text, an alarm dark red with white
// text: each differs from the others in lightness too, so they stay apart for colour-blind
// eyes, and a marked value is bold besides.
class LimitLook {
public:
    static QColor Amber() { return {255, 191, 0}; }
    static QColor AlarmRed() { return {192, 0, 0}; }

    static QColor Background(LimitLevel level, bool selected);
    static QColor Text(LimitLevel level);
    static bool Bold(LimitLevel level) { return level != LimitLevel::Normal; }
};

} // namespace velkor::ui
