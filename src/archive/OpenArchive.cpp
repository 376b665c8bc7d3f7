/*
 * Picks the store for an archive name. A server URI is answered with an error, and any other name
 * opens as an SQLite file with the writable and busy-timeout options carried over.
 */
#include "archive/OpenArchive.h"

#include "archive/SqliteArchive.h"

namespace velkor {

ArchiveResult<std::unique_ptr<TelemetryArchive>> OpenArchive(const std::string& name,
                                                             const ArchiveOpenOptions& options) {
    if (IsServerArchiveName(name))
        return ArchiveError{ArchiveDisplayName(name),
                            "PostgreSQL archives are not built into this program yet"};
    auto opened = SqliteArchive::Open(name, SqliteArchiveOptions{options.writable, options.busyTimeout});
    if (!opened)
        return opened.Error();
    return std::unique_ptr<TelemetryArchive>(std::move(*opened));
}

} // namespace velkor
