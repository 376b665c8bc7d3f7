#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velkor::test {

// One request as the test server read it.
struct SidsRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    QByteArray body;
    std::int64_t atMs = 0; // when it was read whole, on the steady clock

    std::string Header(const std::string& lowerCaseName) const;
    // A form field of the body, decoded; empty when missing.
    std::string Field(const std::string& name) const;
    // The names of the form's fields in the order they came.
    std::vector<std::string> FieldNames() const;
};

// What the server answers one request.
struct ScriptedAnswer {
    int status = 201;
    std::string body;
    std::string retryAfter; // the Retry-After header, when not empty
    bool hang = false;      // never answer: the connection stays open and silent
};

// Answers the request with this number (0 for the first the server read).
using AnswerScript = std::function<ScriptedAnswer(std::size_t index, const SidsRequest& request)>;

// A SiDS server on 127.0.0.1 for the tests, on a thread of its own so that a test may block
// (wait for a process) while it answers: it records every request and answers as the script
// says (201 to everything without one). HTTP/1.1 with keep-alive, as a real server.
class SidsTestServer {
public:
    // Listens on a port the system picks, or on the one given.
    explicit SidsTestServer(AnswerScript script = {}, quint16 port = 0);
    ~SidsTestServer();
    SidsTestServer(const SidsTestServer&) = delete;
    SidsTestServer& operator=(const SidsTestServer&) = delete;

    quint16 Port() const { return port_; }
    // From now on requests are counted but not kept (a benchmark's hundred thousand).
    void ForgetRequests() { keep_ = false; }
    std::string Url(const std::string& path = "/api/telemetry/") const;
    std::vector<SidsRequest> Requests() const;
    std::size_t Count() const;

    // Called on the server's thread.
    ScriptedAnswer Record(SidsRequest request);

private:
    class Worker;

    AnswerScript script_;
    QThread thread_;
    Worker* worker_ = nullptr;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    std::vector<SidsRequest> requests_;
    std::size_t count_ = 0;
    std::atomic<bool> keep_{true};
};

// Milliseconds on the steady clock, as SidsRequest::atMs.
std::int64_t SteadyMs();

// Runs the event loop until done() holds or timeoutMs has passed; false on the timeout. Unlike
// QTest::qWaitFor, which sleeps 10 ms between looks, it never sleeps while events wait, so a
// request and its answer take as long as they would in the program.
bool Await(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace velkor::test
