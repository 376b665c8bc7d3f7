/*
 * Labels the History time axis in UTC. The constructor fixes the UTC zone and about six ticks, and
 * createLabelVector turns each tick's seconds into a time label, adding the date where the day
 * changes.
 */
#include "ui/UtcTimeTicker.h"

#include <QDateTime>
#include <QTimeZone>

namespace velkor::ui {

UtcTimeTicker::UtcTimeTicker() {
    setTimeZone(QTimeZone::utc());
    setTickCount(6);
}

QVector<QString> UtcTimeTicker::createLabelVector(const QVector<double>& ticks, const QLocale&, QChar, int) {
    QVector<QString> labels;
    labels.reserve(ticks.size());
    // Seconds appear only when the first two ticks are under 60 s apart; 10 s steps give
    // "12:00:10".
    const bool seconds = ticks.size() > 1 && ticks[1] - ticks[0] < 60.0;
    // A null date never equals a real one, so the first label always carries its date.
    QDate previous;
    for (const double tick : ticks) {
        const QDateTime time =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(tick * 1000.0), QTimeZone::utc());
        QString label = time.toString(seconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        if (time.date() != previous)
            label += QLatin1Char('\n') + time.toString(QStringLiteral("yyyy-MM-dd"));
        previous = time.date();
        labels.push_back(label);
    }
    return labels;
}

} // namespace velkor::ui
