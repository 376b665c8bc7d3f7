#include "export/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velkor {

struct OutputFile::EarlierFile {
    mode_t mode;
    uid_t owner;
    gid_t group;
};

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;

// The temporary files in flight, for a signal handler: a fixed table of plain buffers,
// since a handler may neither allocate nor take locks. A slot is Free, being Filled by the
// thread that claimed it, or Armed: only armed slots are removed. An output whose path is
// too long or that finds the table full is written all the same, just not cleaned up by a
// signal.
constexpr int kSignalSlots = 16;
constexpr std::size_t kSlotPathSize = 4096;
enum SlotState : int { kFree, kFilled, kArmed };

struct TemporarySlot {
    std::atomic<int> state{kFree};
    char path[kSlotPathSize];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

TemporarySlot g_temporarySlots[kSignalSlots];

int ArmSignalSlot(const std::string& path) {
    if (path.size() >= kSlotPathSize)
        return -1;
    for (int i = 0; i < kSignalSlots; ++i) {
        int expected = kFree;
        if (g_temporarySlots[i].state.compare_exchange_strong(expected, kFilled)) {
            std::memcpy(g_temporarySlots[i].path, path.c_str(), path.size() + 1);
            g_temporarySlots[i].state.store(kArmed);
            return i;
        }
    }
    return -1;
}

// The signals that end a process by default and whose handler removes the temporary files
// first: the user's and the system's requests to stop, and the two a write itself brings
// about, SIGPIPE (a reader of standard output gone, as with "| head") and SIGXFSZ (the
// file size limit reached).
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kTerminationSignals)
        sigaddset(&signals, signal);
    return signals;
}

// Creates a temporary file from the template in path and arms a slot for it, with the
// termination signals held back in between: a signal then finds the file in the table.
int CreateTemporary(std::string& path, int& slot) {
    const sigset_t termination = TerminationSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &termination, &previous);
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    const int error = errno;
    slot = fd < 0 ? -1 : ArmSignalSlot(path);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return fd;
}

void FreeSignalSlot(int slot) noexcept {
    if (slot >= 0)
        g_temporarySlots[slot].state.store(kFree);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The descriptor a name stands for: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N.
std::optional<int> DescriptorNumber(std::string_view target) {
    if (target == "/dev/stdout")
        return STDOUT_FILENO;
    if (target == "/dev/stderr")
        return STDERR_FILENO;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (target.substr(0, folder.size()) != folder)
            continue;
        const std::string_view digits = target.substr(folder.size());
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        int number = 0;
        for (const char digit : digits)
            number = number * 10 + (digit - '0');
        return number;
    }
    return std::nullopt;
}

void RemoveAndDie(int signal) {
    RemoveTemporaryOutputsOnSignal();
    // The handler was installed with SA_RESETHAND, so the signal's default action is back:
    // raised again, it ends the process as if no handler had been there.
    ::raise(signal);
}

} // namespace

OutputFile::~OutputFile() {
    Abandon();
}

OutputFile::OutputFile(OutputFile&& other) noexcept {
    *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Abandon();
        name_ = std::move(other.name_);
        file_ = std::move(other.file_);
        temporary_ = std::move(other.temporary_);
        fd_ = std::exchange(other.fd_, -1);
        ownsFd_ = std::exchange(other.ownsFd_, false);
        signalSlot_ = std::exchange(other.signalSlot_, -1);
        buffer_ = std::move(other.buffer_);
        failure_ = std::move(other.failure_);
        failureError_ = std::exchange(other.failureError_, 0);
        other.Reset();
    }
    return *this;
}

