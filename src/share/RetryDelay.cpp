/*
 * Works out how long to wait before a server is tried again: a doubling wait from the settings,
 * and the wait a Retry-After header asks for.
 */
#include "share/RetryDelay.h"

#include <algorithm>

namespace velkor {

std::chrono::milliseconds RetryDelay(int failuresInARow, const ShareTiming& timing) {
    std::chrono::milliseconds delay = timing.firstRetry;
    // The loop stops once the cap is reached, so a long run of failures does no further doubling.
    // With 1 s and 10 minutes, 4 failures give 1, 2, 4, 8 s, so 8 s. A count of 1 or less gives
    // the first wait.
    for (int failure = 1; failure < failuresInARow && delay < timing.longestRetry; ++failure)
        delay *= 2;
    return std::min(delay, timing.longestRetry);
}

std::optional<std::chrono::milliseconds> RetryAfter(const QByteArray& header, const QDateTime& now) {
    constexpr std::chrono::milliseconds kLongest = std::chrono::hours(24);
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number);
    // "-5" gives 0. A very large number is capped at 24 hours.
    if (number)
        return std::clamp(std::chrono::milliseconds(std::max<qlonglong>(seconds, 0) * 1000),
                          std::chrono::milliseconds(0), kLongest);
    // Text that is not a number is read as a date; a date already past gives 0.
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!when.isValid())
        return std::nullopt;
    return std::clamp(std::chrono::milliseconds(now.msecsTo(when)), std::chrono::milliseconds(0), kLongest);
}

} // namespace velkor
