#pragma once

#include "archive/BeaconTime.h"
#include "collector/BatchingCommitter.h"

#include <httplib.h>

#include <cstdint>
#include <optional>

namespace velkor::server {

// Where stations submit, as SiDS clients do.
inline constexpr const char* kTelemetryPath = "/api/telemetry/";

// POST /api/telemetry/ (and without the final slash): a form-encoded SiDS submission. 201
// Created once the beacon's reception is committed, 400 Bad Request with the one line that
// says what was wrong with the submission, 503 Service Unavailable with the archive's own
// line when it could not store it (busy, full). Every answer is plain text ending in a line
// end. norad, when given, is the only NORAD ID taken; now times each reception.
void MountTelemetryRoute(httplib::Server& http, BatchingCommitter& committer,
                         std::optional<std::uint32_t> norad, UtcClock now = SystemUtcNow);

} // namespace velkor::server
