#pragma once

#include "limits/RecordCheck.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velkor {

// Which alarms live reception has already told in the current pass, and whether the
// satellite has gone quiet. A pass is the beacons of one stretch of reception: it begins with
// the first beacon after connecting, and ends when no beacon came for the limits' no-beacon
// time (told once as an alarm while connected) or when reception ends. Within a pass each
// channel's alarm is told once, however many beacons repeat it.
class AlarmPass {
public:
    explicit AlarmPass(int noBeaconMinutes);

    // The connection is up (again): the quiet time counts from now, or from the last beacon
    // when that was later.
    void Connected(std::int64_t nowMs);
    // The connection is down: quiet time is not an alarm until it is up again.
    void Disconnected();

    // A beacon arrived with these verdicts; returns its alarms not yet told in this pass,
    // which now count as told. A beacon after the no-beacon time begins a new pass.
    std::vector<ChannelVerdict> Beacon(std::int64_t nowMs, const std::vector<ChannelVerdict>& verdicts);

    // True once per quiet spell: connected, and no beacon for the no-beacon time. The pass
    // ends with it.
    bool QuietTooLong(std::int64_t nowMs);
    // Since when it has been quiet: the last beacon, else the connection; -1 before either.
    std::int64_t QuietSinceMs() const { return quietSinceMs_; }
    bool HadBeacon() const { return lastBeaconMs_ >= 0; }
    int NoBeaconMinutes() const { return noBeaconMinutes_; }
    // Counts the passes that ended, for telling a new one from the beacons of the last.
    int PassesEnded() const { return passesEnded_; }

private:
    std::int64_t QuietLimitMs() const { return std::int64_t{noBeaconMinutes_} * 60'000; }
    void EndPass() {
        told_.fill(false);
        ++passesEnded_;
    }

    int noBeaconMinutes_;
    std::array<bool, kChannelCount> told_{};
    std::int64_t lastBeaconMs_ = -1;
    std::int64_t quietSinceMs_ = -1;
    bool connected_ = false;
    bool quietTold_ = false;
    int passesEnded_ = 0;
};

} // namespace velkor
