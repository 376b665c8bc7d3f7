#pragma once

#include "archive/ArchiveError.h"
#include "archive/ImportReport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velkor::ui {

// What importing a choice of recordings did.
struct ArchiveImportOutcome {
    std::optional<ArchiveError> failure; // the archive failed; the recordings after it were not tried
    std::vector<ImportReport> reports;   // one per recording tried, in order; a cancelled one last
};

// Imports recordings into the archive on a thread of its own, through a connection of its
// own, so that the window goes on painting meanwhile. The window's thread reads how far it
// has come and may cancel it: the import ends after its last whole batch.
class ArchiveImportJob {
public:
    // finished is called once, on the job's thread, when the last recording is done.
    ArchiveImportJob(std::string archivePath, std::vector<std::string> recordings,
                     std::function<void()> finished);
    // Cancels what is left and waits for the thread.
    ~ArchiveImportJob();
    ArchiveImportJob(const ArchiveImportJob&) = delete;
    ArchiveImportJob& operator=(const ArchiveImportJob&) = delete;

    void Cancel() { cancelled_ = true; }
    bool Finished() const { return finished_; }
    // The recording being imported (from 0) and its bytes done so far.
    std::size_t FileIndex() const { return fileIndex_; }
    std::uint64_t BytesDone() const { return bytesDone_; }
    // Once Finished.
    ArchiveImportOutcome TakeOutcome();

private:
    void Run();

    std::string archivePath_;
    std::vector<std::string> recordings_;
    std::function<void()> onFinished_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> fileIndex_{0};
    std::atomic<std::uint64_t> bytesDone_{0};
    std::mutex mutex_;
    ArchiveImportOutcome outcome_;
    std::thread thread_; // last: starts when the rest is there
};

} // namespace velkor::ui
