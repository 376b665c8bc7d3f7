// Alarms in live mode against a scripted KISS server on 127.0.0.1: a channel in alarm told
// in the status line and as one desktop notification per pass, the quiet satellite as an
// alarm of its own, and the limits file read at start with its malformed lines reported.
#include "ui/live/LiveAlarms.h"
#include "UiTestSupport.h"
#include "ui/common/StatusLine.h"
#include "ui/live/LiveCommand.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

constexpr int kWaitMs = 5000;
// Moves clock_ in whole minutes, to be weighed against NO_BEACON_MINUTES = 15 in kLimits.
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kStartMs = 1'797'157'230'000; // 2026-12-13 10:20:30 UTC

// Channel 5, "Output Curr #2" in mA, is what Kind0Frame sets.
constexpr const char* kLimits = "NO_BEACON_MINUTES = 15\n"
                                "0:Output Curr #2 = warn ..1500, alarm ..2000\n";

} // namespace

class LiveAlarmsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        // The developer's own limits must not decide the test.
        QVERIFY(config_.isValid());
        // Set once for the whole run, so only a limits.ini under config_ can count as the user's;
        // theUsersLimitsWin writes one there and removes it again.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    // Every test starts with kLimits; a test that needs other limits calls OpenWindow again, which
    // replaces this window.
    void init() { OpenWindow(kLimits); }
    // The window goes first, while the server it is connected to and the folder it records into
    // still exist.
    void cleanup() {
        window_.reset();
        server_.close();
        folder_.reset();
    }

    // 100 is normal and 1800 lies between warn 1500 and alarm 2000, so both records arrive (#2 /
    // 2) without a notification: a warning is not notified.
    void anAlarmIsToldOncePerPass() {
        Connect();
        Send(*client_, Concat({Kind0Frame(100), Kind0Frame(1800)})); // normal, then a warning
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#2 / 2"), kWaitMs);
        QCOMPARE(notifier_->shown.size(), 0U);

        // 3000 is above the alarm bound of 2000, so this third record is notified.
        Send(*client_, Kind0Frame(3000));
        QTRY_COMPARE_WITH_TIMEOUT(notifier_->shown.size(), 1U, kWaitMs);
        // The record number is 3 because the two earlier kind-0 records count too; the time is the
        // clock's start, since clock_ never moves in this test.
        const QString told =
            "Alarm, kind 0 record 3, 2026-12-13 10:20:30: Output Curr #2 (5) = 3000 mA, above "
            "2000 mA (alarm)";
        QCOMPARE(notifier_->shown[0].summary, QString("Velkor24 alarm: Output Curr #2"));
        QCOMPARE(notifier_->shown[0].body, told);
        QTRY_COMPARE_WITH_TIMEOUT((*window_)->StatusLine()->text(), told, kWaitMs);
        QCOMPARE(Messages().filter(told).size(), 1); // View > Messages keeps it

        // The same channel again in this pass: nothing new, in a burst or alone.
        Send(*client_, Repeat(Kind0Frame(3100), 20));
        // 3 records so far plus 20 makes 23; the counter shows that all of them were taken in
        // before the notifier is checked.
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#23 / 23"), kWaitMs);
        // 2500 is still above 2000, so the channel stays in alarm on its own and is not told
        // again.
        Send(*client_, Kind0Frame(2500));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#24 / 24"), kWaitMs);
        QCOMPARE(notifier_->shown.size(), 1U);
        // Counts history lines in which a time's seconds are followed by two blanks and "Alarm, ",
        // that is, alarm entries only.
        QCOMPARE(Messages().filter(QRegularExpression(":\\d\\d  Alarm, ")).size(), 1);
    }

    // All 300 records arrive at once and every one is in alarm; only the first, record 1, is told.
    void aBurstOfAlarmsIsToldOnce() {
        Connect();
        Send(*client_, Repeat(Kind0Frame(5000), 300));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#300 / 300"), kWaitMs);
        QCOMPARE(notifier_->shown.size(), 1U);
        QVERIFY(notifier_->shown[0].body.startsWith("Alarm, kind 0 record 1, "));
    }

    void aQuietSatelliteIsAnAlarmAndEndsThePass() {
        Connect();
        Send(*client_, Kind0Frame(3000));
        QTRY_COMPARE_WITH_TIMEOUT(notifier_->shown.size(), 1U, kWaitMs);

        // 14 minutes after the last beacon is one short of NO_BEACON_MINUTES. The wait covers one
        // quiet check plus 300 ms, so a check has run and found nothing yet.
        clock_.ms += 14 * kMinuteMs; // not yet
        QTest::qWait(static_cast<int>(LiveAlarms::kQuietCheckInterval.count()) + 300);
        QCOMPARE(notifier_->shown.size(), 1U);

        // 15 minutes reached: the next quiet check tells it, without any further beacon.
        clock_.ms += kMinuteMs;
        QTRY_COMPARE_WITH_TIMEOUT(notifier_->shown.size(), 2U, kWaitMs);
        // The last beacon came at the clock's start time, since the clock only moved afterwards.
        const QString quiet =
            "No beacon for 15 minutes from " + Where() + " (alarm); the last came at 2026-12-13 10:20:30 UTC";
        QCOMPARE(notifier_->shown[1].summary, QString("Velkor24: no beacon for 15 minutes"));
        QCOMPARE(notifier_->shown[1].body, quiet);
        QTRY_COMPARE_WITH_TIMEOUT((*window_)->StatusLine()->text(), quiet, kWaitMs);

        // Told once per quiet spell; the next beacon begins a new pass.
        clock_.ms += 30 * kMinuteMs;
        // 45 minutes quiet by now; a check has run, but the spell was already told.
        QTest::qWait(static_cast<int>(LiveAlarms::kQuietCheckInterval.count()) + 300);
        QCOMPARE(notifier_->shown.size(), 2U);
        // The same channel in alarm again: the quiet spell ended the pass, so it is told anew.
        Send(*client_, Kind0Frame(3000));
        QTRY_COMPARE_WITH_TIMEOUT(notifier_->shown.size(), 3U, kWaitMs);
        QVERIFY(notifier_->shown[2].body.contains("Output Curr #2 (5) = 3000 mA"));
    }

    // Disconnect and a second Connect start a new pass, so the same alarm on the same channel is
    // told twice.
    void reconnectingBeginsANewPass() {
        Connect();
        Send(*client_, Kind0Frame(3000));
        QTRY_COMPARE_WITH_TIMEOUT(notifier_->shown.size(), 1U, kWaitMs);
        (*window_)->LiveDisconnect()->trigger();
        Connect();
        Send(*client_, Kind0Frame(3000));
        QTRY_COMPARE_WITH_TIMEOUT(notifier_->shown.size(), 2U, kWaitMs);
    }

    void aMalformedLimitsLineIsReportedAtStart() {
        OpenWindow(
            "NO_BEACON_MINUTES = 15\n0:Output Curr #9 = alarm ..2000\n0:Output Curr #2 = alarm ..2000\n");
        // The path is the recording folder's own file, because config_ holds no limits.ini of the
        // user's.
        const QString problem = folder_->Path("limits.ini") +
                                ":2: unknown channel \"0:Output Curr #9\" (a number from 0 to 83, "
                                "or 0:Caption or 1:Caption); line skipped";
        QCOMPARE((*window_)->StatusLine()->text(), problem);
        QCOMPARE((*window_)->Limits().source, folder_->Path("limits.ini").toStdString());
        // The other lines still hold.
        QCOMPARE((*window_)->Limits().limits.Judge(5, 2001).level, LimitLevel::Alarm);
    }

    // The second line for a channel is the one skipped, and its message says where the first is.
    void aChannelLimitedTwiceKeepsItsFirstLine() {
        OpenWindow("NO_BEACON_MINUTES = 15\n0:Output Curr #2 = alarm ..2000\n5 = alarm ..100\n");
        const QString problem = folder_->Path("limits.ini") +
                                ":3: channel 5 \"Output Curr #2\" is already limited on line 2; line skipped";
        QCOMPARE((*window_)->StatusLine()->text(), problem);
        QCOMPARE((*window_)->Limits().limits.Judge(5, 500).level, LimitLevel::Normal);
        QCOMPARE((*window_)->Limits().limits.Judge(5, 2001).level, LimitLevel::Alarm);
    }

    // A limits.ini in the user's config folder takes the place of the recording folder's kLimits.
    void theUsersLimitsWin() {
        const QString userFolder = config_.path() + "/velkor24";
        QVERIFY(QDir().mkpath(userFolder));
        QFile user(userFolder + "/limits.ini");
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write("0:Output Curr #2 = alarm ..100\n");
        user.close();
        OpenWindow(kLimits);
        // Removed right after the window opens: limits are read at start, and later tests must not
        // find the file.
        QFile::remove(user.fileName());
        QCOMPARE((*window_)->Limits().source, user.fileName().toStdString());
        // 101 is an alarm only under the user's ..100 bound; kLimits would give 2000.
        QCOMPARE((*window_)->Limits().limits.Judge(5, 101).level, LimitLevel::Alarm);
    }

