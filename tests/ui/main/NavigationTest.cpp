// Moving through the records (keys, Ctrl+R, a click on the chart, Go to record), the
// chart's double-click, value axis, lone point and start hint, the status line and its
// messages, and the file dialog's filter and remembered folder.
#include "UiTestSupport.h"
#include "ui/common/FileDialogPicker.h"
#include "ui/common/StatusLine.h"
#include "ui/common/ValueTicker.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/RecordNavigation.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Answers the go-to dialog with prepared texts.
class FakeAsker : public RecordAsker {
public:
    // Every call to AskRecord returns this same text, so each test row needs its own asker for its
    // one prepared input.
    explicit FakeAsker(QString answer)
        : answer_(std::move(answer)) {}
    // Ignores the parent widget and always returns a value, never std::nullopt, so the go-to
    // command always gets an answer, even when that answer is the empty string.
    std::optional<QString> AskRecord(QWidget*) override { return answer_; }

private:
    QString answer_;
};

// 30 kind-0 records a minute apart from 2026-03-14 10:00:00, with the values 1..30.
synth::Bytes ThirtyRecords() {
    // Each pass appends a timestamp frame and then a kind-0 frame to what came before, so every
    // record directly follows the time it is received at.
    synth::Bytes all;
    for (int i = 0; i < 30; ++i) {
        // The minute is padded to two digits: i = 7 gives 10:07:00, which is the time of record 8.
        const QByteArray time = QString("2026-03-14 10:%1:00Z").arg(i, 2, 10, QChar('0')).toLatin1();
        // The value i + 1 makes record n hold the value n, so the values run from 1 to 30 and a
        // full y view must reach 30.
        all = Concat({all, TimestampFrame(time.constData()), Kind0Frame(static_cast<std::uint16_t>(i + 1))});
    }
    return all;
}

// Keeps the menu's own order, so comparing whole lists checks the position of each entry as well
// as its text.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

} // namespace

