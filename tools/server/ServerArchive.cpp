#include "ServerArchive.h"

#include "archive/SqliteArchive.h"

namespace velkor::server {

ArchiveResult<std::unique_ptr<TelemetryArchive>> OpenServerArchive(const std::string& name) {
    auto opened = SqliteArchive::Open(name, {true});
    if (!opened)
        return opened.Error();
    return std::unique_ptr<TelemetryArchive>(std::move(*opened));
}

} // namespace velkor::server
