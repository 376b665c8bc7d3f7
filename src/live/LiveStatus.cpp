/*
 * Builds the one-line status text from a LiveStatus, with one form per state; only the Connected
 * form adds the optional counts and the last arrival.
 */
#include "live/LiveStatus.h"

#include "model/DateTimeText.h"

namespace velkor {
namespace {

// Picks the singular only for exactly one: 1 gives "1 frame", 0 gives "0 frames".
std::string Counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ConnectedText(const LiveStatus& status) {
    std::string text = "Connected to " + status.endpoint + ": " + Counted(status.frames, "frame", "frames") +
                       ", " + Counted(status.beacons, "beacon", "beacons");
    if (status.tooLong > 0)
        text += ", " + std::to_string(status.tooLong) + " too long";
    if (status.cutShort > 0)
        text += ", " + std::to_string(status.cutShort) + " cut short";
    // A value of -1 means no frame yet, so the part is left out; otherwise milliseconds become
    // whole seconds, and 1500 shows second 1.
    if (status.lastFrameMs >= 0)
        text += ", last " + UtcDateTimeText(status.lastFrameMs / 1000) + " UTC";
    return text;
}

} // namespace

std::string LiveStatusText(const LiveStatus& status) {
    switch (status.state) {
    case LiveState::Disconnected:
        return "Disconnected";
    case LiveState::Connecting:
        return "Connecting to " + status.endpoint + "...";
    case LiveState::Connected:
        return ConnectedText(status);
    case LiveState::WaitingToReconnect:
        return "Waiting " + std::to_string(status.secondsToReconnect) + " s to reconnect to " +
               status.endpoint + " (" + status.reason + ")";
    }
    // Reached only for a value outside the enumerators, which gives the empty text.
    return {};
}

} // namespace velkor
