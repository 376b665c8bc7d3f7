#include "share/ShareService.h"

#include "share/Outbox.h"
#include "share/ServerDelivery.h"
#include "share/ServerUrl.h"

#include <QDateTime>
#include <QNetworkAccessManager>

namespace velkor {
namespace {

// How often frames queued past the age limit are looked for, beside once at the start.
constexpr std::chrono::minutes kAgeingInterval{1};

} // namespace

ShareService::ShareService(std::function<std::int64_t()> nowMs, QObject* parent)
    : QObject(parent)
    , nowMs_(nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); }) {
    connect(&ageing_, &QTimer::timeout, this, [this] { DropOld(); });
}

ShareService::~ShareService() {
    Stop();
}

std::vector<std::string> ShareService::Start(const ShareSettings& settings) {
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
        servers_.push_back(url.shown);
        auto delivery =
            std::make_unique<ServerDelivery>(std::move(url), settings_, *outbox_, *network_, nowMs_);
        const int index = static_cast<int>(deliveries_.size());
        connect(delivery.get(), &ServerDelivery::countsChanged, this, &ShareService::countsChanged);
        connect(delivery.get(), &ServerDelivery::message, this, &ShareService::message);
        connect(delivery.get(), &ServerDelivery::settled, this,
                [this, index](qint64 frameId, DeliveryState state) { emit settled(index, frameId, state); });
        delivery->LoadCounts();
        deliveries_.push_back(std::move(delivery));
    }
    DropOld();
    ageing_.start(kAgeingInterval);
    for (const auto& delivery : deliveries_)
        delivery->Pump();
    emit countsChanged();
    return {};
}

void ShareService::Stop() {
    if (!outbox_)
        return;
    FlushLive();
    ageing_.stop();
    for (const auto& delivery : deliveries_)
        delivery->Abandon();
    stoppedCounts_ = Counts();
    deliveries_.clear();
    network_.reset();
    outbox_.reset();
}

ShareResult<std::vector<EnqueuedFrame>> ShareService::Enqueue(std::vector<QueuedFrame> frames) {
    using Result = ShareResult<std::vector<EnqueuedFrame>>;
    if (!outbox_)
        return Result::Failure("sharing is not running");
    Result enqueued = outbox_->Enqueue(frames, servers_, nowMs_());
    if (!enqueued)
        return enqueued;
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

void ShareService::EnqueueLive(QueuedFrame frame) {
    if (!outbox_)
        return;
    frame.live = true;
    live_.push_back(std::move(frame));
    if (live_.size() == 1)
        QTimer::singleShot(0, this, [this] { FlushLive(); });
}

void ShareService::FlushLive() {
    if (live_.empty())
        return;
    std::vector<QueuedFrame> frames = std::move(live_);
    live_.clear();
    // Live frames count duplicates as a recording's do: the same beacon at the same time is
    // one frame however often the modem hands it on.
    const ShareResult<std::vector<EnqueuedFrame>> enqueued = Enqueue(std::move(frames));
    if (!enqueued)
        emit message(QString::fromStdString(enqueued.Error() + "; the frame is not shared"));
}

void ShareService::DropOld() {
    const std::int64_t before = nowMs_() - settings_.timing.maxAge.count();
    for (const auto& delivery : deliveries_)
        delivery->DropQueuedBefore(before);
}

std::vector<ServerShareCounts> ShareService::Counts() const {
    if (deliveries_.empty())
        return stoppedCounts_;
    std::vector<ServerShareCounts> counts;
    for (const auto& delivery : deliveries_)
        counts.push_back(delivery->Counts());
    return counts;
}

bool ShareService::Drained() const {
    if (!live_.empty())
        return false;
    for (const auto& delivery : deliveries_)
        if (delivery->Counts().queued > 0 || delivery->Counts().inFlight > 0)
            return false;
    return true;
}

} // namespace velkor
