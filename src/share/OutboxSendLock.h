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
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::unique_ptr<OutboxSendLock> lock; // when Taken
        std::string failure;                  // when Failed: why; the caller may send all the same
    };

    // Tries once, without waiting.
    static Attempt TryTake(const std::string& outboxPath);
    ~OutboxSendLock();
    OutboxSendLock(const OutboxSendLock&) = delete;
    OutboxSendLock& operator=(const OutboxSendLock&) = delete;

private:
    explicit OutboxSendLock(int fd)
        : fd_(fd) {}
    int fd_;
};

} // namespace velkor
