#pragma once

#include <qcustomplot.h>

namespace velkor::ui {

// The History window's time axis: UTC times of day, with the date under the first label and
// under every label whose day differs from the label before it, so a range over several days
// never leaves the reader guessing which day a time belongs to.
class UtcTimeTicker : public QCPAxisTickerDateTime {
public:
    UtcTimeTicker();

protected:
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;
};

} // namespace velkor::ui
