/*
 * Mounts the stations' telemetry POST with the context's committer and NORAD filter.
 */
#include "ServerRoutes.h"

#include "TelemetryRoute.h"

namespace velkor::server {

void MountRoutes(httplib::Server& http, const RouteContext& context) {
    MountTelemetryRoute(http, context.committer, context.norad);
}

} // namespace velkor::server
