// The desktop notifier against a real D-Bus daemon of the test's own, with a notification
// service that keeps what it is sent; and without a bus, where it shows nothing.
#include "ui/common/DBusDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QProcess>
#include <QTest>

using namespace velkor::ui;

namespace {

// Upper bound in milliseconds for each wait in this test: the daemon starting, its address line
// appearing, a notification arriving and the daemon stopping.
constexpr int kWaitMs = 5000;

// What a desktop's notification server offers, keeping each call.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as the server received it; the replace id and the action list are dropped
    // because no test looks at them.
    struct Call {
        QString application;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout;
    };
    std::vector<Call> calls;

public slots:
    // ExportAllSlots puts this slot on the bus as the Notify method of the interface named in
    // Q_CLASSINFO. The returned id is the count of calls so far, so ids start at 1 and do not
    // repeat within a run.
    uint Notify(const QString& application, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int timeout) {
        calls.push_back({application, icon, summary, body, hints, timeout});
        return static_cast<uint>(calls.size());
    }
};

} // namespace

class DBusDesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // --print-address=1 makes the daemon write its bus address to its standard output, which
        // is read below. --nofork keeps the daemon as this child process, so terminate in
        // cleanupTestCase reaches it.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(kWaitMs))
            QSKIP("dbus-daemon is not installed");
        // The address can arrive some time after the process has started, so the test polls until
        // a whole line is there.
        QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), kWaitMs);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    void cleanupTestCase() {
        daemon_.terminate();
        daemon_.waitForFinished(kWaitMs);
    }

    void aNotificationReachesTheService() {
        // Server and client use two separately named connections to the same private bus, so the
        // notifier's call really passes through the daemon.
        QDBusConnection serverBus = QDBusConnection::connectToBus(address_, "server");
        QVERIFY2(serverBus.isConnected(), qPrintable(serverBus.lastError().message()));
        NotificationServer server;
        QVERIFY(serverBus.registerObject("/org/freedesktop/Notifications", &server,
                                         QDBusConnection::ExportAllSlots));
        // The notifier sends to the well-known name it declares as kService, so the server must
        // own that name on this bus.
        QVERIFY(serverBus.registerService(DBusDesktopNotifier::kService));

        DBusDesktopNotifier notifier(QDBusConnection::connectToBus(address_, "client"));
        QVERIFY(notifier.HasBus());
        notifier.Notify("Velkor24 alarm: Battery Volt", "Alarm, kind 0 record 3: Battery Volt (3) = 6300 mV");
        // Delivery is asynchronous; QTRY keeps processing events, which lets the server's slot run
        // in this thread before the count is compared.
        QTRY_COMPARE_WITH_TIMEOUT(server.calls.size(), 1U, kWaitMs);
        const NotificationServer::Call& call = server.calls[0];
        QCOMPARE(call.application, QString("Velkor24 Telemetry Decoder"));
        QCOMPARE(call.icon, QString("org.velkor24.TelemetryDecoder"));
        QCOMPARE(call.summary, QString("Velkor24 alarm: Battery Volt"));
        QCOMPARE(call.body, QString("Alarm, kind 0 record 3: Battery Volt (3) = 6300 mV"));
        // In the freedesktop notification spec, urgency 2 is critical, and an expire timeout of -1
        // leaves the expiry to the server.
        QCOMPARE(call.hints.value("urgency").toInt(), 2);
        QCOMPARE(call.timeout, -1);
        // Named connections stay open until they are disconnected by name.
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("server");
    }

    void withoutABusNothingIsShown() {
        // No bus exists at that path, so the connection fails and HasBus reports false.
        DBusDesktopNotifier notifier(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none"));
        QVERIFY(!notifier.HasBus());
        notifier.Notify("summary", "body"); // returns at once, no error
        QDBusConnection::disconnectFromBus("none");
    }

private:
    // The daemon runs for the whole test case, and every test connects to it through address_.
    QProcess daemon_;
    QString address_;
};

QTEST_MAIN(DBusDesktopNotifierTest)
#include "DBusDesktopNotifierTest.moc"
