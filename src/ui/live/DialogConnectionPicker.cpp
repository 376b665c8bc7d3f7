/*
 * Shows the connect dialog modally over the parent; a cancel gives nullopt, and an acceptance is
 * remembered before its choice returns.
 */
#include "ui/live/DialogConnectionPicker.h"

#include "ui/live/LiveConnectDialog.h"

namespace velkor::ui {

std::optional<LiveChoice> DialogConnectionPicker::PickConnection() {
    LiveConnectDialog dialog(parent_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    dialog.Remember();
    return dialog.Choice();
}

} // namespace velkor::ui
