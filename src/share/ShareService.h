#pragma once

#include "share/OutboxTypes.h"
#include "share/ShareCounts.h"
#include "share/ShareResult.h"
#include "share/ShareSettings.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace velkor {

class Outbox;
class ServerDelivery;

// Sharing beacons with SiDS servers, for the window and the decoder: frames go into the
// durable outbox first and from there to every server, each server with its own queue,
// retries and counts. Runs on the event loop of the thread that made it; reception and the
// window never wait for a server.
class ShareService : public QObject {
    Q_OBJECT

public:
    // nowMs reads the time against which frames are queued and aged (the system's clock when
    // empty; tests age frames with their own).
    explicit ShareService(std::function<std::int64_t()> nowMs = {}, QObject* parent = nullptr);
    ~ShareService() override;

    // Checks the settings, opens the outbox at settings.outboxPath and starts sending what it
    // holds. The problems (one line each), or the empty list once it runs.
    std::vector<std::string> Start(const ShareSettings& settings);
    // Stops sending: requests on their way are abandoned and stay queued, as does everything
    // not yet sent. Live frames waiting for their batch are queued first.
    void Stop();
    bool Running() const { return outbox_ != nullptr; }
    const ShareSettings& Settings() const { return settings_; }

    // Queues frames for every server in one transaction and returns, per frame, where it
    // stands with each server (a frame queued before keeps its state). Live frames go
    // before any older backlog.
    ShareResult<std::vector<EnqueuedFrame>> Enqueue(std::vector<QueuedFrame> frames);
    // Queues one frame heard live with the others of the same turn of the event loop, in one
    // transaction: reception hands frames on without waiting for the disk each time.
    void EnqueueLive(QueuedFrame frame);

    // Per server, in the order of the settings; after Stop, as they were when it stopped.
    std::vector<ServerShareCounts> Counts() const;
    // Nothing queued and nothing on its way for any server.
    bool Drained() const;

signals:
    // A count of one of the servers changed.
    void countsChanged();
    // Something to tell the user: a rejection, a failure and the wait before the next try,
    // frames dropped for their age, an outbox that cannot be written. One line, no password.
    void message(const QString& text);
    // One frame's delivery to the server (an index into the settings' servers) ended.
    void settled(int server, qint64 frameId, velkor::DeliveryState state);

private:
    void FlushLive();
    void DropOld();

    std::function<std::int64_t()> nowMs_;
    ShareSettings settings_;
    std::unique_ptr<Outbox> outbox_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::vector<std::unique_ptr<ServerDelivery>> deliveries_;
    std::vector<std::string> servers_; // as the outbox names them
    std::vector<QueuedFrame> live_;    // waiting for the end of this turn of the event loop
    std::vector<ServerShareCounts> stoppedCounts_;
    QTimer ageing_;
};

} // namespace velkor
