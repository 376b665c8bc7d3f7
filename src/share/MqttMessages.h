#pragma once

#include "model/ChannelCatalogue.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velkor {

// One message for the broker. Every message goes with QoS 1: the broker acknowledges it.
struct MqttMessage {
    std::string topic;
    std::string payload;
    bool retain = false;
};

// PREFIX/status: "online" (retained) while connected; "offline" as the last will and when
// the publisher stops.
std::string MqttStatusTopic(const std::string& prefix);
inline constexpr const char* kMqttOnline = "online";
inline constexpr const char* kMqttOffline = "offline";

// The messages of one decoded record, given as its JSON row (the decoder's --json row, with
// "values" holding the 84 channel values): the row itself to PREFIX/kind0 or PREFIX/kind1, not
// retained, and then each channel of the record's kind to PREFIX/channel/N, retained, its
// payload the row's text of that value ("4100", "-1.5"), so that a dashboard that subscribes
// later shows the newest values at once. The other kind's channels are left alone: the record
// holds no values for them.
std::vector<MqttMessage> MqttRecordMessages(const std::string& prefix, RecordKind kind,
                                            const nlohmann::ordered_json& row);

// How many messages MqttRecordMessages makes of a record of the kind: the row and the channels.
std::size_t MqttRecordMessageCount(RecordKind kind);

} // namespace velkor
