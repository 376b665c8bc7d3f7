// The channel history chart: rows, labels, bars or a line, the thinned record axis, and
// the marked record.
#include "ui/main/ChannelChart.h"
#include "UiTestSupport.h"
#include "ui/common/WindowLook.h"

#include <QCheckBox>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <cstdio>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Record r is stamped 10:00:00 plus r seconds on 2026-03-14; e.g. record 61 gives "2026-03-14
// 10:01:01" and record 1 gives "10:00:01" as its label.
std::string RxTimeOf(int record) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-03-14 %02d:%02d:%02d", 10 + record / 3600, record / 60 % 60,
                  record % 60);
    return text;
}

// Fills a table with count records: channel c of record r holds r * 1.5 + c.
void Fill(RecordTable& table, int count) {
    // Reset empties the table, so refilling a table in one test leaves exactly count records,
    // numbered from 1.
    table.Reset();
    for (int r = 1; r <= count; ++r) {
        TelemetryRecord* record = table.TakeNextSlot();
        record->RxTime = RxTimeOf(r);
        for (int c = 0; c < kChannelCount; ++c)
            record->Values[static_cast<std::size_t>(c)] = r * 1.5 + c;
    }
}

// The chart at its size in the window, drawn at once.
struct DrawnChart {
    DrawnChart() {
        // The window's size for the chart. Pixel distances between labels depend on it, so every
        // check runs at the same size.
        chart.resize(689, 289);
        chart.show();
        // Coordinate-to-pixel conversion needs a shown, laid-out chart, so the whole test run
        // stops if it never appears.
        if (!QTest::qWaitForWindowExposed(&chart))
            qFatal("the chart does not show");
    }
    void Draw(const TelemetryStore& store, int channel, bool bars = true) {
        // Draws with '.' as the decimal separator; hoverTellsRecordValueAndReceptionTime draws
        // with ',' instead.
        chart.DrawChannelChart(store, channel, bars, '.');
        chart.replot();
    }
    double PixelsBetween(double a, double b) const {
        return std::abs(chart.xAxis->coordToPixel(b) - chart.xAxis->coordToPixel(a));
    }
    // The smallest distance between two neighbouring labels, in pixels.
    double NarrowestLabelPitch() const {
        const QVector<double> ticks = chart.TickRecords();
        // Stays at 1e9 when there are fewer than two ticks, so a single label always passes the
        // spacing checks.
        double narrowest = 1e9;
        for (qsizetype i = 1; i < ticks.size(); ++i)
            narrowest = std::min(narrowest, PixelsBetween(ticks[i - 1], ticks[i]));
        return narrowest;
    }
    ChannelChart chart;
};

int DigitHeight() {
    // Height of the tick labels' digits; the spacing checks require labels to be set further apart
    // than this.
    return QFontMetrics(WindowLook::ChartTickFont()).tightBoundingRect("00:00:00").height();
}

} // namespace

class ChannelChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void thinsTheRecordAxisAboveOneHundred_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("divisions");
        // clang-format off
        //                      count  automatic  divisions (0: none written)
        QTest::newRow("0")    << 0    << true  << 0;
        QTest::newRow("1")    << 1    << true  << 0;
        QTest::newRow("100")  << 100  << true  << 0;
        QTest::newRow("101")  << 101  << false << 2;
        QTest::newRow("125")  << 125  << false << 2;   // 2.5 goes to the even 2
        QTest::newRow("150")  << 150  << false << 3;
        QTest::newRow("175")  << 175  << false << 4;   // 3.5 goes to the even 4
        QTest::newRow("226")  << 226  << false << 5;
        QTest::newRow("1000") << 1000 << false << 20;
        // clang-format on
    }
    void thinsTheRecordAxisAboveOneHundred() {
        QFETCH(int, count);
        QFETCH(bool, automatic);
        QFETCH(int, divisions);
        TelemetryStore store;
        Fill(store.Kind0Records, count);
        DrawnChart drawn;
        drawn.Draw(store, 5);
        QCOMPARE(drawn.chart.AutomaticScaling(), automatic);
        QCOMPARE(drawn.chart.DivisionsPerTick(), divisions);
        QCOMPARE(drawn.chart.DivisionsPerLabel(), divisions);
        QCOMPARE(drawn.chart.RowCount(), count);

        const QVector<double> ticks = drawn.chart.TickRecords();
        if (count == 0) {
            QVERIFY(ticks.isEmpty());
            return;
        }
        QCOMPARE(ticks.front(), 1.0);
        if (!automatic) {
            // A tick and a label at record 1 and every k-th record after it.
            QCOMPARE(ticks.size(), (count - 1) / divisions + 1);
            for (qsizetype i = 1; i < ticks.size(); ++i)
                QCOMPARE(ticks[i] - ticks[i - 1], double(divisions));
            QVERIFY(drawn.NarrowestLabelPitch() > DigitHeight());
        } else if (ticks.size() > 1) {
            QVERIFY(drawn.NarrowestLabelPitch() >= drawn.chart.LabelSpacing());
        }
        QCOMPARE(drawn.chart.TickLabels().front(), QString("10:00:01"));
    }

    void automaticLabelsNeverOverlap() {
        TelemetryStore store;
        DrawnChart drawn;
        // Reuses one chart across redraws of 2 to 100 records, so the failure message names the
        // count that broke it.
        for (int count = 2; count <= 100; ++count) {
            Fill(store.Kind0Records, count);
            drawn.Draw(store, 5);
            QVERIFY2(drawn.NarrowestLabelPitch() >= drawn.chart.LabelSpacing(),
                     qPrintable(QString::number(count)));
            QVERIFY2(drawn.NarrowestLabelPitch() > DigitHeight(), qPrintable(QString::number(count)));
        }
    }

    void earlierDivisionsStayButDoNotRule() {
        TelemetryStore store;
        DrawnChart drawn;
        Fill(store.Kind0Records, 1000);
        drawn.Draw(store, 5);
        Fill(store.Kind0Records, 60);
        drawn.Draw(store, 5);
        QVERIFY(drawn.chart.AutomaticScaling());
        // The 20 divisions left from the 1000-record drawing stay set, but with automatic scaling
        // the labels are spaced closer than every 20 records.
        QCOMPARE(drawn.chart.DivisionsPerTick(), 20);
        QVERIFY(drawn.NarrowestLabelPitch() < drawn.PixelsBetween(1, 21));
    }

    void aChannelIsThinnedByItsOwnTable_data() {
        QTest::addColumn<int>("kind0");
        QTest::addColumn<int>("kind1");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("rows");
        // clang-format off
        //                                kind0  kind1  channel  automatic  rows
        QTest::newRow("kind-1 of 30")  << 500  << 30  << 50   << true    << 30;
        // 500 records give 500 / 50 = 10 divisions, the value checked below.
        QTest::newRow("kind-1 of 500") << 30   << 500 << 50   << false   << 500;
        QTest::newRow("kind-1 on p.1") << 30   << 500 << 36   << false   << 500;
        QTest::newRow("kind-0 of 500") << 500  << 30  << 35   << false   << 500;
        // clang-format on
    }
    void aChannelIsThinnedByItsOwnTable() {
        QFETCH(int, kind0);
        QFETCH(int, kind1);
        QFETCH(int, channel);
        QFETCH(bool, automatic);
        QFETCH(int, rows);
        TelemetryStore store;
        Fill(store.Kind0Records, kind0);
        Fill(store.Kind1Records, kind1);
        DrawnChart drawn;
        drawn.Draw(store, channel);
        QCOMPARE(drawn.chart.AutomaticScaling(), automatic);
        QCOMPARE(drawn.chart.RowCount(), rows);
        if (!automatic)
            QCOMPARE(drawn.chart.DivisionsPerTick(), 10);
        // The points are the channel's values in its own table.
        QCOMPARE(drawn.chart.RowData(rows), rows * 1.5 + channel);
    }

    void barsOrALine() {
        TelemetryStore store;
        Fill(store.Kind0Records, 40);
        DrawnChart drawn;
        drawn.Draw(store, 3, true);
        QCOMPARE(drawn.chart.Type(), ChannelChart::ChartType::Bar2d);
        // Bars use a pen width of 1, and only the bars plottable is visible.
        QCOMPARE(drawn.chart.PenWidth(), 1.0F);
        auto* bars = qobject_cast<QCPBars*>(drawn.chart.plottable(0));
        QVERIFY(bars && bars->visible());
        QCOMPARE(bars->data()->size(), 40);
        QVERIFY(!drawn.chart.graph(0)->visible());

        drawn.Draw(store, 3, false);
        QCOMPARE(drawn.chart.Type(), ChannelChart::ChartType::Line2d);
        // A line uses a 30-twip pen, which becomes a 2-pixel graph pen; the bars are hidden in
        // line mode.
        QCOMPARE(drawn.chart.PenWidth(), 30.0F);
        QVERIFY(drawn.chart.graph(0)->visible());
        QCOMPARE(drawn.chart.graph(0)->data()->size(), 40);
        QCOMPARE(drawn.chart.graph(0)->pen().widthF(), 2.0); // 30 twips
        QVERIFY(!bars->visible());
    }

    void rowsAndTheirLabels_data() {
        QTest::addColumn<QByteArray>("rxTime");
        QTest::addColumn<QString>("label");
        // clang-format off
        //                             reception time                      label
        QTest::newRow("full")      << QByteArray("2018-12-03 10:20:30") << "10:20:30";
        QTest::newRow("empty")     << QByteArray("")                    << "";
        QTest::newRow("date only") << QByteArray("2018-12-03")          << "";
        QTest::newRow("short")     << QByteArray("2018-12-03 10:2")     << "10:2";
        // Positions are counted without regard to format: from the twelfth character here the text
        // reads ":30 UTC".
        QTest::newRow("odd text")  << QByteArray("RX at 10:20:30 UTC")  << ":30 UTC";
        QTest::newRow("Latin-1")   << QByteArray("12345678901\xe4\xf6")    << QString::fromUtf8("\xc3\xa4\xc3\xb6");
        // clang-format on
    }
    void rowsAndTheirLabels() {
        QFETCH(QByteArray, rxTime);
        QFETCH(QString, label);
        TelemetryStore store;
        // Channel 60 is drawn from the kind-1 table, which gets one record here.
        store.Kind1Records.Reset();
        TelemetryRecord* record = store.Kind1Records.TakeNextSlot();
        record->RxTime = rxTime.toStdString();
        record->Values[60] = -7.25;
        DrawnChart drawn;
        drawn.Draw(store, 60);
        QCOMPARE(drawn.chart.RowCount(), 1);
        QCOMPARE(drawn.chart.RowLabel(1), label);
        QCOMPARE(drawn.chart.RowData(1), -7.25); // drawn even without a label
    }

    void anEmptyTableDrawsNoRow() {
        TelemetryStore store;
        Fill(store.Kind0Records, 30);
        DrawnChart drawn;
        drawn.Draw(store, 5);
        // Channel 50's table, kind-1, was never filled, so the second drawing has no rows, bars or
        // ticks even though kind-0 holds 30 records.
        drawn.Draw(store, 50);
        QCOMPARE(drawn.chart.RowCount(), 0);
        QCOMPARE(qobject_cast<QCPBars*>(drawn.chart.plottable(0))->data()->size(), 0);
        QVERIFY(drawn.chart.TickRecords().isEmpty());
    }

    void theRecordOnViewIsMarked() {
        TelemetryStore store;
        Fill(store.Kind0Records, 30);
        DrawnChart drawn;
        drawn.Draw(store, 5);
        drawn.chart.MarkRecord(12);
        QCOMPARE(drawn.chart.MarkedRecord(), 12);
        // A record past the table's end, 31 of 30, clears the mark rather than keeping 12.
        drawn.chart.MarkRecord(31);
        QCOMPARE(drawn.chart.MarkedRecord(), 0);
        drawn.chart.MarkRecord(30);
        // After the table shrinks to 20 records, the mark on record 30 is out of range and is
        // cleared by the redraw.
        Fill(store.Kind0Records, 20);
        drawn.Draw(store, 5);
        QCOMPARE(drawn.chart.MarkedRecord(), 0);
    }

    void zoomAndPanStayInsideAndANewDrawingResets() {
        TelemetryStore store;
        Fill(store.Kind0Records, 1000);
        DrawnChart drawn;
        drawn.Draw(store, 5);
        drawn.chart.xAxis->setRange(100, 150);
        drawn.chart.replot();
        // Zoomed in, labels come closer together than every 20th record, still apart.
        QVERIFY(drawn.chart.TickRecords()[1] - drawn.chart.TickRecords()[0] < 20);
        QVERIFY(drawn.NarrowestLabelPitch() >= drawn.chart.LabelSpacing());

        // Ranges are held inside 0.5 to 1000.5, half a record beyond the first and last; a range
        // wider than that becomes the whole table.
        drawn.chart.xAxis->setRange(-300, 2000);
        QCOMPARE(drawn.chart.xAxis->range().lower, 0.5);
        QCOMPARE(drawn.chart.xAxis->range().upper, 1000.5);
        // A range running past the end keeps its 110-record width and is moved back, so it ends at
        // 1000.5.
        drawn.chart.xAxis->setRange(990, 1100);
        QCOMPARE(drawn.chart.xAxis->range().upper, 1000.5);
        QCOMPARE(drawn.chart.xAxis->range().size(), 110.0);

        drawn.chart.xAxis->setRange(200, 260);
        // Drawing another channel discards the zoom and shows the whole table again.
        drawn.Draw(store, 6);
        QCOMPARE(drawn.chart.xAxis->range().lower, 0.5);
        QCOMPARE(drawn.chart.xAxis->range().upper, 1000.5);
    }

    void theMouseZoomsPansAndTells() {
        TelemetryStore store;
        Fill(store.Kind0Records, 200);
        DrawnChart drawn;
        drawn.Draw(store, 5);
        ChannelChart& chart = drawn.chart;
        const QCPRange values = chart.yAxis->range();
        const QPoint middle = chart.axisRect()->rect().center();

        // Hovering a bar tells its record.
        const int record = static_cast<int>(std::lround(chart.xAxis->pixelToCoord(middle.x())));
        QTest::mouseMove(&chart, middle);
        QCOMPARE(QToolTip::text(), chart.PointText(record));
        QVERIFY(QToolTip::text().startsWith(QString("Record %1 of 200\n").arg(record)));

        // The wheel zooms the record axis only.
        QWheelEvent wheel(QPointF(middle), QPointF(chart.mapToGlobal(middle)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart, &wheel);
        QVERIFY(chart.xAxis->range().size() < 199.0);
        QCOMPARE(chart.yAxis->range(), values);

        // Dragging pans it.
        const QCPRange zoomed = chart.xAxis->range();
        // Dragging 60 pixels to the right pans towards earlier records: the lower bound drops and
        // the width stays the same.
        QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseMove(&chart, middle + QPoint(60, 0));
        QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, middle + QPoint(60, 0));
        QVERIFY(chart.xAxis->range().lower < zoomed.lower);
        QCOMPARE(chart.xAxis->range().size(), zoomed.size());
        QCOMPARE(chart.yAxis->range(), values);
    }

    void hoverTellsRecordValueAndReceptionTime() {
        TelemetryStore store;
        Fill(store.Kind0Records, 30);
        DrawnChart drawn;
        drawn.chart.DrawChannelChart(store, 3, true, ',');
        // Channel 3 of record 7 holds 7 * 1.5 + 3 = 13.5, written with the ',' separator passed to
        // DrawChannelChart.
        QCOMPARE(drawn.chart.PointText(7), QString("Record 7 of 30\n13,5 mV\nreceived 2026-03-14 10:00:07"));
        // Records 0 and 31 are outside the 30-record table, so they have no point text.
        QCOMPARE(drawn.chart.PointText(0), QString());
        QCOMPARE(drawn.chart.PointText(31), QString());
        QCOMPARE(drawn.chart.toolTip(), QString("graphical value"));
    }

    // The check box "B" switches the drawing of the records the user zoomed to, both ways,
    // and a line's value axis then fits those records.
    void theCheckBoxKeepsTheZoom_data() {
        QTest::addColumn<bool>("barsFirst");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // clang-format off
        //                                  bars first  zoomed from  to
        QTest::newRow("bars to line")      << true     << 40.0      << 90.0;
        QTest::newRow("line to bars")      << false    << 40.0      << 90.0;
        QTest::newRow("at the table's end") << true    << 100.3     << 130.5;
        // A range only five records wide.
        QTest::newRow("deepest zoom")      << false    << 7.5       << 12.5;
        // clang-format on
    }
    void theCheckBoxKeepsTheZoom() {
        QFETCH(bool, barsFirst);
        QFETCH(double, lower);
        QFETCH(double, upper);
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window.Open({folder.Synth("pass.kss", 130, 20)});
        QCheckBox* check = window->Check1();
        // Clicks only when needed, so the chart starts in the row's drawing type.
        if (check->isChecked() != barsFirst)
            check->click();
        ChannelChart* chart = window->Chart();
        chart->xAxis->setRange(lower, upper);
        const QCPRange zoomed = chart->xAxis->range();

        check->click();
        QCOMPARE(chart->Type(), barsFirst ? ChannelChart::ChartType::Line2d : ChannelChart::ChartType::Bar2d);
        QCOMPARE(chart->xAxis->range(), zoomed);
        check->click();
        QCOMPARE(chart->xAxis->range(), zoomed);
        // A new selection still shows the whole table.
        window->OptionButton(3)->click();
        QCOMPARE(chart->xAxis->range(), chart->FullRange());
    }

    // A line's value axis spans the records in view with a little room, on every zoom or
    // pan; bars keep zero and the whole table's highest value.
    void theValueAxisFitsTheRecordsInView_data() {
        QTest::addColumn<bool>("bars");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("lowest");  // the value range the axis must show
        QTest::addColumn<double>("highest"); // (channel 5 of record r holds r * 1.5 + 5)
        // clang-format off
        //                          bars    zoomed from  to       lowest   highest
        QTest::newRow("line, all")     << false << 0.5    << 1000.5 << 6.5   << 1505.0;
        QTest::newRow("line, middle")  << false << 99.5   << 150.5  << 155.0 << 230.0;
        // Bounds inside whole records select the same records, 100 to 150, as bounds on the
        // half-record edges.
        QTest::newRow("line, between") << false << 99.6   << 150.4  << 155.0 << 230.0;
        QTest::newRow("line, end")     << false << 990.0  << 1000.5 << 1490.0 << 1505.0;
        // Bars always start at zero and reach the table's highest value, whatever the zoom.
        QTest::newRow("bars, all")     << true  << 0.5    << 1000.5 << 0.0   << 1505.0;
        QTest::newRow("bars, middle")  << true  << 99.5   << 150.5  << 0.0   << 1505.0;
        // clang-format on
    }
    void theValueAxisFitsTheRecordsInView() {
        QFETCH(bool, bars);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        TelemetryStore store;
        Fill(store.Kind0Records, 1000);
        DrawnChart drawn;
        drawn.Draw(store, 5, bars);
        drawn.chart.xAxis->setRange(lower, upper);
        const QCPRange values = drawn.chart.yAxis->range();
        // The axis may extend beyond the values by up to a tenth of their span on each side, e.g.
        // 7.5 for the 155-to-230 range.
        const double room = (highest - lowest) * 0.1;
        QVERIFY2(values.lower <= lowest && values.lower >= lowest - room,
                 qPrintable(QString("lower %1").arg(values.lower)));
        QVERIFY2(values.upper >= highest && values.upper <= highest + room,
                 qPrintable(QString("upper %1").arg(values.upper)));
        if (bars)
            QCOMPARE(values.lower, 0.0);
    }

    void theWindowDrawsChannelFiveAfterALoad() {
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window.Open({folder.Synth("pass.kss", 130, 20)});
        ChannelChart* chart = window->Chart();
        QCOMPARE(chart->RowCount(), 130);
        // The window draws channel 5 from the 130-record table: 130 / 50 = 2.6, rounded to 3
        // divisions.
        QCOMPARE(chart->DivisionsPerTick(), 3);
        QCOMPARE(chart->RowData(130), window->Store().Kind0Records.Record(130)->Values[5]);
        // Option 70 draws a channel of the 20-record table, which falls back to automatic scaling.
        window->OptionButton(70)->click();
        QCOMPARE(chart->RowCount(), 20);
        QVERIFY(chart->AutomaticScaling());
    }
};

QTEST_MAIN(ChannelChartTest)
#include "ChannelChartTest.moc"
