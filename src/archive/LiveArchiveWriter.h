#pragma once

#include "archive/BeaconTime.h"
#include "archive/OpenArchive.h"
#include "model/Bytes.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkor {

// How live frames go into the archive.
struct LiveArchiveOptions {
    // A transaction per this many beacons or per batchTime, whichever comes first: a burst
    // is stored in a few transactions, a quiet channel within a second.
    std::size_t batchSize = 300;
    std::chrono::milliseconds batchTime{1000};
    ArchiveOpenOptions archive{true};
    // The writer's thread yields the processor to the receiving one.
    bool background = true;
    // The moment each beacon is stored, against which its reception time is checked; the
    // system's clock when empty.
    UtcClock now;
};

// What a live source's writer has done so far.
struct LiveArchiveCounts {
    std::uint64_t newBeacons = 0;
    std::uint64_t duplicates = 0;
    std::uint64_t lost = 0; // beacons of batches the archive refused
};

// Stores the frames of one live connection in the archive as one source of its own, on a
// thread of its own: the caller (the window's thread) only copies each frame into a queue.
// The frames are read as a recording's are (a timestamp frame gives the reception time of the
// beacons after it), and a beacon's place in its source is the frame's running number in the
// connection, counting every frame handed in, timestamp frames too, from 0. A failure (an
// archive that cannot be opened, a busy or full one) is told through onFailure, on the
// writer's thread, once for each new reason; the frames keep coming and a later batch tries
// again.
class LiveArchiveWriter {
public:
    using FailureHandler = std::function<void(const std::string& message)>;

    // archivePath: an SQLite file's path or a database server's URI (see OpenArchive).
    LiveArchiveWriter(std::string archivePath, std::string sourceName, FailureHandler onFailure,
                      LiveArchiveOptions options = {});
    // Stores what waits and ends the thread.
    ~LiveArchiveWriter();
    LiveArchiveWriter(const LiveArchiveWriter&) = delete;

    // The source's name for a connection to endpoint ("host:port") begun at startMs (since
    // 1970, UTC): "live host:port from YYYY-MM-DD HH:MM:SS".
    static constexpr int kBackgroundNice = 10;

    static std::string SourceName(const std::string& endpoint, std::int64_t startMs);

    LiveArchiveWriter& operator=(const LiveArchiveWriter&) = delete;

    // One frame body as it came; copied.
    void Add(ByteView body);
    // Stores every frame added so far, marks the source complete and ends the thread; the
    // frames added later are dropped. Waits for the last transaction.
    void Finish();

    LiveArchiveCounts Counts() const;
    const std::string& SourceName() const { return sourceName_; }

private:
    void Run();
    bool Open();
    void Fail(const std::string& message);

    std::string archivePath_;
    std::string sourceName_;
    FailureHandler onFailure_;
    LiveArchiveOptions options_;

    std::unique_ptr<TelemetryArchive> archive_; // the writer thread's own connection
    std::int64_t sourceId_ = 0;
    std::uint64_t nextPlace_ = 0;
    std::string lastFailure_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Bytes> queue_;
    bool finishing_ = false;
    LiveArchiveCounts counts_;
    std::thread thread_; // last: starts when the rest is there
};

} // namespace velkor
