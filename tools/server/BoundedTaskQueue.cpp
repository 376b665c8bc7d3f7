/*
 * Runs HTTP connection tasks on a fixed set of worker threads, and enqueue blocks its caller while
 * capacity_ tasks are queued or running. enqueue and Work share tasks_ and busy_ under mutex_.
 * work_ wakes a worker for a new task or for shutdown, and room_ wakes a blocked enqueue once a
 * task finishes.
 */
#include "BoundedTaskQueue.h"

#include <utility>

namespace velkor::server {

BoundedTaskQueue::BoundedTaskQueue(std::size_t threads)
    : capacity_(threads > 0 ? threads : 1) {
    threads_.reserve(capacity_);
    for (std::size_t i = 0; i < capacity_; ++i)
        threads_.emplace_back([this] { Work(); });
}

BoundedTaskQueue::~BoundedTaskQueue() {
    shutdown();
}

void BoundedTaskQueue::enqueue(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return busy_ < capacity_; });
    ++busy_;
    tasks_.push_back(std::move(task));
    work_.notify_one();
}

void BoundedTaskQueue::shutdown() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void BoundedTaskQueue::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        {
            const std::lock_guard lock(mutex_);
            --busy_;
        }
        room_.notify_one();
    }
}

} // namespace velkor::server
