#include "share/OutboxSendLock.h"

#include "model/FileTypeText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {

OutboxSendLock::Attempt OutboxSendLock::TryTake(const std::string& outboxPath) {
    const std::string path = outboxPath + ".lock";
    // Never through a link, and only a plain file: the lock is opened for writing beside a
    // file that other users' programs may not touch.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return {Outcome::Failed, nullptr,
                "cannot open the outbox's lock " + path + ": " + std::strerror(errno)};
    struct stat found {};
    if (::fstat(fd, &found) != 0 || !S_ISREG(found.st_mode)) {
        ::close(fd);
        return {Outcome::Failed, nullptr,
                "cannot use the outbox's lock " + path + ": it is " + FileTypeText(found.st_mode)};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return {Outcome::HeldElsewhere, nullptr, {}};
        return {Outcome::Failed, nullptr,
                "cannot lock the outbox's lock " + path + ": " + std::strerror(error)};
    }
    return {Outcome::Taken, std::unique_ptr<OutboxSendLock>(new OutboxSendLock(fd)), {}};
}

OutboxSendLock::~OutboxSendLock() {
    ::close(fd_);
}

} // namespace velkor
