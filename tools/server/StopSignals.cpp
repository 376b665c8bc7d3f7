#include "StopSignals.h"

#include <pthread.h>
#include <utility>

namespace velkor::server {

StopSignals::StopSignals(std::function<void(int signal)> onStop)
    : onStop_(std::move(onStop)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread([this] { Wait(); });
}

StopSignals::~StopSignals() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    // The thread waits in sigwait: a signal to it alone wakes it, and it sees it is ending.
    if (Received() == 0)
        pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

int StopSignals::Received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

void StopSignals::Wait() {
    int signal = 0;
    while (sigwait(&signals_, &signal) != 0) {
    }
    {
        const std::lock_guard lock(mutex_);
        if (ending_)
            return;
        received_ = signal;
    }
    onStop_(signal);
}

} // namespace velkor::server
