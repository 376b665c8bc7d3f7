#pragma once

#include "ScratchFolder.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace velkor::test {

// velkor24-server as a process of its own, listening on 127.0.0.1 at a port the system picks
// (read back from its --port-file), its standard error going to a file in the folder.
class ServerProcess {
public:
    // Starts the server with --archive archive and the extra arguments, and waits until it
    // listens; throws with its standard error when it ends before.
    ServerProcess(const ScratchFolder& folder, const std::string& archive,
                  const std::vector<std::string>& arguments = {});
    // Kills a server still running.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Id() const { return id_; }
    // Sends signal and waits for the end: the exit status, or 128 + the signal that ended it.
    int Stop(int signal);
    // Everything written to standard error so far.
    std::string Errors() const;
    // Whether standard error holds text within a few seconds (a line is written after the
    // answer it tells of has gone out).
    bool ErrorsShow(const std::string& text) const;

private:
    std::string errorsPath_;
    pid_t id_ = -1;
    int port_ = 0;
};

} // namespace velkor::test
