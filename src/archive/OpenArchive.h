#pragma once

#include "archive/ArchiveName.h"
#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"

#include <chrono>
#include <memory>
#include <string>

namespace velkor {

// How an archive is opened, whichever store holds it.
struct ArchiveOpenOptions {
    // A writer makes what is missing (the file and its folder, or the tables); a reader needs
    // an archive that is there.
    bool writable = false;
    // How long to wait for another program's write to end before saying the archive is busy.
    std::chrono::milliseconds busyTimeout{5000};
};

// Opens the archive a name gives: a database server's connection URI
// ("postgresql://user@host/db", "postgres://...", "postgresql:///db?host=/run/postgresql")
// or else an SQLite file's path. Messages name the archive by ArchiveDisplayName.
ArchiveResult<std::unique_ptr<TelemetryArchive>> OpenArchive(const std::string& name,
                                                             const ArchiveOpenOptions& options = {});

} // namespace velkor