private:
    // The old window and server go before the new ones are made. Port 0 lets the system pick a
    // free port, and the picker hands that port to Connect with an empty recording folder. The
    // clock is reset to kStartMs, and notifier_ keeps a raw pointer while the window owns the
    // notifier.
    void OpenWindow(const char* limits) {
        window_.reset();
        server_.close();
        folder_ = std::make_unique<RecordingFolder>();
        folder_->WriteText("limits.ini", limits);
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        clock_.ms = kStartMs;
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        picker->choice = LiveChoice{{"127.0.0.1", server_.serverPort()}, QString()};
        services.connectionPicker = std::move(picker);
        auto notifier = std::make_unique<RecordedNotifications>();
        notifier_ = notifier.get();
        services.notifier = std::move(notifier);
        services.clock = &clock_;
        window_ = std::make_unique<TestWindow>(folder_->Folder(), std::move(services));
        (*window_)->show();
    }
    // IsLive holds right after the trigger, before the server has seen the socket; the helper then
    // waits for the connection and for the session's Connected state.
    void Connect() {
        (*window_)->LiveConnect()->trigger();
        QVERIFY((*window_)->Live().IsLive());
        QTRY_VERIFY_WITH_TIMEOUT(server_.hasPendingConnections(), kWaitMs);
        client_ = server_.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->Live().Session()->State() == LiveState::Connected, kWaitMs);
    }
    QString Where() const { return "127.0.0.1:" + QString::number(server_.serverPort()); }
    // The "Text2" box shows "#shown record / record count".
    QString Counter() const { return (*window_)->findChild<QLineEdit*>("Text2")->text(); }
    QStringList Messages() const {
        // The lines that View > Messages lists.
        return static_cast<const StatusLine*>((*window_)->StatusLine())->HistoryLines();
    }

    QTemporaryDir config_;
    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
    RecordedNotifications* notifier_ = nullptr;
    // The window reads the time through services.clock, so the tests move time by hand and no real
    // waiting is needed for minutes to pass.
    SettableClock clock_{kStartMs};
    QTcpServer server_;
    // The socket the server accepted; it stays owned by server_.
    QTcpSocket* client_ = nullptr;
};

QTEST_MAIN(LiveAlarmsTest)
#include "LiveAlarmsTest.moc"
