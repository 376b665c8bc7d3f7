#pragma once

#include "model/ChannelCatalogue.h"
#include "share/MqttSettings.h"
#include "share/MqttStatus.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velkor {

class MqttLink;

// Publishes decoded records to an MQTT broker for dashboards, for the window and the
// command-line decoder: each record's JSON row to PREFIX/kind0 or PREFIX/kind1, each channel's
// newest value to PREFIX/channel/N (retained), and PREFIX/status "online" while connected
// (retained; the last will and a clean stop make it "offline"). The network runs on a thread
// of its own, so publishing never waits for the broker: while it is away or behind, records
// are dropped and counted. Lives on the thread whose event loop gets its signals.
class MqttPublisher : public QObject {
    Q_OBJECT

public:
    explicit MqttPublisher(MqttSettings settings, QObject* parent = nullptr);
    ~MqttPublisher() override; // stops as Stop does

    const MqttSettings& Settings() const { return settings_; }
    // Starts connecting, and reconnecting for as long as it runs; or, when the settings cannot
    // be used, says why (MqttSettingsProblem) and does nothing.
    std::optional<std::string> Start();
    // Says "offline" and disconnects, waiting at most about 2 s for the broker. The counts stay.
    void Stop();

    // The record's messages (MqttRecordMessages), all of them, or none when the broker is away
    // or behind: those count as dropped. row is the record's --json row. Never waits.
    void PublishRecord(RecordKind kind, const nlohmann::ordered_json& row);

    MqttState State() const;
    MqttStatus Status() const;
    QString StatusText() const { return QString::fromStdString(MqttStatusText(Status())); }
    MqttCounts Counts() const;

signals:
    // The state changed: connecting, connected, waiting to reconnect (with the reason), off.
    void statusChanged(velkor::MqttState state, const QString& text);
    // The counts changed; told at most once a second while it runs, and once when it stops.
    void countsChanged(const velkor::MqttCounts& counts);

private:
    void OnStatus(const MqttStatus& status);
    void TellCounts();

    const MqttSettings settings_;
    mutable std::mutex statusMutex_;
    MqttStatus status_;
    std::unique_ptr<MqttLink> link_;
    MqttCounts stoppedCounts_; // kept from the links Stop ended
    int generation_ = 0;       // of the link; on the publisher's thread only
    QTimer countsTimer_;
    MqttCounts toldCounts_;
};

} // namespace velkor
