/*
 * Drives sharing. Start checks the settings, opens the outbox and builds one ServerDelivery per
 * server, all sharing one network manager and clock, then tries to take the outbox's send lock.
 * Without the lock, a two-second timer keeps retrying and reloading counts from the file. With it,
 * old frames are aged out each minute and the deliveries are pumped. Live frames are filtered and
 * batched on the event loop, handed to a LiveOutboxWriter thread once per turn, and its results
 * come back through a queued call to LiveQueued.
 */
#include "share/ShareService.h"

#include "model/ReceptionTime.h"
#include "share/LiveOutboxWriter.h"
#include "share/Outbox.h"
#include "share/OutboxSendLock.h"
#include "share/ServerDelivery.h"
#include "share/ServerUrl.h"
#include "share/ShareFrameFeeder.h"

#include <QDateTime>
#include <QNetworkAccessManager>

namespace velkor {
namespace {

// How often frames queued past the age limit are looked for, beside once at the start.
constexpr std::chrono::minutes kAgeingInterval{1};
// How often the outbox is read for what other programs using it did (FollowOtherPrograms).
constexpr std::chrono::seconds kOtherProgramsInterval{2};

} // namespace

// An empty nowMs falls back to the system clock; the timers are connected once here and only
// started by TryToSend.
ShareService::ShareService(std::function<std::int64_t()> nowMs, QObject* parent)
    : QObject(parent)
    , nowMs_(nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); }) {
    connect(&ageing_, &QTimer::timeout, this, [this] { DropOld(); });
    connect(&otherPrograms_, &QTimer::timeout, this, [this] { FollowOtherPrograms(); });
}

ShareService::~ShareService() {
    Stop();
}

std::vector<std::string> ShareService::Start(const ShareSettings& settings) {
    // Stop comes first, so a second Start releases the previous outbox, lock and deliveries, and a
    // Start that finds problems leaves the service stopped.
    Stop();
    std::vector<std::string> problems = settings.Problems();
    if (!problems.empty())
        return problems;
    ShareResult<std::unique_ptr<Outbox>> outbox = Outbox::Open(settings.outboxPath);
    if (!outbox)
        return {outbox.Error()};
    settings_ = settings;
    outbox_ = std::move(*outbox);
    network_ = std::make_unique<QNetworkAccessManager>();
    servers_.clear();
    for (const std::string& server : settings_.servers) {
        ServerUrl url = ParseServerUrl(server);
        // servers_ holds the shown text without user and password; the outbox, the live writer and
        // StatesOf all name each server by it.
        servers_.push_back(url.shown);
        auto delivery =
            std::make_unique<ServerDelivery>(std::move(url), settings_, *outbox_, *network_, nowMs_);
        // The server's position in the settings, captured so that settled can tell which server a
        // frame settled with.
        const int index = static_cast<int>(deliveries_.size());
        connect(delivery.get(), &ServerDelivery::countsChanged, this, &ShareService::countsChanged);
        connect(delivery.get(), &ServerDelivery::message, this, &ShareService::message);
        connect(delivery.get(), &ServerDelivery::settled, this,
                [this, index](qint64 frameId, DeliveryState state) { emit settled(index, frameId, state); });
        delivery->LoadCounts();
        deliveries_.push_back(std::move(delivery));
    }
    liveWriter_ = std::make_unique<LiveOutboxWriter>(
        settings_.outboxPath, servers_, nowMs_,
        [this](std::size_t frames, const std::vector<std::uint64_t>& fresh, const std::string& failure) {
            // The writer calls back on its own thread; a queued invokeMethod moves the result onto
            // this object's event loop, with frames, fresh and failure copied into the lambda.
            QMetaObject::invokeMethod(
                this, [this, frames, fresh, failure] { LiveQueued(frames, fresh, failure); },
                Qt::QueuedConnection);
        });
    TryToSend();
    return {};
}

// Sends from the outbox when no other program does; otherwise follows the counts in the file
// and tries again a moment later.
void ShareService::TryToSend() {
    OutboxSendLock::Attempt attempt = OutboxSendLock::TryTake(settings_.outboxPath);
    sendLock_ = std::move(attempt.lock);
    // waited is true only when an earlier attempt found the lock held, since Stop stops the timer
    // and TryToSend is called again only while not sending.
    const bool waited = otherPrograms_.isActive();
    const bool held = attempt.outcome == OutboxSendLock::Outcome::HeldElsewhere;
    otherPrograms_.start(kOtherProgramsInterval);
    // The other program's sending shows in the file only.
    if (held || waited)
        for (const auto& delivery : deliveries_)
            delivery->LoadCounts();
    if (held) {
        // The message goes out on the first held attempt only, not every two seconds.
        if (!waited)
            emit message(QString::fromStdString(
                "another program is sending from the outbox " + settings_.outboxPath +
                "; the beacons queued here go out with its sending, and this program sends once it ends"));
        emit countsChanged();
        return;
    }
    // A lock that could neither be taken nor found held does not stop sending; the message tells
    // why.
    if (attempt.outcome == OutboxSendLock::Outcome::Failed)
        emit message(QString::fromStdString(attempt.failure + "; sending all the same"));
    if (waited)
        emit message(QString::fromStdString("the other program no longer sends from the outbox " +
                                            settings_.outboxPath + "; this program sends now"));
    sending_ = true;
    // DropOld runs once now and then every minute; each delivery is switched to sending and pumped
    // so its requests start.
    DropOld();
    ageing_.start(kAgeingInterval);
    for (const auto& delivery : deliveries_) {
        delivery->SetSending(true);
        delivery->Pump();
    }
    emit countsChanged();
}

