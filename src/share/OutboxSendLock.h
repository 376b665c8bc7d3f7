#pragma once

#include <memory>
#include <string>

namespace velkor {

// Which of the programs sharing one outbox sends from it: the window and a decoder, or two
// decoders, queue into the same file, and if both sent, each would post the same frames. The
// sender holds an exclusive lock on a file beside the outbox (PATH.lock) for as long as it
// runs; the system lets it go when the process ends, a kill -9 included, so another program
// can take over at once.
class OutboxSendLock {
public:
    enum class Outcome { Taken, HeldElsewhere, Failed };

    // Tries once, without waiting. On Failed, failure says why (the lock file could not be
    // opened or locked); the caller may send all the same.
    static std::unique_ptr<OutboxSendLock> TryTake(const std::string& outboxPath, Outcome& outcome,
                                                   std::string& failure);
    ~OutboxSendLock();
    OutboxSendLock(const OutboxSendLock&) = delete;
    OutboxSendLock& operator=(const OutboxSendLock&) = delete;

private:
    explicit OutboxSendLock(int fd)
        : fd_(fd) {}
    int fd_;
};

} // namespace velkor