// init gives each test a fresh recording folder and a shown window, and cleanup throws both away,
// so no state passes from one test to the next.
class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths and settings at test-only locations, so folders remembered
    // by the file dialog test stay out of the user's own settings.
    void initTestCase() {
        SilencePlatformNoise();
        QStandardPaths::setTestModeEnabled(true);
    }
    // The window must be exposed before the key and mouse clicks in the tests can reach it.
    void init() {
        folder_ = std::make_unique<RecordingFolder>();
        window_ = std::make_unique<TestWindow>(folder_->Folder());
        (*window_)->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_->window.get()));
    }
    // Resets in the reverse order of creation, so the window is gone before the folder it was
    // built over is removed.
    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    // Records are 1-based scroll-bar values. A page step moves 10 records (5 → 15 and 15 → 5),
    // Home and End go to 1 and 30, and Left at 1 stays at 1.
    void keysMoveTheScrollBar_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("record");
        // clang-format off
        //                         start  key                record
        QTest::newRow("right")     << 5  << int(Qt::Key_Right)    << 6;
        QTest::newRow("left")      << 5  << int(Qt::Key_Left)     << 4;
        QTest::newRow("page down") << 5  << int(Qt::Key_PageDown) << 15;
        QTest::newRow("page up")   << 15 << int(Qt::Key_PageUp)   << 5;
        QTest::newRow("home")      << 17 << int(Qt::Key_Home)     << 1;
        QTest::newRow("end")       << 3  << int(Qt::Key_End)      << 30;
        QTest::newRow("left at 1") << 1  << int(Qt::Key_Left)     << 1;
        // clang-format on
    }
    // After the key, three views must agree on the new record: the scroll bar, the Text2 counter
    // in the form "#n / 30", and the chart's mark.
    void keysMoveTheScrollBar() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, record);
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        QScrollBar* bar = (*window_)->RecordScrollBar();
        // Set before the shortcut, so the key starts from the row's record and not from the load's
        // first record.
        bar->setValue(start);
        // Ctrl+R gives the bar the focus.
        QTest::keyClick(window_->window.get(), Qt::Key_R, Qt::ControlModifier);
        // QTRY_VERIFY retries until a timeout, because the focus may only move once the event loop
        // has run.
        QTRY_VERIFY(bar->hasFocus());
        // The data column stores the key as an int, so it is cast back to Qt::Key for the click.
        QTest::keyClick(bar, static_cast<Qt::Key>(key));
        QCOMPARE(bar->value(), record);
        QCOMPARE((*window_)->findChild<QLineEdit*>("Text2")->text(), QString("#%1 / 30").arg(record));
        QCOMPARE((*window_)->Chart()->MarkedRecord(), record);
    }

    // When bars is false, Check1 is clicked first; the lone-point test calls this switch line
    // mode.
    void aClickOnTheChartGoesToItsRecord_data() {
        QTest::addColumn<bool>("bars");
        QTest::addColumn<int>("record");
        QTest::newRow("bar 7") << true << 7;
        QTest::newRow("bar 30") << true << 30;
        QTest::newRow("point 1") << false << 1;
        QTest::newRow("point 22") << false << 22;
    }
    // The click lands at the x pixel of the record's number and at the vertical middle of the axis
    // rect, so it falls inside the plot whatever the record's value.
    void aClickOnTheChartGoesToItsRecord() {
        QFETCH(bool, bars);
        QFETCH(int, record);
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        if (!bars)
            (*window_)->Check1()->click();
        ChannelChart* chart = (*window_)->Chart();
        // Replotting first lays out the axes, so coordToPixel maps the record number to the pixel
        // that is actually drawn.
        chart->replot();
        const QPoint at(static_cast<int>(chart->xAxis->coordToPixel(record)),
                        chart->axisRect()->center().y());
        QTest::mouseClick(chart, Qt::LeftButton, {}, at);
        QCOMPARE((*window_)->RecordScrollBar()->value(), record);
        QCOMPARE(chart->MarkedRecord(), record);
    }

    // Numbers are clamped to 1..30, so 999 gives 30 and 0 gives 1. A time picks the nearest
    // record: 10:07:40 is closer to 10:08 than to 10:07, so it gives record 9. A prefix picks the
    // earliest match: "…10:2" gives minute 20, which is record 21. Here 0 means that no record
    // must be found.
    void goToByNumberOrTime_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("record");
        // clang-format off
        QTest::newRow("number")             << "12"                  << 12;
        QTest::newRow("with hash")          << "#3"                  << 3;
        QTest::newRow("beyond the end")     << "999"                 << 30;
        QTest::newRow("zero")               << "0"                   << 1;
        QTest::newRow("exact time")         << "2026-03-14 10:07:00" << 8;
        QTest::newRow("nearest time")       << "2026-03-14 10:07:40" << 9;
        QTest::newRow("prefix: an hour")    << "2026-03-14 10:2"     << 21;
        QTest::newRow("prefix: the day")    << "2026-03-14"          << 1;
        QTest::newRow("after the pass")     << "2026-03-15"          << 30;
        QTest::newRow("not a record")       << "yesterday"           << 0;
        QTest::newRow("empty")              << ""                    << 0;
        // clang-format on
    }
    // The bar starts at 17, so the test can see that a failed lookup leaves the position alone.
    void goToByNumberOrTime() {
        QFETCH(QString, input);
        QFETCH(int, record);
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        (*window_)->RecordScrollBar()->setValue(17);
        (*window_)->Navigation().SetAsker(std::make_unique<FakeAsker>(input));
        QAction* goTo = (*window_)->findChild<QAction*>("GoToRecord");
        QCOMPARE(goTo->shortcut(), QKeySequence("Ctrl+G"));
        // The status is read right after trigger, so the command has finished by the time trigger
        // returns.
        goTo->trigger();
        const QString status = (*window_)->StatusLine()->text();
        // For an unmatched input the bar stays at 17 and the status line starts with "no record
        // for".
        if (record == 0) {
            QCOMPARE((*window_)->RecordScrollBar()->value(), 17);
            QVERIFY2(status.startsWith("no record for"), qPrintable(status));
        } else {
            QCOMPARE((*window_)->RecordScrollBar()->value(), record);
            // A match names the record, the total of 30 and the reception time of that record.
            QVERIFY2(status.startsWith(QString("record %1 of 30, received 2026-03-14 10:").arg(record)),
                     qPrintable(status));
        }
    }

    // No file is opened here, so the menu bar is checked as the window first shows it; comparing
    // whole lists fails on any entry that is renamed, added or moved.
    void theMenusKeepTheirPlaces() {
        QStringList menus;
        for (QAction* action : (*window_)->menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, QStringList({"File", "TLM File", "Info", "Live", "Archive", "View"}));
        QCOMPARE(MenuTexts((*window_)->findChild<QMenu*>("MnuFile")),
                 QStringList({"Open KISS File", "Go to record...", "Exit"}));
        QCOMPARE(MenuTexts((*window_)->findChild<QMenu*>("MnuView")), QStringList({"Messages"}));
    }

    // Ctrl+O is File > Open KISS File: the dialog, then the load.
    void ctrlOOpensRecordings() {
        QAction* open = (*window_)->findChild<QAction*>("MenuFileOpen");
        QCOMPARE(open->text(), QString("Open KISS File"));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        // The picker's answer is prepared before the shortcut opens it, so the dialog returns this
        // path at once.
        window_->picker->Confirm({folder_->Write("pass.kss", ThirtyRecords())});
        (*window_)->activateWindow();
        // The window must be active for the Ctrl+O shortcut to reach it.
        QVERIFY(QTest::qWaitForWindowActive(window_->window.get()));
        QTest::keyClick(window_->window.get(), Qt::Key_O, Qt::ControlModifier);
        // The dialog is shown exactly once, and all 30 records are loaded from the one confirmed
        // file.
        QCOMPARE(window_->picker->Shown(), 1);
        QCOMPARE((*window_)->Store().Kind0Records.Count(), 30);
    }

    // Both a zoomed x range and a y range that leaves out every value are undone. The x axis goes
    // back to 0.5..30.5, half a record beyond each end, and the y axis spans 0..30.
    void doubleClickShowsEveryRecordAgain() {
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        ChannelChart* chart = (*window_)->Chart();
        chart->xAxis->setRange(10.5, 15.5);
        chart->yAxis->setRange(100, 200);
        QTest::mouseDClick(chart, Qt::LeftButton, {}, chart->axisRect()->center());
        QCOMPARE(chart->xAxis->range(), QCPRange(0.5, 30.5));
        QVERIFY(chart->yAxis->range().contains(30.0));
        QVERIFY(chart->yAxis->range().contains(0.0));
    }

    // Label(value, step, magnitude) takes its decimals from the step: 0.05 gives two, 2.5 gives
    // one, so 10 prints as "10.0". Thousands are grouped with commas. On the big axes (6e8, 4.3e9)
    // values print as M or G, for example 4.2e9 with a step of 2e8 gives "4.2 G", and zero keeps
    // the unit. A tiny negative rounds to "0.0" without a minus sign.
    void valueLabelsArePlainNumbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("magnitude");
        QTest::addColumn<QString>("label");
        // clang-format off
        QTest::newRow("small whole")      << 40.0        << 10.0  << 100.0       << "40";
        QTest::newRow("decimals")         << 3.25        << 0.05  << 4.0         << "3.25";
        QTest::newRow("a step of 2.5")    << 12.5        << 2.5   << 25.0        << "12.5";
        QTest::newRow("whole, step of 2.5") << 10.0      << 2.5   << 25.0        << "10.0";
        QTest::newRow("grouped")          << 120000.0    << 20000.0 << 200000.0  << "120,000";
        QTest::newRow("negative")         << -2500.0     << 500.0 << 3000.0      << "-2,500";
        QTest::newRow("millions")         << 538000000.0 << 1e8   << 6e8         << "538 M";
        QTest::newRow("millions, step")   << 500000000.0 << 1e8   << 6e8         << "500 M";
        QTest::newRow("billions")         << 4.2e9       << 2e8   << 4.3e9       << "4.2 G";
        QTest::newRow("zero on a big axis") << 0.0       << 1e8   << 6e8         << "0 M";
        QTest::newRow("no minus zero")    << -1e-12      << 0.5   << 3.0         << "0.0";
        // clang-format on
    }
    void valueLabelsArePlainNumbers() {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, magnitude);
        QFETCH(QString, label);
        QCOMPARE(ValueTicker::Label(value, step, magnitude), label);
    }

    // Every tick label on a y axis up to 5.4e8 is checked for an 'e', so none is in exponent form,
    // and the ticker's "500 M" must be among them.
    void aChartOfLargeValuesHasNoExponent() {
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        ChannelChart* chart = (*window_)->Chart();
        chart->yAxis->setRange(0, 5.4e8);
        // Tick labels are only computed during a replot.
        chart->replot();
        const QVector<QString> labels = chart->yAxis->tickVectorLabels();
        QVERIFY(!labels.isEmpty());
        for (const QString& label : labels)
            QVERIFY2(!label.contains('e'), qPrintable(label));
        QVERIFY(labels.contains("500 M"));
    }

    // With one record in line mode, the single point is drawn as a disc, and an x range of at
    // least 4.9 around record 1 keeps the mark narrow.
    void aLonePointIsADotAndTheMarkIsNarrow() {
        window_->Open(
            {folder_->Write("one.kss", Concat({TimestampFrame("2026-03-14 10:00:00Z"), Kind0Frame(9)}))});
        (*window_)->Check1()->click(); // line mode
        ChannelChart* chart = (*window_)->Chart();
        QCOMPARE(chart->RowCount(), 1);
        QCOMPARE(chart->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssDisc);
        QVERIFY(chart->xAxis->range().size() >= 4.9);
        QVERIFY(chart->xAxis->range().contains(1.0));
        QCOMPARE(chart->MarkedRecord(), 1);
    }

    // The hint shows while no file is loaded and goes away after the first load.
    void theEmptyChartSaysHowToBegin() {
        ChannelChart* chart = (*window_)->Chart();
        QVERIFY(chart->NoteShown());
        QCOMPARE(chart->NoteText(), QString("File > Open KISS File, or drop .kss files here"));
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        QVERIFY(!chart->NoteShown());
    }

    // The long row is wider than the status line, so only its beginning is shown, elided. The
    // short row fits in full.
    void theStatusLineShowsABeginningAndKeepsTheWhole_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "pass.kss" << false;
        QTest::newRow("long")
            << QString("cannot write /home/ham/very/long/folder/name/for/pictures/of/the/pass/") +
                   "2026-03-14/pass1.tlm: No space left on device"
            << true;
    }
    // Whatever is shown, text() and the tool tip keep the whole message, and the cursor at 0 keeps
    // the beginning in view.
    void theStatusLineShowsABeginningAndKeepsTheWhole() {
        QFETCH(QString, message);
        QFETCH(bool, elided);
        // qobject_cast yields null unless the status line is a StatusLine, and the QVERIFY then
        // stops the test.
        auto* line = qobject_cast<StatusLine*>((*window_)->StatusLine());
        QVERIFY(line);
        line->setText(message);
        QCOMPARE(line->text(), message);
        QCOMPARE(line->toolTip(), message);
        QCOMPARE(line->cursorPosition(), 0);
        QCOMPARE(line->Elided(), elided);
        // Each setText also adds a history line that ends in two spaces and the message.
        QVERIFY(line->HistoryLines().last().endsWith("  " + message));
    }

    // The first message comes from the load and names pass.kss; the last is the one set here, and
    // each line starts with a date-time stamp and two spaces.
    void viewMessagesListsTheSession() {
        window_->Open({folder_->Write("pass.kss", ThirtyRecords())});
        (*window_)->StatusLine()->setText("second message");
        (*window_)->findChild<QAction*>("ViewMessages")->trigger();
        auto* list = (*window_)->findChild<QPlainTextEdit*>("MessageList");
        QVERIFY(list);
        QVERIFY(list->isReadOnly());
        // The text is split on '\n', so a message that contained a newline of its own would count
        // as two lines.
        const QStringList lines = list->toPlainText().split('\n');
        QVERIFY2(lines.size() >= 2, qPrintable(list->toPlainText()));
        QVERIFY(lines.last().endsWith("  second message"));
        QVERIFY(lines.first().contains("pass.kss"));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ")
                    .match(lines.last())
                    .hasMatch());
    }

    // One timestamp frame and 411 frames of an unknown kind make 412 frames, none of them a
    // beacon, and the status counts every frame that is listed.
    void aRecordingWithoutBeaconsSaysSo() {
        const QString path =
            folder_->Write("pass.kss", Concat({TimestampFrame("2026-03-14 10:00:00Z"),
                                               Repeat(synth::KissFrame(synth::Bytes{7, 8, 9}), 411)}));
        window_->Open({path});
        QCOMPARE((*window_)->StatusLine()->text(), QString("no beacons in pass.kss: 412 frames listed"));
    }

    // RememberFolder stores a folder, and StartFolder returns it only while that folder exists;
    // "gone" is never created, so it gives an empty start folder.
    void theFileDialogFiltersAndRemembersItsFolder() {
        QCOMPARE(QString(FileDialogPicker::kFilter), QString("KISS Files (*.kss);;All Files (*)"));
        FileDialogPicker::RememberFolder(folder_->Folder());
        QCOMPARE(FileDialogPicker(nullptr).StartFolder(), folder_->Folder());
        FileDialogPicker::RememberFolder(folder_->Path("gone"));
        QCOMPARE(FileDialogPicker(nullptr).StartFolder(), QString());
    }

private:
    // Both are made in init and reset in cleanup.
    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
};

QTEST_MAIN(NavigationTest)
#include "NavigationTest.moc"
