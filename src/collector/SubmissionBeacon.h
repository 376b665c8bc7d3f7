#pragma once

#include "archive/ArchivedBeacon.h"
#include "collector/SidsSubmission.h"

#include <cstdint>

namespace velkor {

// The reception a submission reports, ready for the archive: decoded by the load's layouts
// with the timestamp as its reception time text ("YYYY-MM-DD HH:MM:SS"), and timed as a
// recording's reception is at the moment now (a timestamp before 2000 or more than a day
// ahead leaves the beacon its on-board clock). Its place in its source is the caller's.
ArchivedBeacon SubmissionBeacon(SidsSubmission submission, std::int64_t now);

} // namespace velkor
