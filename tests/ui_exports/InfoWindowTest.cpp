/*
 * Checks the Info window reached through InfoWindow::Open. The tests cover the single instance,
 * destruction on close, the fixed size, the control positions, the texts and colours, and the
 * picture from SatellitePicture. Open returns the current window or makes a new one. cleanup
 * closes the window and flushes the deferred deletion after every test, so each test starts with a
 * fresh window. OpenInfoWindows counts the visible Info windows among the application's top-level
 * widgets, independently of InfoWindow::Current.
 */
#include "ui/main/InfoWindow.h"
#include "ExportsTestSupport.h"
#include "ui/main/SatellitePicture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTest>

using velkor::ui::InfoWindow;
using velkor::ui::SatellitePicture;
using velkor::ui::testing::OpenInfoWindows;

namespace {

// Delivers pending deferred deletions at once. A closed window that was scheduled for deletion is
// then really gone without running an event loop.
void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QLabel* Label(QWidget* window, const QString& name) {
    return window->findChild<QLabel*>(name);
}

} // namespace

class InfoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void openingTwiceGivesOneWindow();
    void closingDestroysItAndTheNextOpenCreatesItAnew();
    void isAModelessWhiteWindowOfFixedSize();
    void controlsStandAtTheirPlaces_data();
    void controlsStandAtTheirPlaces();
    void everyTextFitsItsLabel();
    void versionLineAndDisclaimer();
    void linksAreBlueUnderlinedAndTheDisclaimerGrey();
    void pictureIsDrawnAndAlwaysTheSame();
    void everyLabelShowsPlainText();
};

// Qt Test calls this after each test function. Without it, the next Open would return the window
// left by the previous test.
void InfoWindowTest::cleanup() {
    if (InfoWindow* window = InfoWindow::Current())
        window->close();
    DeleteClosedWindows();
}

void InfoWindowTest::openingTwiceGivesOneWindow() {
    InfoWindow* first = InfoWindow::Open();
    InfoWindow* second = InfoWindow::Open();
    // While a window is open, Open hands back that same window, and it is the only one visible.
    QCOMPARE(second, first);
    QCOMPARE(OpenInfoWindows(), QList<QWidget*>{first});
}

void InfoWindowTest::closingDestroysItAndTheNextOpenCreatesItAnew() {
    QPointer<InfoWindow> first = InfoWindow::Open();
    QVERIFY(first->close());
    DeleteClosedWindows();
    // Closing must lead to deletion, not just hiding, and Current must stop returning the old
    // window.
    QVERIFY(first.isNull());
    QCOMPARE(InfoWindow::Current(), nullptr);
    QCOMPARE(OpenInfoWindows(), QList<QWidget*>());

    InfoWindow* again = InfoWindow::Open();
    QVERIFY(again);
    QCOMPARE(OpenInfoWindows(), QList<QWidget*>{again});
}

void InfoWindowTest::isAModelessWhiteWindowOfFixedSize() {
    InfoWindow* window = InfoWindow::Open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Info"));
    QCOMPARE(window->parentWidget(), nullptr);
    QVERIFY(!window->isModal());
    // Equal minimum and maximum sizes fix the window at 571 by 325 pixels.
    QCOMPARE(window->size(), QSize(571, 325));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    // The drawn window is grabbed to check that the background is white at two points outside
    // every control.
    const QImage drawn = window->grab().toImage();
    QCOMPARE(drawn.pixelColor(566, 4), QColor(Qt::white));   // right of the picture
    QCOMPARE(drawn.pixelColor(250, 150), QColor(Qt::white)); // between the texts and the picture
}

void InfoWindowTest::controlsStandAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // pixels, from the window's or the frame's corner

    // clang-format off
    QTest::newRow("Label1")  << "Label1"  << QRect(  8,   8, 257,  25);
    QTest::newRow("Label3")  << "Label3"  << QRect(  8,  40, 217,  17);
    QTest::newRow("Label10") << "Label10" << QRect(  8,  56, 217,  17);
    QTest::newRow("Label8")  << "Label8"  << QRect(  8,  72,  49,  17);
    QTest::newRow("Frame1")  << "Frame1"  << QRect(  8,  96, 225,  41);
    // Label2 sits inside Frame1, so its rectangle counts from the frame's corner: y 16 in the
    // frame is y 112 in the window.
    QTest::newRow("Label2")  << "Label2"  << QRect(  8,  16, 209,  17);
    QTest::newRow("Label6")  << "Label6"  << QRect(  8, 152,  57,  17);
    QTest::newRow("Label4")  << "Label4"  << QRect( 72, 152, 121,  17);
    QTest::newRow("Label7")  << "Label7"  << QRect(  8, 168,  41,  17);
    QTest::newRow("Label5")  << "Label5"  << QRect( 72, 168, 121,  17);
    QTest::newRow("Image1")  << "Image1"  << QRect(264,   8, 300, 215);
    QTest::newRow("Label11") << "Label11" << QRect(  8, 232, 553,  81);
    // clang-format on
}

