#include "archive/BatchStorer.h"

namespace velkor {

// thread_ is the last member declared, so every other member is built before Run starts on the new
// thread.
BatchStorer::BatchStorer(TelemetryArchive& archive, std::int64_t sourceId)
    : archive_(archive)
    , sourceId_(sourceId)
    , thread_([this] { Run(); }) {}

BatchStorer::~BatchStorer() {
    {
        const std::lock_guard lock(mutex_);
        // Run returns only when nothing waits, so a batch handed on before closing is still stored
        // before join returns.
        closed_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool BatchStorer::Add(std::span<const ArchivedBeacon> beacons, const SourceProgress& progress) {
    // The copy is made before taking the lock, so the storing thread is not held up by it.
    Batch batch{std::vector<ArchivedBeacon>(beacons.begin(), beacons.end()), progress};
    std::unique_lock lock(mutex_);
    // Blocking while a batch waits keeps at most one batch queued beside the one being stored.
    changed_.wait(lock, [this] { return !waiting_ || failure_; });
    if (failure_)
        return false;
    waiting_ = std::move(batch);
    lock.unlock();
    changed_.notify_all();
    return true;
}

ArchiveResult<BatchCounts> BatchStorer::Finish() {
    std::unique_lock lock(mutex_);
    // storing_ covers a batch already taken from waiting_ but not yet stored, so Finish cannot
    // return counts that miss it.
    changed_.wait(lock, [this] { return (!waiting_ && !storing_) || failure_; });
    if (failure_)
        return *failure_;
    return counts_;
}

void BatchStorer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || closed_; });
        if (!waiting_)
            return;
        const Batch batch = std::move(*waiting_);
        waiting_.reset();
        storing_ = true;
        lock.unlock();
        changed_.notify_all();
        const ArchiveResult<BatchCounts> counts = archive_.AddBatch(sourceId_, batch.beacons, batch.progress);
        lock.lock();
        storing_ = false;
        if (counts) {
            counts_.newBeacons += counts->newBeacons;
            counts_.duplicates += counts->duplicates;
        } else {
            // After a failure the waiting batch is dropped, and every later Add returns false.
            failure_ = counts.Error();
            waiting_.reset();
        }
        changed_.notify_all();
    }
}

} // namespace velkor
