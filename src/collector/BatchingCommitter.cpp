/*
 * Funnels receptions from many request threads into batched archive transactions run on one
 * thread. Commit queues a pointer to a Waiting on its own stack, wakes Run through work_ and
 * sleeps on committed_. Run repeats Take and Store, and Store sets each Waiting's done under
 * mutex_ before waking all waiters. mutex_ guards the queue, finishing_, counts_ and every
 * Waiting's outcome; the rest belongs to the thread alone.
 */
#include "collector/BatchingCommitter.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velkor {

ArchiveResult<std::unique_ptr<BatchingCommitter>>
BatchingCommitter::Start(std::unique_ptr<TelemetryArchive> archive, const std::string& sourceName,
                         std::size_t maxBatch) {
    const ArchiveResult<SourceState> source = archive->BeginLiveSource(sourceName);
    if (!source)
        return source.Error();
    // A maxBatch of 0 becomes 1, so Take always moves at least one waiting reception.
    return std::unique_ptr<BatchingCommitter>(
        new BatchingCommitter(std::move(archive), source->id, std::max<std::size_t>(maxBatch, 1)));
}

BatchingCommitter::BatchingCommitter(std::unique_ptr<TelemetryArchive> archive, std::int64_t sourceId,
                                     std::size_t maxBatch)
    : archive_(std::move(archive))
    , location_(archive_->Location())
    , sourceId_(sourceId)
    , maxBatch_(maxBatch)
    , thread_([this] { Run(); }) {}

BatchingCommitter::~BatchingCommitter() {
    Finish();
}

std::optional<ArchiveError> BatchingCommitter::Commit(ArchivedBeacon beacon) {
    Waiting waiting{std::move(beacon), false, std::nullopt};
    std::unique_lock lock(mutex_);
    // This is checked under the lock that Finish sets finishing_ with, so a reception is either
    // refused here or queued where Take will drain it before ending.
    if (finishing_)
        return ArchiveError{location_, "the server is ending; nothing more is stored"};
    // The pointer stays valid because this call does not return until Store has set done.
    queue_.push_back(&waiting);
    work_.notify_one();
    committed_.wait(lock, [&] { return waiting.done; });
    return waiting.failure;
}

std::optional<ArchiveError> BatchingCommitter::Finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    work_.notify_one();
    if (thread_.joinable())
        thread_.join();
    return finishFailure_;
}

CommitterCounts BatchingCommitter::Counts() const {
    const std::lock_guard lock(mutex_);
    return counts_;
}

std::vector<BatchingCommitter::Waiting*> BatchingCommitter::Take() {
    std::unique_lock lock(mutex_);
    work_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
    // With maxBatch_ 512 and 700 waiting, this takes 512 now and the other 188 on the next call.
    const auto count = static_cast<std::ptrdiff_t>(std::min(queue_.size(), maxBatch_));
    std::vector<Waiting*> taken(queue_.begin(), queue_.begin() + count);
    queue_.erase(queue_.begin(), queue_.begin() + count);
    return taken;
}

void BatchingCommitter::Store(const std::vector<Waiting*>& taken) {
    batch_.clear();
    for (Waiting* waiting : taken) {
        batch_.push_back(std::move(waiting->beacon));
        // Places run on from 0 across batches: two batches of 3 get places 0 to 5, leaving
        // nextPlace_ at 6.
        batch_.back().offset = nextPlace_++;
    }
    const ArchiveResult<BatchCounts> stored = archive_->AddBatch(sourceId_, batch_, {nextPlace_, 0, false});
    {
        const std::lock_guard lock(mutex_);
        for (Waiting* waiting : taken) {
            waiting->done = true;
            if (!stored)
                waiting->failure = stored.Error();
        }
        if (stored) {
            counts_.newBeacons += stored->newBeacons;
            counts_.duplicates += stored->duplicates;
        } else {
            counts_.refused += taken.size();
        }
    }
    committed_.notify_all();
}

void BatchingCommitter::Run() {
    for (;;) {
        const std::vector<Waiting*> taken = Take();
        if (taken.empty())
            break;
        Store(taken);
    }
    // Reached only once Take returned empty, after every queued reception was stored.
    const ArchiveResult<BatchCounts> marked = archive_->AddBatch(sourceId_, {}, {nextPlace_, 0, true});
    if (!marked)
        finishFailure_ = marked.Error();
    archive_.reset(); // the connection closes on the thread that used it
}

} // namespace velkor
