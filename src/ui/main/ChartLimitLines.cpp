/*
 * Puts four hidden straight-line items on a QCustomPlot, one per limit bound. Show moves each line
 * to its bound, or hides it when the bound is open. Shown reads the visible lines back in array
 * order as level and value pairs.
 */
#include "ui/main/ChartLimitLines.h"

#include "ui/common/LimitLook.h"

#include <qcustomplot.h>

#include <optional>

namespace velkor::ui {
namespace {

// Even slots hold low bounds and odd slots high bounds; slots 0–1 are the warning range and 2–3
// the alarm range.
constexpr std::size_t kWarningLow = 0;
constexpr std::size_t kAlarmLow = 2;

// Darker than a box's amber: a thin line on the chart's white needs the contrast.
QColor LineAmber() {
    return {204, 132, 0};
}

// A QCPItemStraightLine runs without end through its two points. Points at x = 0 and x = 1 with
// the same y therefore give a horizontal line across the whole plot, whatever the x range.
void Place(QCPItemStraightLine* line, const std::optional<double>& bound) {
    line->setVisible(bound.has_value());
    if (!bound)
        return;
    line->point1->setCoords(0, *bound);
    line->point2->setCoords(1, *bound);
}

} // namespace

ChartLimitLines::ChartLimitLines(QCustomPlot& chart) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const bool alarm = i >= kAlarmLow;
        auto* line = new QCPItemStraightLine(&chart);
        // Example: slot 3 is an alarm slot with an odd index, so it is named "alarmHigh".
        line->setObjectName(QString(alarm ? "alarm" : "warning") + (i % 2 == 0 ? "Low" : "High"));
        line->setSelectable(false);
        QPen pen(alarm ? LimitLook::AlarmRed() : LineAmber(), 1.5, alarm ? Qt::DashDotLine : Qt::DashLine);
        line->setPen(pen);
        line->setVisible(false);
        lines_[i] = line;
    }
}

void ChartLimitLines::Show(const ChannelLimit& limit) {
    // A missing range is read as a default-constructed LimitRange, so both of its lines follow
    // that range's bounds.
    const LimitRange none;
    const LimitRange& warning = limit.warning ? *limit.warning : none;
    const LimitRange& alarm = limit.alarm ? *limit.alarm : none;
    Place(lines_[kWarningLow], warning.low);
    Place(lines_[kWarningLow + 1], warning.high);
    Place(lines_[kAlarmLow], alarm.low);
    Place(lines_[kAlarmLow + 1], alarm.high);
}

// The value is read back from point1's y, which Place set to the bound.
std::vector<ChartLimitLines::Line> ChartLimitLines::Shown() const {
    std::vector<Line> shown;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i]->visible())
            shown.push_back(
                {i >= kAlarmLow ? LimitLevel::Alarm : LimitLevel::Warning, lines_[i]->point1->coords().y()});
    }
    return shown;
}

} // namespace velkor::ui
