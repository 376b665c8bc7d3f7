// The alarm indicator and its list in live mode, against a scripted KISS server on
// 127.0.0.1 with a fixed clock: alarms stay on screen until acknowledged, whatever the status
// line says after them; View > Messages keeps the connection's changes of state, not every
// frame; and problems found at start-up stay in sight after an open command.
#include "UiTestSupport.h"
#include "ui/common/AlarmBoard.h"
#include "ui/common/StatusLine.h"
#include "ui/live/LiveAlarms.h"
#include "ui/live/LiveCommand.h"
#include "ui/main/AlarmIndicator.h"
#include "ui/main/AlarmListDialog.h"
#include "ui/main/RecordView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Upper bound, in milliseconds, for each QTRY wait on the window or the socket; the status-line
// wait adds LiveCommand::kNoteTime to it.
constexpr int kWaitMs = 5000;
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kStartMs = 1'797'157'230'000; // 2026-12-13 10:20:30 UTC

// Channel 5, "Output Curr #2" in mA, is what Kind0Frame sets.
constexpr const char* kLimits = "NO_BEACON_MINUTES = 15\n"
                                "0:Output Curr #2 = warn ..1500, alarm ..2000\n";

} // namespace

class AlarmPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Points XDG_CONFIG_HOME at a temporary folder, so settings the window saves during the run
    // land there and are removed with config_.
    void initTestCase() {
        SilencePlatformNoise();
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    // Each test starts with a fresh window, folder, server and clock built from kLimits; a test
    // that needs other limits calls OpenWindow again.
    void init() { OpenWindow(kLimits); }
    // The window goes first, while the server and the folder it was built against still exist; the
    // server's sockets are then closed and the recording folder removed.
    void cleanup() {
        window_.reset();
        server_.close();
        folder_.reset();
    }

    void anAlarmStaysAfterTheStatusLineMovesOn() {
        QVERIFY(!Indicator()->isVisible());
        Connect();
        // The second frame, record 2, is over the alarm limit; the first, at 100 mA, only gives
        // the window a normal record before it.
        Send(*client_, Concat({Kind0Frame(100), Kind0Frame(3000)}));
        const QString told = "Alarm, kind 0 record 2, 2026-12-13 10:20:30: Output Curr #2 (5) = 3000 mA, "
                             "above 2000 mA (alarm)";
        // The status line shows the full alarm text (told); the indicator shows a count followed
        // by the short form, and its tooltip begins with told.
        QTRY_VERIFY_WITH_TIMEOUT(Indicator()->isVisible(), kWaitMs);
        const QString shown = "1 alarm: Output Curr #2 (5) = 3000 mA, above 2000 mA (alarm)";
        QCOMPARE(Indicator()->FullText(), shown);
        QCOMPARE(Indicator()->text(), shown); // room enough for all of it
        QVERIFY(Indicator()->toolTip().startsWith(told + "\n"));

        // The status line's note ends and the counts come back; the alarm stays.
        Send(*client_, Repeat(Kind0Frame(100), 3));
        // The wait allows the note's full display time plus the usual margin before the counts
        // line must return.
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->StatusLine()->text().startsWith("Connected to "),
                                 static_cast<int>(LiveCommand::kNoteTime.count()) + kWaitMs);
        QVERIFY(Indicator()->isVisible());
        QCOMPARE(Indicator()->text(), shown);
    }

    void theListShowsEachAlarmAndGoesToItsRecord() {
        Connect();
        // Two quiet beacons at kStartMs become records 1 and 2; the counter reads "#2 / 2".
        Send(*client_, Repeat(Kind0Frame(100), 2));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#2 / 2"), kWaitMs);
        clock_.ms += 5'000; // the beacon in alarm has a time of its own
        // This frame becomes record 3, stamped 10:20:35, five seconds after the start.
        Send(*client_, Kind0Frame(3000));
        QTRY_VERIFY_WITH_TIMEOUT(Indicator()->isVisible(), kWaitMs);
        clock_.ms += 5'000;
        // Four more quiet records, so seven in all, with the alarm sitting in the middle rather
        // than at either end.
        Send(*client_, Repeat(Kind0Frame(100), 4));
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#7 / 7"), kWaitMs);

        QTest::mouseClick(Indicator(), Qt::LeftButton);
        AlarmListDialog* list = Indicator()->List();
        QVERIFY(list != nullptr && list->isVisible());
        // Only the one alarm is listed; the quiet records before and after it add no rows.
        QCOMPARE(Rows(*list), QList<QStringList>({{"2026-12-13 10:20:35", "Output Curr #2 (5)", "3000 mA",
                                                   "above 2000 mA (alarm)"}}));

        auto* goTo = qobject_cast<QPushButton*>(list->Table()->cellWidget(0, AlarmListDialog::GoToColumn));
        QVERIFY(goTo != nullptr);
        QCOMPARE(goTo->text(), QString("Go to record"));
        // Going to the record selects the alarm's channel (5), moves the record scroll bar and
        // counter to record 3 of 7, and shows that record's value, 3000, in channel 5's box.
        goTo->click();
        QCOMPARE((*window_)->View().SelectedChannel(), 5);
        QCOMPARE((*window_)->RecordScrollBar()->value(), 3);
        QCOMPARE(Counter(), QString("#3 / 7"));
        QCOMPARE((*window_)->ValueBox(5)->text(), QString("3000"));
    }

    void acknowledgedAlarmsHideUntilTheNextOne() {
        Connect();
        Send(*client_, Kind0Frame(3000));
        QTRY_VERIFY_WITH_TIMEOUT(Indicator()->isVisible(), kWaitMs);
        // Opening the list and acknowledging hides the indicator and disables the button, since
        // nothing is waiting any more.
        Indicator()->click();
        AlarmListDialog* list = Indicator()->List();
        QVERIFY(list->AcknowledgeButton()->isEnabled());
        list->AcknowledgeButton()->click();
        QVERIFY(!Indicator()->isVisible());
        QVERIFY(!list->AcknowledgeButton()->isEnabled());
        QCOMPARE(list->Table()->rowCount(), 1); // still listed, as acknowledged

        // The quiet satellite is an alarm too, and shows again.
        clock_.ms += 15 * kMinuteMs;
        QTRY_VERIFY_WITH_TIMEOUT(Indicator()->isVisible(), kWaitMs);
        const QString quiet =
            "No beacon for 15 minutes from " + Where() + " (alarm); the last came at 2026-12-13 10:20:30 UTC";
        QCOMPARE(Indicator()->FullText(), "1 alarm: " + quiet);
        QCOMPARE(Rows(*list).last(), QStringList({"2026-12-13 10:35:30", "no beacon",
                                                  "last at 2026-12-13 10:20:30", "15 minutes (alarm)"}));
        // A no-beacon entry has no record to go to, so its row gets no Go to record button.
        QVERIFY(list->Table()->cellWidget(1, AlarmListDialog::GoToColumn) == nullptr);

        // The next beacon begins a new pass: the acknowledged alarm goes, the channel's alarm
        // is told again and counts with the quiet one, not yet acknowledged.
        clock_.ms += kMinuteMs;
        Send(*client_, Kind0Frame(3000));
        // The count reaches 2: the quiet alarm, still waiting, and the channel alarm told anew.
        // The earlier acknowledged channel alarm is dropped.
        QTRY_COMPARE_WITH_TIMEOUT((*window_)->Board().Unacknowledged(), 2, kWaitMs);
        QCOMPARE(Indicator()->FullText(),
                 QString("2 alarms: Output Curr #2 (5) = 3000 mA, above 2000 mA (alarm)"));
        QVERIFY(Indicator()->toolTip().startsWith("Alarm, kind 0 record 2, 2026-12-13 10:36:30: "));
        // Two rows remain: the waiting no-beacon entry first, then the new channel alarm.
        QCOMPARE(Rows(*list).size(), 2);
        QCOMPARE(Rows(*list)[0][1], QString("no beacon"));
        QCOMPARE(Rows(*list)[1][1], QString("Output Curr #2 (5)"));
    }

    void messagesKeepStateChangesNotFrames() {
        // Messages logged before this test's connection are skipped by taking the history from
        // this index on.
        const int before = static_cast<int>(Messages().size());
        Connect();
        for (int burst = 0; burst < 5; ++burst) {
            // 150 quiet frames arrive in five bursts of 30, with short pauses between them. None
            // of them may add a line to the history.
            Send(*client_, Repeat(Kind0Frame(100), 30));
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(Counter(), QString("#150 / 150"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->StatusLine()->text().contains(": 150 frames, 150 beacons"),
                                 kWaitMs);
        // Closing the server side makes the session wait and reconnect. The new socket must be
        // accepted before the session can report Connected again.
        client_->close(); // the modem goes away; the session tries again
        QTRY_VERIFY_WITH_TIMEOUT(server_.hasPendingConnections(), kWaitMs);
        client_ = server_.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->Live().Session()->State() == LiveState::Connected, kWaitMs);
        (*window_)->LiveDisconnect()->trigger();

        const QString at = Where();
        // The frame and beacon counts carry over the reconnect. The last beacon time is the start
        // time, since the clock never moved.
        const QString last = "150 frames, 150 beacons, last 2026-12-13 10:20:30 UTC";
        QStringList kept;
        // Each history line begins with a "yyyy-MM-dd HH:mm:ss" stamp and two spaces; the format
        // string's length is the number of characters cut.
        for (const QString& line : Messages().mid(before))
            kept << line.mid(QString("yyyy-MM-dd HH:mm:ss  ").size());
        // Six lines for two connections, one loss and one disconnect. Frames show only as totals
        // inside the Connected lines.
        QCOMPARE(
            kept,
            QStringList({"Connecting to " + at + "...", "Connected to " + at + ": 0 frames, 0 beacons",
                         "Waiting 1 s to reconnect to " + at + " (The remote host closed the connection)",
                         "Connecting to " + at + "...", "Connected to " + at + ": " + last, "Disconnected"}));
    }

    void messagesShowTheNewestLineFromTheLeft() {
        auto* line = static_cast<StatusLine*>((*window_)->StatusLine());
        const auto tell = [line](int i) {
            // Each message carries 300 x's, wider than the messages window, so the horizontal
            // scroll bar has a range; 40 of them also overflow it vertically.
            line->setText(QString("message %1 ").arg(i) + QString(300, 'x'));
        };
        for (int i = 0; i < 40; ++i)
            tell(i);
        // The first opening, a message while open, and opening again after one while closed.
        (*window_)->Messages().Open();
        QPlainTextEdit* list = (*window_)->Messages().List();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        // The two spaces are the separator after each line's time stamp. The newest line must be
        // at the bottom, scrolled fully left, with the cursor on it.
        QVERIFY(ShowsNewestFromTheLeft(*list, "  message 39 "));
        tell(40);
        QVERIFY(ShowsNewestFromTheLeft(*list, "  message 40 "));
        // Closing the window and then adding a message checks that reopening scrolls to a line
        // added while closed.
        list->window()->close();
        tell(41);
        (*window_)->Messages().Open();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        QVERIFY(ShowsNewestFromTheLeft(*list, "  message 41 "));
    }

    void aStartUpProblemStaysAfterAnOpenCommand() {
        OpenWindow("NO_BEACON_MINUTES = 15\n0:Output Curr #9 = alarm ..2000\n");
        const QString problem = folder_->Path("limits.ini") +
                                ":2: unknown channel \"0:Output Curr #9\" (a number from 0 to 83, "
                                "or 0:Caption or 1:Caption); line skipped";
        const QString recording = folder_->Synth("pass.kss", 3, 2);
        // Opening a recording puts its path in the status line. That replaces any start-up text
        // there, but the indicator keeps the problem.
        window_->Open({recording});
        QCOMPARE((*window_)->StatusLine()->text(), recording); // the open command's text
        QVERIFY(Indicator()->isVisible());
        QCOMPARE(Indicator()->FullText(), "1 start-up problem: " + problem);

        Indicator()->click();
        AlarmListDialog* list = Indicator()->List();
        // A start-up entry is stamped with the clock at opening, has "start-up" as its source and
        // the problem text as its value, and leaves the limit column empty.
        QCOMPARE(Rows(*list), QList<QStringList>({{"2026-12-13 10:20:30", "start-up", problem, ""}}));
        list->AcknowledgeButton()->click();
        QVERIFY(!Indicator()->isVisible());
    }

    // The board by itself: steps are "a" an alarm, "s" a start-up problem (each named by its
    // step's place), "k" Acknowledge all, "p" a new pass.
    void theBoardKeepsWhatWaitsUntilAcknowledged_data() {
        QTest::addColumn<QString>("steps");
        // Each entry's message is its step's index in steps, so "0* 1*" means the entries from
        // steps 0 and 1, both acknowledged.
        QTest::addColumn<QString>("listed"); // the entries kept, "*" after an acknowledged one
        QTest::addColumn<int>("waiting");    // not yet acknowledged
        QTest::addColumn<QString>("newest"); // the newest waiting, "" for none
        QTest::addColumn<int>("changes");    // the indicator and the list redraw only on a change
        const auto row = [](const char* name, const char* steps, const char* listed, int waiting,
                            const char* newest, int changes) {
            QTest::newRow(name) << QString(steps) << QString(listed) << waiting << QString(newest) << changes;
        };
        // Two alarms give two change signals, one per Add.
        row("alarms wait", "aa", "0 1", 2, "1", 2);
        row("acknowledged stay listed", "aak", "0* 1*", 0, "", 3);
        // "aaka": the new alarm is at step 3, so the listing shows 0*, 1* and 3, with only 3
        // waiting; four changes.
        row("a new alarm after", "aaka", "0* 1* 3", 1, "3", 4);
        // The pass drops 0* and 1* and keeps the waiting 3. It changed the list, so it is the
        // fifth change.
        row("a pass drops the acknowledged", "aakap", "3", 1, "3", 5);
        // A pass with nothing acknowledged changes nothing, so it sends no signal: two changes,
        // from the two Adds.
        row("a pass keeps the waiting", "sap", "0 1", 2, "1", 2);
        // "ska": the start-up problem 0 is acknowledged before alarm 2 arrives, so the newest
        // waiting entry is 2. Three changes.
        row("the newest waiting, not the newest", "ska", "0* 2", 1, "2", 3);
        // A pass and an acknowledge on an empty board send no signal at all.
        row("nothing", "pk", "", 0, "", 0);
    }
    void theBoardKeepsWhatWaitsUntilAcknowledged() {
        QFETCH(QString, steps);
        QFETCH(QString, listed);
        QFETCH(int, waiting);
        QFETCH(QString, newest);
        QFETCH(int, changes);
        AlarmBoard board;
        int changed = 0;
        // Counts every change signal, which the indicator and the list redraw on.
        connect(&board, &AlarmBoard::changed, this, [&changed] { ++changed; });
        for (int i = 0; i < steps.size(); ++i) {
            if (steps[i] == 'k') {
                board.AcknowledgeAll();
            } else if (steps[i] == 'p') {
                board.BeginPass();
            } else {
                AlarmEntry entry;
                // "a" adds a channel alarm and "s" a start-up problem; "k" and "p" are handled
                // above.
                entry.cause = steps[i] == 'a' ? AlarmEntry::Cause::Channel : AlarmEntry::Cause::StartUp;
                entry.message = QString::number(i);
                board.Add(entry);
            }
        }
        QStringList entries;
        for (const AlarmEntry& entry : board.Entries())
            entries << entry.message + (entry.acknowledged ? "*" : "");
        QCOMPARE(entries.join(' '), listed);
        QCOMPARE(board.Unacknowledged(), waiting);
        // Newest() yields no entry when nothing waits; that compares as the empty string in the
        // table.
        QCOMPARE(board.Newest() ? board.Newest()->message : QString(), newest);
        QCOMPARE(changed, changes);
    }

    void countsNameWhatWaits_data() {
        QTest::addColumn<int>("alarms");
        QTest::addColumn<int>("problems");
        QTest::addColumn<QString>("text");
        QTest::newRow("one alarm") << 1 << 0 << "1 alarm";
        QTest::newRow("alarms") << 3 << 0 << "3 alarms";
        QTest::newRow("one problem") << 0 << 1 << "1 start-up problem";
        // Alarms come before start-up problems, joined by ", "; each count is singular for one and
        // plural otherwise.
        QTest::newRow("both") << 2 << 1 << "2 alarms, 1 start-up problem";
        // With nothing waiting the text is empty.
        QTest::newRow("nothing") << 0 << 0 << "";
    }
    void countsNameWhatWaits() {
        QFETCH(int, alarms);
        QFETCH(int, problems);
        QFETCH(QString, text);
        QCOMPARE(AlarmIndicator::CountText(alarms, problems), text);
    }

private:
    void OpenWindow(const char* limits) {
        // Any existing window is destroyed before the folder it was built on is replaced.
        window_.reset();
        server_.close();
        folder_ = std::make_unique<RecordingFolder>();
        folder_->WriteText("limits.ini", limits);
        // Port 0 lets the system pick a free port; Where() and the picker read it back from
        // serverPort().
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        // Every window starts at the same fixed time, so alarm texts and time stamps can be
        // compared literally.
        clock_.ms = kStartMs;
        MainWindow::Services services;
        auto picker = std::make_unique<FakeConnectionPicker>();
        // The fake picker answers the connect dialog with this server's address, so Connect needs
        // no user input.
        picker->choice = LiveChoice{{"127.0.0.1", server_.serverPort()}, QString()};
        services.connectionPicker = std::move(picker);
        // The window reads time from clock_, so advancing clock_.ms moves the window's time, as
        // the no-beacon alarm needs.
        services.clock = &clock_;
        window_ = std::make_unique<TestWindow>(folder_->Folder(), std::move(services));
        (*window_)->show();
    }
    void Connect() {
        (*window_)->LiveConnect()->trigger();
        // Triggering Connect must switch to live mode at once; the TCP connection itself arrives
        // asynchronously.
        QVERIFY((*window_)->Live().IsLive());
        QTRY_VERIFY_WITH_TIMEOUT(server_.hasPendingConnections(), kWaitMs);
        // QTcpServer hands over the socket as its child, so server_.close() in cleanup disposes of
        // it with the server.
        client_ = server_.nextPendingConnection();
        QTRY_VERIFY_WITH_TIMEOUT((*window_)->Live().Session()->State() == LiveState::Connected, kWaitMs);
    }
    static QList<QStringList> Rows(const AlarmListDialog& list) {
        QList<QStringList> rows;
        const QTableWidget* table = list.Table();
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            // Reads every column from the time through the limit, skipping the Go to record
            // column, which holds a button rather than text.
            for (int column = AlarmListDialog::TimeColumn; column <= AlarmListDialog::LimitColumn; ++column)
                cells << table->item(row, column)->text();
            rows << cells;
        }
        return rows;
    }
    static bool ShowsNewestFromTheLeft(const QPlainTextEdit& list, const QString& newest) {
        // Processes pending events first, so scrolling queued by the last message has taken effect
        // before the scroll bars are read.
        QApplication::processEvents();
        const QScrollBar* down = list.verticalScrollBar();
        const QScrollBar* across = list.horizontalScrollBar();
        // Both maxima must be above zero; otherwise the text would fit and the position checks
        // would pass whatever the scrolling.
        const bool ok = down->maximum() > 0 && down->value() == down->maximum() && across->maximum() > 0 &&
                        across->value() == 0 && list.textCursor().block().text().contains(newest);
        // On failure, logs the scroll positions and the start of the cursor's line, to show which
        // of the conditions failed.
        if (!ok)
            qWarning("vertical %d of %d, horizontal %d of %d, cursor in \"%s\"", down->value(),
                     down->maximum(), across->value(), across->maximum(),
                     qPrintable(list.textCursor().block().text().left(40)));
        return ok;
    }
    AlarmIndicator* Indicator() const { return (*window_)->Indicator(); }
    QString Where() const { return "127.0.0.1:" + QString::number(server_.serverPort()); }
    // The Text2 box shows the current record and the total as "#current / total".
    QString Counter() const { return (*window_)->findChild<QLineEdit*>("Text2")->text(); }
    QStringList Messages() const {
        return static_cast<const StatusLine*>((*window_)->StatusLine())->HistoryLines();
    }

    QTemporaryDir config_;
    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
    SettableClock clock_{kStartMs};
    QTcpServer server_;
    // Set by Connect; stays null for tests that never go live.
    QTcpSocket* client_ = nullptr;
};

QTEST_MAIN(AlarmPanelTest)
#include "AlarmPanelTest.moc"
