#include "LiveTestSupport.h"

#include "LoopbackPort.h"

#include "intake/KissFrameEncoding.h"

#include <QTest>

#include <fstream>
#include <stdexcept>

namespace velkor::test {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    // qWaitFor runs events until done returns true or the timeout ends, and returns the last
    // result of done.
    return QTest::qWaitFor(done, timeoutMs);
}

ScriptServer::ScriptServer(quint16 port) {
    if (!server_.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen on 127.0.0.1: " + server_.errorString().toStdString());
}

QTcpSocket* ScriptServer::NextClient(int timeoutMs) {
    // Returns nullptr on a timeout, which callers assert against.
    if (!WaitUntil([this] { return server_.hasPendingConnections(); }, timeoutMs))
        return nullptr;
    return server_.nextPendingConnection();
}

Bytes Join(std::initializer_list<ByteView> pieces) {
    Bytes out;
    for (const ByteView piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

Bytes Kiss(std::initializer_list<Bytes> bodies) {
    Bytes out;
    for (const Bytes& body : bodies)
        AppendKissFrame(out, body);
    return out;
}

void Send(QTcpSocket& client, ByteView bytes) {
    client.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // flush pushes the bytes to the socket now instead of on a later turn of the event loop.
    client.flush();
}

quint16 UnusedPort() {
    return UnusedLoopbackPort();
}

Endpoint Loopback(quint16 port) {
    return {"127.0.0.1", port};
}

std::uint64_t PeakResidentBytes() {
    // Reads VmHWM, the peak resident size in kB, and returns it in bytes, or 0 if the key is
    // missing.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        // Skips the rest of the line, up to 4096 characters, so the next read gets the next key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

} // namespace velkor::test
