// The History window offscreen on a real archive made by importing generated recordings:
// channels and their axes, gap breaks, presets, hover text, satellite-clock points, limit
// lines, the alarm list, zoom re-queries, CSV and PNG exports, remembered choices, and
// archives that cannot be read.
#include "ui/history/HistoryWindow.h"
#include "BuildPaths.h"
#include "HistoryTestSupport.h"
#include "UiTestSupport.h"
#include "archive/RecordingImporter.h"
#include "archive/SqliteArchive.h"
#include "model/DateTimeText.h"
#include "ui/common/CoreText.h"
#include "ui/common/ScreenFit.h"
#include "ui/history/HistoryChannelPicker.h"
#include "ui/history/HistoryPlot.h"
#include "ui/history/HistoryRangeBar.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordView.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTreeWidget>

#include <cmath>
#include <memory>
#include <set>

using namespace velkor;
using namespace velkor::ui;

namespace {

// One beacon of one channel as the archive holds it: its time in whole seconds since the epoch
// (the tests turn it into UTC date-times that way), where that time came from, and the channel's
// value.
struct Row {
    std::int64_t time;
    BeaconTimeSource source;
    double value;
};

// Gives an empty array when the file cannot be opened, so a missing file and an empty one read the
// same; the unreadable-archive test compares contents only when it wrote some.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is one Qt test, run in order after initTestCase, with init before each; slots
// ending in _data give the rows of the slot of the same name.
class HistoryWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the generated archive and every file the tests write, for the whole run, so the
    // archive is built only once.
    QTemporaryDir folder_;
    // Per-user QSettings are pointed here in initTestCase, so the window's remembered choices
    // never reach the real user settings.
    QTemporaryDir settings_;
    // The archive every window opens; Rows reads the same file to work out the answers the tests
    // expect.
    QString archive_;

