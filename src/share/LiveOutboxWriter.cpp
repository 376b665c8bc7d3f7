#include "share/LiveOutboxWriter.h"

#include "share/Outbox.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_set>

namespace velkor {
namespace {

// The lowest normal priority: on a busy machine reception, the window and everything else
// come first, and the outbox catches up whenever a core is free (during a flood of frames,
// once reception pauses: LiveHoldUntil). Still a normal priority, not an idle one: a
// machine that is never idle still queues the frames, only later. On Linux a thread's nice
// value is its own.
constexpr int kBackgroundNice = 19;

// Emptied batches kept for the next hand-overs: one to fill while the thread follows
// another. A flood's batches beyond them give their memory back.
constexpr std::size_t kSpareBatches = 2;

struct RepeatHash {
    std::size_t operator()(const QueuedFrame* frame) const {
        std::size_t hash = std::hash<std::int64_t>()(frame->receptionMs);
        for (const std::uint8_t byte : frame->body)
            hash = hash * 31 + byte;
        return hash;
    }
};

struct SameRepeat {
    bool operator()(const QueuedFrame* a, const QueuedFrame* b) const {
        return a->receptionMs == b->receptionMs && a->body == b->body;
    }
};

// The frames without those that repeat an earlier one of the pass (same body, same time): a
// modem that hands a beacon on twice within its second costs the outbox nothing.
std::vector<QueuedFrame> WithoutRepeats(std::vector<QueuedFrame>& frames) {
    std::unordered_set<const QueuedFrame*, RepeatHash, SameRepeat> seen;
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
    Finish();
}

void LiveOutboxWriter::Finish() {
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LiveOutboxWriter::Add(LiveFrameBatch& frames) {
    const LiveWaiting::Clock::time_point now = LiveWaiting::Clock::now();
    bool first = false;
    bool full = false;
    {
        const std::lock_guard lock(mutex_);
        first = received_.empty();
        if (first)
            waiting_ = {waiting_.lastHandOver, now, now, 0, 0};
        waiting_.lastHandOver = now;
        ++waiting_.handOvers;
        full = waiting_.bytes < kLiveMostHeldBytes && waiting_.bytes + frames.Bytes() >= kLiveMostHeldBytes;
        waiting_.bytes += frames.Bytes();
        // While the thread is behind, the turns' frames join the last batch waiting: the
        // caller's batch stays in its hands, with memory it has written before.
        if (received_.empty() || !received_.back().HasRoomFor(frames)) {
            received_.emplace_back();
            if (!spare_.empty()) {
                std::swap(received_.back(), spare_.back());
                spare_.pop_back();
            }
        }
        received_.back().Append(frames);
    }
    frames.Clear();
    // Only frames handed to an empty queue can find the thread waiting for them; a held flood
    // that reaches its bound in memory is not left waiting for its time to end.
    if (first || full)
        wake_.notify_one();
}

ShareFeedCounts LiveOutboxWriter::FeedCounts() const {
    return {beacons_.load(std::memory_order_relaxed), withoutTime_.load(std::memory_order_relaxed)};
}

void LiveOutboxWriter::Run() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kBackgroundNice);
    ShareResult<std::unique_ptr<Outbox>> outbox = Outbox::Open(outboxPath_);
    std::vector<LiveFrameBatch> received;
    while (Wait(received)) {
        std::vector<QueuedFrame> frames = Follow(received);
        std::size_t taken = 0;
        for (const LiveFrameBatch& batch : received)
            taken += batch.Frames();
        GiveBack(received);
        Write(WithoutRepeats(frames), taken, outbox);
    }
}

// Takes everything handed over since the last pass, once a flood lets it (LiveHoldUntil);
// false once stopping with nothing left.
bool LiveOutboxWriter::Wait(std::vector<LiveFrameBatch>& received) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || !received_.empty(); });
    while (!stopping_) {
        const std::optional<LiveWaiting::Clock::time_point> until =
            LiveHoldUntil(waiting_, LiveWaiting::Clock::now());
        if (!until)
            break;
        wake_.wait_until(lock, *until);
    }
    if (received_.empty())
        return false;
    received.swap(received_);
    waiting_.handOvers = 0;
    waiting_.bytes = 0;
    return true;
}

// The beacons among the frames received, with their reception times.
std::vector<QueuedFrame> LiveOutboxWriter::Follow(const std::vector<LiveFrameBatch>& received) {
    std::vector<QueuedFrame> beacons;
    for (const LiveFrameBatch& batch : received)
        Follow(batch, beacons);
    beacons_.store(feeder_.Beacons(), std::memory_order_relaxed);
    withoutTime_.store(feeder_.WithoutTime(), std::memory_order_relaxed);
    return beacons;
}

void LiveOutboxWriter::Follow(const LiveFrameBatch& received, std::vector<QueuedFrame>& beacons) {
    received.Follow(
        [&](ByteView body) {
            if (std::optional<QueuedFrame> frame = feeder_.Follow(body, true))
                beacons.push_back(std::move(*frame));
        },
        [&] { feeder_ = ShareFrameFeeder(); });
}

// The batches followed are kept emptied, with their memory, for the next hand-overs.
void LiveOutboxWriter::GiveBack(std::vector<LiveFrameBatch>& taken) {
    for (LiveFrameBatch& batch : taken)
        batch.Clear();
    {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < taken.size() && spare_.size() < kSpareBatches; ++i)
            spare_.push_back(std::move(taken[i]));
    }
    taken.clear();
}

void LiveOutboxWriter::Write(std::vector<QueuedFrame>&& frames, std::size_t taken,
                             ShareResult<std::unique_ptr<Outbox>>& outbox) {
    std::vector<std::uint64_t> fresh(servers_.size(), 0);
    if (frames.empty()) {
        queued_(taken, fresh, {});
        return;
    }
    const std::string notShared = "; " + std::to_string(frames.size()) + " frames not shared";
    if (!outbox) {
        queued_(taken, fresh, outbox.Error() + notShared);
        return;
    }
    const ShareResult<std::vector<EnqueuedFrame>> enqueued = (*outbox)->Enqueue(frames, servers_, nowMs_());
    if (!enqueued) {
        queued_(taken, fresh, enqueued.Error() + notShared);
        return;
    }
    for (const EnqueuedFrame& frame : *enqueued)
        for (std::size_t server = 0; server < fresh.size(); ++server)
            fresh[server] += frame.states[server] == DeliveryState::Queued ? 1 : 0;
    queued_(taken, fresh, {});
}

} // namespace velkor
