/*
 * Runs a loopback HTTP server for tests on a QThread of its own. The Worker lives on that thread.
 * It owns the listening socket, gathers each connection's bytes in a per-socket buffer and cuts
 * out complete requests by their head and Content-Length. It hands each request to Record, which
 * numbers it under the mutex, keeps it while keeping is on and asks the script for the answer. The
 * test thread reads the results through Requests and Count under the same mutex, and Await lets a
 * test turn its own event loop until a condition holds.
 */
#include "SidsTestServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <stdexcept>

namespace velkor::test {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Polls done() on a 1 ms timer inside a local event loop, so queued events still run between
// looks. A single-shot timer ends the loop at timeoutMs, and one last call to done() decides the
// result.
bool Await(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

std::string SidsRequest::Header(const std::string& lowerCaseName) const {
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

namespace {

QList<QPair<QString, QString>> FormItems(const QByteArray& body) {
    // A form encodes blanks as "+"; QUrlQuery leaves "+" alone.
    QByteArray text = body;
    // The replacement comes before decoding, so an encoded %2B still comes out as a literal plus.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(text)).queryItems(QUrl::FullyDecoded);
}

} // namespace

std::string SidsRequest::Field(const std::string& name) const {
    // The first field with the name wins; a later duplicate is never returned.
    for (const auto& [key, value] : FormItems(body))
        if (key.toStdString() == name)
            return value.toStdString();
    return {};
}

std::vector<std::string> SidsRequest::FieldNames() const {
    std::vector<std::string> names;
    for (const auto& item : FormItems(body))
        names.push_back(item.first.toStdString());
    return names;
}

// Lives on the server's thread: the listening socket and the connections.
class SidsTestServer::Worker : public QObject {
public:
    explicit Worker(SidsTestServer& owner)
        : owner_(owner) {}

    quint16 Listen(quint16 port) {
        // The server is created here, on the worker's thread, so it and the sockets it hands out
        // belong to that thread.
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, port))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(*socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return server_->serverPort();
    }

private:
    void Read(QTcpSocket& socket) {
        // operator[] creates an empty buffer on a socket's first read. Bytes left over after a
        // complete request wait here for the next read.
        QByteArray& buffer = buffers_[&socket];
        buffer += socket.readAll();
        // Loops so that several requests arriving in one read are each answered, in order.
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            SidsRequest request;
            qsizetype length = 0;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> first = lines.front().trimmed().split(' ');
            request.method = first.value(0).toStdString();
            request.path = first.value(1).toStdString();
            // Lines after the first are headers. A repeated name keeps its last value, and lines
            // without a colon are skipped.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const std::string name = lines[i].left(colon).trimmed().toLower().toStdString();
                request.headers[name] = lines[i].mid(colon + 1).trimmed().toStdString();
            }
            // A missing or unreadable Content-Length gives 0, so the request has an empty body.
            length = QByteArray::fromStdString(request.Header("content-length")).toLongLong();
            // Waits for the whole body: with headEnd at 100 and a length of 20, 124 bytes must be
            // buffered.
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            request.atMs = SteadyMs();
            const ScriptedAnswer answer = owner_.Record(std::move(request));
            // A hanging answer is still recorded and counted, but nothing is written.
            if (!answer.hang)
                Answer(socket, answer);
        }
    }

    static void Answer(QTcpSocket& socket, const ScriptedAnswer& answer) {
        // Content-Length is always sent, so a keep-alive client knows where the answer ends.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
        reply +=
            "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        if (!answer.retryAfter.empty())
            reply += "Retry-After: " + QByteArray::fromStdString(answer.retryAfter) + "\r\n";
        reply += "\r\n" + QByteArray::fromStdString(answer.body);
        socket.write(reply);
    }

    SidsTestServer& owner_;
    QTcpServer* server_ = nullptr;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

SidsTestServer::SidsTestServer(AnswerScript script, quint16 port)
    : script_(std::move(script)) {
    worker_ = new Worker(*this);
    worker_->moveToThread(&thread_);
    thread_.start();
    // The thread must already run before this blocking queued call, or the call never returns.
    // port_ is written on the worker's thread and read only after the call comes back.
    QMetaObject::invokeMethod(
        worker_, [this, port] { port_ = worker_->Listen(port); }, Qt::BlockingQueuedConnection);
    // A throwing constructor runs no destructor, so the worker and the thread are torn down here
    // before the throw.
    if (port_ == 0) {
        QMetaObject::invokeMethod(
            worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    }
}

SidsTestServer::~SidsTestServer() {
    // The worker is deleted on its own thread, with the listening socket it parents, before the
    // thread stops.
    QMetaObject::invokeMethod(
        worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

std::string SidsTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<SidsRequest> SidsTestServer::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t SidsTestServer::Count() const {
    const std::lock_guard lock(mutex_);
    return count_;
}

ScriptedAnswer SidsTestServer::Record(SidsRequest request) {
    std::size_t index = 0;
    {
        const std::lock_guard lock(mutex_);
        // Indices come from one counter under the lock, so they are unique and follow the order in
        // which requests were read.
        index = count_++;
        if (keep_)
            requests_.push_back(request);
    }
    // The script runs outside the lock, so it may call Requests or Count itself. Without a script
    // every request gets the default 201 with an empty body.
    return script_ ? script_(index, request) : ScriptedAnswer{};
}

} // namespace velkor::test
