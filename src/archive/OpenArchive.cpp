#include "archive/OpenArchive.h"

#include "archive/PgArchive.h"
#include "archive/SqliteArchive.h"

namespace velkor {

ArchiveResult<std::unique_ptr<TelemetryArchive>> OpenArchive(const std::string& name,
                                                             const ArchiveOpenOptions& options) {
    if (IsServerArchiveName(name)) {
        auto server = PgArchive::Open(name, options);
        if (!server)
            return server.Error();
        return std::unique_ptr<TelemetryArchive>(std::move(*server));
    }
    auto opened = SqliteArchive::Open(name, SqliteArchiveOptions{options.writable, options.busyTimeout});
    if (!opened)
        return opened.Error();
    return std::unique_ptr<TelemetryArchive>(std::move(*opened));
}

} // namespace velkor