    // The fixed 1000x640 size keeps the plot's layout and tick spacing the same from run to run;
    // processEvents lets the first show and layout finish before the caller inspects the window.
    std::unique_ptr<HistoryWindow> Open(LimitSet limits = LimitSet::Defaults()) {
        auto window = std::make_unique<HistoryWindow>(archive_, std::move(limits));
        window->resize(1000, 640);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // Every beacon of a channel, straight from the archive.
    std::vector<Row> Rows(int channel, std::int64_t from = INT64_MIN, std::int64_t to = INT64_MAX) {
        // A fresh connection on each call reads the file as it is now, independent of any window's
        // own connection.
        auto archive = SqliteArchive::Open(PathBytes(archive_));
        BeaconQuery query;
        // The channel's table kind comes from the catalogue; the query asks for this one channel
        // only, so values[0] below is its column.
        query.kind = ChannelCatalogue::TableOf(channel);
        query.from = from;
        // The defaults INT64_MIN..INT64_MAX take in every beacon the channel has.
        query.to = to;
        query.channels = {channel};
        auto series = (*archive)->QuerySeries(query);
        std::vector<Row> rows;
        for (std::size_t i = 0; i < series->times.size(); ++i)
            rows.push_back({series->times[i], series->timeSources[i], series->values[0][i]});
        return rows;
    }

    // Half way between the battery's lowest and highest value.
    double BatteryMiddle() {
        // Channel 3 is Battery Volt, whose limits the alarm tests replace.
        const std::vector<Row> rows = Rows(3);
        double low = rows[0].value, high = rows[0].value;
        for (const Row& row : rows) {
            low = std::min(low, row.value);
            high = std::max(high, row.value);
        }
        // Rounded down so the middle is a whole number: AlarmBelow writes it with int() and the
        // alarm text compares against it, so both must agree. For example, values from 6500 to
        // 8101 give 7300.5, floored to 7300.
        return std::floor((low + high) / 2);
    }

    // Limits that put the battery at alarm level below middle.
    static LimitSet AlarmBelow(double middle) {
        std::vector<LimitProblem> problems;
        // A limit line for Battery Volt in kind 0 giving the alarm bound at the middle; the alarm
        // test then expects "below <middle> mV (alarm)" for each value under it.
        LimitSet limits = LimitSet::Parse("0:Battery Volt = alarm " + std::to_string(int(middle)) + "..\n",
                                          "test.ini", problems);
        // A refused limit text would make every alarm test meaningless, so the whole run stops
        // rather than failing case by case.
        if (!problems.empty())
            qFatal("the test's limits are refused");
        return limits;
    }

private slots:
    void initTestCase() {
        // The settings path must be set before any window reads QSettings, and the archive is
        // built once for all cases.
        testing::SilencePlatformNoise();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        archive_ = testing::MakeHistoryArchive(folder_.path());
    }

    // Clearing matters because closing a window stores its channels, preset, alarm choice and
    // geometry, which would otherwise carry into the next case.
    void init() {
        QSettings().clear(); // every case starts from the window's first opening
    }

    // Units of 3, 5, 16 and 4 are mV, mA, C and mA: the first unit takes the left axis, the second
    // the right one, and each further unit gets an extra axis on the right.
    void channelsBecomeSeriesWithAxesPerUnit() {
        auto window = Open();
        window->SetChannels({3, 5, 16, 4});
        HistoryPlot* plot = window->Plot();
        QCOMPARE(plot->Traces().size(), std::size_t(4));
        QCOMPARE(plot->ValueAxis(0), plot->yAxis);  // mV on the left
        QCOMPARE(plot->ValueAxis(1), plot->yAxis2); // mA: a second axis, on the right
        QCOMPARE(plot->ValueAxis(3), plot->yAxis2); // the same unit shares it
        QVERIFY(plot->ValueAxis(2) != plot->yAxis && plot->ValueAxis(2) != plot->yAxis2); // C
        QCOMPARE(plot->ValueAxis(2)->axisType(), QCPAxis::atRight);
        QCOMPARE(plot->yAxis->label(), QString("mV"));
        QCOMPARE(plot->yAxis2->label(), QString("mA"));
        QCOMPARE(plot->ValueAxis(2)->label(), QString("C"));
        QCOMPARE(plot->Line(0)->name(), QString("Battery Volt (mV)"));
        QCOMPARE(plot->Line(2)->name(), QString("Temp #1 (C)"));
        QVERIFY(plot->legend->hasItemWithPlottable(plot->Line(1)));
        QVERIFY(plot->Line(0)->pen().color() != plot->Line(1)->pen().color());
        QVERIFY(plot->Line(1)->pen().color() != plot->Line(2)->pen().color());

        // One channel too many is refused, with the reason on the status line.
        QTreeWidgetItem* fifth = window->Picker()->Tree()->topLevelItem(0)->child(10);
        fifth->setCheckState(0, Qt::Checked);
        QCOMPARE(fifth->checkState(0), Qt::Unchecked);
        QCOMPARE(window->Picker()->Channels(), (std::vector<int>{3, 5, 16, 4}));
        QCOMPARE(window->StatusText(), QString("At most 4 channels at once: untick one before adding "
                                               "Output Curr #7 (mA)"));

        // Unticking drops the channel and gives its axis back.
        window->SetChannels({5});
        // Channel 5 alone now makes mA the first unit, so it moves to the left axis and the right
        // one is hidden.
        QCOMPARE(plot->Traces().size(), std::size_t(1));
        QCOMPARE(plot->ValueAxis(0), plot->yAxis);
        QVERIFY(!plot->yAxis2->visible());
    }

    void eachAxisWearsItsSeriesColour() {
        auto window = Open();
        window->SetChannels({3, 5, 16, 4}); // mV, mA, C, mA: three axes, mA shared
        HistoryPlot* plot = window->Plot();
        // Relative luminance as WCAG defines it: each sRGB component is made linear, then weighted
        // by the eye's sensitivity to red, green and blue.
        const auto luminance = [](const QColor& colour) {
            const auto linear = [](double c) {
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                   0.0722 * linear(colour.blueF());
        };
        std::set<QRgb> colours;
        std::set<int> styles;
        for (int i = 0; i < 4; ++i) {
            const QPen pen = plot->Line(i)->pen();
            colours.insert(pen.color().rgb());
            styles.insert(pen.style());
            // Readable on the white plot, as text is.
            QVERIFY2(1.05 / (luminance(pen.color()) + 0.05) >= 4.5, qPrintable(pen.color().name()));
        }
        QCOMPARE(colours.size(), std::size_t(4));
        // Four distinct pen styles, one per line, so the lines can be told apart without their
        // colours.
        QCOMPARE(styles.size(), std::size_t(4)); // told apart without colour too
        // The axis of a unit wears the colour of its first channel: 3, 5 and 16 here.
        for (const int trace : {0, 1, 2}) {
            QCPAxis* axis = plot->ValueAxis(trace);
            const QColor colour = plot->Line(trace)->pen().color();
            QCOMPARE(axis->tickLabelColor(), colour);
            QCOMPARE(axis->labelColor(), colour);
            QCOMPARE(axis->basePen().color(), colour);
        }
        // Trace 3 is the second mA channel; it shares trace 1's axis, which keeps trace 1's
        // colour.
        QCOMPARE(plot->ValueAxis(3)->tickLabelColor(), plot->Line(1)->pen().color());
        // The legend draws each entry with its line's pen.
        for (int i = 0; i < 4; ++i)
            QVERIFY(plot->legend->hasItemWithPlottable(plot->Line(i)));
        // A fresh drawing of one channel gives the right axis back its plain black.
        window->SetChannels({16});
        // Channel 16 alone puts C on the left axis in its line's colour, and the unused right axis
        // must not keep the colour of an earlier drawing.
        QCOMPARE(plot->yAxis->tickLabelColor(), plot->Line(0)->pen().color());
        QCOMPARE(plot->yAxis2->tickLabelColor(), QColor(Qt::black));
    }

    void pickerGroupsAndFilters() {
        auto window = Open();
        QTreeWidget* tree = window->Picker()->Tree();
        // Six groups of channels, by kind and subsystem.
        QCOMPARE(tree->topLevelItemCount(), 6);
        QCOMPARE(tree->topLevelItem(0)->text(0), QString("Kind 0 - EPS"));
        QCOMPARE(tree->topLevelItem(5)->text(0), QString("Kind 1 - OBC"));
        int channels = 0;
        for (int g = 0; g < 6; ++g)
            channels += tree->topLevelItem(g)->childCount();
        // The children of all groups add up to the catalogue's channel count, so each channel is
        // listed exactly once.
        QCOMPARE(channels, kChannelCount);
        // The filter ignores case and matches channel names; a group's name matches too, listing
        // all of that group's channels and hiding the others.
        window->Picker()->SetFilter("battery");
        QVERIFY(window->Picker()->IsListed(3));
        QVERIFY(window->Picker()->IsListed(14));
        QVERIFY(!window->Picker()->IsListed(5));
        window->Picker()->SetFilter("kind 1 - obc");
        QVERIFY(window->Picker()->IsListed(83));
        QVERIFY(!window->Picker()->IsListed(3));
    }

    void gapsAreBreaksNotLines() {
        auto window = Open();
        window->SetChannels({3});
        // The whole archive, so every silence between passes falls inside the drawn range.
        window->ChoosePreset(HistoryPreset::All);
        QCPGraph* line = window->Plot()->Line(0);
        int breaks = 0;
        double before = std::nan(""); // the last point drawn since the last break
        for (auto it = line->data()->constBegin(); it != line->data()->constEnd(); ++it) {
            // QCustomPlot leaves a gap at a NaN value instead of joining its neighbours, so each
            // NaN in the data is one break in the line.
            if (std::isnan(it->value)) {
                ++breaks;
                before = std::nan("");
                continue;
            }
            // No drawn stretch bridges more than a few beacon periods.
            if (!std::isnan(before))
                QVERIFY2(it->key - before <= HistoryPlot::kGapSeconds, qPrintable(QString::number(it->key)));
            before = it->key;
        }
        // Five passes over two days: at least four silences between them.
        QVERIFY2(breaks >= 4, qPrintable(QString::number(breaks)));
        // Every silence of the data is a break.
        const std::vector<Row> rows = Rows(3);
        int silences = 0;
        // Counted from the raw rows with the same threshold as the plot; equality shows one break
        // per silence, with none added and none missed.
        for (std::size_t i = 1; i < rows.size(); ++i)
            silences += rows[i].time - rows[i - 1].time > HistoryPlot::kGapSeconds ? 1 : 0;
        QCOMPARE(breaks, silences);
    }

    void timeAxisGivesTheDateWhereTheDayChanges() {
        auto window = Open();
        window->SetChannels({3});
        window->ChoosePreset(HistoryPreset::All); // 2026-03-14 10:00 to 2026-03-15 11:51
        // Tick labels are only computed during a replot.
        window->Plot()->replot();
        const QVector<QString> labels = window->Plot()->xAxis->tickVectorLabels();
        QVERIFY(labels.size() >= 3);
        // The first label always carries its date after a line break, so the reader knows the day
        // from the left end.
        QVERIFY2(labels[0].endsWith("\n2026-03-14"), qPrintable(labels[0]));
        int dated = 0;
        for (int i = 1; i < labels.size(); ++i) {
            // Only a tick where the day changes carries a date; this range crosses one midnight,
            // so exactly one later label has a date, and that tick falls at midnight itself.
            if (labels[i].contains('\n')) {
                ++dated;
                QCOMPARE(labels[i], QString("00:00\n2026-03-15"));
            }
        }
        QCOMPARE(dated, 1);
    }

    void timeLabelsNeverOverlap_data() {
        // Four widths times seven spans make 28 rows; a date is expected in every label once the
        // span reaches 30 days.
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("dates"); // a day or more between ticks at any of these widths
        const std::pair<const char*, qint64> spans[] = {{"a minute", 60},
                                                        {"an hour", 3600},
                                                        {"26 hours", 26 * 3600},
                                                        {"a week", 7 * 86400},
                                                        {"30 days", 30 * 86400},
                                                        {"a year", 365 * 86400},
                                                        {"twelve years", 12 * 365 * 86400}};
        for (const int width : {400, 640, 900, 1600}) {
            for (const auto& [name, seconds] : spans)
                QTest::addRow("%s at %d px", name, width) << width << seconds << (seconds >= 30 * 86400);
        }
    }

    void timeLabelsNeverOverlap() {
        QFETCH(int, width);
        QFETCH(qint64, seconds);
        QFETCH(bool, dates);
        // The span starts shortly before the first beacon, so it holds data, and its ends fall off
        // round times.
        const std::int64_t first = Rows(3).front().time;
        const HistorySpan span{first - 1234, first - 1234 + seconds};
        auto archive = SqliteArchive::Open(PathBytes(archive_));
        // The plot's width in pixels goes into the chart request alongside the channel and span.
        auto series = (*archive)->QueryChart(ChartRequest{3, span.from, span.to, width});
        QVERIFY(series);
        HistoryPlot plot;
        plot.resize(width, 300);
        plot.show();
        plot.Show({HistoryTrace{3, *series}}, span, LimitSet::Defaults(), '.');
        plot.replot();
        plot.replot(); // the second with the margins of the first

        const QVector<double> ticks = plot.xAxis->tickVector();
        const QVector<QString> labels = plot.xAxis->tickVectorLabels();
        QVERIFY2(ticks.size() >= 2, qPrintable(QString::number(ticks.size())));
        const QFontMetrics metrics(plot.xAxis->tickLabelFont());
        QRect before;
        QString beforeLabel;
        for (int i = 0; i < ticks.size(); ++i) {
            // Each label is centred on its tick's pixel and must start strictly to the right of
            // the previous label's box; a label with a date spans two lines but overlap is judged
            // on width alone.
            QRect box = metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignHCenter, labels[i]);
            box.moveCenter(QPoint(qRound(plot.xAxis->coordToPixel(ticks[i])), 0));
            QVERIFY2(!box.intersects(before) && box.left() > before.right(),
                     qPrintable(QString("\"%1\" runs into \"%2\"").arg(labels[i], beforeLabel)));
            before = box;
            beforeLabel = labels[i];
        }
        // Ticks that are all midnights have dates alone: a time of day there would say nothing.
        const bool midnights = std::all_of(ticks.begin(), ticks.end(),
                                           [](double tick) { return std::fmod(tick, 86400.0) == 0.0; });
        // This fails only when dates are expected and some tick is not at a midnight; where dates
        // are not expected, midnight ticks are allowed either way.
        QCOMPARE(midnights, dates || midnights);
        for (const QString& label : labels)
            QVERIFY2(!midnights || !label.contains(':'), qPrintable(label));
    }

    void presetsShowTheirRanges_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<qint64>("seconds"); // 0: from the first beacon; -1: the last pass
        QTest::newRow("last pass") << int(HistoryPreset::LastPass) << qint64(-1);
        QTest::newRow("last 24 h") << int(HistoryPreset::Last24Hours) << qint64(86400);
        QTest::newRow("last 7 days") << int(HistoryPreset::Last7Days) << qint64(7 * 86400);
        QTest::newRow("last 30 days") << int(HistoryPreset::Last30Days) << qint64(30 * 86400);
        QTest::newRow("all") << int(HistoryPreset::All) << qint64(0);
    }

