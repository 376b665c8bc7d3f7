#pragma once

#include "model/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// A beacon on its way into the outbox.
struct QueuedFrame {
    Bytes body;                   // the whole frame body, KISS command byte first
    std::int64_t receptionMs = 0; // since 1970-01-01 00:00:00 UTC
    bool live = false;            // heard just now: goes before an older backlog
};

// Where one frame stands with one server. The numbers are stored in the outbox.
enum class DeliveryState {
    Queued = 0,   // waiting, or on its way
    Sent = 1,     // the server answered 2xx
    Rejected = 2, // the server answered 4xx (not 408 or 429): kept with its answer, never retried
    Dropped = 3,  // queued longer than the age limit
};

// A frame due for one server.
struct OutboxEntry {
    std::int64_t frameId = 0;
    Bytes body;
    std::int64_t receptionMs = 0;
    bool live = false;
};

// The end of one frame's delivery to one server.
struct Settlement {
    std::int64_t frameId = 0;
    DeliveryState state = DeliveryState::Sent;
    std::string answer; // a rejection's: "HTTP 400: " and the first 200 characters of the body
};

// One frame of an Enqueue: its id and, per server in the order given, where it stands now
// (Queued for a frame new to that server).
struct EnqueuedFrame {
    std::int64_t frameId = 0;
    std::vector<DeliveryState> states;
};

// What the outbox holds for one server.
struct OutboxServerStatus {
    std::string server;
    std::uint64_t queued = 0;
    std::uint64_t sent = 0;
    std::uint64_t rejected = 0;
    std::uint64_t dropped = 0;
    std::string lastRejection;                // the last rejected frame's answer; empty when none
    std::optional<std::int64_t> oldestQueued; // when the oldest frame still queued was queued
};

} // namespace velkor
