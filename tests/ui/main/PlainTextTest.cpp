// Content from a recording is data, never markup: reception times that look like HTML show
// as their characters in the labels and in the chart's hover text.
#include "UiTestSupport.h"
#include "ui/main/ChannelChart.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// What a label or tool tip that decides the format by itself shows of text.
QString ShownCharacters(const QString& text) {
    QTextDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText().replace(QChar::LineSeparator, '\n');
}

// The label's text looks exactly as a label's told to show its text as plain text.
QImage TextOf(QLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
bool LooksLikePlainText(QLabel* label) {
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setAlignment(label->alignment());
    plain.setText(label->text());
    plain.resize(label->size());
    return TextOf(*label) == TextOf(plain);
}

} // namespace

class PlainTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void hostileReceptionTimesShowAsTheyAre_data() {
        QTest::addColumn<QString>("rxTime"); // at most 19 characters: all of it is kept
        // clang-format off
        //                                reception time
        QTest::newRow("an image")      << "<img src=x.png>";
        QTest::newRow("a heading")     << "<h1>big</h1>";
        QTest::newRow("bold and amp")  << "<b>bold</b> &amp;";
        QTest::newRow("entities")      << "&lt;b&gt; x";
        QTest::newRow("a document")    << "<!DOCTYPE html>";
        QTest::newRow("a link")        << "<a href=x>y</a>";
        // clang-format on
    }
    void hostileReceptionTimesShowAsTheyAre() {
        QFETCH(QString, rxTime);
        RecordingFolder folder;
        const QByteArray time = rxTime.toLatin1();
        const QString path =
            folder.Write("pass.kss", Concat({TimestampFrame(time.constData()), Repeat(Kind0Frame(5), 3)}));
        TestWindow window(folder.Folder());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.window.get()));
        window.Open({path});

        auto* receivedAt = window->findChild<QLabel*>("Label10");
        auto* timeSpan = window->findChild<QLabel*>("Label3");
        QCOMPARE(receivedAt->text(), "RX Timestamp: " + rxTime);
        QCOMPARE(timeSpan->text(), "time span: " + rxTime + " -> " + rxTime);
        for (QLabel* label : {receivedAt, timeSpan}) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY2(LooksLikePlainText(label), qPrintable(label->objectName()));
        }

        // The chart's hover text names the reception time as it is.
        ChannelChart* chart = window->Chart();
        chart->replot();
        const QPoint atRecord2(static_cast<int>(chart->xAxis->coordToPixel(2)),
                               chart->axisRect()->rect().center().y());
        // From elsewhere: a move to where the pointer already is (the last row's window stood
        // at the same place) is no move.
        QTest::mouseMove(chart, QPoint(1, 1));
        QTest::mouseMove(chart, atRecord2);
        QCOMPARE(ShownCharacters(QToolTip::text()), chart->PointText(2));
        QVERIFY(chart->PointText(2).endsWith("received " + rxTime));
    }

    void aToolTipThatLooksLikeMarkupIsEscaped_data() {
        QTest::addColumn<QString>("text");
        // clang-format off
        //                                  tool tip text
        QTest::newRow("plain")           << "Record 1 of 2\n5 mA\nreceived 2026-03-14 10:00:00";
        QTest::newRow("markup first")    << "<b>Record</b> 1\nreceived <i>x</i>";
        QTest::newRow("entity first")    << "&lt; 1 &amp; 2\n3";
        QTest::newRow("blanks kept")     << "<p>a  b</p>";
        // clang-format on
    }
    void aToolTipThatLooksLikeMarkupIsEscaped() {
        QFETCH(QString, text);
        QCOMPARE(ShownCharacters(ChannelChart::PlainToolTip(text)), text);
    }

    void everyLabelOfTheWindowShowsPlainText() {
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window.Open({folder.Synth("pass.kss", 5, 5)});
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        QVERIFY(labels.size() > 84);
        for (const QLabel* label : labels)
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
};

QTEST_MAIN(PlainTextTest)
#include "PlainTextTest.moc"
