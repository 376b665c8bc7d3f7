#include "ui/main/RecordTicker.h"

#include <QFontMetrics>

#include <array>
#include <cmath>

namespace velkor::ui {

RecordTicker::RecordTicker(const QCPAxis* axis)
    : axis_(axis) {}

void RecordTicker::SetLabelFont(const QFont& font) {
    // The labels stand upright, so along the axis each one takes the height of its digits;
    // a few pixels of air keep neighbours apart.
    constexpr int kGap = 4;
    labelSpacing_ = QFontMetrics(font).tightBoundingRect("00:00:00").height() + kGap;
}

bool RecordTicker::ShowsAllRecords(const QCPRange& range) const {
    return range.lower <= 1.0 && range.upper >= static_cast<double>(labels_.size());
}

int RecordTicker::AutomaticStep(const QCPRange& range) const {
    // The ticks are made before the layout settles: the axis is as wide as at the last
    // drawing, which differs from this one's by the width of the value labels at most.
    // A pixel of slack covers that; before any layout the whole plot's width stands in.
    constexpr double kSlack = 1.0;
    double pixels = axis_ ? axis_->axisRect()->width() : 0.0;
    if (pixels <= 1.0 && axis_)
        pixels = axis_->parentPlot()->viewport().width();
    if (pixels <= 1.0 || range.size() <= 0.0)
        return 1;
    const double pixelsPerRecord = pixels / range.size();
    for (const int step : std::array{1, 2, 5, 10, 20, 50, 100, 200, 500}) {
        if (step * pixelsPerRecord >= labelSpacing_ + kSlack)
            return step;
    }
    return 1000;
}

int RecordTicker::StepFor(const QCPRange& range) const {
    if (divisions_ <= 0)
        return AutomaticStep(range);
    if (ShowsAllRecords(range))
        return divisions_;
    return std::min(divisions_, AutomaticStep(range));
}

QVector<double> RecordTicker::createTickVector(double tickStep, const QCPRange& range) {
    QVector<double> ticks;
    const int step = std::max(1, static_cast<int>(tickStep));
    const int count = static_cast<int>(labels_.size());
    // Record 1 carries the first tick; then every step-th record.
    const int first = std::max(1, 1 + step * static_cast<int>(std::ceil((range.lower - 1.0) / step)));
    for (int record = first; record <= count && record <= range.upper; record += step)
        ticks.append(record);
    return ticks;
}

QString RecordTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const auto index = static_cast<qsizetype>(std::lround(tick)) - 1;
    return index >= 0 && index < labels_.size() ? labels_[index] : QString();
}

} // namespace velkor::ui
