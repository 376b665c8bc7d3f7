#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkor {

// Flushes files to the disk (fdatasync) on a thread of its own, as soon as it can after each
// request, so that the thread that writes them (the window's) never waits for the disk. A
// burst of frames to one file costs one flush at a time, not one per frame. The destructor
// flushes what is still pending.
class BackgroundFlusher {
public:
    BackgroundFlusher();
    ~BackgroundFlusher();
    BackgroundFlusher(const BackgroundFlusher&) = delete;
    BackgroundFlusher& operator=(const BackgroundFlusher&) = delete;

    // Asks for fd's file, named path in messages, to be flushed; fd may be closed right after.
    void Request(int fd, const std::string& path);
    // The last flush that failed, as one line naming the file, once; else the empty text.
    std::string TakeFailure();

private:
    struct Pending {
        int fd; // our own duplicate
        std::string path;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> pending_;
    bool stopping_ = false;
    std::string failure_;
    std::thread thread_;
};

} // namespace velkor
