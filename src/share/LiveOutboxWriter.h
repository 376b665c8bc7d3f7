#pragma once

#include "share/OutboxTypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkor {

// Queues live frames in the outbox on a thread of its own, with a connection of its own, so
// that reception never waits for the disk: Add only hands the frame over. Each pass of the
// thread takes everything handed over since the last and queues it in one transaction.
class LiveOutboxWriter {
public:
    // What one pass of frames handed over did: per server (in the order given), how many were
    // new to it. Called on the writer's thread; failure is the outbox's message when the pass
    // failed.
    using Queued = std::function<void(std::size_t frames, const std::vector<std::uint64_t>& fresh,
                                      const std::string& failure)>;

    LiveOutboxWriter(std::string outboxPath, std::vector<std::string> servers,
                     std::function<std::int64_t()> nowMs, Queued queued);
    // Queues what was handed over, then stops the thread.
    ~LiveOutboxWriter();
    LiveOutboxWriter(const LiveOutboxWriter&) = delete;
    LiveOutboxWriter& operator=(const LiveOutboxWriter&) = delete;

    // Hands frames over (marked live); one lock for all of them.
    void Add(std::vector<QueuedFrame>&& frames);

private:
    void Run();

    std::string outboxPath_;
    std::vector<std::string> servers_;
    std::function<std::int64_t()> nowMs_;
    Queued queued_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<QueuedFrame> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace velkor
