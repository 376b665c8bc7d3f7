#pragma once

#include <QString>

namespace velkor::ui {

// Where live alarms reach the user outside the window: the desktop's notifications in the
// program (DBusDesktopNotifier), a recorder in the tests.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows a notification and returns at once, never waiting for the desktop.
    virtual void Notify(const QString& summary, const QString& body) = 0;
};

} // namespace velkor::ui
