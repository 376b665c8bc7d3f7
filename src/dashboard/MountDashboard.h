#pragma once

#include "dashboard/DashboardContext.h"

namespace httplib {
class Server;
}

namespace velkor::dashboard {

// Registers the read side on a server: the page at / with its files, and the GET API
// (/api/latest, /api/beacons, /api/chart, /api/stations, /api/alarms). Every answer carries a
// Content-Security-Policy that allows scripts, styles and requests from this origin only.
// The context must outlive the server.
void MountDashboard(httplib::Server& server, DashboardContext& context);

// Settings of the server that the read side needs to answer many screens and scripts at
// once: no delayed small writes (TCP_NODELAY), connections kept for many requests, and
// enough threads that fifty clients polling at once do not wait in line for each other.
void TuneForDashboard(httplib::Server& server);

// The Content-Security-Policy of every answer of the read side.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
    "font-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

} // namespace velkor::dashboard
