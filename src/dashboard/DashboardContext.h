#pragma once

#include "archive/ArchiveResult.h"
#include "archive/BeaconTime.h"
#include "archive/TelemetryArchive.h"
#include "limits/LimitSet.h"

#include <functional>
#include <memory>

namespace velkor::dashboard {

// Opens the archive for one request. Each request reads through an archive of its own, so
// that requests on the server's threads never share a connection, and a server started
// before the archive exists (or whose archive was replaced) answers as soon as it is there.
using ArchiveOpener = std::function<ArchiveResult<std::unique_ptr<TelemetryArchive>>()>;

// What the dashboard reads: the archive, the limits the window uses, and the clock that says
// how long ago a beacon was heard.
struct DashboardContext {
    ArchiveOpener openArchive;
    LimitSet limits = LimitSet::Defaults();
    UtcClock clock = SystemUtcNow;
    // How long an answer of /api/latest and /api/alarms is kept for the next request: many
    // screens polling at once cost the archive one query per period, not one each.
    int cacheMilliseconds = 500;
};

} // namespace velkor::dashboard