void InfoWindowTest::controlsStandAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QWidget* control = InfoWindow::Open()->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    // Every control is a direct child of the window except Label2, whose parent is Frame1.
    const QString expectedParent = name == QLatin1String("Label2") ? "Frame1" : "Info";
    QCOMPARE(control->parentWidget()->objectName(), expectedParent);
}

void InfoWindowTest::everyTextFitsItsLabel() {
    InfoWindow* window = InfoWindow::Open();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue; // the picture
        const QString name = label->objectName();
        // A wrapped label must hold all its lines within its height. A single-line label must hold
        // the text's width and one line's height in its own font.
        if (label->wordWrap()) {
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(name));
        } else {
            const int advance = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(advance <= label->width(),
                     qPrintable(
                         QStringLiteral("%1 needs %2 px of %3").arg(name).arg(advance).arg(label->width())));
            QVERIFY2(label->fontMetrics().height() <= label->height(), qPrintable(name));
        }
    }
}

void InfoWindowTest::versionLineAndDisclaimer() {
    InfoWindow* window = InfoWindow::Open();
    QCOMPARE(Label(window, "Label1")->text(), QStringLiteral("Velkor24 Telemetry Decoder"));
    QCOMPARE(Label(window, "Label8")->text(), QStringLiteral("MORVEK"));
    QVERIFY(Label(window, "Label8")->font().bold());
    QCOMPARE(Label(window, "Label2")->text(), QStringLiteral("Version 0.2    (03 Dec 2018)"));
    QCOMPARE(Label(window, "Label6")->text(), QStringLiteral("Homepage:"));
    QCOMPARE(Label(window, "Label7")->text(), QStringLiteral("e-mail:"));

    const QString disclaimer = Label(window, "Label11")->text();
    // The disclaimer is checked by its length, by being all capitals and by its two ends, rather
    // than in full.
    QCOMPARE(disclaimer.size(), 485);
    QCOMPARE(disclaimer, disclaimer.toUpper());
    QVERIFY(
        disclaimer.startsWith(QStringLiteral("THE SOFTWARE IS PROVIDED \"AS IS\" AND THE AUTHOR DISCLAIMS")));
    QVERIFY(
        disclaimer.endsWith(QStringLiteral("IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.")));
    QVERIFY(Label(window, "Label11")->wordWrap());
}

void InfoWindowTest::linksAreBlueUnderlinedAndTheDisclaimerGrey() {
    InfoWindow* window = InfoWindow::Open();
    for (const char* name : {"Label4", "Label5"}) {
        QLabel* link = Label(window, name);
        // Pure blue and underlined, but neither selectable nor opening links by itself, so these
        // labels only look like links.
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(!link->openExternalLinks());
    }
    // The disclaimer text is mid grey.
    QCOMPARE(Label(window, "Label11")->palette().color(QPalette::WindowText), QColor(128, 128, 128));
}

void InfoWindowTest::pictureIsDrawnAndAlwaysTheSame() {
    const QImage picture = SatellitePicture::Draw();
    QCOMPARE(picture.size(), QSize(300, 215));
    // Drawing twice must give identical images.
    QCOMPARE(SatellitePicture::Draw(), picture);
    QSet<QRgb> colours;
    // Sampling every third pixel reads 100 by 72 points. More than 500 distinct colours among them
    // rules out a flat fill.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    QVERIFY2(colours.size() > 500, "a picture, not a flat fill");

    const QLabel* image = InfoWindow::Open()->findChild<QLabel*>(QStringLiteral("Image1"));
    // The label's pixmap is converted to the drawn image's format before comparing, since a pixmap
    // may store its pixels in another format.
    QCOMPARE(image->pixmap().toImage().convertToFormat(picture.format()), picture);
}

void InfoWindowTest::everyLabelShowsPlainText() {
    InfoWindow* window = InfoWindow::Open();
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    // Requiring at least ten labels keeps an empty list from passing the loop below.
    QVERIFY(labels.size() >= 10);
    for (const QLabel* label : labels)
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
}

QTEST_MAIN(InfoWindowTest)
#include "InfoWindowTest.moc"
