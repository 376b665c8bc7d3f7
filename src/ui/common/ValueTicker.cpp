/*
 * Formats axis tick labels. getTickStep records the step the base ticker chose and the larger
 * absolute end of the range. getTickLabel formats each tick from those two, so it relies on
 * getTickStep having run for the current range. From a magnitude of 10^6 on, values are scaled and
 * get a prefix.
 */
#include "ui/common/ValueTicker.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace velkor::ui {
namespace {

// Decimals that tell apart values step apart: as many as the step itself has (2.5 needs one,
// or 10, 12.5 and 15 would read 10, 13 and 15).
int DecimalsFor(double step) {
    // Zero, negative and NaN steps all fail this test and get 0 decimals.
    if (!(step > 0.0))
        return 0;
    for (int decimals = 0; decimals < 9; ++decimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // Relative tolerance absorbs float error. For 2.5: at 0 decimals 2.5 is 0.5 off, while at
        // 1 decimal 25 is whole, so 1 is returned.
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * scaled)
            return decimals;
    }
    return 9;
}

QString Grouped(double value, int decimals) {
    QLocale locale;
    // Lifts any locale setting that omits group separators, so thousands are grouped.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // "-0" is no label.
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0.0;
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString ValueTicker::Label(double value, double stepSize, double magnitude) {
    constexpr std::array<std::pair<double, const char*>, 3> kPrefixes{
        {{1e9, " G"}, {1e6, " M"}, {1e3, " k"}}};
    // Example: magnitude 2.5e6, step 5e5 and tick 1.5e6 give "1.5 M", with one decimal from a step
    // of 0.5.
    if (magnitude >= 1e6) {
        for (const auto& [scale, prefix] : kPrefixes) {
            if (magnitude >= scale)
                return Grouped(value / scale, DecimalsFor(stepSize / scale)) + QString::fromLatin1(prefix);
        }
    }
    return Grouped(value, DecimalsFor(stepSize));
}

double ValueTicker::getTickStep(const QCPRange& range) {
    step_ = QCPAxisTicker::getTickStep(range);
    // Taken from the range ends, so every tick on the axis shares one prefix.
    magnitude_ = std::max(std::abs(range.lower), std::abs(range.upper));
    return step_;
}

QString ValueTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return Label(tick, step_, magnitude_);
}

} // namespace velkor::ui
