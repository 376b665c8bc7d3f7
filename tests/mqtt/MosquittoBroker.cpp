/*
 * Runs a real Mosquitto broker as a child process for the tests. The constructor picks a free
 * loopback port, writes a configuration (and a password file when a user is given) to the scratch
 * folder, and starts the broker. Start forks mosquitto with its output going to broker.log and
 * polls the port until it accepts. Stop, Freeze and Thaw signal the child recorded in process_,
 * which is -1 whenever no broker runs. The destructor thaws before stopping, because a stopped
 * process does not act on SIGTERM and waitpid would block.
 */
#include "MosquittoBroker.h"

#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velkor::test {
namespace {

using namespace std::chrono_literals;

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// True only if a TCP connection to the port succeeds right now; the socket is closed at once, so
// each probe is a brief connect and disconnect.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Runs the program with its arguments in a child and waits for it; an exec failure exits with 127,
// so any nonzero exit or any end by a signal throws.
void RunQuietly(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " failed");
}

} // namespace

int FreePort() {
    return UnusedLoopbackPort();
}

MosquittoBroker::MosquittoBroker(const std::string& user, const std::string& password)
    : port_(FreePort()) {
    // Both programs must be executable before anything is written, so a missing install fails with
    // a hint rather than with a fork that exits 127.
    for (const char* program : {VELKOR_MOSQUITTO, VELKOR_MOSQUITTO_PASSWD})
        if (::access(program, X_OK) != 0)
            throw std::runtime_error(std::string("no ") + program +
                                     ": scripts/install-deps installs mosquitto");
    std::string config =
        "listener " + std::to_string(port_) + " 127.0.0.1\n" +
        "persistence false\nlog_dest stderr\nlog_type all\n"
        // As root it would turn into the user "mosquitto", who cannot read the scratch folder.
        "user root\n";
    if (user.empty()) {
        config += "allow_anonymous true\n";
    } else {
        // Creates an empty passwords file, which mosquitto_passwd -b then fills with the entry for
        // the user.
        const std::string passwords = folder_.Write("passwords", std::string());
        RunQuietly(VELKOR_MOSQUITTO_PASSWD, {"-b", passwords, user, password});
        config += "allow_anonymous false\npassword_file " + passwords + "\n";
    }
    folder_.Write("mosquitto.conf", config);
    Start();
}

MosquittoBroker::~MosquittoBroker() {
    Thaw();
    Stop();
}

void MosquittoBroker::Start() {
    // A second broker would fail on the port in use, and the first one, no longer known
    // here, would outlive the test.
    if (process_ >= 0)
        return;
    const std::string config = folder_ / "mosquitto.conf";
    const std::string log = folder_ / "broker.log";
    process_ = ::fork();
    if (process_ == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execl(VELKOR_MOSQUITTO, VELKOR_MOSQUITTO, "-c", config.c_str(), nullptr);
        ::_exit(127);
    }
    // Polls up to 100 times at 50 ms intervals, about 5 s, and returns as soon as the port
    // accepts; a child that has already exited is reaped and its log thrown, so a bad
    // configuration is reported at once rather than after the timeout.
    for (int i = 0; i < 100; ++i) {
        if (Accepts(port_))
            return;
        int status = 0;
        if (::waitpid(process_, &status, WNOHANG) == process_) {
            process_ = -1;
            throw std::runtime_error("mosquitto ended at its start: " + Log());
        }
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("mosquitto takes no connections on port " + std::to_string(port_) + ": " +
                             Log());
}

void MosquittoBroker::Stop() {
    if (process_ < 0)
        return;
    ::kill(process_, SIGTERM);
    int status = 0;
    ::waitpid(process_, &status, 0);
    // Resetting to -1 lets Start run again and makes the destructor's later Stop do nothing.
    process_ = -1;
}

void MosquittoBroker::Freeze() {
    if (process_ >= 0)
        ::kill(process_, SIGSTOP);
}

void MosquittoBroker::Thaw() {
    if (process_ >= 0)
        ::kill(process_, SIGCONT);
}

} // namespace velkor::test
