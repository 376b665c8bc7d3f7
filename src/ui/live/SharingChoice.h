#pragma once

#include "share/MqttSettings.h"
#include "share/ShareSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace velkor::ui {

// One SiDS server of the Sharing dialog's list; only those switched on receive beacons.
struct SharingServer {
    QString url;
    bool on = true;
    bool operator==(const SharingServer&) const = default;
};

// What Live > Sharing... sets, as QSettings keeps it between runs: the station, the servers
// and the MQTT broker. The broker's password is no part of it: it comes from the environment
// or is typed for the session, and never lies in a settings file.
struct SharingChoice {
    static constexpr const char* kSatnogsUrl = "https://db.satnogs.org/api/telemetry/";

    bool share = false; // beacons heard live (and those asked for) go to the servers
    QString callsign;
    double latitude = 0;
    double longitude = 0;
    int noradId = 0;
    // The public server is listed but switched off until the operator switches it on, and it
    // receives beacons only once the operator has confirmed sharing with it.
    std::vector<SharingServer> servers{{kSatnogsUrl, false}};
    bool publicConfirmed = false;

    bool mqtt = false;  // records heard live go to the broker
    QString mqttBroker; // HOST:PORT, as the decoder's --mqtt takes it
    QString mqttTopic = kMqttDefaultTopicPrefix;
    QString mqttUser;

    bool operator==(const SharingChoice&) const = default;

    // The last choice remembered, or the first run's: sharing off, the public server listed.
    // A public server switched on without the operator's confirmation (as earlier versions
    // did by default) comes back switched off.
    static SharingChoice Recall();
    void Remember() const;

    // The library's settings: the servers switched on (the public one once confirmed), the
    // outbox at outboxPath.
    ShareSettings ShareSettingsAt(const std::string& outboxPath) const;
    // The broker's settings with password, or nullopt when HOST:PORT does not read as one.
    std::optional<MqttSettings> Mqtt(const std::string& password) const;

    // What is wrong with the choice, one line each, from the libraries' checks; only the parts
    // switched on are checked. Empty when it can be used.
    std::vector<QString> Problems(const QString& password) const;
};

} // namespace velkor::ui
