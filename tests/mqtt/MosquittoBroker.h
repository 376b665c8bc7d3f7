#pragma once

#include "ScratchFolder.h"

#include <string>
#include <sys/types.h>

namespace velkor::test {

// A real Mosquitto broker on 127.0.0.1, at a port picked free when it is made, with its own
// configuration and log in a scratch folder. Anonymous clients are welcome unless a user is
// given, whose password then is the only way in. Stopped (SIGTERM) when the test ends.
class MosquittoBroker {
public:
    MosquittoBroker(const std::string& user = {}, const std::string& password = {});
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    int Port() const { return port_; }
    std::string Where() const { return "127.0.0.1:" + std::to_string(port_); }

    // Starts it again after Stop, on the same port, and waits until it takes connections;
    // nothing while it runs.
    void Start();
    // Ends it with SIGTERM and waits for it: its clients see their connections closed.
    void Stop();
    // Holds it (SIGSTOP) or lets it go on (SIGCONT): a broker that is there but answers nothing.
    void Freeze();
    void Thaw();
    // Its log so far, for a failed test's message.
    std::string Log() const { return folder_.Read("broker.log"); }

private:
    ScratchFolder folder_;
    int port_ = 0;
    pid_t process_ = -1;
};

// A port on 127.0.0.1 where nothing listens (at the moment it is asked).
int FreePort();

} // namespace velkor::test
