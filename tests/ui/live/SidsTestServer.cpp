#include "SidsTestServer.h"

#include <QTcpSocket>

namespace velkor::ui::testing {

SidsTestServer::SidsTestServer() {
    connect(&server_, &QTcpServer::newConnection, this, &SidsTestServer::Accept);
    // If listening fails, port_ stays 0 and Url names port 0.
    if (server_.listen(QHostAddress::LocalHost, 0))
        port_ = server_.serverPort();
}

// The clients die with the listening server, after the buffers their signals would reach.
SidsTestServer::~SidsTestServer() {
    // Accepted sockets are children of the listening server, so findChildren reaches every client
    // still alive.
    for (QTcpSocket* client : server_.findChildren<QTcpSocket*>())
        client->disconnect(this);
}

QString SidsTestServer::Url() const {
    return QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(port_);
}

void SidsTestServer::Answer(int status, const QByteArray& body) {
    status_ = status;
    body_ = body;
}

void SidsTestServer::Refuse() {
    // Only new connections are refused; sockets already open stay connected.
    server_.close();
}

bool SidsTestServer::Listen() {
    // Reuses the first port so Url stays valid; returns false if that port is no longer free.
    return server_.listen(QHostAddress::LocalHost, port_);
}

int SidsTestServer::FormsWithFrame(const QByteArray& hexFrame) const {
    int found = 0;
    for (const QByteArray& form : forms_)
        found += form.contains("frame=" + hexFrame + "&") || form.endsWith("frame=" + hexFrame) ? 1 : 0;
    return found;
}

void SidsTestServer::Accept() {
    // The loop drains every pending connection, because one newConnection signal can stand for
    // several.
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, this, [this, client] { Read(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            buffers_.remove(client);
            client->deleteLater();
        });
    }
}

// A request is whole once its headers and Content-Length bytes of body are in; a client
// that keeps the connection alive may send the next one behind it.
void SidsTestServer::Read(QTcpSocket* client) {
    // operator[] creates an empty buffer on a socket's first read.
    QByteArray& buffer = buffers_[client];
    buffer += client->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qsizetype length = 0;
        // Header names are compared in lower case. mid(15) skips the 15 characters of
        // "content-length:", and with no such header the length stays 0.
        for (const QByteArray& line : buffer.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // For example, with headerEnd at 100 and a length of 20, the request is whole at 124
        // bytes: the header, the 4-byte blank line, then the body.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        forms_.push_back(buffer.mid(headerEnd + 4, length));
        buffer.remove(0, headerEnd + 4 + length);
        // Any 2xx status gets "Created" and every other status gets "Bad Request", whatever its
        // number.
        const QByteArray reason = status_ / 100 == 2 ? "Created" : "Bad Request";
        client->write("HTTP/1.1 " + QByteArray::number(status_) + " " + reason +
                      "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body_.size()) +
                      "\r\n\r\n" + body_);
    }
}

} // namespace velkor::ui::testing
