#pragma once

#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace velkor::server {

// SIGTERM and SIGINT, taken on a thread of their own: the server's threads never see them,
// and the stop runs as ordinary code (closing the listening socket, answering what is being
// served, committing the last batch), not in a signal handler. Make it before any other
// thread, which then inherits the blocked signals.
class StopSignals {
public:
    // onStop runs on the signals' thread with the signal's number, once.
    explicit StopSignals(std::function<void(int signal)> onStop);
    // Ends the thread; onStop does not run when no signal came.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that came, 0 while none did.
    int Received() const;

private:
    void Wait();

    sigset_t signals_{};
    std::function<void(int)> onStop_;
    mutable std::mutex mutex_;
    int received_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace velkor::server
