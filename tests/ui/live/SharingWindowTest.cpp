// Sharing in the window: beacons heard live and those of opened recordings go to a real
// SiDS server on 127.0.0.1 (a QTcpServer answering 201, 400 with a body, or refusing), the
// indicator beside the live state counts them, sharing goes on after Disconnect until the
// outbox is empty, and a window closed with frames queued says how many wait and sends them
// at the next start.
#include "SidsTestServer.h"
#include "UiTestSupport.h"
#include "share/OutboxSendLock.h"
#include "ui/common/StatusLine.h"
#include "ui/live/LiveCommand.h"
#include "ui/live/SharingChoice.h"
#include "ui/live/SharingFeed.h"
#include "ui/live/SharingIndicator.h"

#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <filesystem>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Upper bound for every QTRY wait; the share timing set in Start keeps retries well inside it.
constexpr int kWaitMs = 8000;

// Substring match on any line, because the status history lines carry more text around the
// expected part.
bool AnyLineHas(const QStringList& lines, const QString& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(part); });
}

} // namespace

class SharingWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    // Each test gets a new folder, new settings and a new SiDS server, and KISS listens on a new
    // port. The SatNOGS server is listed but switched off, so only the local server receives
    // forms.
    void init() {
        folder_ = std::make_unique<RecordingFolder>();
        settings_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
        QSettings().clear();
        sids_ = std::make_unique<SidsTestServer>();
        QVERIFY(kiss_.listen(QHostAddress::LocalHost, 0));
        SharingChoice choice;
        choice.share = true;
        choice.callsign = "DL1ABC";
        choice.latitude = 52.52;
        choice.longitude = 13.405;
        choice.noradId = 99999;
        choice.servers = {{SharingChoice::kSatnogsUrl, false}, {sids_->Url(), true}};
        choice.Remember(); // as OK in the dialog does; the window starts with it
    }
    // The window goes first, so it stops sending before the server and the folder it writes to
    // disappear. kiss_ is closed so that the next init can listen again.
    void cleanup() {
        window_.reset();
        kiss_.close();
        sids_.reset();
        folder_.reset();
    }

    // Status 0 makes the server refuse connections. "shown" is the expected indicator text, "tip"
    // the tooltip text after the server URL, and "message" the status line text after the server's
    // base URL; an empty message means no message is checked.
    void theIndicatorTellsWhatTheServerAnswered_data() {
        QTest::addColumn<int>("status"); // 0: the server refuses connections
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("message");
        QTest::newRow("201") << 201 << "Shared 3 \u00b7 queued 0 \u00b7 rejected 0"
                             << ": 3 sent, 0 queued, 0 rejected, 0 dropped" << QString();
        QTest::newRow("400 with a body")
            << 400 << "Shared 0 \u00b7 queued 0 \u00b7 rejected 3"
            << ": 0 sent, 0 queued, 3 rejected, 0 dropped\n  last rejection: HTTP 400: frame not decodable"
            << "api/telemetry/ rejected a frame: HTTP 400: frame not decodable";
        // In the refused row the tooltip ends at "last failure: ". The match is a prefix test, so
        // whatever error text follows is not compared.
        QTest::newRow("refused") << 0 << "Shared 0 \u00b7 queued 3 \u00b7 rejected 0"
                                 << ": 0 sent, 3 queued, 0 rejected, 0 dropped\n  last failure: "
                                 << "api/telemetry/: ";
    }
    void theIndicatorTellsWhatTheServerAnswered() {
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        QFETCH(QString, message);
        // The answer is set before Start, so the very first request already gets it.
        if (status == 0)
            sids_->Refuse();
        else
            sids_->Answer(status, status == 201 ? QByteArray() : "frame not decodable");
        Start();
        // Sharing is on from the start, with nothing in the outbox yet.
        QVERIFY(Indicator()->isVisible());
        QCOMPARE(Indicator()->text(), QString("Shared 0 \u00b7 queued 0 \u00b7 rejected 0"));
        Connect();
        Send(*client_, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(100), Kind0Frame(200),
                               Kind1Frame()}));
        // Two kind 0 frames and one kind 1 frame make three beacons, and that number appears in
        // every row's indicator text.
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), shown, kWaitMs);
        // The count of queued frames shows before the first attempt has failed.
        QTRY_VERIFY2_WITH_TIMEOUT(
            Indicator()->toolTip().startsWith("http://127.0.0.1:" + Port() + "/api/telemetry/" + tip),
            qPrintable(Indicator()->toolTip()), kWaitMs);
        if (!message.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(AnyLineHas(Messages(), "sharing: " + sids_->Url().chopped(14) + message),
                                     kWaitMs);
        // A refusing server keeps no forms; otherwise each of the three frames is posted once,
        // rejected ones included.
        QCOMPARE(static_cast<int>(sids_->Forms().size()), status == 0 ? 0 : 3);
        if (status != 0) {
            // The form is URL-encoded, so the colons of the timestamp frame's time appear as %3A,
            // with milliseconds added.
            const QByteArray form = sids_->Forms().front();
            QVERIFY2(
                form.contains("noradID=99999&source=DL1ABC&timestamp=2026-12-13T10%3A20%3A30.000Z&frame="),
                form.constData());
        }
    }

    void openedRecordingsAreSharedOnce() {
        Start();
        // The synthesized recording's two counts, 25 and 7, add up to the 32 beacons the status
        // line reports.
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        (*window_)->LiveShareOpened()->trigger();
        QCOMPARE((*window_)->StatusLine()->text(), QString("Sharing 32 beacons of pass.kss"));
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 32 \u00b7 queued 0 \u00b7 rejected 0"),
                                  kWaitMs);
        QCOMPARE(static_cast<int>(sids_->Forms().size()), 32);
        QTRY_VERIFY_WITH_TIMEOUT(!(*window_)->Sharing().Running(), kWaitMs); // the outbox is empty

        (*window_)->LiveShareOpened()->trigger();
        QCOMPARE((*window_)->StatusLine()->text(),
                 QString("Sharing 0 beacons of pass.kss; 32 shared before"));
        QTest::qWait(300);
        QCOMPARE(static_cast<int>(sids_->Forms().size()), 32);
    }

    void sharingOffSaysSoAndSharesNothing() {
        // The stored choice is changed before Start, so the window starts with sharing off and
        // keeps the indicator hidden.
        SharingChoice off = SharingChoice::Recall();
        off.share = false;
        off.Remember();
        Start();
        window_->Open({folder_->Synth("pass.kss", 5, 0)});
        (*window_)->LiveShareOpened()->trigger();
        QCOMPARE((*window_)->StatusLine()->text(),
                 QString("Sharing is off: switch it on in Live > Sharing... first"));
        QVERIFY(!Indicator()->isVisible());
    }

    void sharingGoesOnAfterDisconnectUntilTheOutboxIsEmpty() {
        // The server refuses, so both frames stay queued. After Disconnect, live reception stops
        // but the sharing feed keeps running.
        sids_->Refuse();
        Start();
        Connect();
        Send(*client_, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(1), Kind0Frame(2)}));
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 0 \u00b7 queued 2 \u00b7 rejected 0"),
                                  kWaitMs);
        (*window_)->LiveDisconnect()->trigger();
        QVERIFY(!(*window_)->Live().IsLive());
        QTest::qWait(200);
        QVERIFY((*window_)->Sharing().Running());

        // Listen reopens the same port the queued frames are addressed to, so the next retry, 100
        // to 200 ms away, delivers them.
        QVERIFY(sids_->Listen());
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 2 \u00b7 queued 0 \u00b7 rejected 0"),
                                  kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!(*window_)->Sharing().Running(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(Indicator()->toolTip().endsWith(
                                     "Sharing rests: nothing left to send until the next live session"),
                                 kWaitMs);
    }

    void anotherProgramSendingFromTheOutboxIsToldAndTakenOverFrom() {
        // Another program (a decoder, say) holds the window's outbox when the window starts.
        const std::string outboxFolder = folder_->Folder().toStdString() + "/data/velkor24";
        // The lock file sits where the window keeps its outbox, under data/velkor24 in the
        // recording folder, and it is taken before Start so that the window finds it held.
        std::filesystem::create_directories(outboxFolder);
        OutboxSendLock::Attempt other = OutboxSendLock::TryTake(outboxFolder + "/outbox.sqlite");
        QVERIFY(other.outcome == OutboxSendLock::Outcome::Taken);
        Start();
        Connect();
        Send(*client_, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(1), Kind0Frame(2)}));
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 0 \u00b7 queued 2 \u00b7 rejected 0"),
                                  kWaitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(
            Indicator()->toolTip().endsWith("Sharing: another program sends from the outbox; this window "
                                            "queues its frames there and sends once that program ends"),
            qPrintable(Indicator()->toolTip()), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(AnyLineHas(Messages(), "another program is sending from the outbox"),
                                 kWaitMs);
        // While the lock is held, the window only queues and posts nothing.
        QCOMPARE(static_cast<int>(sids_->Forms().size()), 0);

        // Releasing the lock lets the window take over, and the two queued frames are then sent.
        other.lock.reset(); // that program ends
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 2 \u00b7 queued 0 \u00b7 rejected 0"),
                                  kWaitMs);
        QCOMPARE(static_cast<int>(sids_->Forms().size()), 2);
        QVERIFY(AnyLineHas(Messages(), "the other program no longer sends from the outbox"));
    }

    void closingWithFramesQueuedTellsAndTheyGoAtTheNextStart() {
        // With connections refused, all three frames are still in the outbox when the window
        // closes, so closing reports that count.
        sids_->Refuse();
        Start();
        Connect();
        Send(*client_,
             Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(1), Kind0Frame(2), Kind0Frame(3)}));
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 0 \u00b7 queued 3 \u00b7 rejected 0"),
                                  kWaitMs);
        (*window_)->close();
        QCOMPARE(window_->messages->messages.size(), std::size_t{1});
        QCOMPARE(window_->messages->messages[0].text,
                 QString("3 frames for sharing wait in the outbox; they go out at the next start."));
        // The window is destroyed before the next Start. The new window opens the same folder and
        // finds the three frames in the outbox.
        window_.reset();

        QVERIFY(sids_->Listen());
        Start();
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(sids_->Forms().size()), 3, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 3 \u00b7 queued 0 \u00b7 rejected 0"),
                                  kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!(*window_)->Sharing().Running(), kWaitMs);
        (*window_)->close();
        // Once the outbox is empty, closing shows no message.
        QVERIFY(window_->messages->messages.empty()); // nothing waits
    }

    void aPictureOfTheWindowWithTheIndicator() {
        sids_->Answer(400, "frame not decodable");
        Start();
        Connect();
        Send(*client_, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(1), Kind0Frame(2)}));
        QTRY_COMPARE_WITH_TIMEOUT(Indicator()->text(), QString("Shared 0 \u00b7 queued 0 \u00b7 rejected 2"),
                                  kWaitMs);
        // The grab is in device pixels, while the indicator geometry, mapped into window
        // coordinates, is in logical pixels; dividing by devicePixelRatio compares like with like.
        const QPixmap picture = (*window_)->grab();
        QVERIFY(!picture.isNull());
        // The indicator sits in the menu bar, right of the menus and left of the alarms.
        const QRect where = Indicator()->geometry().translated(
            Indicator()->parentWidget()->mapTo(window_->window.get(), QPoint()));
        QVERIFY(QRect(QPoint(), picture.size() / picture.devicePixelRatio()).contains(where));
        // The picture is written only when VELKOR_PICTURES names a folder.
        const QByteArray folder = qgetenv("VELKOR_PICTURES");
        if (!folder.isEmpty())
            QVERIFY(picture.save(QString::fromLocal8Bit(folder) + "/sharing-window.png"));
    }

