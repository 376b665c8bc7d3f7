#pragma once

#include <filesystem>

namespace velkor::test {

// Tells the moment a file is made in a folder (inotify), so that a test can stop a process
// right when it has begun writing an output rather than after a guessed pause.
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits until something is made in the folder after the watch began; false when nothing
    // was within timeoutMs (or the watch could not be set up).
    bool WaitForNewFile(int timeoutMs) const;

private:
    int fd_ = -1;
};

} // namespace velkor::test
