#pragma once

#include "ui/common/DesktopNotifier.h"

#include <QDBusConnection>

namespace velkor::ui {

// Desktop notifications through the session bus's org.freedesktop.Notifications service.
// Without a session bus (a server, a bare terminal session) it shows nothing: the status
// line and View > Messages still tell every alarm.
class DBusDesktopNotifier final : public DesktopNotifier {
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";

    // The session bus, or another connection (a private bus in the tests).
    explicit DBusDesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus());
    // Whether there is a session bus to send to.
    bool HasBus() const { return bus_.isConnected(); }
    void Notify(const QString& summary, const QString& body) override;

private:
    QDBusConnection bus_;
};

} // namespace velkor::ui
