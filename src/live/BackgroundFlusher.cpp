/*
 * Runs fdatasync on a worker thread that the constructor starts. Request queues a duplicate of the
 * caller's descriptor under the mutex and wakes Run. Run takes entries in order, syncs and closes
 * each outside the lock, and keeps only the latest failure for TakeFailure. The destructor sets
 * stopping_, and Run returns only once the queue is empty.
 */
#include "live/BackgroundFlusher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velkor {

BackgroundFlusher::BackgroundFlusher()
    : thread_([this] { Run(); }) {}

BackgroundFlusher::~BackgroundFlusher() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundFlusher::Request(int fd, const std::string& path) {
    {
        const std::lock_guard lock(mutex_);
        // A file already waiting for its flush needs no second one: it flushes everything.
        if (!pending_.empty() && pending_.back().path == path)
            return;
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            failure_ = path + ": cannot flush (" + std::strerror(errno) + ")";
            return;
        }
        pending_.push_back({copy, path});
    }
    wake_.notify_one();
}

std::string BackgroundFlusher::TakeFailure() {
    const std::lock_guard lock(mutex_);
    std::string failure;
    failure.swap(failure_);
    return failure;
}

void BackgroundFlusher::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty())
            return; // stopping, and nothing is left to flush
        const Pending next = pending_.front();
        pending_.erase(pending_.begin());
        lock.unlock();
        const int result = ::fdatasync(next.fd);
        // errno is kept before close can change it.
        const int error = errno;
        ::close(next.fd);
        lock.lock();
        if (result != 0)
            failure_ = next.path + ": cannot flush (" + std::strerror(error) + ")";
    }
}

} // namespace velkor
