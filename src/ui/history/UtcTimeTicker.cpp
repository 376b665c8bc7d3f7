#include "ui/history/UtcTimeTicker.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QTimeZone>

#include <cmath>
#include <iterator>

namespace velkor::ui {
namespace {

constexpr double kDaySeconds = 86400.0;
// 1970-01-01 was a Thursday: weeks start four days later, on a Monday.
constexpr double kFirstMonday = 4 * kDaySeconds;

QDateTime Utc(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)),
                                          QTimeZone::utc());
}

double Seconds(const QDate& date) {
    return static_cast<double>(QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
}

} // namespace

UtcTimeTicker::UtcTimeTicker(const QCPAxis* axis)
    : axis_(axis) {}

double UtcTimeTicker::ShortestSeconds(const Step& step) {
    switch (step.unit) {
    case Unit::Second:
        return step.count;
    case Unit::Day:
        return step.count * kDaySeconds;
    case Unit::Week:
        return step.count * 7 * kDaySeconds;
    case Unit::Month:
        return step.count * 28 * kDaySeconds;
    case Unit::Year:
        break;
    }
    return step.count * 365 * kDaySeconds;
}

double UtcTimeTicker::Room() const {
    // The axis rect was last laid out before a resize perhaps: its margins still hold, the
    // plot's width is the new one.
    const QCPAxisRect* rect = axis_->axisRect();
    const int margins = rect->outerRect().width() - rect->width();
    return std::max(1, axis_->parentPlot()->viewport().width() - std::max(0, margins));
}

double UtcTimeTicker::LabelPixels(const Step& step) const {
    const QFontMetrics metrics(axis_->tickLabelFont());
    // Times of day carry a date under some of them: the date is the widest line.
    const char* widest = step.unit == Unit::Month  ? "0000-00"
                         : step.unit == Unit::Year ? "0000"
                                                   : "0000-00-00";
    const double text = metrics.horizontalAdvance(QString::fromLatin1(widest));
    return text * 1.5; // and half of it again between two labels
}

double UtcTimeTicker::getTickStep(const QCPRange& range) {
    static const Step ladder[] = {
        {Unit::Second, 1},     {Unit::Second, 2},    {Unit::Second, 5},     {Unit::Second, 10},
        {Unit::Second, 15},    {Unit::Second, 30},   {Unit::Second, 60},    {Unit::Second, 120},
        {Unit::Second, 300},   {Unit::Second, 600},  {Unit::Second, 900},   {Unit::Second, 1800},
        {Unit::Second, 3600},  {Unit::Second, 7200}, {Unit::Second, 10800}, {Unit::Second, 21600},
        {Unit::Second, 43200}, {Unit::Day, 1},       {Unit::Day, 2},        {Unit::Day, 3},
        {Unit::Week, 1},       {Unit::Week, 2},      {Unit::Month, 1},      {Unit::Month, 2},
        {Unit::Month, 3},      {Unit::Month, 6},     {Unit::Year, 1},       {Unit::Year, 2},
        {Unit::Year, 5},       {Unit::Year, 10},     {Unit::Year, 20},      {Unit::Year, 50},
        {Unit::Year, 100}};
    const double pixelsPerSecond = Room() / std::max(range.size(), 1e-3);
    step_ = ladder[std::size(ladder) - 1];
    for (const Step& step : ladder) {
        if (ShortestSeconds(step) * pixelsPerSecond >= LabelPixels(step)) {
            step_ = step;
            break;
        }
    }
    return ShortestSeconds(step_);
}

int UtcTimeTicker::getSubTickCount(double) {
    return 0; // the grid lines of the ticks are enough to read a time by
}

QVector<double> UtcTimeTicker::createTickVector(double, const QCPRange& range) {
    QVector<double> ticks;
    if (step_.unit == Unit::Second || step_.unit == Unit::Day || step_.unit == Unit::Week) {
        // Whole multiples of the step from midnight UTC (weeks: from a Monday).
        const double step = ShortestSeconds(step_);
        const double origin = step_.unit == Unit::Week ? kFirstMonday : 0.0;
        for (double tick = std::floor((range.lower - origin) / step) * step + origin;
             tick <= range.upper + step; tick += step)
            ticks.push_back(tick);
        return ticks;
    }
    // Months and years: the first day of every count-th month or year.
    const QDate from = Utc(range.lower).date();
    const int months = step_.unit == Unit::Month ? step_.count : 12 * step_.count;
    const int index = from.year() * 12 + from.month() - 1;
    int at = index - index % months; // months since year 0, on a multiple of the step
    for (;; at += months) {
        const double tick = Seconds(QDate(at / 12, at % 12 + 1, 1));
        ticks.push_back(tick);
        if (tick > range.upper)
            break;
    }
    return ticks;
}

QVector<QString> UtcTimeTicker::createLabelVector(const QVector<double>& ticks, const QLocale&, QChar, int) {
    QVector<QString> labels;
    labels.reserve(ticks.size());
    QDate previous;
    for (const double tick : ticks) {
        const QDateTime time = Utc(tick);
        switch (step_.unit) {
        case Unit::Second: {
            QString label =
                time.toString(step_.count < 60 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
            if (time.date() != previous)
                label += QLatin1Char('\n') + time.toString(QStringLiteral("yyyy-MM-dd"));
            labels.push_back(label);
            break;
        }
        case Unit::Day:
        case Unit::Week:
            labels.push_back(time.toString(QStringLiteral("yyyy-MM-dd")));
            break;
        case Unit::Month:
            labels.push_back(time.toString(QStringLiteral("yyyy-MM")));
            break;
        case Unit::Year:
            labels.push_back(time.toString(QStringLiteral("yyyy")));
            break;
        }
        previous = time.date();
    }
    return labels;
}

} // namespace velkor::ui
