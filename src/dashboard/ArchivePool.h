#pragma once

#include "dashboard/DashboardContext.h"

#include <memory>
#include <mutex>
#include <vector>

namespace velkor::dashboard {

// Open archives kept between requests. A request borrows one for its answer and gives it
// back: an archive that was just read has its pages in memory, so the next request does not
// pay for opening the file and reading its indexes again. An archive whose request failed is
// not given back, so a missing, replaced or damaged file is opened afresh next time.
class ArchivePool {
public:
    // What a request holds: an archive, back to the pool when the lease ends unless it failed.
    class Lease {
    public:
        Lease(ArchivePool& pool, std::unique_ptr<TelemetryArchive> archive)
            : pool_(pool)
            , archive_(std::move(archive)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        TelemetryArchive& operator*() const { return *archive_; }
        // The archive failed: it is closed instead of going back.
        void Failed() { failed_ = true; }
        // Takes the archive out of the pool for good (for an answer that outlives the lease).
        std::unique_ptr<TelemetryArchive> Keep() { return std::move(archive_); }

    private:
        ArchivePool& pool_;
        std::unique_ptr<TelemetryArchive> archive_;
        bool failed_ = false;
    };

    explicit ArchivePool(ArchiveOpener open)
        : open_(std::move(open)) {}

    // An idle archive, or a newly opened one; the opener's error when it cannot be opened.
    ArchiveResult<std::unique_ptr<Lease>> Borrow();

private:
    void GiveBack(std::unique_ptr<TelemetryArchive> archive);

    ArchiveOpener open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<TelemetryArchive>> idle_;
};

} // namespace velkor::dashboard
