// The window in live mode: the Live menu against a scripted KISS server on 127.0.0.1, the
// view following the newest record, status and title, disconnect, the open command ending
// live reception, the recording, and the connect dialog.
#include "UiTestSupport.h"
#include "ui/common/StatusLine.h"
#include "ui/common/TableFullMessage.h"
#include "ui/live/LiveArchiveFeed.h"
#include "ui/live/LiveCommand.h"
#include "ui/live/LiveConnectDialog.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/DebugListingView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

constexpr int kWaitMs = 5000;

} // namespace

// Lets LiveState serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(velkor::LiveState)

class LiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void init() {
        folder_ = std::make_unique<RecordingFolder>();
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        // A non-empty folder in the choice, so the session writes its recording there and the
        // first test can find it.
        picker->choice = LiveChoice{{"127.0.0.1", server_.serverPort()}, folder_->Path("live")};
        services.connectionPicker = std::move(picker);
        window_ = std::make_unique<TestWindow>(folder_->Folder(), std::move(services));
        (*window_)->show();
    }
    void cleanup() {
        window_.reset();
        server_.close();
        folder_.reset();
    }

    void connectingShowsArrivingRecordsAndRecordsThem() {
        Connect();
        QCOMPARE((*window_)->windowTitle(), QString(MainWindow::kCaption) + " \u2014 live: " + Where());
        QVERIFY((*window_)->StatusLine()->text().startsWith("Connected to " + Where()));

        Send(*client_, Concat({TimestampFrame("2026-12-13 10:20:30Z"), Kind0Frame(100), Kind0Frame(200),
                               Kind0Frame(300)}));
        // The timestamp frame is no record: three kind-0 frames make 3 records.
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#3 / 3"), kWaitMs);
        QCOMPARE((*window_)->ValueBox(5)->text(), Value(5, 3));
        // Makes sure the check above would fail if the box still showed record 2.
        QVERIFY(Value(5, 3) != Value(5, 2));
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->StatusLine()->text().contains(": 3 frames, 3 beacons, last "),
                                 kWaitMs);
        QCOMPARE(ListingLines(*window_->window).size(), 3); // timestamps are not listed

        // One recording file per session, and it must already hold bytes.
        const QStringList files = QDir(folder_->Path("live")).entryList({"velkor24-*.kss"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(QFileInfo(QDir(folder_->Path("live")).filePath(files[0])).size() > 0);
    }

    void theViewFollowsOnlyFromTheLastRecord() {
        Connect();
        Send(*client_, Concat({Kind0Frame(1), Kind0Frame(2), Kind0Frame(3)}));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#3 / 3"), kWaitMs);

        (*window_)->RecordScrollBar()->setValue(1); // the user looks back
        Send(*client_, Concat({Kind0Frame(4), Kind0Frame(5)}));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#1 / 5"), kWaitMs);
        QCOMPARE((*window_)->ValueBox(5)->text(), Value(5, 1));
        QCOMPARE((*window_)->RecordScrollBar()->maximum(), 5);
        QCOMPARE((*window_)->Chart()->RowCount(), 5); // the chart grows all the same
        QCOMPARE((*window_)->Chart()->MarkedRecord(), 1);

        (*window_)->RecordScrollBar()->setValue(5); // and comes back to the newest
        Send(*client_, Kind0Frame(6));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#6 / 6"), kWaitMs);
        QCOMPARE((*window_)->ValueBox(5)->text(), Value(5, 6));
        QCOMPARE((*window_)->Chart()->RowCount(), 6);
        QCOMPARE((*window_)->Chart()->MarkedRecord(), 6);
    }

    void aFullTableRollsAndSaysSoOnce() {
        Connect();
        // 1005 frames against a table of 1000: the counter stops at #1000 / 1000 while the status
        // keeps counting beacons.
        Send(*client_, Repeat(Kind0Frame(9), 1005));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#1000 / 1000"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT((*window_)->StatusLine()->text(),
                                  (*window_)->Live().TableFullText(RecordKind::Kind0), kWaitMs);
        // The note holds the line for a while, then the status comes back.
        const int noteMs = static_cast<int>(LiveCommand::kNoteTime.count());
        // The note stays up for kNoteTime, so the wait must cover it before the status comes back
        // with 1005 beacons.
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->StatusLine()->text().contains("1005 beacons"), noteMs + kWaitMs);
        // The status keeps counting past the full table: 1006.
        Send(*client_, Kind0Frame(10));
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->StatusLine()->text().contains("1006 beacons"), kWaitMs);
    }

    void disconnectEndsLiveMode() {
        Connect();
        (*window_)->LiveDisconnect()->trigger();
        QVERIFY(!(*window_)->Live().IsLive());
        QCOMPARE((*window_)->StatusLine()->text(), QString("Disconnected"));
        QCOMPARE((*window_)->windowTitle(), QString(MainWindow::kCaption));
        // The server side sees the socket closed, not just the window's state.
        QTRY_VERIFY_WITH_TIMEOUT(client_->state() == QAbstractSocket::UnconnectedState, kWaitMs);
    }

    // Disconnect is offered while there is a connection to end or one on its way: connecting,
    // connected, or waiting to try again; not before the first one nor after Disconnect.
    void disconnectIsOfferedOnlyWhileConnectedOrTrying_data() {
        // Each step also runs every step below it, so row 4 connects, disconnects and connects
        // again.
        QTest::addColumn<int>("step");
        QTest::addColumn<LiveState>("state");
        QTest::addColumn<bool>("enabled");
        // clang-format off
        //                                  step  state                           enabled
        QTest::newRow("never connected")    << 0 << LiveState::Disconnected       << false;
        QTest::newRow("connected")          << 1 << LiveState::Connected          << true;
        QTest::newRow("the modem went away") << 2 << LiveState::WaitingToReconnect << true;
        QTest::newRow("disconnected")       << 3 << LiveState::Disconnected       << false;
        QTest::newRow("connected again")    << 4 << LiveState::Connected          << true;
        // clang-format on
    }
    void disconnectIsOfferedOnlyWhileConnectedOrTrying() {
        QFETCH(int, step);
        QFETCH(LiveState, state);
        QFETCH(bool, enabled);
        if (step >= 1)
            Connect();
        if (step == 2) {
            // Dropping the socket from the server side sends the session to WaitingToReconnect,
            // not to Disconnected.
            client_->abort();
            QTRY_VERIFY_WITH_TIMEOUT((*window_)->Live().Session()->State() == LiveState::WaitingToReconnect,
                                     kWaitMs);
        }
        if (step >= 3)
            (*window_)->LiveDisconnect()->trigger();
        if (step == 4)
            Connect();
        const LiveCommand& live = (*window_)->Live();
        // Before the first connect there is no session, so it counts as Disconnected.
        QCOMPARE(live.Session() ? live.Session()->State() : LiveState::Disconnected, state);
        QCOMPARE((*window_)->LiveDisconnect()->isEnabled(), enabled);
        // Connect stays enabled in every row.
        QVERIFY((*window_)->LiveConnect()->isEnabled());
    }

    // Connecting empties the debug listing with the tables: what the listing shows then is
    // the session's own.
    void connectingEmptiesTheListing() {
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        // The opened file fills the listing, so that the emptying below can be seen.
        QVERIFY(ListingLines(*window_->window).size() >= 32); // a line per beacon at least
        Connect();
        QCOMPARE(ListingLines(*window_->window).size(), 0);
        // The listing's own line count is zero too, not just the lines on screen.
        QCOMPARE((*window_)->Listing()->LineCount(), std::size_t{0});
        QCOMPARE((*window_)->Store().Kind0Records.Count(), 0);
        Send(*client_, Concat({Kind0Frame(1), Kind0Frame(2)}));
        // Only the session's two records are listed.
        QTRY_COMPARE_WITH_TIMEOUT((*window_)->Listing()->LineCount(), std::size_t{2}, kWaitMs);
        QCOMPARE(ListingLines(*window_->window).size(), 2);
    }

    // A full table's note fits the line; the tool tip and View > Messages hold all of it, with
    // the archive that takes every beacon.
    void aFullTableIsToldShortAndWhole() {
        Connect();
        // The archive writer exists while live, so the full-table note may speak of the archive.
        QVERIFY((*window_)->LiveArchive().Writer() != nullptr);
        // 1001 frames, one more than the table holds.
        Send(*client_, Repeat(Kind0Frame(9), 1001));
        auto* line = qobject_cast<StatusLine*>((*window_)->StatusLine());
        const QString shown("kind-0 table full: the archive and History hold everything");
        QTRY_COMPARE_WITH_TIMEOUT(line->text(), shown, kWaitMs);
        QCOMPARE((*window_)->Live().TableFullText(RecordKind::Kind0), shown);
        // The short text fits the status line without eliding.
        QVERIFY(!line->Elided());
        const QString whole("kind-0 table full: the live view keeps the newest 1000 records; the recording "
                            "keeps everything, and the archive and Archive > History hold every beacon");
        QCOMPARE(line->toolTip(), whole);
        QCOMPARE(line->HistoryLines().filter(whole).size(), 1); // once, however often it is shown
        // With false the shown text speaks of no archive and no History.
        QCOMPARE(TableFullMessage::OfLive(RecordKind::Kind1, false).Shown(),
                 QString("kind-1 table full: the view keeps the newest 1000, the recording all"));
    }

    void theOpenCommandEndsLiveMode() {
        Connect();
        Send(*client_, Concat({Kind0Frame(1), Kind0Frame(2)}));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#2 / 2"), kWaitMs);
        // Opening a file while live ends reception and shows the file's 25 records.
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        QVERIFY(!(*window_)->Live().IsLive());
        QCOMPARE((*window_)->Store().Kind0Records.Count(), 25);
        QCOMPARE((*window_)->windowTitle(), QString(MainWindow::kCaption));
        QVERIFY((*window_)->StatusLine()->text().endsWith("pass.kss"));
    }

    void theDialogChecksAndRemembers() {
        const QTemporaryDir settings;
        // Points the user settings at a temporary folder so that Remember writes nowhere else.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        LiveConnectDialog dialog;
        QVERIFY(LiveConnectDialog::DefaultFolder().endsWith("/velkor24/"));
        QCOMPARE(dialog.FolderBox()->text(), LiveConnectDialog::DefaultFolder());
        QCOMPARE(dialog.PortBox()->currentText(), QString("8001 (Dire Wolf)"));
        QCOMPARE(dialog.PortBox()->count(), 3);

        // 70000 is beyond the largest TCP port, 65535.
        dialog.PortBox()->setEditText("70000");
        QVERIFY(!dialog.CanAccept());
        QVERIFY(!dialog.ProblemLabel()->text().isEmpty());
        dialog.PortBox()->setEditText("8105");
        // A blank and "!" make no host name, even with a valid port.
        dialog.HostBox()->setText("bad host!");
        QVERIFY(!dialog.CanAccept());
        // An IPv6 literal is accepted as the host.
        dialog.HostBox()->setText("::1");
        dialog.FolderBox()->setText(folder_->Folder());
        QVERIFY(dialog.CanAccept());
        QCOMPARE(dialog.Choice()->endpoint, (Endpoint{"::1", 8105}));
        // Remember writes the choice to settings; the second dialog below reads it back.
        dialog.Remember();

        const LiveConnectDialog again;
        QCOMPARE(again.HostBox()->text(), QString("::1"));
        // A remembered port that is in the list comes back with its label.
        QCOMPARE(again.PortBox()->currentText(), QString("8105 (QtSoundModem)"));
        QCOMPARE(again.FolderBox()->text(), folder_->Folder());
    }

private:
    // The same helper as in LiveAlarmsTest: IsLive holds right after the trigger, then the helper
    // waits for the server's connection and for Connected.
    void Connect() {
        (*window_)->LiveConnect()->trigger();
        QVERIFY((*window_)->Live().IsLive());
        QTRY_VERIFY_WITH_TIMEOUT(server_.hasPendingConnections(), kWaitMs);
        client_ = server_.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->Live().Session()->State() == LiveState::Connected, kWaitMs);
    }
    QString Where() const { return "127.0.0.1:" + QString::number(server_.serverPort()); }
    QString Counter() const { return (*window_)->findChild<QLineEdit*>("Text2")->text(); }
    // The store's text for channel at record n, with '.' as the decimal separator, as the value
    // box should show it.
    QString Value(int channel, int n) const {
        return QString::fromStdString((*window_)->Store().ValueText(channel, n, '.'));
    }

    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
};

QTEST_MAIN(LiveWindowTest)
#include "LiveWindowTest.moc"
