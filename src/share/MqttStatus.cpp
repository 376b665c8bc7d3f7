/*
 * Turns a publisher status into its one-line text, naming the broker and, while waiting, the delay
 * and the reason.
 */
#include "share/MqttStatus.h"

namespace velkor {

std::string MqttStatusText(const MqttStatus& status) {
    switch (status.state) {
    case MqttState::Off:
        return "MQTT off";
    case MqttState::Connecting:
        return "MQTT: connecting to " + status.where + "...";
    case MqttState::Connected:
        return "MQTT: connected to " + status.where;
    case MqttState::WaitingToReconnect:
        return "MQTT: waiting " + std::to_string(status.secondsToReconnect) + " s to reconnect to " +
               status.where + " (" + status.reason + ")";
    }
    // Reached only for a value outside the four named states.
    return {};
}

} // namespace velkor
