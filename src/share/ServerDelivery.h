#pragma once

#include "share/Outbox.h"
#include "share/ServerUrl.h"
#include "share/ShareCounts.h"
#include "share/ShareSettings.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <set>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace velkor {

// The deliveries to one server: takes the frames due from the outbox, posts a few at a time,
// settles each by the server's answer, and leaves the server alone after a failure for a
// wait that doubles (or what Retry-After asks), sending one request at a time until one is
// answered again. Everything runs on the event loop; no call waits for the network.
class ServerDelivery : public QObject {
    Q_OBJECT

public:
    ServerDelivery(ServerUrl url, const ShareSettings& settings, Outbox& outbox,
                   QNetworkAccessManager& network, std::function<std::int64_t()> nowMs,
                   QObject* parent = nullptr);
    ~ServerDelivery() override;

    const std::string& Server() const { return url_.shown; }
    const ServerShareCounts& Counts() const { return counts_; }
    // Reads the server's counts from the outbox.
    void LoadCounts();
    // More frames were queued for the server; live ones must go before what was fetched.
    void Queued(std::uint64_t count, bool live);
    // Whether this program sends from the outbox (it holds its send lock); until it does,
    // the delivery only keeps its counts.
    void SetSending(bool sending);
    // Sends what is due, soon (from the event loop), when sending.
    void Pump();
    // While nothing is on its way or waiting for its retry: reads the counts from the outbox
    // again and sends what is due, frames that other programs queued included.
    void LookAgain();
    // Drops what was queued before queuedBeforeMs.
    void DropQueuedBefore(std::int64_t queuedBeforeMs);
    // Abandons the requests on their way: their frames stay queued.
    void Abandon();

signals:
    void settled(qint64 frameId, velkor::DeliveryState state);
    void countsChanged();
    void message(const QString& text);

private:
    void SendDue();
    void Refill();
    void Send(const OutboxEntry& entry);
    void Answered(QNetworkReply* reply, qint64 frameId);
    void Fail(const std::string& why, std::optional<std::chrono::milliseconds> retryAfter);
    void Settle(qint64 frameId, DeliveryState state, std::string answer = {});
    void FlushSettlements();
    void Tell(const std::string& text);

    ServerUrl url_;
    const ShareSettings& settings_;
    Outbox& outbox_;
    QNetworkAccessManager& network_;
    std::function<std::int64_t()> nowMs_;
    ServerShareCounts counts_;
    std::deque<OutboxEntry> ready_;       // fetched from the outbox, not yet sent
    std::set<qint64> inFlight_;           // frame ids posted and not yet answered
    std::vector<QNetworkReply*> replies_; // the same requests, for Abandon
    std::vector<Settlement> settlements_; // answered, to be written in one transaction
    QTimer retry_;                        // runs while the server is left alone
    bool pumpPending_ = false;
    bool sending_ = false;
};

} // namespace velkor
