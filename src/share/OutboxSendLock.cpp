#include "share/OutboxSendLock.h"

#include "model/FileTypeText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {

std::unique_ptr<OutboxSendLock> OutboxSendLock::TryTake(const std::string& outboxPath, Outcome& outcome,
                                                        std::string& failure) {
    const std::string path = outboxPath + ".lock";
    // Never through a link, and only a plain file: the lock is opened for writing beside a
    // file that other users' programs may not touch.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        outcome = Outcome::Failed;
        failure = "cannot open the outbox's lock " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat found {};
    if (::fstat(fd, &found) != 0 || !S_ISREG(found.st_mode)) {
        ::close(fd);
        outcome = Outcome::Failed;
        failure = "cannot use the outbox's lock " + path + ": it is " + FileTypeText(found.st_mode);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        outcome = error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Failed;
        if (outcome == Outcome::Failed)
            failure = "cannot lock the outbox's lock " + path + ": " + std::strerror(error);
        return nullptr;
    }
    outcome = Outcome::Taken;
    return std::unique_ptr<OutboxSendLock>(new OutboxSendLock(fd));
}

OutboxSendLock::~OutboxSendLock() {
    ::close(fd_);
}

} // namespace velkor
