#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velkor::server {

// The server's connections, each served on one of a fixed number of threads. The library's
// own pool queues every accepted connection without a limit, so a flood of clients would
// cost an open socket and memory each; here the accepting thread waits while every thread
// has a connection, and the clients beyond them wait in the system's listen queue (and are
// refused by it when that is full) until one ends. A silent client holds its thread only as
// long as the server's read timeout.
class BoundedTaskQueue : public httplib::TaskQueue {
public:
    explicit BoundedTaskQueue(std::size_t threads);
    ~BoundedTaskQueue() override;
    BoundedTaskQueue(const BoundedTaskQueue&) = delete;
    BoundedTaskQueue& operator=(const BoundedTaskQueue&) = delete;

    // Waits while every thread is busy.
    void enqueue(std::function<void()> task) override;
    // Serves what was taken, then ends the threads.
    void shutdown() override;

private:
    void Work();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable room_;
    std::deque<std::function<void()>> tasks_;
    std::size_t busy_ = 0; // tasks taken and not finished, queued ones too
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

} // namespace velkor::server
