#pragma once

#include <cstdint>
#include <string>

namespace velkor {

enum class LiveState {
    Disconnected,       // not started, or stopped
    Connecting,         // looking the host up and connecting
    Connected,          // receiving
    WaitingToReconnect, // the last attempt failed or the connection ended; tries again soon
};

// What the one-line status of live reception tells.
struct LiveStatus {
    LiveState state = LiveState::Disconnected;
    std::string endpoint;          // "localhost:8001"
    std::uint64_t frames = 0;      // frames received, timestamp frames not counted
    std::uint64_t beacons = 0;     // beacons stored as records
    std::uint64_t tooLong = 0;     // frames over 513 bytes, skipped
    std::uint64_t cutShort = 0;    // frames a broken connection left unfinished, dropped
    std::int64_t lastFrameMs = -1; // arrival of the last frame; -1 before the first
    int secondsToReconnect = 0;
    std::string reason; // why the last attempt failed or the connection ended
};

// "Disconnected", "Connecting to localhost:8001...", "Connected to localhost:8001: 12 frames,
// 3 beacons, last 2026-12-13 10:20:30 UTC" (skipped and dropped frames added when there are
// any), "Waiting 4 s to reconnect to localhost:8001 (Connection refused)".
std::string LiveStatusText(const LiveStatus& status);

} // namespace velkor
