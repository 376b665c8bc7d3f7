#pragma once

#include <qcustomplot.h>

namespace velkor::ui {

// The History window's time axis in UTC. The step is the smallest of a ladder of round ones
// (seconds, minutes, hours, days, weeks from Monday, months, years) whose labels fit the axis's
// width with room between them, so labels never run into each other however narrow the window.
// Below a day the labels are times of day, with the date under the first label and under
// every label whose day differs from the one before it; from a day up they are dates alone
// ("2026-04-01"), from a month up months ("2026-04") and years: a time of day would say
// nothing there.
class UtcTimeTicker : public QCPAxisTicker {
public:
    // axis: the axis this ticker labels, for its width and its labels' font.
    explicit UtcTimeTicker(const QCPAxis* axis);

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;

private:
    enum class Unit { Second, Day, Week, Month, Year };
    struct Step {
        Unit unit;
        int count;
    };

    static double ShortestSeconds(const Step& step);
    // The pixels the axis spans now, and the width a label of this step takes with its room.
    double Room() const;
    double LabelPixels(const Step& step) const;

    const QCPAxis* axis_;
    Step step_{Unit::Second, 3600};
};

} // namespace velkor::ui
