#include "share/MqttPublisher.h"

#include "share/MqttLink.h"
#include "share/MqttMessages.h"

namespace velkor {

MqttPublisher::MqttPublisher(MqttSettings settings, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings)) {
    status_.where = settings_.Where();
    countsTimer_.setInterval(1000);
    connect(&countsTimer_, &QTimer::timeout, this, [this] { TellCounts(); });
}

MqttPublisher::~MqttPublisher() {
    Stop();
}

std::optional<std::string> MqttPublisher::Start() {
    if (auto problem = MqttSettingsProblem(settings_))
        return problem;
    if (link_)
        return std::nullopt;
    // The link tells its changes on its own thread; they reach the signal through the event
    // loop, and none reaches a publisher that is gone (Qt drops calls to a deleted context).
    // A change told by a link that has been stopped since is stale: the generation tells.
    const int generation = ++generation_;
    link_ = std::make_unique<MqttLink>(settings_, [this, generation](const MqttStatus& status) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, status] {
                if (generation == generation_)
                    OnStatus(status);
            },
            Qt::QueuedConnection);
    });
    link_->Start();
    countsTimer_.start();
    return std::nullopt;
}

void MqttPublisher::Stop() {
    if (!link_)
        return;
    link_->Stop();
    stoppedCounts_ = Counts();
    link_.reset();
    ++generation_;
    countsTimer_.stop();
    TellCounts();
    OnStatus({MqttState::Off, settings_.Where(), 0, {}});
}

// While the broker is away the messages are not even made: that costs reception nothing.
void MqttPublisher::PublishRecord(RecordKind kind, const nlohmann::ordered_json& row) {
    const std::size_t count = MqttRecordMessageCount(kind);
    if (!link_)
        stoppedCounts_.dropped += count;
    else if (!link_->Accepts(count))
        link_->Drop(count);
    else
        link_->Publish(MqttRecordMessages(settings_.topicPrefix, kind, row));
}

MqttState MqttPublisher::State() const {
    return link_ ? link_->State() : MqttState::Off;
}

MqttStatus MqttPublisher::Status() const {
    const std::lock_guard lock(statusMutex_);
    return status_;
}

MqttCounts MqttPublisher::Counts() const {
    if (!link_)
        return stoppedCounts_;
    MqttCounts counts = link_->Counts();
    counts.published += stoppedCounts_.published;
    counts.dropped += stoppedCounts_.dropped;
    counts.reconnections += stoppedCounts_.reconnections;
    return counts;
}

void MqttPublisher::TellCounts() {
    const MqttCounts counts = Counts();
    if (counts.published == toldCounts_.published && counts.dropped == toldCounts_.dropped &&
        counts.reconnections == toldCounts_.reconnections)
        return;
    toldCounts_ = counts;
    emit countsChanged(counts);
}

void MqttPublisher::OnStatus(const MqttStatus& status) {
    {
        const std::lock_guard lock(statusMutex_);
        if (status.state == status_.state && status.reason == status_.reason &&
            status.secondsToReconnect == status_.secondsToReconnect)
            return;
        status_ = status;
    }
    emit statusChanged(status.state, QString::fromStdString(MqttStatusText(status)));
}

} // namespace velkor
