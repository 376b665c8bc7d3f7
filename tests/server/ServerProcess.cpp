/*
 * Runs the server program as a child process and follows it by pid. The constructor forks, and the
 * child execs the program with standard output discarded and standard error sent to a file. The
 * parent then polls a port file until it holds a number, the child ends, or 10 s pass. Stop
 * signals and reaps the child and sets id_ to -1, which the destructor checks before killing.
 */
#include "ServerProcess.h"
#include "BuildPaths.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velkor::test {
namespace {

// Runs only in the forked child; the error file is truncated, so Errors shows this run's output
// alone.
[[noreturn]] void Exec(const std::vector<std::string>& arguments, const std::string& errorsPath) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs a null-terminated argv; if it returns, the child exits 127.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// A normal exit gives its code and a death by signal gives 128 + signal, so SIGKILL (9) gives 137.
int StatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

ServerProcess::ServerProcess(const ScratchFolder& folder, const std::string& archive,
                             const std::vector<std::string>& arguments)
    : errorsPath_(folder / "server-errors.txt") {
    const std::string portFile = folder / "server-port";
    std::vector<std::string> all = {velkor::build::serverProgram,
                                    "--archive",
                                    archive,
                                    "--listen",
                                    "127.0.0.1:0",
                                    "--port-file",
                                    portFile};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // Removed first so that a port file left by an earlier server in this folder is not read as
    // this one's port.
    std::filesystem::remove(portFile);
    id_ = ::fork();
    if (id_ < 0)
        throw std::runtime_error("fork failed");
    if (id_ == 0)
        Exec(all, errorsPath_);
    // 400 tries 25 ms apart make the 10 s the message reports; reading fails while the file is
    // absent or holds no number yet.
    for (int wait = 0; wait < 400; ++wait) {
        std::ifstream in(portFile);
        if (in >> port_)
            return;
        int status = 0;
        // WNOHANG reaps only a child that has already ended; id_ = -1 then keeps Stop and the
        // destructor off a reaped pid.
        if (::waitpid(id_, &status, WNOHANG) == id_) {
            id_ = -1;
            throw std::runtime_error("the server ended with " + std::to_string(StatusOf(status)) + ": " +
                                     Errors());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("the server did not listen within 10 s: " + Errors());
}

ServerProcess::~ServerProcess() {
    if (id_ > 0)
        Stop(SIGKILL);
}

int ServerProcess::Stop(int signal) {
    ::kill(id_, signal);
    int status = 0;
    ::waitpid(id_, &status, 0);
    id_ = -1;
    return StatusOf(status);
}

std::string ServerProcess::Errors() const {
    std::ifstream in(errorsPath_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace velkor::test

namespace velkor::test {

// 200 rereads of the whole file 10 ms apart, about 2 s.
bool ServerProcess::ErrorsShow(const std::string& text) const {
    for (int wait = 0; wait < 200; ++wait) {
        if (Errors().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace velkor::test
