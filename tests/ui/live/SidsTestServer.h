#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <vector>

class QTcpSocket;

namespace velkor::ui::testing {

// A SiDS server on 127.0.0.1: reads each HTTP request whole and answers it with the status
// the test set (201 at first, or 400 with a body), keeping every form it was sent. Refuse()
// stops listening, so that connections are refused; Listen() takes the same port again.
class SidsTestServer : public QObject {
    Q_OBJECT

public:
    SidsTestServer();
    ~SidsTestServer() override;

    // http://127.0.0.1:PORT/api/telemetry/
    QString Url() const;
    void Answer(int status, const QByteArray& body = {});
    void Refuse();
    bool Listen();

    // The forms of the requests answered, in order.
    const std::vector<QByteArray>& Forms() const { return forms_; }
    // The forms that carried this frame field ("frame=" and the hex of the frame).
    int FormsWithFrame(const QByteArray& hexFrame) const;

private:
    void Accept();
    void Read(QTcpSocket* client);

    QTcpServer server_;
    quint16 port_ = 0;
    int status_ = 201;
    QByteArray body_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::vector<QByteArray> forms_;
};

} // namespace velkor::ui::testing
