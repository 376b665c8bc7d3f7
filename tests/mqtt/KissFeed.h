#pragma once

#include "TestBeacons.h"

#include <string>

namespace velkor::test {

// A KISS TCP server on 127.0.0.1 (a port the system picks) that sends the test's frames
// when the test says so, to the decoder that connected to it.
class KissFeed {
public:
    KissFeed();
    ~KissFeed();
    KissFeed(const KissFeed&) = delete;
    KissFeed& operator=(const KissFeed&) = delete;

    std::string Where() const { return "127.0.0.1:" + std::to_string(port_); }
    // Sends the bytes to the client, taking its connection first (waits at most 5 s for it).
    void Send(const Bytes& bytes);

private:
    int port_ = 0;
    int listener_ = -1;
    int client_ = -1;
};

} // namespace velkor::test
