#pragma once

#include "archive/ArchiveError.h"

#include <chrono>
#include <exception>
#include <string>

namespace velkor {

// The user's words for what SQLite reported about the archive at where: a busy archive, a
// damaged or foreign file, a read-only one, a full disk; SQLite's own text for the rest.
ArchiveError SqliteFailure(const std::string& where, const std::exception& failure,
                           std::chrono::milliseconds busyTimeout);

} // namespace velkor
