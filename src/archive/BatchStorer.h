#pragma once

#include "archive/ArchiveSource.h"
#include "archive/ArchivedBeacon.h"
#include "archive/TelemetryArchive.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace velkor {

// Stores an import's batches on a thread of its own, so that the next batch is read and
// decoded while the archive stores the last one (a database server's statements, or an
// SQLite file's pages): at most one batch waits while another is stored. Batches are stored
// one at a time, in the order they are handed on, each with its own progress, as if they were
// stored on the reading thread; only the counts and a failure come later.
class BatchStorer {
public:
    BatchStorer(TelemetryArchive& archive, std::int64_t sourceId);
    // Waits for the batches handed on.
    ~BatchStorer();
    BatchStorer(const BatchStorer&) = delete;
    BatchStorer& operator=(const BatchStorer&) = delete;

    // Hands on a copy of a batch, once the one waiting before it is being stored; false when
    // a batch failed, and no more are stored.
    bool Add(std::span<const ArchivedBeacon> beacons, const SourceProgress& progress);
    // Waits until every batch handed on is stored or one failed; the counts of the stored.
    ArchiveResult<BatchCounts> Finish();

private:
    struct Batch {
        std::vector<ArchivedBeacon> beacons;
        SourceProgress progress;
    };
    void Run();

    TelemetryArchive& archive_;
    std::int64_t sourceId_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Batch> waiting_;
    bool storing_ = false;
    bool closed_ = false;
    BatchCounts counts_;
    std::optional<ArchiveError> failure_;
    std::thread thread_;
};

} // namespace velkor
