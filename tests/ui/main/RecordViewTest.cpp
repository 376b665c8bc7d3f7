// Channel selection and the record view: counter, scroll range, value boxes, colours,
// captions and timestamp labels.
#include "ui/main/RecordView.h"
#include "UiTestSupport.h"
#include "model/NumberText.h"
#include "ui/main/ChannelChart.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Reads the text of the named child whether it is a label or a line edit, trying QLabel first. The
// counter "Text2" is a QLineEdit and the timestamp fields are QLabels, so the tests compare both
// kinds through one call.
QString Text(const MainWindow& window, const char* name) {
    if (const auto* label = window.findChild<QLabel*>(name))
        return label->text();
    return window.findChild<QLineEdit*>(name)->text();
}

// Maps each byte of the string to one Latin-1 character and passes the size explicitly, so the
// expected label text is built from the stored timestamp bytes exactly as they are.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs steps such as "select 50; scroll 10" on the window.
void Run(MainWindow& window, const QString& steps) {
    // Steps are separated by ';' and empty pieces are skipped, so "scroll 10; select 50;" gives
    // two steps. Each step is trimmed and split at single blanks into a verb and a number.
    for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(' ');
        // "select n" clicks channel n's option button. "scroll n" sets the record scroll bar, and
        // Qt clamps the value to the bar's range, so "scroll 9" with 7 records leaves the bar at
        // 7. Any other verb fails the test.
        if (words[0] == "select")
            window.OptionButton(words[1].toInt())->click();
        else if (words[0] == "scroll")
            window.RecordScrollBar()->setValue(words[1].toInt());
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

} // namespace

