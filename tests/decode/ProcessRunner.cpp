/*
 * Runs a program as a child process and collects what it writes. The child's standard output and
 * error go into two pipes, and it may get a working directory, a file as standard input and a
 * file-size limit before exec. The parent first calls the optional callback with the child's pid.
 * It then reads both pipes until each reaches end of file, and only after that reaps the child.
 * That gives the exit status or the ending signal, plus the peak memory use.
 */
#include "ProcessRunner.h"
#include "BuildPaths.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkor::test {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe MakePipe() {
    std::array<int, 2> fds{};
    if (::pipe(fds.data()) != 0)
        throw std::runtime_error("pipe failed");
    return {fds[0], fds[1]};
}

// Runs only in the forked child. A setup failure exits with 126 and a failed exec with 127, and
// the parent sees these as the exit status.
[[noreturn]] void ExecChild(const std::string& program, const std::vector<std::string>& arguments,
                            const ProcessSettings& settings, Pipe out, Pipe err) {
    ::dup2(out.write, STDOUT_FILENO);
    ::dup2(err.write, STDERR_FILENO);
    // After the dup2 calls only descriptors 1 and 2 hold the pipes' write ends, so the parent's
    // reads reach end of file once the child exits.
    for (const int fd : {out.read, out.write, err.read, err.write})
        ::close(fd);
    // chdir comes first, so a relative standardInput path is resolved inside the working
    // directory.
    if (!settings.workingDirectory.empty() && ::chdir(settings.workingDirectory.c_str()) != 0)
        ::_exit(126);
    if (!settings.standardInput.empty()) {
        const int in = ::open(settings.standardInput.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0)
            ::_exit(126);
        ::close(in);
    }
    // A test that ends a process by SIGQUIT or SIGXFSZ finds no core file among its outputs.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (settings.fileSizeLimit) {
        const rlimit limit{*settings.fileSizeLimit, *settings.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of killing
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs a null-terminated argv whose first entry is the program itself.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Reads both streams together, so a child that fills one pipe never blocks on it.
void Drain(int outFd, int errFd, ProcessResult& result) {
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    std::array<char, 1 << 16> buffer{};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll ignores negative descriptors, so a stream set to -1 drops out. A hang-up also
            // sets revents, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessSettings& settings, const WhileRunning& whileRunning) {
    const Pipe out = MakePipe();
    const Pipe err = MakePipe();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        ExecChild(program, arguments, settings, out, err);
    ::close(out.write);
    ::close(err.write);
    if (whileRunning)
        whileRunning(child);

    ProcessResult result;
    Drain(out.read, err.read, result);
    int status = 0;
    rusage usage{};
    // wait4 is retried on EINTR and fills in the child's resource usage.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // On Linux ru_maxrss is given in kilobytes.
    result.peakKilobytes = usage.ru_maxrss;
    // exitStatus is -1 when a signal ended the child, and signal is 0 when it exited normally.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

ProcessResult RunDecoder(const std::vector<std::string>& arguments, const ProcessSettings& settings,
                         const WhileRunning& whileRunning) {
    return RunProcess(velkor::build::decodeProgram, arguments, settings, whileRunning);
}

} // namespace velkor::test
