#pragma once

#include "limits/LimitSet.h"
#include "live/LiveSession.h"
#include "model/TelemetryStore.h"
#include "share/MqttStatus.h"
#include "ui/live/SharingChoice.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace velkor {
class MqttPublisher;
}

namespace velkor::ui {

// Live mode's records to an MQTT broker, as velkor24-decode --listen --mqtt publishes them:
// while a session runs with MQTT on, every record it stores is handed to the publisher,
// which sends it on a thread of its own and drops what the broker cannot take. The password
// comes from VELKOR24_MQTT_PASSWORD or is typed for the session; it is kept here, in memory
// only.
class LiveMqttFeed : public QObject {
    Q_OBJECT

public:
    LiveMqttFeed(const TelemetryStore& store, const LimitSet& limits);
    ~LiveMqttFeed() override;

    const QString& Password() const { return password_; }
    void SetPassword(const QString& password) { password_ = password; }

    // Takes the choice; while a session runs, publishing starts, restarts or stops with it.
    // The problem that keeps it from starting, or the empty text.
    QString Apply(const SharingChoice& choice);
    // A session began: its records are published from now on while MQTT is on.
    void Watch(const LiveSession& session);
    // The session ended: the broker is told "offline".
    void Stop();

    // The publisher while one runs; nullptr otherwise.
    const MqttPublisher* Publisher() const { return publisher_.get(); }

signals:
    // Connected, or waiting to reconnect for a new reason: for the status line and messages.
    void statusChanged(const QString& text);

private:
    QString Restart();
    void OnStatus(MqttState state, const QString& text);
    void PublishNew();
    void PublishNew(RecordKind kind, std::uint64_t stored);

    const TelemetryStore& store_;
    const LimitSet& limits_;
    QString password_;
    SharingChoice choice_;
    QPointer<const LiveSession> session_;
    std::unique_ptr<MqttPublisher> publisher_;
    std::array<std::uint64_t, 2> published_{}; // records of each kind handed on
    std::string toldReason_;
};

} // namespace velkor::ui
