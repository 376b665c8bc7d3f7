/*
 * Tracks one reception pass. Beacon reports each channel's alarm once per pass, and QuietTooLong
 * reports a silent spell once while connected. EndPass clears the told flags so that the next pass
 * reports alarms afresh.
 */
#include "limits/AlarmPass.h"

#include <algorithm>

namespace velkor {

// A value below 1 is raised to 1 minute, so the quiet limit is at least 60,000 ms.
AlarmPass::AlarmPass(int noBeaconMinutes)
    : noBeaconMinutes_(std::max(1, noBeaconMinutes)) {}

void AlarmPass::Connected(std::int64_t nowMs) {
    connected_ = true;
    quietSinceMs_ = std::max(lastBeaconMs_, nowMs);
    quietTold_ = false;
}

void AlarmPass::Disconnected() {
    connected_ = false;
}

std::vector<ChannelVerdict> AlarmPass::Beacon(std::int64_t nowMs,
                                              const std::vector<ChannelVerdict>& verdicts) {
    // A beacon after a quiet spell that was not told (the connection was down) still begins a
    // new pass.
    if (lastBeaconMs_ >= 0 && nowMs - lastBeaconMs_ >= QuietLimitMs())
        EndPass();
    lastBeaconMs_ = nowMs;
    quietSinceMs_ = nowMs;
    quietTold_ = false;
    std::vector<ChannelVerdict> fresh;
    for (const ChannelVerdict& found : verdicts) {
        if (found.verdict.level != LimitLevel::Alarm)
            continue;
        bool& told = told_[static_cast<std::size_t>(found.channel)];
        if (!told)
            fresh.push_back(found);
        told = true;
    }
    return fresh;
}

bool AlarmPass::QuietTooLong(std::int64_t nowMs) {
    // A negative quietSinceMs_ means neither a beacon nor a connection so far, so there is nothing
    // to time.
    if (!connected_ || quietTold_ || quietSinceMs_ < 0 || nowMs - quietSinceMs_ < QuietLimitMs())
        return false;
    quietTold_ = true;
    EndPass();
    return true;
}

} // namespace velkor