std::optional<std::string> OutputFile::Open(const std::string& target) {
    Abandon();
    name_ = target;
    if (const std::optional<int> number = DescriptorNumber(target)) {
        const int fd = ::fcntl(*number, F_DUPFD_CLOEXEC, 3);
        return fd < 0 ? Fail(errno) : OpenInPlace(fd, true);
    }

    struct stat entry {};
    if (::lstat(target.c_str(), &entry) != 0)
        return errno == ENOENT ? OpenReplacement(target, nullptr) : Fail(errno);
    if (S_ISLNK(entry.st_mode)) {
        struct stat linked {};
        // A link that leads nowhere is replaced like a name not yet taken.
        if (::stat(target.c_str(), &linked) != 0)
            return errno == ENOENT ? OpenReplacement(target, nullptr) : Fail(errno);
        if (S_ISREG(linked.st_mode)) {
            char* const resolved = ::realpath(target.c_str(), nullptr);
            if (resolved == nullptr)
                return Fail(errno);
            const std::string file(resolved);
            std::free(resolved);
            const EarlierFile earlier{linked.st_mode, linked.st_uid, linked.st_gid};
            return OpenReplacement(file, &earlier);
        }
        entry = linked;
    }
    if (S_ISREG(entry.st_mode)) {
        const EarlierFile earlier{entry.st_mode, entry.st_uid, entry.st_gid};
        return OpenReplacement(target, &earlier);
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? Fail(errno) : OpenInPlace(fd, true);
}

std::optional<std::string> OutputFile::OpenStandardOutput() {
    Abandon();
    name_ = "standard output";
    // Whatever the process printed through stdio goes first.
    if (std::fflush(stdout) != 0)
        return Fail(errno != 0 ? errno : EIO);
    return OpenInPlace(STDOUT_FILENO, false);
}

std::optional<std::string> OutputFile::OpenAppending(const std::string& target) {
    struct stat entry {};
    if (DescriptorNumber(target) || (::stat(target.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)))
        return Open(target);
    Abandon();
    name_ = target;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
    return fd < 0 ? Fail(errno) : OpenInPlace(fd, true);
}

std::optional<std::string> OutputFile::OpenReplacement(const std::string& file, const EarlierFile* earlier) {
    // The temporary file sits beside the file it replaces, so the rename never crosses file systems.
    file_ = file;
    temporary_ = file + ".XXXXXX";
    const int fd = CreateTemporary(temporary_, signalSlot_);
    if (fd < 0) {
        temporary_.clear();
        return Fail(errno);
    }
    fd_ = fd;
    ownsFd_ = true;

    if (earlier != nullptr && (earlier->owner != ::geteuid() || earlier->group != ::getegid())) {
        if (::fchown(fd, earlier->owner, earlier->group) != 0) {
            // Only a privileged user may give a file away; the replacement is then the writer's.
        }
    }
    // mkstemp creates the file for its owner only; an output gets the rights it had, or the usual ones.
    const mode_t mode = earlier != nullptr ? (earlier->mode & 0777) : (0666 & ~CurrentUmask());
    if (::fchmod(fd, mode) != 0)
        return Fail(errno);
    return std::nullopt;
}

std::optional<std::string> OutputFile::OpenInPlace(int fd, bool owned) {
    fd_ = fd;
    ownsFd_ = owned;
    return std::nullopt;
}

std::optional<std::string> OutputFile::Write(std::string_view bytes) {
    if (failure_)
        return failure_;
    if (fd_ < 0)
        return Fail(EBADF);
    if (buffer_.size() + bytes.size() <= kBufferSize) {
        if (buffer_.capacity() < kBufferSize)
            buffer_.reserve(kBufferSize);
        buffer_.append(bytes);
        return std::nullopt;
    }
    if (auto failure = WriteGathered())
        return failure;
    if (bytes.size() < kBufferSize) {
        buffer_.append(bytes);
        return std::nullopt;
    }
    return WriteAll(fd_, bytes) ? std::nullopt : Fail(errno);
}

std::optional<std::string> OutputFile::Flush() {
    if (failure_)
        return failure_;
    if (fd_ < 0)
        return Fail(EBADF);
    return WriteGathered();
}

std::optional<std::string> OutputFile::WriteGathered() {
    if (!WriteAll(fd_, buffer_))
        return Fail(errno);
    buffer_.clear();
    return std::nullopt;
}

std::optional<std::string> OutputFile::Commit() {
    if (failure_)
        return failure_;
    if (fd_ < 0)
        return Fail(EBADF);
    if (auto failure = WriteGathered())
        return failure;
    if (temporary_.empty()) {
        if (ownsFd_ && ::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
            return Fail(errno);
        Reset();
        return std::nullopt;
    }
    if (::fsync(fd_) != 0)
        return Fail(errno);
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR)
        return Fail(errno);
    if (::rename(temporary_.c_str(), file_.c_str()) != 0)
        return Fail(errno);
    FreeSignalSlot(signalSlot_);
    Reset();
    return std::nullopt;
}

void OutputFile::Abandon() noexcept {
    Close();
    Reset();
}

std::optional<std::string> OutputFile::Fail(int error) {
    Close();
    failure_ = "cannot write " + name_ + ": " + std::strerror(error);
    failureError_ = error;
    return failure_;
}

// Closes the descriptor if it is ours and removes a temporary file; the name and a
// failure stay for the messages.
void OutputFile::Close() noexcept {
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
    fd_ = -1;
    ownsFd_ = false;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    // Freed only after the unlink: a signal in between unlinks a name that is gone, harmlessly.
    FreeSignalSlot(std::exchange(signalSlot_, -1));
    temporary_.clear();
    buffer_.clear();
}

void OutputFile::Reset() noexcept {
    name_.clear();
    file_.clear();
    temporary_.clear();
    fd_ = -1;
    ownsFd_ = false;
    signalSlot_ = -1;
    buffer_.clear();
    failure_.reset();
    failureError_ = 0;
}

void RemoveTemporaryOutputsOnSignal() noexcept {
    for (TemporarySlot& slot : g_temporarySlots)
        if (slot.state.load() == kArmed)
            ::unlink(slot.path);
}

void InstallTemporaryOutputCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveAndDie;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = TerminationSignals();
    for (const int signal : kTerminationSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

} // namespace velkor
