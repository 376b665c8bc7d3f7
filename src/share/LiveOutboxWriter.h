#pragma once

#include "share/LiveFrameBatch.h"
#include "share/LiveHold.h"
#include "share/OutboxTypes.h"
#include "share/ShareFeedCounts.h"
#include "share/ShareFrameFeeder.h"
#include "share/ShareResult.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkor {

class Outbox;

// Queues live frames in the outbox on a thread of its own, with a connection of its own, so
// that reception never waits for the disk and pays next to nothing per frame: the receiving
// thread only hands the frames' bytes over. The thread, at the lowest normal priority, picks the
// beacons out of them (ShareFrameFeeder: their reception times, a frame repeated within its
// second) and queues each pass's beacons in one transaction; during a flood of frames, once
// reception pauses (LiveHoldUntil).
class LiveOutboxWriter {
public:
    // What one pass of frames handed over did: how many were taken and per server (in the
    // order given), how many were new to it. Called on the writer's thread; failure is the outbox's message
    // when the pass failed.
    using Queued = std::function<void(std::size_t frames, const std::vector<std::uint64_t>& fresh,
                                      const std::string& failure)>;

    LiveOutboxWriter(std::string outboxPath, std::vector<std::string> servers,
                     std::function<std::int64_t()> nowMs, Queued queued);
    // Finishes.
    ~LiveOutboxWriter();
    LiveOutboxWriter(const LiveOutboxWriter&) = delete;
    LiveOutboxWriter& operator=(const LiveOutboxWriter&) = delete;

    // Hands received frames over, timestamp frames included, in the order received: one lock
    // and one copy for all of them. frames is left empty, with its memory for the next ones.
    void Add(LiveFrameBatch& frames);
    // Queues everything handed over, then stops the thread. Nothing may be added after.
    void Finish();
    // Of the received frames handed over and taken by the thread so far; final after Finish.
    ShareFeedCounts FeedCounts() const;

private:
    void Run();
    bool Wait(std::vector<LiveFrameBatch>& received);
    std::vector<QueuedFrame> Follow(const std::vector<LiveFrameBatch>& received);
    void Follow(const LiveFrameBatch& received, std::vector<QueuedFrame>& beacons);
    void GiveBack(std::vector<LiveFrameBatch>& taken);
    void Write(std::vector<QueuedFrame>&& frames, std::size_t taken,
               ShareResult<std::unique_ptr<Outbox>>& outbox);

    std::string outboxPath_;
    std::vector<std::string> servers_;
    std::function<std::int64_t()> nowMs_;
    Queued queued_;
    ShareFrameFeeder feeder_; // the thread's own
    std::atomic<std::uint64_t> beacons_{0};
    std::atomic<std::uint64_t> withoutTime_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<LiveFrameBatch> received_; // in the order handed over
    LiveWaiting waiting_;                  // of received_
    std::vector<LiveFrameBatch> spare_;    // followed and emptied, for the next hand-overs
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velkor
