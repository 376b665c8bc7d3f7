#include "share/LiveOutboxWriter.h"

#include "share/Outbox.h"

#include <iterator>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_set>

namespace velkor {
namespace {

// Below the receiving thread: on a busy machine a burst is received first and the outbox
// catches up after it. On Linux a thread's nice value is its own.
constexpr int kBackgroundNice = 10;

struct FrameHash {
    std::size_t operator()(const QueuedFrame* frame) const {
        std::size_t hash = std::hash<std::int64_t>()(frame->receptionMs);
        for (const std::uint8_t byte : frame->body)
            hash = hash * 31 + byte;
        return hash;
    }
};

struct SameFrame {
    bool operator()(const QueuedFrame* a, const QueuedFrame* b) const {
        return a->receptionMs == b->receptionMs && a->body == b->body;
    }
};

// The frames without those that repeat an earlier one of the pass (same body, same time): a
// modem that hands a beacon on twice within its second costs the outbox nothing.
std::vector<QueuedFrame> WithoutRepeats(std::vector<QueuedFrame>& frames) {
    std::unordered_set<const QueuedFrame*, FrameHash, SameFrame> seen;
    std::vector<QueuedFrame> distinct;
    for (QueuedFrame& frame : frames)
        if (seen.insert(&frame).second)
            distinct.push_back(std::move(frame));
    return distinct;
}

} // namespace

LiveOutboxWriter::LiveOutboxWriter(std::string outboxPath, std::vector<std::string> servers,
                                   std::function<std::int64_t()> nowMs, Queued queued)
    : outboxPath_(std::move(outboxPath))
    , servers_(std::move(servers))
    , nowMs_(std::move(nowMs))
    , queued_(std::move(queued))
    , thread_([this] { Run(); }) {}

LiveOutboxWriter::~LiveOutboxWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LiveOutboxWriter::Add(std::vector<QueuedFrame>&& frames) {
    for (QueuedFrame& frame : frames)
        frame.live = true;
    bool first = false;
    {
        const std::lock_guard lock(mutex_);
        first = pending_.empty();
        if (first)
            pending_.swap(frames);
        else
            std::move(frames.begin(), frames.end(), std::back_inserter(pending_));
    }
    // Only frames handed to an empty queue can find the thread waiting.
    if (first)
        wake_.notify_one();
}

void LiveOutboxWriter::Run() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kBackgroundNice);
    ShareResult<std::unique_ptr<Outbox>> outbox = Outbox::Open(outboxPath_);
    std::vector<QueuedFrame> frames;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty())
                return; // stopping, with nothing left
            frames.swap(pending_);
        }
        const std::size_t handedOver = frames.size();
        frames = WithoutRepeats(frames);
        std::vector<std::uint64_t> fresh(servers_.size(), 0);
        if (!outbox) {
            queued_(handedOver, fresh,
                    outbox.Error() + "; " + std::to_string(frames.size()) + " frames not shared");
            frames.clear();
            continue;
        }
        const ShareResult<std::vector<EnqueuedFrame>> enqueued =
            (*outbox)->Enqueue(frames, servers_, nowMs_());
        if (!enqueued) {
            queued_(handedOver, fresh,
                    enqueued.Error() + "; " + std::to_string(frames.size()) + " frames not shared");
            frames.clear();
            continue;
        }
        for (const EnqueuedFrame& frame : *enqueued)
            for (std::size_t server = 0; server < fresh.size(); ++server)
                fresh[server] += frame.states[server] == DeliveryState::Queued ? 1 : 0;
        queued_(handedOver, fresh, {});
        frames.clear();
    }
}

} // namespace velkor