// Each test function and each data row works on a fresh recording folder and window made in init,
// so selection, scroll position and loaded records never carry over from one to the next.
class RecordViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    // The window is built over the folder's path, so the folder must exist first.
    void init() {
        folder_ = std::make_unique<RecordingFolder>();
        window_ = std::make_unique<TestWindow>(folder_->Folder());
    }
    // The window goes before the folder it was built over. The default locale goes back to C
    // because numbersUseTheUsersDecimalSeparator sets German, and the tests after it expect a
    // point as decimal separator.
    void cleanup() {
        window_.reset();
        folder_.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The caption is the channel name followed by the unit in parentheses. An empty unit (channels
    // 22 and 83) drops the parentheses, while a unit of one blank (channel 46) still yields "( )".
    void theFrameCaptionNamesChannelAndUnit_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("caption");
        // clang-format off
        //                               channel  frame caption
        QTest::newRow("unit mV")      << 3     << "Battery Volt (mV)";
        QTest::newRow("no unit")      << 22    << "Battery Mode";
        QTest::newRow("one blank")    << 46    << "LatchUp #1 ( )";
        QTest::newRow("unit C")       << 35    << "OBC Temp #2 (C)";
        QTest::newRow("last channel") << 83    << "OBC Clock";
        // clang-format on
    }
    // No recording is opened: the click alone titles Frame1 and moves the view's selection.
    void theFrameCaptionNamesChannelAndUnit() {
        QFETCH(int, channel);
        QFETCH(QString, caption);
        (*window_)->OptionButton(channel)->click();
        QCOMPARE((*window_)->findChild<QGroupBox*>("Frame1")->title(), caption);
        QCOMPARE((*window_)->View().SelectedChannel(), channel);
    }

    // The selected channels 3 and 35 read the kind-0 table (25 records here), and 36, 50 and 60
    // read kind-1 (7). Trace of the first row: the load leaves range 1..25, "scroll 10" sets 10,
    // then "select 50" cuts the range to 1..7, the position is clamped to 7, and the counter reads
    // "#7 / 7".
    void selectionSetsRangeAndCounter_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("counter");
        // 25 kind-0 and 7 kind-1 records; the load ends with channel 5 selected.
        // clang-format off
        //                                            steps after the load                   max  position  counter
        QTest::newRow("kind-1 channel clamps")     << "scroll 10; select 50"              << 7  << 7  << "#7 / 7";
        // Widening the range back to 25 does not restore the earlier 10: the clamped 7 stays.
        QTest::newRow("back to kind-0 keeps 7")    << "scroll 10; select 50; select 3"    << 25 << 7  << "#7 / 25";
        QTest::newRow("kind-1 cell on page one")   << "scroll 10; select 36"              << 7  << 7  << "#7 / 7";
        // Both channels read the same kind-0 table, so the selection leaves range and position as
        // they were.
        QTest::newRow("kind-0 to kind-0")          << "scroll 20; select 35"              << 25 << 20 << "#20 / 25";
        QTest::newRow("scroll to the last")        << "select 3; scroll 25"               << 25 << 25 << "#25 / 25";
        // Unlike the first row, the range is already 1..7 when "scroll 9" runs, so the scroll bar
        // itself clamps the value.
        QTest::newRow("scroll beyond the last")    << "select 60; scroll 9"               << 7  << 7  << "#7 / 7";
        // clang-format on
    }
    // The minimum is always 1: records are counted from one, and the counter reads "#position /
    // count".
    void selectionSetsRangeAndCounter() {
        QFETCH(QString, steps);
        QFETCH(int, maximum);
        QFETCH(int, position);
        QFETCH(QString, counter);
        // As the data comment says, Synth's two numbers give 25 kind-0 and 7 kind-1 records.
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        Run(*window_->window, steps);
        QCOMPARE((*window_)->RecordScrollBar()->minimum(), 1);
        QCOMPARE((*window_)->RecordScrollBar()->maximum(), maximum);
        QCOMPARE((*window_)->RecordScrollBar()->value(), position);
        QCOMPARE(Text(*window_->window, "Text2"), counter);
    }

    // Each box shows record 6 of its own table: the sampled kind-0 channels (up to 35) read the
    // kind-0 record and the kind-1 channels (36 and up) read the kind-1 record, both formatted by
    // NumberText. Labels 4 to 6 carry kind-0 timestamps and labels 7 to 9 kind-1 ones.
    void theBoxesShowTheRecordOnView() {
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        MainWindow& window = *window_->window;
        window.OptionButton(3)->click();
        window.RecordScrollBar()->setValue(6);
        const TelemetryStore& store = window.Store();
        // Record takes a one-based number, as the span check below shows by using Record(1) and
        // Record(25) for the first and last of 25.
        const TelemetryRecord& kind0 = *store.Kind0Records.Record(6);
        const TelemetryRecord& kind1 = *store.Kind1Records.Record(6);
        for (int channel : {0, 3, 5, 23, 35})
            QCOMPARE(window.ValueBox(channel)->text(),
                     QString::fromStdString(NumberText(kind0.Values[channel])));
        for (int channel : {36, 44, 45, 62, 83})
            QCOMPARE(window.ValueBox(channel)->text(),
                     QString::fromStdString(NumberText(kind1.Values[channel])));
        QCOMPARE(Text(window, "Label4"), "EPS Timestamp: " + Latin1(kind0.EpsTime));
        QCOMPARE(Text(window, "Label5"), "COM Timestamp: " + Latin1(kind0.ComTime));
        QCOMPARE(Text(window, "Label6"), "OBC Timestamp: " + Latin1(kind0.ObcTime));
        QCOMPARE(Text(window, "Label7"), "EPS Timestamp: " + Latin1(kind1.EpsTime));
        QCOMPARE(Text(window, "Label8"), "COM Timestamp: " + Latin1(kind1.ComTime));
        QCOMPARE(Text(window, "Label9"), "OBC Timestamp: " + Latin1(kind1.ObcTime));
        // The reception time follows the selected channel's table. Channel 3 is kind-0, so Label10
        // shows the kind-0 record's RxTime, and Label3 spans the first to the last kind-0 record.
        QCOMPARE(Text(window, "Label10"), "RX Timestamp: " + Latin1(kind0.RxTime));
        QCOMPARE(Text(window, "Label3"), "time span: " + Latin1(store.Kind0Records.Record(1)->RxTime) +
                                             " -> " + Latin1(store.Kind0Records.Record(25)->RxTime));
        // Guards the comparisons above against passing with an empty timestamp on both sides.
        QVERIFY(Text(window, "Label4").size() > QString("EPS Timestamp: ").size());
    }

    void slotsAboveTheCountShowNothing() {
        // n = 20 lies above the 7 kind-1 records: those boxes and labels stay empty.
        window_->Open({folder_->Synth("old.kss", 25, 25, 3)}); // fills kind-1 slot 20 first
        // This load has only 7 kind-1 records and leaves slot 20 of the kind-1 table as the first
        // load filled it, as the next check confirms.
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        MainWindow& window = *window_->window;
        // Without this stale slot the test could pass even if the view read slots past the record
        // count.
        QVERIFY(!window.Store().Kind1Records.Slot(20)->EpsTime.empty());
        window.OptionButton(3)->click();
        window.RecordScrollBar()->setValue(20);
        // Kind-0 still has 25 records, so its side shows record 20.
        QVERIFY(!window.ValueBox(3)->text().isEmpty());
        for (int channel : {36, 41, 45, 62, 83})
            QCOMPARE(window.ValueBox(channel)->text(), QString());
        QCOMPARE(Text(window, "Label7"), QString("EPS Timestamp: "));
        QCOMPARE(Text(window, "Label8"), QString("COM Timestamp: "));
        QCOMPARE(Text(window, "Label9"), QString("OBC Timestamp: "));
        // The reception time and span are those of the selected channel's table.
        QCOMPARE(Text(window, "Label10"),
                 "RX Timestamp: " + Latin1(window.Store().Kind0Records.Record(20)->RxTime));
        QVERIFY(Text(window, "Label3").startsWith("time span: 2026-"));
    }

    // Kind-0 has 12 records and kind-1 none, so both labels carry a time until a kind-1 channel is
    // chosen.
    void labelsOfAnEmptyTableShowOnlyTheirLeadingWords() {
        window_->Open({folder_->Synth("kind0-only.kss", 12, 0)});
        MainWindow& window = *window_->window;
        QVERIFY(Text(window, "Label3").startsWith("time span: 2026-"));
        QVERIFY(Text(window, "Label10").startsWith("RX Timestamp: 2026-"));
        // Channel 60 reads the empty kind-1 table. The labels keep only their leading words, the
        // counter holds position 1 over a count of 0, and the chart has no rows.
        window.OptionButton(60)->click();
        QCOMPARE(Text(window, "Label3"), QString("time span: "));
        QCOMPARE(Text(window, "Label10"), QString("RX Timestamp: "));
        QCOMPARE(Text(window, "Text2"), QString("#1 / 0"));
        QCOMPARE(window.Chart()->RowCount(), 0);
    }

    // With nothing loaded, the kind-0 channel 3 leaves the count blank after the slash, while the
    // kind-1 channel 50 shows 0. Channel 50's box stays empty.
    void beforeTheFirstOpenTheCountersDiffer() {
        MainWindow& window = *window_->window;
        window.OptionButton(3)->click();
        QCOMPARE(Text(window, "Text2"), QString("#1 / "));
        QCOMPARE(window.RecordScrollBar()->value(), 1);
        window.OptionButton(50)->click();
        QCOMPARE(Text(window, "Text2"), QString("#1 / 0"));
        QCOMPARE(window.ValueBox(50)->text(), QString());
    }

    // Frames before the first timestamp frame carry no reception time, so records 1 and 2 are
    // untimed and record 3 gets the written time. The view starts at record 1, so Label10 is bare
    // and the span has nothing before the arrow. The trailing Z of the written time does not show.
    void recordsWithoutReceptionTime() {
        const QString path = folder_->Write(
            "untimed.kss",
            Concat({Kind0Frame(3), Kind0Frame(4), TimestampFrame("2026-03-14 12:00:00Z"), Kind0Frame(5)}));
        window_->Open({path});
        MainWindow& window = *window_->window;
        QCOMPARE(Text(window, "Label10"), QString("RX Timestamp: "));
        QCOMPARE(Text(window, "Label3"), QString("time span:  -> 2026-03-14 12:00:00"));

        // A second window over the same folder. With no timed record both span ends are empty,
        // leaving a blank on each side of the arrow.
        const QString allUntimed = folder_->Write("none.kss", Concat({Kind0Frame(3), Kind0Frame(4)}));
        TestWindow fresh(folder_->Folder());
        fresh.Open({allUntimed});
        QCOMPARE(Text(*fresh.window, "Label3"), QString("time span:  -> "));
    }

    // The option buttons are exclusive, so after 3 and then 70 exactly one is checked. Only the
    // selected channel's box gets the light-yellow base and the others are white. StartupTest
    // expects grey (240) before any load, so it is the load that turns the boxes white.
    void onlyTheSelectedBoxIsHighlighted() {
        window_->Open({folder_->Synth("pass.kss", 5, 5)});
        MainWindow& window = *window_->window;
        window.OptionButton(3)->click();
        window.OptionButton(70)->click();
        int checked = 0;
        for (int channel = 0; channel < 84; ++channel) {
            checked += window.OptionButton(channel)->isChecked() ? 1 : 0;
            const QColor expected = channel == 70 ? QColor(255, 255, 192) : QColor(255, 255, 255);
            QCOMPARE(window.ValueBox(channel)->palette().color(QPalette::Base), expected);
        }
        QCOMPARE(checked, 1);
        QVERIFY(window.OptionButton(70)->isChecked());
    }

    // setSliderDown together with setSliderPosition reproduces a drag. The counter, channel 5's
    // box and the chart mark follow the slider to 12 while value() stays 1. Releasing the slider
    // then commits 12 to value().
    void theViewFollowsTheThumbWhileItIsDragged() {
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        MainWindow& window = *window_->window;
        QScrollBar* bar = window.RecordScrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(12); // a drag: sliderMoved only, the value follows on release
        QCOMPARE(bar->value(), 1);
        QCOMPARE(Text(window, "Text2"), QString("#12 / 25"));
        QCOMPARE(window.ValueBox(5)->text(), QString::fromStdString(window.Store().ValueText(5, 12)));
        QCOMPARE(window.Chart()->MarkedRecord(), 12);
        bar->setSliderDown(false);
        QCOMPARE(bar->value(), 12);
        QCOMPARE(Text(window, "Text2"), QString("#12 / 25"));
        // Arrow steps move by one record.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The single step is one record: 12 becomes 13.
        QCOMPARE(Text(window, "Text2"), QString("#13 / 25"));
        // Page steps by ten.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        // The page step is ten records: 13 becomes 3.
        QCOMPARE(Text(window, "Text2"), QString("#3 / 25"));
    }

    // Check1 switches the chart between Bar2d and Line2d. The chart keeps its 25 rows (channel 5's
    // kind-0 records) and its marked record 9, and the counter and the box are untouched.
    void checkBoxRedrawsTheChartOnly() {
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        MainWindow& window = *window_->window;
        window.RecordScrollBar()->setValue(9);
        const QString counter = Text(window, "Text2");
        const QString value = window.ValueBox(5)->text();
        QCOMPARE(window.Chart()->Type(), ChannelChart::ChartType::Bar2d);
        window.Check1()->click();
        QCOMPARE(window.Chart()->Type(), ChannelChart::ChartType::Line2d);
        QCOMPARE(window.Chart()->RowCount(), 25);
        QCOMPARE(Text(window, "Text2"), counter);
        QCOMPARE(window.ValueBox(5)->text(), value);
        QCOMPARE(window.Chart()->MarkedRecord(), 9);
        window.Check1()->click();
        QCOMPARE(window.Chart()->Type(), ChannelChart::ChartType::Bar2d);
    }

    // PutLE writes 171 as two little-endian bytes at body offset 57. Channel 23 then shows 171
    // tenths, that is 17.1, written with the German comma as "17,1". cleanup restores the C locale
    // afterwards.
    void numbersUseTheUsersDecimalSeparator() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        synth::Bytes body = synth::Kind0Body();
        synth::PutLE(body, 57, 2, 171); // COM Temp #1, tenths of a degree
        window_->Open({folder_->Write("tenths.kss", synth::KissFrame(body))});
        QCOMPARE((*window_)->ValueBox(23)->text(), QString("17,1"));
        QCOMPARE(RecordView::DecimalSeparator(), ',');
    }

    // The picker is put into its TooMany state before OpenRecordings runs. Afterwards, every one
    // of the 84 boxes filled by the load must be empty.
    void anOpenCommandEmptiesTheBoxesFirst() {
        window_->Open({folder_->Synth("pass.kss", 25, 7)});
        window_->picker->TooMany();
        (*window_)->OpenRecordings();
        for (int channel = 0; channel < 84; ++channel)
            QCOMPARE((*window_)->ValueBox(channel)->text(), QString());
    }

private:
    // Declared before window_ and reset after it in cleanup, so the folder outlives the window
    // built over it.
    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
};

QTEST_MAIN(RecordViewTest)
#include "RecordViewTest.moc"
