/*
 * Turns a checked submission into an archive beacon, keyed on the body with its command byte,
 * decoded with the timestamp as reception text, and timed from the decoded times and now.
 */
#include "collector/SubmissionBeacon.h"

#include "archive/BeaconKey.h"
#include "decode/BeaconShape.h"
#include "model/DateTimeText.h"

#include <utility>

namespace velkor {

ArchivedBeacon SubmissionBeacon(SidsSubmission submission, std::int64_t now) {
    ArchivedBeacon beacon;
    beacon.kind = submission.kind;
    beacon.body = std::move(submission.body);
    beacon.key = BeaconKey(beacon.body);
    DecodeBeaconBody(beacon.kind, beacon.body, UtcDateTimeText(submission.receptionTime), beacon.record);
    beacon.time = ReceptionBeaconTime(beacon.record.RxTime, beacon.record.ObcTime, now);
    beacon.station = std::move(submission.station);
    beacon.location = submission.location;
    return beacon;
}

} // namespace velkor
