#include "share/ShareFrameFeeder.h"

#include "decode/BeaconShape.h"
#include "model/ReceptionTime.h"
#include "share/ShareReceptionTime.h"

namespace velkor {

std::optional<QueuedFrame> ShareFrameFeeder::Follow(ByteView body, bool live) {
    if (!body.empty() && body[0] == kTimestampCommand) {
        receptionMs_ = ShareReceptionMs(body);
        return std::nullopt;
    }
    if (!BeaconKindOf(body))
        return std::nullopt;
    ++beacons_;
    if (!receptionMs_) {
        ++withoutTime_;
        return std::nullopt;
    }
    return QueuedFrame{Bytes(body.begin(), body.end()), *receptionMs_, live};
}

} // namespace velkor