private:
    // Builds a window whose fake picker points at kiss_. The 2 s request timeout and retries of
    // 100 to 200 ms let refusal and recovery finish well inside kWaitMs.
    void Start() {
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        picker->choice = LiveChoice{{"127.0.0.1", kiss_.serverPort()}, folder_->Path("live")};
        services.connectionPicker = std::move(picker);
        services.shareTiming.requestTimeout = std::chrono::milliseconds(2000);
        services.shareTiming.firstRetry = std::chrono::milliseconds(100);
        services.shareTiming.longestRetry = std::chrono::milliseconds(200);
        window_ = std::make_unique<TestWindow>(folder_->Folder(), std::move(services));
        (*window_)->show();
    }
    // Triggers Connect, accepts the window's KISS connection into client_ for Send, and waits
    // until the session reports Connected.
    void Connect() {
        (*window_)->LiveConnect()->trigger();
        QVERIFY((*window_)->Live().IsLive());
        QTRY_VERIFY_WITH_TIMEOUT(kiss_.hasPendingConnections(), kWaitMs);
        // The socket belongs to kiss_, so client_ is never deleted here.
        client_ = kiss_.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->Live().Session()->State() == LiveState::Connected, kWaitMs);
    }
    SharingIndicator* Indicator() const { return (*window_)->ShareIndicator(); }
    QString Port() const { return sids_->Url().section(':', 2).section('/', 0, 0); }
    // The cast relies on the window's status line being a StatusLine, whose history holds the
    // sharing messages.
    QStringList Messages() const {
        return static_cast<StatusLine*>((*window_)->StatusLine())->HistoryLines();
    }

    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<QTemporaryDir> settings_;
    std::unique_ptr<SidsTestServer> sids_;
    // Held by pointer, so a test can destroy the window and build another in the same folder.
    std::unique_ptr<TestWindow> window_;
    QTcpServer kiss_;
    // Set by Connect; null until a test connects.
    QTcpSocket* client_ = nullptr;
};

QTEST_MAIN(SharingWindowTest)
#include "SharingWindowTest.moc"
