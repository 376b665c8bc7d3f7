#pragma once

#include "ProcessRunner.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace velkor::test {

// RunProcess for a program that must not hang: one still running after limit is killed
// (ProcessResult::signal is then SIGKILL), so the test ends and fails instead of waiting.
inline ProcessResult RunWithin(std::chrono::seconds limit, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const WhileRunning& whileRunning = {}) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog;
    const ProcessResult result = RunProcess(program, arguments, {}, [&](int processId) {
        watchdog = std::thread([&, processId] {
            std::unique_lock lock(mutex);
            if (!ended.wait_for(lock, limit, [&] { return done; }))
                ::kill(processId, SIGKILL);
        });
        if (whileRunning)
            whileRunning(processId);
    });
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    if (watchdog.joinable())
        watchdog.join();
    return result;
}

} // namespace velkor::test
