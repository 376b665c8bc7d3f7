// MQTT from the window: with MQTT on in the Sharing dialog, every record heard live goes to a
// real Mosquitto broker that wants a login, with the password from VELKOR24_MQTT_PASSWORD or
// typed for the session, and the broker hears "offline" at Disconnect.
#include "MosquittoBroker.h"
#include "TestSubscriber.h"
#include "UiTestSupport.h"
#include "model/TerminalText.h"
#include "share/MqttPublisher.h"
#include "ui/live/LiveCommand.h"
#include "ui/live/LiveMqttFeed.h"
#include "ui/live/SharingChoice.h"

#include <QAction>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

#include <nlohmann/json.hpp>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;
using velkor::test::MosquittoBroker;
using velkor::test::ReceivedMessage;
using velkor::test::TestSubscriber;

namespace {

// Upper bound for every QTRY wait in this test, long enough to cover the broker start, the MQTT
// login and the KISS connection.
constexpr int kWaitMs = 8000;

// Counts exact topic matches, so the test can wait until as many records as it sent have arrived
// on each topic.
int Count(const std::vector<ReceivedMessage>& messages, const std::string& topic) {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [&](const ReceivedMessage& m) { return m.topic == topic; }));
}

} // namespace

class SharingMqttTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    // The first row hands the password over only through VELKOR24_MQTT_PASSWORD while the window
    // is being built. The second clears that variable and sets the password on the feed
    // afterwards.
    void liveRecordsArePublished_data() {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("password from the environment") << true;
        QTest::newRow("password typed for the session") << false;
    }
    void liveRecordsArePublished() {
        QFETCH(bool, fromEnvironment);
        // The settings go to a fresh temporary folder and are cleared, so the only remembered
        // sharing choice is the one written below. The folder is declared before the window, so it
        // outlives it.
        const QTemporaryDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings().clear();
        const RecordingFolder folder;
        // The broker accepts only this user and password, and the subscriber logs in the same way.
        // Its wildcard topic sees everything published under velkor24.
        MosquittoBroker broker("station", "pa55word");
        TestSubscriber subscriber(broker.Port(), "velkor24/#", "station", "pa55word");
        // Port 0 lets the system pick a free port; the fake picker below points the window at it.
        QTcpServer kiss;
        QVERIFY(kiss.listen(QHostAddress::LocalHost, 0));

        SharingChoice choice;
        choice.mqtt = true;
        choice.mqttBroker = QString::fromStdString(broker.Where());
        choice.mqttUser = "station";
        // Remember stores the choice in QSettings, where the window reads it when it is built; the
        // password is not part of the choice.
        choice.Remember();
        if (fromEnvironment)
            qputenv("VELKOR24_MQTT_PASSWORD", "pa55word");
        else
            qunsetenv("VELKOR24_MQTT_PASSWORD");
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        picker->choice = LiveChoice{{"127.0.0.1", kiss.serverPort()}, folder.Path("live")};
        services.connectionPicker = std::move(picker);
        TestWindow window(folder.Folder(), std::move(services));
        // The variable is cleared before Connect, so the environment row only passes if the window
        // took the password while it was being built.
        qunsetenv("VELKOR24_MQTT_PASSWORD");
        if (!fromEnvironment)
            window->Mqtt().SetPassword("pa55word");

        window->LiveConnect()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(kiss.hasPendingConnections(), kWaitMs);
        QTcpSocket* client = kiss.nextPendingConnection();
        // The publisher exists as soon as Connect is triggered, before it has reached the broker;
        // the next line waits for that.
        QVERIFY(window->Mqtt().Publisher() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window->Mqtt().Publisher()->State() == MqttState::Connected, kWaitMs);
        // One timestamp frame, then two kind 0 frames and one kind 1 frame, which gives the counts
        // of two and one awaited below.
        Send(*client, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(100), Kind0Frame(200),
                              Kind1Frame()}));
        QTRY_COMPARE_WITH_TIMEOUT(Count(subscriber.Messages(), "velkor24/kind0"), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Count(subscriber.Messages(), "velkor24/kind1"), 1, kWaitMs);

        // The wait above guarantees two kind 0 payloads. The second one must start with slot 2 and
        // the receive time the store holds for that record; rfind(start, 0) == 0 tests for a
        // prefix.
        const std::vector<std::string> rows = subscriber.Payloads("velkor24/kind0");
        const std::string start = "{\"kind\":0,\"slot\":2,\"rx_time\":\"" +
                                  Latin1ToUtf8(window->Store().Kind0Records.Record(2)->RxTime) + "\"";
        QVERIFY2(rows[1].rfind(start, 0) == 0, rows[1].c_str());
        QVERIFY2(rows[1].find("\"alarms\":[") != std::string::npos, rows[1].c_str());
        QTRY_VERIFY_WITH_TIMEOUT(!subscriber.Payloads("velkor24/channel/5").empty(), kWaitMs);
        // The channel's retained value is the number the newest row holds.
        QCOMPARE(subscriber.Payloads("velkor24/channel/5").back(),
                 nlohmann::json::parse(rows[1])["values"][5].dump());
        // While the connection is up, the status topic carries "online".
        QTRY_VERIFY_WITH_TIMEOUT(!subscriber.Payloads("velkor24/status").empty(), kWaitMs);
        QCOMPARE(subscriber.Payloads("velkor24/status").back(), std::string("online"));

        // Disconnect drops the publisher at once, but "offline" reaches the subscriber only later
        // through the broker, so that check is a timed wait.
        window->LiveDisconnect()->trigger();
        QVERIFY(window->Mqtt().Publisher() == nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.Payloads("velkor24/status").back(), std::string("offline"),
                                  kWaitMs);
    }
};

QTEST_MAIN(SharingMqttTest)
#include "SharingMqttTest.moc"
