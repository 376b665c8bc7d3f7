/*
 * Turns a failure that came from the archive into an ArchiveError with words for the user. An
 * exception other than SQLite's keeps its own text. SQLite's error codes are grouped into busy,
 * damaged, foreign, read-only, full, I/O, constraint and open failures, and any other code passes
 * SQLite's text on.
 */
#include "archive/SqliteFailure.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace velkor {
namespace {

std::string Seconds(std::chrono::milliseconds wait) {
    // Truncates to tenths of a second. For example, 2500 ms gives 25 tenths, "2.5 s", and 3000 ms
    // gives "3 s".
    const auto tenths = wait.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

} // namespace

ArchiveError SqliteFailure(const std::string& where, const std::exception& failure,
                           std::chrono::milliseconds busyTimeout) {
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&failure);
    // Only SQLite exceptions carry an error code to sort by.
    if (sqlite == nullptr)
        return {where, failure.what()};
    switch (sqlite->getErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // The wait named is the busy timeout the caller passes in.
        return {where, "is busy: another program is writing to it (waited " + Seconds(busyTimeout) +
                           "); try again later"};
    case SQLITE_CORRUPT:
        return {where, "is damaged (" + std::string(sqlite->what()) + "); left as it is"};
    case SQLITE_NOTADB:
        return {where, "is not a telemetry archive (not an SQLite database); left as it is"};
    case SQLITE_READONLY:
        return {where, "cannot be written: it is read-only; left as it is"};
    case SQLITE_FULL:
        return {where, "cannot be written: the disk is full"};
    case SQLITE_IOERR:
        return {where, "cannot be read or written (" + std::string(sqlite->what()) + ")"};
    case SQLITE_CONSTRAINT:
        // The archive's only constraints keep a recording and a reception once: met by two
        // programs importing one recording at the very same moment.
        return {where, "another program is importing the same recording into it at the same time; try again"};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return {where, "cannot be opened (" + std::string(sqlite->what()) + ")"};
    default:
        return {where, sqlite->what()};
    }
}

} // namespace velkor
