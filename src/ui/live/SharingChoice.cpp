/*
 * Converts a SharingChoice to and from QSettings entries and derives the ShareSettings and
 * MqttSettings built from it. Recall falls back to defaults for every missing key. Remember
 * rewrites all the keys, including the whole server array. The server at kSatnogsUrl is used only
 * while publicConfirmed is set: Recall switches it off when it is unconfirmed, and ShareSettingsAt
 * leaves it out. Problems gathers the sharing and MQTT problems as text for display.
 */
#include "ui/live/SharingChoice.h"

#include "live/Endpoint.h"

#include <QSettings>

namespace velkor::ui {
namespace {

constexpr const char* kShareKey = "sharing/share";
constexpr const char* kCallsignKey = "sharing/callsign";
constexpr const char* kLatitudeKey = "sharing/latitude";
constexpr const char* kLongitudeKey = "sharing/longitude";
constexpr const char* kNoradKey = "sharing/norad";
constexpr const char* kServersKey = "sharing/servers";
constexpr const char* kPublicConfirmedKey = "sharing/publicConfirmed";
constexpr const char* kUrlKey = "url";
constexpr const char* kOnKey = "on";
constexpr const char* kMqttKey = "mqtt/publish";
constexpr const char* kBrokerKey = "mqtt/broker";
constexpr const char* kTopicKey = "mqtt/topic";
constexpr const char* kUserKey = "mqtt/user";

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

SharingChoice SharingChoice::Recall() {
    QSettings settings;
    SharingChoice choice;
    choice.share = settings.value(kShareKey, false).toBool();
    choice.callsign = settings.value(kCallsignKey).toString();
    choice.latitude = settings.value(kLatitudeKey, 0.0).toDouble();
    choice.longitude = settings.value(kLongitudeKey, 0.0).toDouble();
    choice.noradId = settings.value(kNoradKey, 0).toInt();
    // A list never saved keeps the public server; one saved empty stays empty.
    if (settings.contains(QStringLiteral("%1/size").arg(kServersKey))) {
        // Drops the default servers the choice starts with, so the saved list replaces them
        // instead of being added to them.
        choice.servers.clear();
        const int count = settings.beginReadArray(kServersKey);
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            choice.servers.push_back(
                {settings.value(kUrlKey).toString(), settings.value(kOnKey, true).toBool()});
        }
        settings.endArray();
    }
    choice.publicConfirmed = settings.value(kPublicConfirmedKey, false).toBool();
    // Even if it was saved as on, the public server stays off until public sharing is confirmed.
    for (SharingServer& server : choice.servers)
        if (server.url == kSatnogsUrl && !choice.publicConfirmed)
            server.on = false;
    choice.mqtt = settings.value(kMqttKey, false).toBool();
    choice.mqttBroker = settings.value(kBrokerKey).toString();
    choice.mqttTopic = settings.value(kTopicKey, kMqttDefaultTopicPrefix).toString();
    choice.mqttUser = settings.value(kUserKey).toString();
    return choice;
}

void SharingChoice::Remember() const {
    QSettings settings;
    settings.setValue(kShareKey, share);
    settings.setValue(kCallsignKey, callsign);
    settings.setValue(kLatitudeKey, latitude);
    settings.setValue(kLongitudeKey, longitude);
    settings.setValue(kNoradKey, noradId);
    // The old array is removed first, so a list shorter than the saved one leaves no leftover
    // entries behind.
    settings.remove(kServersKey);
    settings.beginWriteArray(kServersKey, static_cast<int>(servers.size()));
    for (int i = 0; i < static_cast<int>(servers.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kUrlKey, servers[static_cast<std::size_t>(i)].url);
        settings.setValue(kOnKey, servers[static_cast<std::size_t>(i)].on);
    }
    settings.endArray();
    settings.setValue(kPublicConfirmedKey, publicConfirmed);
    settings.setValue(kMqttKey, mqtt);
    settings.setValue(kBrokerKey, mqttBroker);
    settings.setValue(kTopicKey, mqttTopic);
    settings.setValue(kUserKey, mqttUser);
}

ShareSettings SharingChoice::ShareSettingsAt(const std::string& outboxPath) const {
    ShareSettings settings;
    for (const SharingServer& server : servers)
        if (server.on && (server.url != kSatnogsUrl || publicConfirmed))
            settings.servers.push_back(server.url.trimmed().toStdString());
    settings.callsign = callsign.trimmed().toStdString();
    settings.latitude = latitude;
    settings.longitude = longitude;
    settings.noradId = noradId;
    settings.outboxPath = outboxPath;
    settings.version = VELKOR_VERSION;
    return settings;
}

std::optional<MqttSettings> SharingChoice::Mqtt(const std::string& password) const {
    const EndpointParse parsed = ParseEndpoint(mqttBroker.toStdString());
    if (!parsed.endpoint)
        return std::nullopt;
    MqttSettings settings;
    settings.host = parsed.endpoint->host;
    settings.port = parsed.endpoint->port;
    settings.topicPrefix = mqttTopic.trimmed().toStdString();
    settings.user = mqttUser.trimmed().toStdString();
    // A password is passed only when a user is named, so a typed password with an empty user is
    // not used.
    if (!settings.user.empty())
        settings.password = password;
    return settings;
}

std::vector<QString> SharingChoice::Problems(const QString& password) const {
    std::vector<QString> problems;
    if (share)
        for (const std::string& problem : ShareSettingsAt({}).Problems())
            problems.push_back(Text(problem));
    if (mqtt) {
        const EndpointParse parsed = ParseEndpoint(mqttBroker.toStdString());
        if (!parsed.endpoint)
            problems.push_back("MQTT broker: " + Text(parsed.error));
        else if (const auto problem = MqttSettingsProblem(*Mqtt(password.toStdString())))
            problems.push_back(Text(*problem));
    }
    return problems;
}

} // namespace velkor::ui
