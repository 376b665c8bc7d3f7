#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velkor {

// What the committer has stored so far.
struct CommitterCounts {
    std::uint64_t newBeacons = 0;
    std::uint64_t duplicates = 0;
    std::uint64_t refused = 0; // receptions of batches the archive did not take
};

// Stores the receptions that many request threads hand in, as one source of the archive, on
// a thread of its own. Every caller waits until the transaction holding its reception has
// committed, so an answer sent after Commit() returns never promises what a crash could
// lose. While one transaction commits, the receptions that arrive meanwhile gather for the
// next: the more stations submit at once, the more each transaction carries, without any
// waiting for a batch to fill. A reception's place in the source is its running number.
class BatchingCommitter {
public:
    // Begins a source named sourceName in the archive and starts the thread; from then on the
    // archive is used on that thread only.
    static ArchiveResult<std::unique_ptr<BatchingCommitter>> Start(std::unique_ptr<TelemetryArchive> archive,
                                                                   const std::string& sourceName,
                                                                   std::size_t maxBatch = 512);

    // Finish(), if it has not been called.
    ~BatchingCommitter();
    BatchingCommitter(const BatchingCommitter&) = delete;
    BatchingCommitter& operator=(const BatchingCommitter&) = delete;

    // Blocks until the reception is committed (nullopt) or its transaction failed (why).
    // After Finish() nothing more is taken.
    std::optional<ArchiveError> Commit(ArchivedBeacon beacon);

    // Commits what waits, marks the source complete and ends the thread; why marking it
    // failed, if it did.
    std::optional<ArchiveError> Finish();

    CommitterCounts Counts() const;
    const std::string& Location() const { return location_; }

private:
    struct Waiting {
        ArchivedBeacon beacon;
        bool done = false;
        std::optional<ArchiveError> failure;
    };

    BatchingCommitter(std::unique_ptr<TelemetryArchive> archive, std::int64_t sourceId, std::size_t maxBatch);
    void Run();
    // The next receptions to store, at most maxBatch_; empty when finishing and none wait.
    std::vector<Waiting*> Take();
    void Store(const std::vector<Waiting*>& taken);

    std::unique_ptr<TelemetryArchive> archive_;
    std::string location_;
    std::int64_t sourceId_;
    std::size_t maxBatch_;
    std::uint64_t nextPlace_ = 0; // the committer thread's
    std::vector<ArchivedBeacon> batch_;
    std::optional<ArchiveError> finishFailure_;

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable committed_;
    std::vector<Waiting*> queue_;
    bool finishing_ = false;
    CommitterCounts counts_;
    std::thread thread_; // last: starts when the rest is there
};

} // namespace velkor