    // The expected start is worked out from the raw rows, independent of how the window picks its
    // range.
    void presetsShowTheirRanges() {
        QFETCH(int, preset);
        QFETCH(qint64, seconds);
        const std::vector<Row> rows = Rows(3);
        const std::int64_t last = rows.back().time;
        std::int64_t passStart = rows.front().time;
        // A silence longer than 20 minutes starts a new pass; the loop leaves passStart at the
        // first beacon of the last pass.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i].time - rows[i - 1].time > 20 * 60)
                passStart = rows[i].time;
        }
        // Ranges end one second after the last beacon so that beacon is included. The 24-hour row
        // gives from = last + 1 - 86400; 0 picks the first beacon, and -1 the last pass's start.
        const std::int64_t from = seconds > 0    ? last + 1 - seconds
                                  : seconds == 0 ? rows.front().time
                                                 : passStart;

        auto window = Open();
        window->SetChannels({3});
        window->RangeBar()->Presets()->setCurrentIndex(preset);
        // setCurrentIndex does not emit activated, which only comes from a user's choice, so it is
        // emitted here as the combo box would.
        emit window->RangeBar()->Presets()->activated(preset);
        QCOMPARE(window->Span(), (HistorySpan{from, last + 1}));
        QCOMPARE(window->Plot()->Span(), window->Span());
        QCOMPARE(window->RangeBar()->TypedSpan(), window->Span());
        // The status line begins with the range's start as a UTC date-time.
        QVERIFY(window->StatusText().startsWith(QString::fromStdString(UtcDateTimeText(from)) + " to "));
    }

    void customRangeAndZoomAskTheArchiveAgain() {
        auto window = Open();
        window->SetChannels({3});
        const std::vector<Row> rows = Rows(3);
        const HistorySpan custom{rows.front().time + 600, rows.front().time + 2 * 86400};
        // The range is set through both boxes and applied with the Show button, the way a user
        // would; 600 seconds after the first beacon through two days.
        window->RangeBar()->FromBox()->setDateTime(
            QDateTime::fromSecsSinceEpoch(custom.from, QTimeZone::utc()));
        window->RangeBar()->ToBox()->setDateTime(QDateTime::fromSecsSinceEpoch(custom.to, QTimeZone::utc()));
        window->RangeBar()->ShowButton()->click();
        QCOMPARE(window->Span(), custom);
        QCOMPARE(window->RangeBar()->Preset(), HistoryPreset::Custom);
        // beaconsInRange counts the beacons the archive holds in the range, matching the raw row
        // count, not the points the chart kept for its width.
        const std::int64_t before = window->Plot()->Traces()[0].data.beaconsInRange;
        QCOMPARE(before, static_cast<std::int64_t>(Rows(3, custom.from, custom.to).size()));

        // A zoom (as the wheel makes it) is followed by a query of the new range.
        window->Plot()->xAxis->scaleRange(0.25, static_cast<double>(custom.from));
        // The re-query follows the zoom after a delay rather than inside scaleRange, so the check
        // is retried until the span changes.
        QTRY_VERIFY(window->Span() != custom);
        const HistorySpan zoomed = window->Span();
        // A zoom to a quarter around the left edge keeps the start; the +1 allows for rounding the
        // end to whole seconds.
        QCOMPARE(zoomed.from, custom.from);
        QVERIFY(zoomed.to - zoomed.from <= (custom.to - custom.from) / 4 + 1);
        QCOMPARE(window->Plot()->Traces()[0].data.beaconsInRange,
                 static_cast<std::int64_t>(Rows(3, zoomed.from, zoomed.to).size()));
        // A quarter of the range holds fewer beacons, which shows the data was queried again, not
        // just redrawn.
        QVERIFY(window->Plot()->Traces()[0].data.beaconsInRange < before);
    }

    void typedTimesAreTakenAsTyped_data() {
        QTest::addColumn<int>("section"); // where the typing starts; NoSection: all selected
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("fromShown");
        QTest::addColumn<QString>("toShown");
        // The boxes start at the archive's first and last beacon: 2026-03-14 10:0x and
        // 2026-03-15 1x:xx; nothing of those minutes may survive the typing.
        // clang-format off
        QTest::newRow("times from the hour")    << int(QDateTimeEdit::HourSection) << "00:00:00" << "12:00:00"
                                                << "2026-03-14 00:00:00" << "2026-03-15 12:00:00";
        // Typing only hours and minutes leaves the seconds as they were; SS stands for them and is
        // filled in from the box before typing.
        QTest::newRow("hours and minutes")      << int(QDateTimeEdit::HourSection) << "08:00" << "09:30"
                                                << "2026-03-14 08:00:SS" << "2026-03-15 09:30:SS";
        QTest::newRow("whole dates and times")  << int(QDateTimeEdit::NoSection)
                                                << "2026-03-01 00:00:00" << "2026-04-02 06:05:04"
                                                << "2026-03-01 00:00:00" << "2026-04-02 06:05:04";
        // Typing into the minute section of To keeps its hour; HH stands for it.
        QTest::newRow("minutes then seconds")   << int(QDateTimeEdit::MinuteSection) << "00:00" << "59:59"
                                                << "2026-03-14 10:00:00" << "2026-03-15 HH:59:59";
        // clang-format on
    }

    void typedTimesAreTakenAsTyped() {
        QFETCH(int, section);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, fromShown);
        QFETCH(QString, toShown);
        auto window = Open();
        window->SetChannels({3});
        window->ChoosePreset(HistoryPreset::All);
        // Types into the box as a user would; gives what it then shows and what it should.
        const auto type = [&](QDateTimeEdit* box, const QString& keys, QString expected) {
            const QString before = box->text(); // the parts not typed stay as they were
            // Positions follow "yyyy-MM-dd HH:mm:ss": characters 11-12 are the hour and 17-18 the
            // seconds of the box's text before typing.
            expected.replace("HH", before.mid(11, 2)).replace("SS", before.mid(17, 2));
            box->setFocus();
            // With no section, the whole text is selected and replaced; otherwise typing starts at
            // the chosen section and runs on into the following ones.
            if (section == QDateTimeEdit::NoSection)
                box->selectAll();
            else
                box->setSelectedSection(static_cast<QDateTimeEdit::Section>(section));
            QTest::keyClicks(box, keys);
            return std::pair{box->text(), expected};
        };
        const auto utc = [](const QString& text) {
            // fromString reads the text as local time; setTimeZone keeps the same date and clock
            // time but takes them as UTC, which is how the window reads its boxes.
            QDateTime time = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
            time.setTimeZone(QTimeZone::utc());
            return time.toSecsSinceEpoch();
        };
        HistoryRangeBar* bar = window->RangeBar();
        const auto [fromText, fromExpected] = type(bar->FromBox(), from, fromShown);
        QCOMPARE(fromText, fromExpected);
        const auto [toText, toExpected] = type(bar->ToBox(), to, toShown);
        QCOMPARE(toText, toExpected);
        // A real mouse click, which takes focus from the box as a user's click would, before the
        // span is compared.
        QTest::mouseClick(bar->ShowButton(), Qt::LeftButton);
        QCOMPARE(window->Span(), (HistorySpan{utc(fromExpected), utc(toExpected)}));
        QCOMPARE(window->Plot()->Span(), window->Span());
    }

    void followRangeTakesInAnotherWritersBeacons() {
        // A copy of the archive, for a second program to write to while the window reads.
        const QString path = folder_.filePath("followed.sqlite");
        // QFile::copy does not overwrite, so a copy left from an earlier case would make it fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(archive_, path));
        const std::int64_t last = Rows(3).back().time;
        testing::SettableClock clock;
        // The clock stands ten minutes after the last beacon; it is given in milliseconds.
        clock.ms = (last + 600) * 1000;
        // The injected clock decides "now" for the follow range, so the test can move time without
        // waiting.
        HistoryWindow window(path, LimitSet::Defaults(), nullptr, nullptr, &clock);
        window.resize(1000, 640);
        window.show();
        window.SetChannels({3});
        window.RangeBar()->FollowHoursBox()->setValue(2); // as typed: follows from now on
        QCOMPARE(window.RangeBar()->Preset(), HistoryPreset::Follow);
        // Following two hours ends the range one second after now and starts it 7200 seconds
        // earlier.
        QCOMPARE(window.Span(), (HistorySpan{last + 601 - 2 * 3600, last + 601}));
        QVERIFY(window.PollTimer()->isActive());
        QCOMPARE(window.PollTimer()->interval(), HistoryWindow::kPollMs);
        const std::int64_t before = window.Plot()->Traces()[0].data.beaconsInRange;
        QVERIFY(before > 0);

        // Nothing came: the range moves on with the clock, the archive is not asked again.
        const int queries = window.ChartQueries();
        // Thirty seconds on; PollArchive is called directly rather than waiting for the timer.
        clock.ms += 30'000;
        window.PollArchive();
        QCOMPARE(window.ChartQueries(), queries);
        // Both ends slide 30 seconds with the clock, while the chart query count stays the same.
        QCOMPARE(window.Span(), (HistorySpan{last + 631 - 2 * 3600, last + 631}));
        QCOMPARE(window.Plot()->Span(), window.Span());

        // Another writer adds a pass of beacons ten minutes on.
        synth::SynthOptions pass;
        // A new recording starting 900 seconds after the last beacon, with 25 beacons of kind 0,
        // the kind Battery Volt belongs to.
        pass.seed = 21;
        pass.kind0Beacons = 25;
        pass.kind1Beacons = 5;
        pass.startUnixTime = last + 900;
        const QString recording = folder_.filePath("later.kss");
        {
            QFile file(recording);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const synth::Bytes bytes = synth::MakeRecording(pass);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        {
            // A second connection on the copy, named writer, imports the recording while the
            // window keeps its own connection open; the scope closes it before the next poll.
            auto writer = SqliteArchive::Open(PathBytes(path), {true});
            QVERIFY(writer);
            const auto report = RecordingImporter(**writer).Import(PathBytes(recording));
            QVERIFY(report && !report->unreadable);
        }
        // Now is 7200 seconds after the last beacon, giving the range [last + 1, last + 7201): the
        // old data ends at last and falls outside, while the new pass starting at last + 900 lies
        // wholly inside.
        clock.ms = (last + 2 * 3600) * 1000;
        window.PollArchive();
        QCOMPARE(window.ChartQueries(), queries + 1);
        QCOMPARE(window.Span(), (HistorySpan{last + 1, last + 2 * 3600 + 1}));
        // The old pass has slid out on the left, the new one is all there.
        QCOMPARE(window.Plot()->Traces()[0].data.beaconsInRange, std::int64_t(25));
        QVERIFY(window.StatusText().contains(": 25 beacons,"));

        // A zoom ends the following.
        window.Plot()->xAxis->scaleRange(0.5);
        QTRY_COMPARE(window.RangeBar()->Preset(), HistoryPreset::Custom);
        QVERIFY(!window.PollTimer()->isActive());
    }

    void hoverTellsTimeValueUnitAndReceptions() {
        auto window = Open();
        window->SetChannels({3});
        const std::int64_t first = Rows(3).front().time;
        window->ShowSpan({first, first + 300}); // a few beacons, far apart on the screen
        HistoryPlot* plot = window->Plot();
        plot->replot();
        QVERIFY(plot->Traces()[0].data.times.size() >= 3);
        const ChartSeries& data = plot->Traces()[0].data;
        // Hover text is the UTC time, the channel's name with value and unit, and the reception
        // count, with "reception" in the singular only for one.
        const QString expected = QString("%1 UTC\nBattery Volt: %2 mV\n%3 %4")
                                     .arg(QString::fromStdString(UtcDateTimeText(data.times[0])))
                                     .arg(data.values[0])
                                     .arg(data.receptions[0])
                                     .arg(data.receptions[0] == 1 ? "reception" : "receptions");
        QCOMPARE(plot->PointText(0, 0), expected);
        // The pixel of the first point itself; with 300 seconds across about 1000 pixels the
        // points lie far enough apart that no neighbour is nearer.
        const QPoint at(qRound(plot->xAxis->coordToPixel(static_cast<double>(data.times[0]))),
                        qRound(plot->yAxis->coordToPixel(data.values[0])));
        QCOMPARE(plot->HoverText(at), expected);
        // A corner far from any point gives no text.
        QCOMPARE(plot->HoverText(QPoint(2, 2)), QString());
    }

    void satelliteClockPointsLookDifferent() {
        auto window = Open();
        window->SetChannels({3});
        window->ChoosePreset(HistoryPreset::All);
        HistoryPlot* plot = window->Plot();
        const ChartSeries& data = plot->Traces()[0].data;
        int clockPoints = 0;
        int lastClock = -1;
        // Points whose time comes from the satellite's clock rather than a reception time.
        for (std::size_t i = 0; i < data.times.size(); ++i) {
            if (data.timeSources[i] == BeaconTimeSource::ObcClock) {
                ++clockPoints;
                lastClock = static_cast<int>(i);
            }
        }
        QVERIFY(clockPoints > 0);
        // Both kinds of point must be present, or the test would not tell them apart.
        QVERIFY(clockPoints < static_cast<int>(data.times.size()));
        // Clock points are drawn a second time by a separate graph: circles only, no line, with a
        // legend entry.
        QCOMPARE(plot->Clock(0)->dataCount(), clockPoints);
        QCOMPARE(plot->Clock(0)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        QCOMPARE(plot->Clock(0)->lineStyle(), QCPGraph::lsNone);
        QVERIFY(plot->legend->hasItemWithPlottable(plot->Clock(0)));
        QVERIFY(
            plot->PointText(0, lastClock).endsWith("time from the satellite's clock (no reception time)"));
    }

    void limitLinesOnTheSeriesAxis() {
        auto window = Open();
        window->SetChannels({5, 3});
        HistoryPlot* plot = window->Plot();
        // Battery Volt: warn 7000..8300, alarm 6400..8400; Output Curr #2 has none.
        QVERIFY(plot->LimitLines(0).empty());
        // Pairs of value and alarm flag: the two warning bounds first, then the two alarm bounds.
        QCOMPARE(plot->LimitLines(1), (std::vector<std::pair<double, bool>>{
                                          {7000, false}, {8300, false}, {6400, true}, {8400, true}}));
        int dashed = 0;
        for (int i = 0; i < plot->itemCount(); ++i) {
            if (auto* line = qobject_cast<QCPItemStraightLine*>(plot->item(i))) {
                // Channel 5 comes first, so mA takes the left axis and the mV limit lines must
                // follow Battery Volt to the second axis.
                QCOMPARE(line->point1->valueAxis(), plot->yAxis2); // mV, here the second unit
                QVERIFY(line->pen().style() != Qt::SolidLine);
                ++dashed;
            }
        }
        QCOMPARE(dashed, 4);
    }

    void alarmFilterListsTheAlarms() {
        const std::vector<Row> rows = Rows(3);
        const double middle = BatteryMiddle();
        const LimitSet limits = AlarmBelow(middle);
        int expected = 0;
        for (const Row& row : rows)
            expected += row.value < middle ? 1 : 0;
        QVERIFY(expected > 0);

        auto window = Open(limits);
        window->SetChannels({3, 5});
        window->ChoosePreset(HistoryPreset::All);
        // The table stays hidden until the alarms-only box is ticked.
        QVERIFY(window->AlarmTable()->isHidden());
        window->AlarmsOnlyBox()->click();
        QVERIFY(window->AlarmTable()->isVisible());
        QTableWidget* table = window->AlarmTable();
        QCOMPARE(table->rowCount(), expected);
        std::size_t first = 0;
        // The table's first row is the earliest alarm: rows hold time order.
        while (!(rows[first].value < middle))
            ++first;
        QCOMPARE(table->item(0, 0)->text(), QString::fromStdString(UtcDateTimeText(rows[first].time)));
        QCOMPARE(table->item(0, 1)->text(), QString("3 Battery Volt"));
        QCOMPARE(table->item(0, 2)->text(), QString("%1 mV").arg(rows[first].value));
        QCOMPARE(table->item(0, 3)->text(), QString("below %1 mV (alarm)").arg(middle));
        // The status line ends with the number of alarms in the range.
        QVERIFY(window->StatusText().endsWith(QString("; %1 alarms").arg(expected)));
        window->AlarmsOnlyBox()->click();
        QVERIFY(window->AlarmTable()->isHidden());
    }

    void alarmRowsMoveTheCursorAndAskForTheRecord_data() {
        QTest::addColumn<int>("row"); // -1: the last
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("first by click") << 0 << false;
        QTest::newRow("tenth by click") << 9 << false;
        QTest::newRow("last by click") << -1 << false;
        QTest::newRow("second by arrow and Enter") << 1 << true;
    }

    void alarmRowsMoveTheCursorAndAskForTheRecord() {
        QFETCH(int, row);
        QFETCH(bool, keyboard);
        const double middle = BatteryMiddle();
        std::vector<Row> alarms;
        for (const Row& each : Rows(3)) {
            if (each.value < middle)
                alarms.push_back(each);
        }
        // More than ten alarms, so the tenth row of the data exists and the list is long enough to
        // scroll.
        QVERIFY(alarms.size() > 10);
        if (row < 0)
            row = static_cast<int>(alarms.size()) - 1;

        auto window = Open(AlarmBelow(middle));
        window->SetChannels({3});
        window->ChoosePreset(HistoryPreset::All);
        window->SetAlarmsOnly(true);
        QTableWidget* table = window->AlarmTable();
        QCOMPARE(table->rowCount(), static_cast<int>(alarms.size()));
        // The list shows enough rows to choose from.
        const int shown = table->rowAt(table->viewport()->height() - 1) - table->rowAt(0) + 1;
        QVERIFY2(shown >= 8, qPrintable(QString::number(shown)));
        // No cursor exists until a row is chosen.
        QVERIFY(!window->Plot()->CursorTime());

        QSignalSpy chosen(window.get(), &HistoryWindow::RecordTimeChosen);
        if (keyboard) {
            table->setFocus();
            table->setCurrentCell(0, 0);
            // Down moves from row 0 to row 1 and Return chooses it, matching the "second" row in
            // the data.
            QTest::keyClick(table, Qt::Key_Down);
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            // Scrolling first makes a far row visible, so the click lands on it.
            table->scrollToItem(table->item(row, 1));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(row, 1)).center());
        }
        const std::int64_t time = alarms[static_cast<std::size_t>(row)].time;
        // Choosing a row puts the cursor at that alarm's time and sends the channel and time out
        // in RecordTimeChosen.
        QCOMPARE(window->Plot()->CursorTime(), std::optional<std::int64_t>(time));
        QVERIFY(chosen.size() >= 1);
        QCOMPARE(chosen.last().at(0).toInt(), 3);
        QCOMPARE(chosen.last().at(1).toLongLong(), time);
        QCOMPARE(table->currentRow(), row);
    }

    void aChosenAlarmOpensItsRecordInTheMainWindow_data() {
        QTest::addColumn<int>("record"); // 0: a time the file does not hold
        QTest::addColumn<QString>("status");
        // 0 means no record: a time the loaded file does not hold.
        QTest::newRow("in the file") << 57 << QString();
        QTest::newRow("not in the file") << 0 << "No record received at %1 UTC in the loaded file";
    }

    void aChosenAlarmOpensItsRecordInTheMainWindow() {
        QFETCH(int, record);
        QFETCH(QString, status);
        testing::TestWindow main(folder_.path());
        QTemporaryDir data;
        // Set after the test window is made, which points the data folder at its own.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        main.Open({folder_.filePath("heard.kss")});
        const RecordTable& table = main->Store().Kind0Records;
        QVERIFY(table.Count() > 100);
        // Starting at record 1, so a choice that does not find its record can be seen to leave the
        // position alone.
        main->RecordScrollBar()->setValue(1);
        main->ArchiveHistory()->trigger();
        HistoryWindow* history = main->History();
        QVERIFY(history);

        // A record's receive time, cut to its first 19 characters "yyyy-MM-dd HH:mm:ss", gives a
        // time the file surely holds; otherwise a fixed time that it does not.
        const std::int64_t time =
            record > 0 ? *ParseUtcDateTimeText(table.Record(record)->RxTime.substr(0, 19)) : 1'900'000'000;
        // Emitted directly, as the history window does when an alarm row of channel 5 is chosen.
        emit history->RecordTimeChosen(5, time);
        if (record > 0) {
            // A held time scrolls to its record and selects the chosen channel; an unknown time
            // keeps the record and says so on the status line.
            QCOMPARE(main->RecordScrollBar()->value(), record);
            QCOMPARE(main->View().SelectedChannel(), 5);
            QVERIFY(main->StatusLine()->text().startsWith(QString("record %1 of ").arg(record)));
        } else {
            QCOMPARE(main->RecordScrollBar()->value(), 1);
            QCOMPARE(main->StatusLine()->text(), status.arg(QString::fromStdString(UtcDateTimeText(time))));
        }
    }

    void csvExportEqualsTheToolsExport() {
        auto window = Open();
        window->SetChannels({5, 3});
        const std::vector<Row> rows = Rows(3);
        // From 300 seconds after the first beacon, over 30 hours.
        const HistorySpan span{rows.front().time + 300, rows.front().time + 30 * 3600};
        window->ShowSpan(span);
        const QString ours = folder_.filePath("history.csv");
        const std::optional<QString> failure = window->ExportCsv(ours);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));

        const QString tools = folder_.filePath("tool.csv");
        QProcess tool;
        // The command-line archive program exports the same kind, channels and UTC range; the
        // window's file must match it byte for byte.
        tool.start(velkor::build::archiveProgram, {"--archive", archive_, "export", "--from",
                                                   QString::fromStdString(UtcDateTimeText(span.from)), "--to",
                                                   QString::fromStdString(UtcDateTimeText(span.to)), "--kind",
                                                   "0", "--channels", "3,5", "--csv", tools});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray csv = ReadAll(ours);
        // The header names each channel with its unit, separated and ended by semicolons, with a
        // CRLF line end.
        QVERIFY(csv.startsWith("time [UTC];Battery Volt [mV];Output Curr #2 [mA];\r\n"));
        QVERIFY(csv.count('\n') > 10);
        QCOMPARE(csv, ReadAll(tools));
    }

    void pngExportWritesThePlot() {
        auto window = Open();
        window->SetChannels({3, 5});
        const QString png = folder_.filePath("history.png");
        // An empty result means success; a failure comes back as its message.
        QVERIFY(!window->ExportPng(png));
        const QImage image(png);
        // The picture is drawn at the plot's own size in pixels.
        QCOMPARE(image.size(), window->Plot()->size());
        const QString nowhere = folder_.filePath("no/such/folder/history.png");
        // An unwritable path comes back as a message naming it.
        QCOMPARE(window->ExportPng(nowhere).value_or(QString()), "Cannot write the picture " + nowhere);
    }

    void choicesAreRemembered() {
        {
            auto window = Open();
            window->SetChannels({16, 3});
            window->ChoosePreset(HistoryPreset::Last7Days);
            window->SetAlarmsOnly(true);
            window->resize(785, 560); // within the test's screen
            // Closing stores the choices in the settings that init otherwise clears.
            window->close();
        }
        // Made without Open's resize, so the size shown is the remembered one.
        auto window = std::make_unique<HistoryWindow>(archive_, LimitSet::Defaults());
        window->show();
        QCOMPARE(window->size(), QSize(785, 560));
        QCOMPARE(window->Picker()->Channels(), (std::vector<int>{16, 3}));
        QCOMPARE(window->RangeBar()->Preset(), HistoryPreset::Last7Days);
        QVERIFY(window->AlarmsOnlyBox()->isChecked());
        QCOMPARE(window->Plot()->Traces().size(), std::size_t(2));
    }

    void fitOnScreenMovesInAndShrinksOnlyWhenNeeded_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("placed");
        // The work area starts below a 30-pixel panel, and the frame adds 24 pixels above the
        // content and 2 on each other side.
        const QRect area(0, 30, 1920, 1170); // a panel on top
        const QMargins frame(2, 24, 2, 2);   // a title bar
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        // clang-format off
        QTest::newRow("fits")          << QRect(100, 200, 1100, 680) << QRect(100, 200, 1100, 680) << area << frame;
        // Moved left until the frame's right edge meets the area's: 818 + 1100 + 2 = 1920.
        QTest::newRow("off the right") << QRect(1500, 200, 1100, 680) << QRect(818, 200, 1100, 680) << area << frame;
        // Moved up until the frame's bottom meets the area's: 518 + 680 + 2 = 1200 = 30 + 1170.
        QTest::newRow("off the bottom")<< QRect(100, 900, 1100, 680) << QRect(100, 518, 1100, 680) << area << frame;
        // Pushed in so the frame starts at the area's corner: content at 0 + 2 and 30 + 24.
        QTest::newRow("under the panel") << QRect(-40, 0, 1100, 680) << QRect(2, 54, 1100, 680) << area << frame;
        // Too tall to fit, so it shrinks to the area less the frame, 1170 - 24 - 2 = 1144, and
        // starts at 54; the width stays.
        QTest::newRow("too tall")      << QRect(100, 100, 1100, 1300) << QRect(100, 54, 1100, 1144) << area << frame;
        // A second area to the right: placed inside it, just below and beside the frame, at 1920 +
        // 2 and 100 + 24.
        QTest::newRow("second screen") << QRect(100, 100, 800, 600)
                                       << QRect(1922, 124, 800, 600) << QRect(1920, 100, 1280, 1024) << frame;
        // clang-format on
    }

    void fitOnScreenMovesInAndShrinksOnlyWhenNeeded() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, placed);
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        // FitOnScreen gets the content rectangle, the frame margins and the available area, and
        // returns where the content should go.
        QCOMPARE(FitOnScreen(wanted, frame, area), placed);
    }

    void opensWholeOnTheMainWindowsScreen_data() {
        QTest::addColumn<QRect>("remembered");
        QTest::addColumn<int>("edges"); // where the window then stands; none: where it was
        // The primary screen's available area, without panels.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size(790, 420); // about the least the window can be
        QTest::newRow("inside") << QRect(area.topLeft() + QPoint(4, 30), size) << 0;
        QTest::newRow("off the right edge")
            << QRect(area.topLeft() + QPoint(area.width() - 300, 30), size) << int(Qt::RightEdge);
        QTest::newRow("below the bottom")
            << QRect(area.topLeft() + QPoint(4, area.height() - 100), size) << int(Qt::BottomEdge);
        QTest::newRow("larger than the screen")
            << QRect(area.topLeft() - QPoint(40, 40), area.size() + QSize(300, 200))
            << int(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    }

    void opensWholeOnTheMainWindowsScreen() {
        QFETCH(QRect, remembered);
        QFETCH(int, edges);
        {
            // A first window stores the rectangle when closed, which the next window reads as its
            // remembered place.
            HistoryWindow before(archive_, LimitSet::Defaults());
            before.setGeometry(remembered);
            before.close(); // keeps the place, as closing it does
        }
        QVERIFY(QSettings().contains("HistoryWindow/geometry"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget main;
        // A widget standing inside the screen, given in the fourth argument below as the main
        // window.
        main.setGeometry(area.adjusted(10, 10, -10, -10));
        main.show();
        HistoryWindow window(archive_, LimitSet::Defaults(), nullptr, &main);
        window.show();
        QCoreApplication::processEvents();
        // The frame, including the title bar, must lie within the available area.
        const QRect frame = window.frameGeometry();
        QVERIFY2(
            area.contains(frame),
            qPrintable(
                QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        // Zero means the remembered place already fits and is kept exactly; otherwise each named
        // edge of the frame must meet the area's edge.
        if (edges == 0)
            QCOMPARE(window.geometry(), remembered);
        if (edges & Qt::LeftEdge)
            QCOMPARE(frame.left(), area.left());
        if (edges & Qt::TopEdge)
            QCOMPARE(frame.top(), area.top());
        if (edges & Qt::RightEdge)
            QCOMPARE(frame.right(), area.right());
        if (edges & Qt::BottomEdge)
            QCOMPARE(frame.bottom(), area.bottom());
    }

    void unreadableArchivesAreNamedNotTouched_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        // clang-format off
        QTest::newRow("missing")        << "missing.sqlite" << QByteArray()
                                        << "no archive here yet; import a recording first";
        // Text repeated long enough to look like a file of some size.
        QTest::newRow("not an archive") << "notes.sqlite"   << QByteArray("just some text\n").repeated(200)
                                        << "is not a telemetry archive (not an SQLite database); left as it is";
        // The real archive's first 8192 bytes keep a valid header but lose the rest, so SQLite
        // reports it malformed.
        QTest::newRow("damaged")        << "damaged.sqlite" << ReadAll(archive_).left(8192)
                                        << "is damaged (database disk image is malformed); left as it is";
        // clang-format on
    }

    void unreadableArchivesAreNamedNotTouched() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = folder_.filePath(name);
        // An empty content row writes no file at all.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto window = std::make_unique<HistoryWindow>(path, LimitSet::Defaults());
        QVERIFY(!window->ArchiveOpen());
        QCOMPARE(window->StatusText(), "Cannot open the archive " + path + ": " + reason);
        // The plot shows the same message in place of a chart, and the range bar is disabled.
        QCOMPARE(window->Plot()->NoteText(), window->StatusText());
        QVERIFY(!window->RangeBar()->isEnabled());
        // Export fails with the same message as the status line.
        QCOMPARE(window->ExportCsv(folder_.filePath("x.csv")).value_or(QString()), window->StatusText());
        // The file neither appears nor changes: the window opens without creating or writing.
        QCOMPARE(QFile::exists(path), !content.isEmpty());
        if (!content.isEmpty())
            QCOMPARE(ReadAll(path), content);
    }

    // A server's archive is named without its password, in the title and in what is said of
    // it; here there is no server at the socket's folder, so it cannot be opened.
    void serverArchiveIsNamedWithoutItsPassword() {
        // The password appears both in the user part and as a query parameter; both must be
        // hidden.
        const QString uri =
            "postgresql://op:s3cret@/velkor?host=" + folder_.filePath("none") + "&password=s3cret";
        const QString shown =
            "postgresql://op:***@/velkor?host=" + folder_.filePath("none") + "&password=***";
        auto window = std::make_unique<HistoryWindow>(uri, LimitSet::Defaults());
        QVERIFY(!window->ArchiveOpen());
        QCOMPARE(window->windowTitle(), "History - " + shown);
        QVERIFY2(window->StatusText().startsWith("Cannot open the archive " + shown + ": "),
                 qPrintable(window->StatusText()));
        QVERIFY2(!window->StatusText().contains("s3cret"), qPrintable(window->StatusText()));
        // The socket folder is never created.
        QVERIFY(!QFile::exists(folder_.filePath("none")));
    }

    // An export that names the archive on view (or SQLite's files beside it) would destroy it.
    void exportOverTheArchiveIsRefused_data() {
        QTest::addColumn<QString>("format");
        // "-wal" is SQLite's write-ahead log beside the archive.
        QTest::addColumn<QString>("suffix"); // after the archive's path
        QTest::addColumn<QString>("what");
        // clang-format off
        QTest::newRow("csv over the archive")   << "csv" << ""     << "CSV export";
        QTest::newRow("csv over its log")       << "csv" << "-wal" << "CSV export";
        QTest::newRow("picture over the archive") << "png" << ""   << "picture";
        // clang-format on
    }

    void exportOverTheArchiveIsRefused() {
        QFETCH(QString, format);
        QFETCH(QString, suffix);
        QFETCH(QString, what);
        auto window = Open();
        window->SetChannels({3});
        // Snapshot of the archive, to show that the refused export left it untouched.
        const QByteArray before = ReadAll(archive_);
        const QString target = archive_ + suffix;
        // The log may or may not exist at this point; whether it does must not change.
        const bool hadTarget = QFile::exists(target);
        const std::optional<QString> failure =
            format == "csv" ? window->ExportCsv(target) : window->ExportPng(target);
        // The message calls the log the archive's journal.
        const QString kind = suffix.isEmpty() ? "the archive " : "the archive's journal ";
        QCOMPARE(failure.value_or(QString()),
                 "output " + target + " (" + what + ") is " + kind + target + "; nothing was written");
        QCOMPARE(ReadAll(archive_), before);
        QCOMPARE(QFile::exists(target), hadTarget);
    }

    void mainWindowOpensAndRaisesIt() {
        testing::TestWindow main(folder_.path());
        // After the test window, which points the data folder at its own.
        QTemporaryDir data; // after the test window, which points the data folder at its own
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        main->ArchiveHistory()->trigger();
        HistoryWindow* history = main->History();
        QVERIFY(history);
        QVERIFY(history->isVisible());
        // Opened on the default archive in the data folder, which does not exist yet.
        QVERIFY(history->windowTitle().endsWith(data.path() + "/velkor24/archive.sqlite"));
        QVERIFY(!history->ArchiveOpen()); // none there yet: said, not made
        QVERIFY(!QFile::exists(data.path() + "/velkor24/archive.sqlite"));
        // A second trigger gives back the same window, not a new one.
        main->ArchiveHistory()->trigger();
        QCOMPARE(main->History(), history);
    }
};

// Makes the application and runs every test slot; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
