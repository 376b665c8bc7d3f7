#include "ui/common/DBusDesktopNotifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace velkor::ui {
namespace {

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kApplication = "Velkor24 Telemetry Decoder";
constexpr const char* kIcon = "org.velkor24.TelemetryDecoder"; // the installed theme icon
constexpr unsigned char kCriticalUrgency = 2;                  // stays until the user closes it
constexpr int kServerDefaultTimeout = -1;

} // namespace

DBusDesktopNotifier::DBusDesktopNotifier(const QDBusConnection& bus)
    : bus_(bus) {}

void DBusDesktopNotifier::Notify(const QString& summary, const QString& body) {
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    QVariantMap hints;
    hints.insert("urgency", QVariant::fromValue(kCriticalUrgency));
    call << QString(kApplication) << 0U << QString(kIcon) << summary << body << QStringList() << hints
         << kServerDefaultTimeout;
    // Sent without waiting for the reply: a desktop without a notification service answers
    // with an error that changes nothing here.
    call.setAutoStartService(true);
    bus_.send(call);
}

} // namespace velkor::ui
