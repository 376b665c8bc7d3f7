/*
 * Makes the broker messages for a decoded record and counts them beforehand, so a caller can check
 * for room before building them.
 */
#include "share/MqttMessages.h"

namespace velkor {

std::string MqttStatusTopic(const std::string& prefix) {
    return prefix + "/status";
}

std::vector<MqttMessage> MqttRecordMessages(const std::string& prefix, RecordKind kind,
                                            const nlohmann::ordered_json& row) {
    std::vector<MqttMessage> messages;
    const char* kindTopic = kind == RecordKind::Kind0 ? "/kind0" : "/kind1";
    messages.push_back({prefix + kindTopic, row.dump(), false});
    const auto values = row.find("values");
    // A row without a "values" array yields only the row message.
    if (values == row.end() || !values->is_array())
        return messages;
    // Stops at whichever ends first, the channel count or the array, so a short array is never
    // indexed past its end.
    for (int channel = 0; channel < kChannelCount && channel < static_cast<int>(values->size()); ++channel)
        if (ChannelCatalogue::TableOf(channel) == kind)
            messages.push_back({prefix + "/channel/" + std::to_string(channel),
                                (*values)[static_cast<std::size_t>(channel)].dump(), true});
    return messages;
}

std::size_t MqttRecordMessageCount(RecordKind kind) {
    const int channels = kind == RecordKind::Kind0 ? kFirstKind1Channel : kChannelCount - kFirstKind1Channel;
    return 1 + static_cast<std::size_t>(channels);
}

} // namespace velkor
