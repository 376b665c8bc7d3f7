// The value boxes show every number whole: a smaller font when it does not fit, the text
// itself unchanged, the value and its unit in the tool tip.
#include "ui/common/ValueFit.h"
#include "UiTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace velkor::ui;
using namespace velkor::ui::testing;

class ValueFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void aValueIsShownWholeInItsBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("smaller");
        // smaller is true when the font had to shrink or condense. The tip is the text and unit
        // joined by a space: just the text when the unit is empty or blank, and empty when there
        // is no value.
        QTest::addColumn<QString>("tip");
        // clang-format off
        //                                   text           unit    smaller  tool tip
        QTest::newRow("fits at normal size") << "3712"        << "mV" << false << "3712 mV";
        QTest::newRow("small negative")      << "-12"         << "C"  << false << "-12 C";
        QTest::newRow("decimals")            << "3.25"        << "V"  << false << "3.25 V";
        QTest::newRow("needs a smaller font")<< "538647159"   << "B"  << true  << "538647159 B";
        QTest::newRow("largest unsigned")    << "4294967295"  << ""   << true  << "4294967295";
        // A unit made only of a space adds nothing to the tip.
        QTest::newRow("lowest signed")       << "-2147483648" << " "  << true  << "-2147483648";
        QTest::newRow("largest signed")      << "+2147483647" << "mA" << true  << "+2147483647 mA";
        QTest::newRow("long decimals")       << "-1234567.89" << "s"  << true  << "-1234567.89 s";
        QTest::newRow("no value")            << ""            << "mV" << false << "";
        // clang-format on
    }
    void aValueIsShownWholeInItsBox() {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(bool, smaller);
        QFETCH(QString, tip);

        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window->show();
        // Channel 38's box. Its width is checked first because the fit results below depend on it.
        QLineEdit* box = window->ValueBox(38);
        const QFont normal = box->parentWidget()->font();
        QCOMPARE(box->width(), 49); // the layout's width, kept

        ValueFit::Show(box, text, unit);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->toolTip(), tip);
        // Either a smaller point size or a condensed stretch counts as a smaller font.
        QCOMPARE(box->font().pointSizeF() < normal.pointSizeF() || box->font().stretch() == QFont::Condensed,
                 smaller);
        // However long the text is, the font never goes below the floor size.
        QVERIFY(box->font().pointSizeF() >= ValueFit::kFloorPointSize);
        const int width = QFontMetrics(box->font()).horizontalAdvance(text);
        // The text, measured in the font the box ended with, must be strictly narrower than the
        // room inside the box.
        QVERIFY2(width < ValueFit::TextRoom(box),
                 qPrintable(QString("%1 px in %2").arg(width).arg(ValueFit::TextRoom(box))));
        // Back to a short value: back to the normal font.
        ValueFit::Show(box, "7", unit);
        // Showing a short value puts back the normal size and stretch, so a shrink does not carry
        // over to the next value.
        QCOMPARE(box->font().pointSizeF(), normal.pointSizeF());
        QCOMPARE(box->font().stretch() == QFont::AnyStretch || box->font().stretch() == QFont::Unstretched,
                 true);
    }

    // The largest font is taken: half a point more would not fit.
    void theLargestFittingSizeIsTaken_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("nine digits") << "538647159";
        QTest::newRow("ten digits") << "4294967295";
    }
    void theLargestFittingSizeIsTaken() {
        QFETCH(QString, text);
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        QLineEdit* box = window->ValueBox(38);
        const QFont base = box->parentWidget()->font();
        // The parent's font is the base from which the fitting font is derived.
        const QFont fitting = ValueFit::FittingFont(box, base, text);
        QVERIFY(ValueFit::Fits(box, fitting, text));
        // The half-point check applies only when the fit was reached by size alone, without
        // condensing.
        if (fitting.stretch() != QFont::Condensed) {
            QFont larger(fitting);
            larger.setPointSizeF(fitting.pointSizeF() + 0.5);
            QVERIFY(!ValueFit::Fits(box, larger, text));
        }
    }

    // A whole recording: every box of every record fits.
    void aLoadedRecordingShowsEveryValueWhole() {
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window.Open({folder.Synth("pass.kss", 30, 20)});
        // Every one of the 84 boxes, numbered 0 to 83, must fit its current text in its current
        // font.
        for (int channel = 0; channel < 84; ++channel) {
            QLineEdit* box = window->ValueBox(channel);
            QVERIFY2(ValueFit::Fits(box, box->font(), box->text()),
                     qPrintable(box->objectName() + " " + box->text()));
            // The tool tip starts with the value text, with any unit after it.
            QVERIFY(box->toolTip().startsWith(box->text()));
        }
    }
};

QTEST_MAIN(ValueFitTest)
#include "ValueFitTest.moc"
