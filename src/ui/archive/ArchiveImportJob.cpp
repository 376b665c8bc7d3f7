/*
 * Runs the import on a thread of its own: the constructor starts Run, which opens the archive and
 * imports each recording in turn, publishing progress through atomics. The outcome is stored under
 * the mutex before finished_ is set.
 */
#include "ui/archive/ArchiveImportJob.h"

#include "archive/OpenArchive.h"
#include "archive/RecordingImporter.h"

namespace velkor::ui {

ArchiveImportJob::ArchiveImportJob(std::string archivePath, std::vector<std::string> recordings,
                                   std::function<void()> finished)
    : archivePath_(std::move(archivePath))
    , recordings_(std::move(recordings))
    , onFinished_(std::move(finished))
    , thread_([this] { Run(); }) {}

ArchiveImportJob::~ArchiveImportJob() {
    // Cancelling first lets Run stop after its current batch, so the join does not wait for the
    // remaining recordings.
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

ArchiveImportOutcome ArchiveImportJob::TakeOutcome() {
    const std::lock_guard lock(mutex_);
    // Locked because Run writes outcome_ under the same mutex from the job's thread.
    return std::move(outcome_);
}

void ArchiveImportJob::Run() {
    ArchiveImportOutcome outcome;
    auto archive = OpenArchive(archivePath_, {true});
    if (!archive) {
        outcome.failure = archive.Error();
    } else {
        ImportOptions options;
        // The total is ignored; only the current recording's bytes done are published.
        options.progress = [this](std::uint64_t done, std::uint64_t) {
            bytesDone_ = done;
        };
        options.cancelled = [this] {
            return cancelled_.load();
        };
        RecordingImporter importer(**archive, options);
        for (std::size_t i = 0; i < recordings_.size(); ++i) {
            // Reset before fileIndex_ moves on, so the window never pairs the new index with the
            // last file's byte count.
            bytesDone_ = 0;
            fileIndex_ = i;
            if (cancelled_) {
                // Cancelled before this recording began (the dialog may show before the
                // thread gets here): it is reported as cancelled, not left out unsaid.
                ImportReport cancelled;
                cancelled.path = recordings_[i];
                cancelled.cancelled = true;
                outcome.reports.push_back(std::move(cancelled));
                break;
            }
            ArchiveResult<ImportReport> report = importer.Import(recordings_[i]);
            // A failed import becomes the outcome's failure, not a report, and ends the loop.
            if (!report) {
                outcome.failure = report.Error();
                break;
            }
            outcome.reports.push_back(std::move(*report));
        }
    }
    {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
    }
    // Set only after outcome_ is stored, so a caller that sees Finished finds the outcome in
    // place.
    finished_ = true;
    if (onFinished_)
        onFinished_();
}

} // namespace velkor::ui
