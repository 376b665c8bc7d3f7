/*
 * Publishes each record that a live session stores to an MQTT broker through an MqttPublisher
 * built from the current SharingChoice and password. Watch records the session's counts at that
 * moment and hooks recordsArrived to PublishNew, so only records stored afterwards are sent.
 * Restart replaces the publisher whenever the choice's MQTT fields change during a session. Stop
 * unhooks the session and drops the publisher. OnStatus passes on only a successful connection, or
 * a reconnect wait whose reason differs from the last one reported.
 */
#include "ui/live/LiveMqttFeed.h"

#include "rows/RecordRow.h"
#include "share/MqttPublisher.h"

#include <algorithm>

namespace velkor::ui {

LiveMqttFeed::LiveMqttFeed(const TelemetryStore& store, const LimitSet& limits)
    : store_(store)
    , limits_(limits)
    , password_(QString::fromStdString(MqttPasswordFromEnvironment())) {}

LiveMqttFeed::~LiveMqttFeed() {
    Stop();
}

QString LiveMqttFeed::Apply(const SharingChoice& choice) {
    // A missing publisher counts as a change, so a session without one retries on every Apply. A
    // changed password alone does not restart publishing.
    const bool changed = !publisher_ || choice.mqtt != choice_.mqtt ||
                         choice.mqttBroker != choice_.mqttBroker || choice.mqttTopic != choice_.mqttTopic ||
                         choice.mqttUser != choice_.mqttUser;
    choice_ = choice;
    if (!session_ || !changed)
        return {};
    return Restart();
}

void LiveMqttFeed::Watch(const LiveSession& session) {
    Stop();
    session_ = &session;
    const LiveCounts counts = session.Counts();
    // Starts from the current counts, so records already in the tables when Watch is called are
    // not published.
    published_ = {counts.kind0, counts.kind1};
    connect(&session, &LiveSession::recordsArrived, this, qOverload<>(&LiveMqttFeed::PublishNew));
    if (const QString problem = Restart(); !problem.isEmpty())
        emit statusChanged(problem);
}

QString LiveMqttFeed::Restart() {
    publisher_.reset(); // says "offline" and disconnects
    toldReason_.clear();
    if (!choice_.mqtt)
        return {};
    const std::optional<MqttSettings> settings = choice_.Mqtt(password_.toStdString());
    if (!settings)
        return QStringLiteral("MQTT: the broker \"%1\" is no HOST:PORT; nothing is published")
            .arg(choice_.mqttBroker);
    publisher_ = std::make_unique<MqttPublisher>(*settings);
    connect(publisher_.get(), &MqttPublisher::statusChanged, this, &LiveMqttFeed::OnStatus);
    if (const std::optional<std::string> problem = publisher_->Start()) {
        publisher_.reset();
        return QStringLiteral("MQTT: %1; nothing is published").arg(QString::fromStdString(*problem));
    }
    return {};
}

void LiveMqttFeed::Stop() {
    if (session_)
        session_->disconnect(this);
    session_.clear();
    publisher_.reset();
}

// A connection is told; a broker that stays away is told once per reason, not per attempt.
void LiveMqttFeed::OnStatus(MqttState state, const QString& text) {
    if (state == MqttState::Connected) {
        toldReason_.clear();
        emit statusChanged(text);
        return;
    }
    // Any state other than Connected or WaitingToReconnect is ignored. A reconnect wait is
    // reported only when its reason differs from the last one reported.
    if (state != MqttState::WaitingToReconnect || publisher_->Status().reason == toldReason_)
        return;
    toldReason_ = publisher_->Status().reason;
    emit statusChanged(text);
}

void LiveMqttFeed::PublishNew() {
    if (!session_)
        return;
    const LiveCounts counts = session_->Counts();
    PublishNew(RecordKind::Kind0, counts.kind0);
    PublishNew(RecordKind::Kind1, counts.kind1);
}

// The records of a kind stored since the last read are the newest of its table; a table
// that rolled keeps at most its last 1000 of them.
void LiveMqttFeed::PublishNew(RecordKind kind, std::uint64_t stored) {
    std::uint64_t& done = published_[kind == RecordKind::Kind0 ? 0 : 1];
    const RecordTable& table = store_.Table(kind);
    // Example: done 10, stored 13, table Count 1000 gives fresh 3, so slots 998 to 1000 are sent
    // as numbers 11, 12 and 13. If more records arrived than the table holds, only the last Count
    // of them are sent.
    const auto fresh = static_cast<int>(std::min<std::uint64_t>(stored - done, table.Count()));
    if (publisher_)
        for (int slot = table.Count() - fresh + 1; slot <= table.Count(); ++slot) {
            const auto number = static_cast<int>(stored - static_cast<std::uint64_t>(table.Count() - slot));
            publisher_->PublishRecord(
                kind, RecordRow(kind, number, *table.Record(slot), table.Record(slot - 1), &limits_));
        }
    // Advances even when there is no publisher, so records stored while MQTT is off or failing are
    // never sent later.
    done = stored;
}

} // namespace velkor::ui
