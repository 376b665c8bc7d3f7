#include "archive/LiveArchiveWriter.h"

#include "archive/ArchiveFrameSink.h"
#include "model/DateTimeText.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace velkor {

LiveArchiveWriter::LiveArchiveWriter(std::string archivePath, std::string sourceName,
                                     FailureHandler onFailure, LiveArchiveOptions options)
    : archivePath_(std::move(archivePath))
    , sourceName_(std::move(sourceName))
    , onFailure_(std::move(onFailure))
    , options_(options)
    , thread_([this] { Run(); }) {}

std::string LiveArchiveWriter::SourceName(const std::string& endpoint, std::int64_t startMs) {
    return "live " + endpoint + " from " + UtcDateTimeText(startMs / 1000);
}

LiveArchiveWriter::~LiveArchiveWriter() {
    Finish();
}

void LiveArchiveWriter::Add(ByteView body) {
    Bytes frame(body.begin(), body.end()); // made before the lock: the writer waits less
    const std::lock_guard lock(mutex_);
    if (finishing_)
        return;
    queue_.push_back(std::move(frame));
    // A burst wakes the writer at once; a trickle waits for the batch time.
    if (queue_.size() == options_.batchSize)
        wake_.notify_one();
}

void LiveArchiveWriter::Finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

LiveArchiveCounts LiveArchiveWriter::Counts() const {
    const std::lock_guard lock(mutex_);
    return counts_;
}

void LiveArchiveWriter::Fail(const std::string& message) {
    if (message == lastFailure_)
        return;
    lastFailure_ = message;
    if (onFailure_)
        onFailure_(message);
}

bool LiveArchiveWriter::Open() {
    if (archive_)
        return true;
    auto opened = OpenArchive(archivePath_, options_.archive);
    if (!opened) {
        Fail(opened.Error().Message());
        return false;
    }
    const ArchiveResult<SourceState> source = (*opened)->BeginLiveSource(sourceName_);
    if (!source) {
        Fail(source.Error().Message());
        return false;
    }
    archive_ = std::move(*opened);
    sourceId_ = source->id;
    return true;
}

void LiveArchiveWriter::Run() {
    using Clock = std::chrono::steady_clock;
    // Below the receiving thread (the window's): on a busy machine a burst is drawn first and
    // the archive catches up after it. On Linux a thread's nice value is its own.
    if (options_.background)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kBackgroundNice);
    // An archive that cannot be written says so as reception begins, not at the first beacon.
    Open();
    ArchiveFrameSink sink(
        0, options_.batchSize,
        [this](std::span<const ArchivedBeacon> beacons, const SourceProgress& progress) {
            std::uint64_t added = 0, known = 0, lost = beacons.size();
            if (Open()) {
                const auto counts = archive_->AddBatch(sourceId_, beacons, progress);
                if (counts) {
                    lastFailure_.clear();
                    added = counts->newBeacons;
                    known = counts->duplicates;
                    lost = 0;
                } else {
                    Fail(counts.Error().Message());
                }
            }
            const std::lock_guard lock(mutex_);
            counts_.newBeacons += added;
            counts_.duplicates += known;
            counts_.lost += lost;
            return true; // reception goes on; a later batch tries again
        },
        options_.now);
    std::vector<Bytes> frames;
    Clock::time_point deadline = Clock::now() + options_.batchTime;
    for (;;) {
        bool finishing = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, deadline,
                             [this] { return finishing_ || queue_.size() >= options_.batchSize; });
            frames.swap(queue_);
            finishing = finishing_;
        }
        for (const Bytes& frame : frames)
            sink.Frame(frame, nextPlace_++);
        frames.clear();
        if (finishing) {
            if (archive_ || sink.Pending() > 0)
                sink.Flush(nextPlace_, true);
            break;
        }
        if (Clock::now() >= deadline) {
            if (sink.Pending() > 0)
                sink.Flush(nextPlace_, false);
            deadline = Clock::now() + options_.batchTime;
        }
    }
    archive_.reset(); // the connection closes on the thread that used it
}

} // namespace velkor
