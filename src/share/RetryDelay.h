#pragma once

#include "share/ShareSettings.h"

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <optional>

namespace velkor {

// How long a server that failed failuresInARow times (1 or more) is left alone: the first
// retry's wait, doubling with each further failure, at most the longest (by default 1 s, 2 s,
// 4 s ... 10 minutes).
std::chrono::milliseconds RetryDelay(int failuresInARow, const ShareTiming& timing);

// The wait a Retry-After header asks for: whole seconds, or an HTTP date (taken from now).
// nullopt when there is no header or it cannot be read; never more than a day, never negative.
std::optional<std::chrono::milliseconds> RetryAfter(const QByteArray& header, const QDateTime& now);

} // namespace velkor