void ShareService::FollowOtherPrograms() {
    // One timer serves two roles: while not sending it retries the lock, and while sending each
    // delivery looks again at the outbox for what other programs queued.
    if (!sending_) {
        TryToSend();
        return;
    }
    for (const auto& delivery : deliveries_)
        delivery->LookAgain();
}

void ShareService::Stop() {
    if (!outbox_)
        return;
    // The current batch goes to the writer before Finish, so frames added this turn are still
    // queued, and the feed counts are read before the writer is destroyed.
    HandOverLive();
    liveWriter_->Finish(); // what was handed over is queued before the thread ends
    stoppedFeedCounts_ = liveWriter_->FeedCounts();
    liveWriter_.reset();
    ageing_.stop();
    otherPrograms_.stop();
    for (const auto& delivery : deliveries_)
        delivery->Abandon();
    // Counts are kept before the deliveries go, so Counts still answers after Stop.
    stoppedCounts_ = Counts();
    deliveries_.clear();
    network_.reset();
    sendLock_.reset(); // once nothing is on its way: another program may take over at once
    sending_ = false;
    outbox_.reset();
}

ShareResult<std::vector<EnqueuedFrame>> ShareService::Enqueue(std::vector<QueuedFrame> frames) {
    using Result = ShareResult<std::vector<EnqueuedFrame>>;
    if (!outbox_)
        return Result::Failure("sharing is not running");
    Result enqueued = outbox_->Enqueue(frames, servers_, nowMs_());
    if (!enqueued)
        return enqueued;
    // A frame counts for a server only when its state there is Queued, e.g. two of three frames
    // Queued for server 0, one of them live, gives Queued(2, true).
    for (std::size_t server = 0; server < deliveries_.size(); ++server) {
        std::uint64_t fresh = 0;
        bool live = false;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if ((*enqueued)[i].states[server] == DeliveryState::Queued) {
                ++fresh;
                live = live || frames[i].live;
            }
        }
        if (fresh > 0)
            deliveries_[server]->Queued(fresh, live);
    }
    return enqueued;
}

void ShareService::AddLive(ByteView body) {
    // Another station's frame or the timestamp frame of the same second again would only
    // cost memory on their way to the outbox's thread.
    if (!liveWriter_ || !ShareFrameFeeder::Tells(body, liveTimestamp_))
        return;
    if (body[0] == kTimestampCommand)
        liveTimestamp_.assign(body.begin(), body.end());
    // Each accepted frame is counted here and matched later by liveLanded_ when the writer
    // reports, which is how Drained knows nothing is still in transit.
    ++liveHandedOver_;
    liveReceived_.Add(body);
    HandOverLater();
}

void ShareService::BeginLiveFeed() {
    if (!liveWriter_)
        return;
    // Clearing the last timestamp lets the new session's first timestamp frame through even when
    // it equals the last one's.
    liveTimestamp_.clear();
    liveReceived_.BeginSession();
    HandOverLater();
}

ShareFeedCounts ShareService::LiveFeedCounts() const {
    return liveWriter_ ? liveWriter_->FeedCounts() : stoppedFeedCounts_;
}

// Once per turn of the event loop, however many frames it brings.
void ShareService::HandOverLater() {
    // All frames of one event-loop turn share a single zero-delay call.
    if (handOverDue_)
        return;
    handOverDue_ = true;
    QTimer::singleShot(0, this, [this] { HandOverLive(); });
}

void ShareService::HandOverLive() {
    // Cleared first, so frames added after this schedule another hand-over.
    handOverDue_ = false;
    if (!liveWriter_)
        return;
    if (!liveReceived_.Empty())
        liveWriter_->Add(liveReceived_);
}

void ShareService::LiveQueued(std::size_t frames, const std::vector<std::uint64_t>& fresh,
                              const std::string& failure) {
    liveLanded_ += frames;
    if (!failure.empty())
        emit message(QString::fromStdString(failure));
    bool told = false;
    // Bounded by both sizes, so a report arriving after Stop has emptied the deliveries touches
    // none.
    for (std::size_t server = 0; server < fresh.size() && server < deliveries_.size(); ++server) {
        if (fresh[server] > 0) {
            deliveries_[server]->Queued(fresh[server], true);
            told = true;
        }
    }
    // The last frames handed over may hold no beacon new to any server (a timestamp, another
    // station's frame): nothing counted, but a caller waiting for Drained must hear of it.
    if (!told && liveLanded_ == liveHandedOver_)
        emit countsChanged();
}

void ShareService::DropOld() {
    // The cutoff: with the default maxAge of seven days, anything queued earlier than now minus
    // 604,800,000 ms is dropped.
    const std::int64_t before = nowMs_() - settings_.timing.maxAge.count();
    for (const auto& delivery : deliveries_)
        delivery->DropQueuedBefore(before);
}

std::vector<ServerShareCounts> ShareService::Counts() const {
    // After Stop, the counts Stop kept; before the first Start, an empty list.
    if (deliveries_.empty())
        return stoppedCounts_;
    std::vector<ServerShareCounts> counts;
    for (const auto& delivery : deliveries_)
        counts.push_back(delivery->Counts());
    return counts;
}

ShareResult<std::vector<DeliveryState>> ShareService::StatesOf(std::size_t server,
                                                               std::span<const std::int64_t> frameIds) {
    if (!outbox_ || server >= servers_.size())
        return ShareResult<std::vector<DeliveryState>>::Failure("sharing is not running");
    return outbox_->StatesOf(servers_[server], frameIds);
}

bool ShareService::Drained() const {
    // Frames handed to the writer but not yet reported may still queue beacons, so they count as
    // not drained.
    if (liveLanded_ != liveHandedOver_)
        return false;
    for (const auto& delivery : deliveries_)
        if (delivery->Counts().queued > 0 || delivery->Counts().inFlight > 0)
            return false;
    return true;
}

} // namespace velkor
