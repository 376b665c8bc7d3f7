#pragma once

#include "live/Endpoint.h"

#include <QString>

#include <optional>

namespace velkor::ui {

// What the user chose in the connect dialog of the Live menu.
struct LiveChoice {
    Endpoint endpoint;
    QString recordingFolder; // where the day's recording goes
};

// The connect dialog, behind an interface so that tests choose for the user.
class ConnectionPicker {
public:
    virtual ~ConnectionPicker() = default;
    // Shows the dialog modally; nothing when the user cancelled it.
    virtual std::optional<LiveChoice> PickConnection() = 0;
};

} // namespace velkor::ui
