#pragma once

#include "limits/ChannelLimit.h"

#include <array>
#include <vector>

class QCPItemStraightLine;
class QCustomPlot;

namespace velkor::ui {

// The charted channel's limits as dashed horizontal lines across the chart: amber dashes for
// the warning range, red dash-dots for the alarm range (told apart by the pattern as well as
// the colour). A bound the limits leave open draws no line.
class ChartLimitLines {
public:
    struct Line {
        LimitLevel level;
        double value;
        bool operator==(const Line&) const = default;
    };

    explicit ChartLimitLines(QCustomPlot& chart);

    // Shows limit's bounds; reaches the screen with the chart's next replot.
    void Show(const ChannelLimit& limit);
    // The lines on the chart now, warning bounds first, low before high.
    std::vector<Line> Shown() const;

private:
    // Warning low, warning high, alarm low, alarm high.
    std::array<QCPItemStraightLine*, 4> lines_{};
};

} // namespace velkor::ui
