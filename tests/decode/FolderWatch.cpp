/*
 * Watches a folder for newly created entries through an inotify descriptor opened once in the
 * constructor and closed by the destructor.
 */
#include "FolderWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace velkor::test {

FolderWatch::FolderWatch(const std::filesystem::path& folder)
    : fd_(::inotify_init1(IN_CLOEXEC)) {
    // When the watch cannot be added, the descriptor is dropped and fd_ stays -1, so
    // WaitForNewFile answers false at once.
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::WaitForNewFile(int timeoutMs) const {
    if (fd_ < 0)
        return false;
    pollfd created{fd_, POLLIN, 0};
    // The queued event is never read, so once a file has appeared every later call returns true at
    // once.
    return ::poll(&created, 1, timeoutMs) == 1;
}

} // namespace velkor::test
