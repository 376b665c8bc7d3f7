#pragma once

#include <qcustomplot.h>

namespace velkor::ui {

// The chart's value axis: plain numbers, never scientific notation. Up to a million the
// number with its digits grouped ("120,000", "3.25"); above it with k/M/G ("538.6 M").
class ValueTicker : public QCPAxisTicker {
public:
    // The label of value, for ticks stepSize apart on an axis reaching magnitude (the
    // larger absolute end of its range): one format for every label of the axis.
    static QString Label(double value, double stepSize, double magnitude);

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    double step_ = 1.0;
    double magnitude_ = 1.0;
};

} // namespace velkor::ui
