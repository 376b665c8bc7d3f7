#pragma once

#include "share/LiveFrameBatch.h"
#include "share/OutboxTypes.h"
#include "share/ShareCounts.h"
#include "share/ShareFeedCounts.h"
#include "share/ShareResult.h"
#include "share/ShareSettings.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace velkor {

class LiveOutboxWriter;
class Outbox;
class OutboxSendLock;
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
    // holds. The problems (one line each), or the empty list once it runs. When another
    // program sends from the same outbox, this one only queues into it and follows its
    // counts, and takes over the sending once the other ends (Sending).
    std::vector<std::string> Start(const ShareSettings& settings);
    // Stops sending: requests on their way are abandoned and stay queued, as does everything
    // not yet sent. Live frames handed over are queued first.
    void Stop();
    bool Running() const { return outbox_ != nullptr; }
    // Whether this program sends from its outbox, rather than another that uses it too.
    bool Sending() const { return sending_; }
    const ShareSettings& Settings() const { return settings_; }

    // Queues frames for every server in one transaction and returns, per frame, where it
    // stands with each server (a frame queued before keeps its state). Live frames go
    // before any older backlog.
    ShareResult<std::vector<EnqueuedFrame>> Enqueue(std::vector<QueuedFrame> frames);
    // One frame of live reception, timestamp frames included, in the order received: its
    // beacons are shared with the time of the timestamp frame before them (ShareFrameFeeder).
    // The bytes are only copied here, and handed over with the others of the same turn of the
    // event loop to a thread of the outbox's own, which picks out the beacons and queues them
    // in one transaction: reception never waits for the disk, nor for the picking.
    void AddLive(ByteView body);
    // The live frames added from now on are another session's: the time and the frames of
    // the last one are forgotten, and the feed's counts start again.
    void BeginLiveFeed();
    // Of the live frames added since the start or the last BeginLiveFeed, as far as the
    // outbox's thread has come; after Stop, all of them.
    ShareFeedCounts LiveFeedCounts() const;

    // Per server, in the order of the settings; after Stop, as they were when it stopped.
    std::vector<ServerShareCounts> Counts() const;
    // Where the frames stand with the server (an index into the settings' servers) in the
    // outbox, whichever program sent them: one that another program sends for learns so of
    // its own frames.
    ShareResult<std::vector<DeliveryState>> StatesOf(std::size_t server,
                                                     std::span<const std::int64_t> frameIds);
    // Nothing queued, nothing waiting to be queued and nothing on its way for any server.
    bool Drained() const;

signals:
    // A count of one of the servers changed, or the last live frames handed over were taken
    // by the outbox's thread without changing one (Drained may be true now).
    void countsChanged();
    // Something to tell the user: a rejection, a failure and the wait before the next try,
    // frames dropped for their age, an outbox that cannot be written. One line, no password.
    void message(const QString& text);
    // One frame's delivery to the server (an index into the settings' servers) ended.
    void settled(int server, qint64 frameId, velkor::DeliveryState state);

private:
    void HandOverLater();
    void HandOverLive();
    void LiveQueued(std::size_t frames, const std::vector<std::uint64_t>& fresh, const std::string& failure);
    void DropOld();
    void TryToSend();
    void FollowOtherPrograms();

    std::function<std::int64_t()> nowMs_;
    ShareSettings settings_;
    std::unique_ptr<Outbox> outbox_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::vector<std::unique_ptr<ServerDelivery>> deliveries_;
    std::vector<std::string> servers_; // as the outbox names them
    std::unique_ptr<LiveOutboxWriter> liveWriter_;
    // Handed over at the end of this turn of the event loop.
    LiveFrameBatch liveReceived_;
    Bytes liveTimestamp_; // the last timestamp frame added
    bool handOverDue_ = false;
    std::uint64_t liveHandedOver_ = 0; // frames given to the writer
    std::uint64_t liveLanded_ = 0;     // of them, those whose pass has been told here
    ShareFeedCounts stoppedFeedCounts_;
    std::vector<ServerShareCounts> stoppedCounts_;
    QTimer ageing_;
    std::unique_ptr<OutboxSendLock> sendLock_;
    bool sending_ = false;
    // Reads the outbox for what other programs using it did: while this one sends, the
    // frames they queued; while another sends, the counts and whether it still does.
    QTimer otherPrograms_;
};

} // namespace velkor
