// The window as it opens: controls at their places, captions, and nothing shown until the
// user acts.
#include "UiTestSupport.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/DebugListingView.h"
#include "ui/main/RecordView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace velkor::ui;
using namespace velkor::ui::testing;

namespace {

// Turns a rectangle given in twips into pixels at 15 twips per pixel, truncating. Every value in
// the data below is a multiple of 15, so nothing is lost: for example 4335 becomes 289 and 10575
// becomes 705.
QRect Twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

// A widget's place measured from the corner of the given ancestor.
QRect PlaceIn(const QWidget* widget, const QWidget* ancestor) {
    // mapTo gives the widget's top-left corner in the ancestor's coordinates, and the size is the
    // widget's own, so the result compares directly with a Twips rectangle.
    return {widget->mapTo(ancestor, QPoint(0, 0)), widget->size()};
}

} // namespace

// Every test gets a fresh folder and a shown window with nothing opened, so the checks see the
// window exactly as it starts.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }
    // A new folder and window for each test function and each data row.
    void init() {
        folder_ = std::make_unique<RecordingFolder>();
        window_ = std::make_unique<TestWindow>(folder_->Folder());
        (*window_)->show();
        // Geometry, visibility and focus checks need a shown, exposed window. The wait fails the
        // test if the window never appears.
        QVERIFY(QTest::qWaitForWindowExposed(window_->window.get()));
    }
    // The window goes before the folder it was built over.
    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    // The client area is 720 × 679, which is Picture2's 10800 × 10185 twips divided by 15. Equal
    // minimum and maximum sizes fix the window, whose height is the menu bar plus that client
    // height. Only the close button is offered, and the grey 240 background is the same grey the
    // unfilled value boxes show.
    void windowIsFixedWithItsClientArea() {
        MainWindow& window = *window_->window;
        QCOMPARE(window.objectName(), QString("Form1"));
        QCOMPARE(window.windowTitle(), QString("Velkor24 Telemetry Decoder (MORVEK)"));
        QCOMPARE(window.ClientArea()->size(), QSize(720, 679));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.height(), window.menuBar()->height() + 679);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(window.palette().color(QPalette::Window), QColor(240, 240, 240));
        QVERIFY(!window.windowIcon().isNull());
    }

    // Places are in twips. Option1(0) and Option1(41) share (120, 480) because they lie on
    // different pages of SSTab1, as channelsStandOnTheirPages checks. Label6 and Label9 are also
    // expected at one place. Rows measured from SSTab1 count from the tab widget's corner, not the
    // page's.
    void controlsStandAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("measuredFrom");
        QTest::addColumn<QRect>("place");
        // clang-format off
        //                           control           measured from    left   top    width  height (twips)
        QTest::newRow("SSTab1")       << "SSTab1"       << "ClientArea"  << Twips(  120,   120, 10575,  4335);
        QTest::newRow("Option1(0)")   << "Option1(0)"   << "SSTab1"      << Twips(  120,   480,  1935,   255);
        QTest::newRow("Text1(0)")     << "Text1(0)"     << "SSTab1"      << Twips( 2160,   480,   735,   285);
        QTest::newRow("Label2(0)")    << "Label2(0)"    << "SSTab1"      << Twips( 3000,   480,   375,   255);
        QTest::newRow("Option1(5)")   << "Option1(5)"   << "SSTab1"      << Twips( 7080,   720,  1935,   255);
        QTest::newRow("Text1(35)")    << "Text1(35)"    << "SSTab1"      << Twips( 9120,  3600,   735,   285);
        QTest::newRow("Option1(44)")  << "Option1(44)"  << "SSTab1"      << Twips(  120,  3120,  1935,   255);
        QTest::newRow("Option1(41)")  << "Option1(41)"  << "SSTab1"      << Twips(  120,   480,  1935,   255);
        QTest::newRow("Label2(83)")   << "Label2(83)"   << "SSTab1"      << Twips( 9960,  3600,   375,   255);
        QTest::newRow("Label4")       << "Label4"       << "SSTab1"      << Twips(  360,  3960,  3375,   255);
        QTest::newRow("Label5")       << "Label5"       << "SSTab1"      << Twips( 3840,  3960,  3255,   255);
        QTest::newRow("Label6")       << "Label6"       << "SSTab1"      << Twips( 7320,  3960,  3135,   255);
        QTest::newRow("Label9")       << "Label9"       << "SSTab1"      << Twips( 7320,  3960,  3135,   255);
        QTest::newRow("Label3")       << "Label3"       << "ClientArea"  << Twips(  120,  4560,  5535,   255);
        QTest::newRow("Label10")      << "Label10"      << "ClientArea"  << Twips( 7440,  4560,  3135,   255);
        QTest::newRow("Frame1")       << "Frame1"       << "ClientArea"  << Twips(  120,  4920, 10575,  4695);
        QTest::newRow("MSChart1")     << "MSChart1"     << "Frame1"      << Twips(  120,   240, 10335,  4335);
        QTest::newRow("Check1")       << "Check1"       << "Frame1"      << Twips(10080,  4320,   375,   255);
        QTest::newRow("Command1")     << "Command1"     << "ClientArea"  << Twips(  120,  9720,   495,   315);
        QTest::newRow("Text4")        << "Text4"        << "ClientArea"  << Twips(  720,  9720,  7215,   285);
        QTest::newRow("Text2")        << "Text2"        << "ClientArea"  << Twips( 8280,  9720,  1095,   285);
        QTest::newRow("HScroll1")     << "HScroll1"     << "ClientArea"  << Twips( 9480,  9720,  1215,   375);
        QTest::newRow("Picture2")     << "Picture2"     << "ClientArea"  << Twips(    0,     0, 10800, 10185);
        // clang-format on
    }
    // "ClientArea" is reached through the accessor; every other ancestor is looked up by object
    // name. Both lookups are verified before the compare, so a missing widget fails a check rather
    // than being dereferenced.
    void controlsStandAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, measuredFrom);
        QFETCH(QRect, place);
        const MainWindow& window = *window_->window;
        const auto* widget = window.findChild<QWidget*>(name);
        const auto* ancestor =
            measuredFrom == "ClientArea" ? window.ClientArea() : window.findChild<QWidget*>(measuredFrom);
        QVERIFY(widget);
        QVERIFY(ancestor);
        QCOMPARE(PlaceIn(widget, ancestor), place);
    }

    void theListingEndsAboveThePagesLowerEdge() {
        // Drawn taller than its page, the box would lose its horizontal scroll bar under the
        // tab control's edge: it keeps its place and width, and ends inside the page.
        const MainWindow& window = *window_->window;
        const auto* tabs = window.findChild<QTabWidget*>("SSTab1");
        const QRect place = PlaceIn(window.Listing(), tabs);
        // 120 and 480 twips are 8 and 32 px, so the listing's corner must stand at (8, 32).
        QCOMPARE(place.topLeft(), Twips(120, 480, 0, 0).topLeft());
        // 10335 twips is 689 px.
        QCOMPARE(place.width(), Twips(0, 0, 10335, 0).width());
        const QRect page = PlaceIn(tabs->currentWidget(), tabs); // all pages share one area
        // Both sides use QRect::bottom, which is top plus height minus one, so the 8 px gap is
        // measured between inclusive edges.
        QCOMPARE(place.bottom(), page.bottom() - 8);
        // The listing sits on the third page, "debug", and its scroll bar only counts as visible
        // once that page is current.
        window.findChild<QTabWidget*>("SSTab1")->setCurrentIndex(2);
        const QScrollBar* across = window.Listing()->horizontalScrollBar();
        QVERIFY(across->isVisible());
        QVERIFY(PlaceIn(across, tabs).bottom() < page.bottom());
    }

    // Channels 41 to 43 sit on page 1 while 44 is on page 0, so the page does not follow the
    // channel number alone. 45 and 83 are also on page 1.
    void channelsStandOnTheirPages_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("page");
        // clang-format off
        //                   channel  page
        QTest::newRow("0")   <<  0 << 0;
        QTest::newRow("35")  << 35 << 0;
        QTest::newRow("36")  << 36 << 0;
        QTest::newRow("40")  << 40 << 0;
        QTest::newRow("44")  << 44 << 0;
        QTest::newRow("41")  << 41 << 1;
        QTest::newRow("43")  << 43 << 1;
        QTest::newRow("45")  << 45 << 1;
        QTest::newRow("83")  << 83 << 1;
        // clang-format on
    }
    // A channel's option, value box and unit label must all be under the same page. isAncestorOf
    // also accepts deeper nesting.
    void channelsStandOnTheirPages() {
        QFETCH(int, channel);
        QFETCH(int, page);
        const auto* tabs = (*window_)->findChild<QTabWidget*>("SSTab1");
        QVERIFY(tabs->widget(page)->isAncestorOf((*window_)->OptionButton(channel)));
        QVERIFY(tabs->widget(page)->isAncestorOf((*window_)->ValueBox(channel)));
        QVERIFY(tabs->widget(page)->isAncestorOf((*window_)->UnitLabel(channel)));
    }

    // Each option is keyed by its parent (0 when it shares channel 0's parent, else 1) and by y *
    // 1000 + x. SSTab1 is 705 px wide, so x stays below 1000 for options inside it and each
    // position gets its own key. 84 distinct keys means no two options share a cell on one page.
    // The check also confirms the names run Option1(0) to Option1(83).
    void everyChannelHasOneCellOfItsOwn() {
        QSet<QPair<int, int>> places;
        for (int channel = 0; channel < 84; ++channel) {
            const QRadioButton* option = (*window_)->OptionButton(channel);
            QCOMPARE(option->objectName(), QString("Option1(%1)").arg(channel));
            places.insert({option->parentWidget() == (*window_)->OptionButton(0)->parentWidget() ? 0 : 1,
                           option->y() * 1000 + option->x()});
        }
        QCOMPARE(places.size(), 84);
    }

    // Three pages with the first current, and a menu bar ordered File, TLM File, Info, Live,
    // Archive, View. Info is a bare action with no menu of its own.
    void tabPagesAndMenus() {
        const MainWindow& window = *window_->window;
        const auto* tabs = window.findChild<QTabWidget*>("SSTab1");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QString("Telemetry 0"));
        QCOMPARE(tabs->tabText(1), QString("Telemetry 1"));
        QCOMPARE(tabs->tabText(2), QString("debug"));
        QCOMPARE(tabs->currentIndex(), 0);

        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 6); // Live, Archive, then View, after the three menus of old
        QCOMPARE(bar[3]->text(), QString("Live"));
        QCOMPARE(bar[4]->text(), QString("Archive"));
        QCOMPARE(bar[4]->menu()->objectName(), QString("MnuArchive"));
        QCOMPARE(bar[4]->menu()->actions(),
                 (QList<QAction*>{window.MenuArchiveAdd(), window.ArchiveHistory()}));
        QCOMPARE(window.MenuArchiveAdd()->text(), QString("Add Opened Recordings"));
        QCOMPARE(window.MenuArchiveAdd()->objectName(), QString("MenuArchiveAdd"));
        QCOMPARE(window.ArchiveHistory()->text(), QString("History..."));
        QCOMPARE(window.ArchiveHistory()->objectName(), QString("MenuArchiveHistory"));
        QCOMPARE(bar[5]->text(), QString("View"));
        QCOMPARE(bar[0]->text(), QString("File"));
        QCOMPARE(bar[0]->menu()->objectName(), QString("MnuFile"));
        QCOMPARE(bar[1]->text(), QString("TLM File"));
        QCOMPARE(bar[1]->menu()->objectName(), QString("MnuSettings"));
        QCOMPARE(bar[2], window.MnuInfo());
        QCOMPARE(bar[2]->text(), QString("Info"));
        QCOMPARE(bar[2]->objectName(), QString("MnuInfo"));
        QVERIFY(!bar[2]->menu());
        QCOMPARE(bar[3]->text(), QString("Live"));
        QCOMPARE(bar[3]->menu()->objectName(), QString("MnuLive"));
        // The Live menu holds Connect and Disconnect, a separator, then Sharing and Share Opened
        // Recordings: five entries in all.
        const QList<QAction*> live = bar[3]->menu()->actions();
        QCOMPARE(live.size(), 5);
        QCOMPARE(live.mid(0, 2), (QList<QAction*>{window.LiveConnect(), window.LiveDisconnect()}));
        QVERIFY(live[2]->isSeparator());
        QCOMPARE(live.mid(3), (QList<QAction*>{window.LiveSharing(), window.LiveShareOpened()}));
        QCOMPARE(window.LiveSharing()->text(), QString("Sharing..."));
        QCOMPARE(window.LiveShareOpened()->text(), QString("Share Opened Recordings"));
        QCOMPARE(window.LiveConnect()->text(), QString("Connect to TNC..."));
        QCOMPARE(window.LiveDisconnect()->text(), QString("Disconnect"));

        // The File menu holds exactly the open, go-to-record and exit actions, in that order. The
        // TLM File menu holds only the CSV and TLM writers.
        const QList<QAction*> file = bar[0]->menu()->actions();
        QCOMPARE(file.size(), 3);
        QCOMPARE(file[0]->objectName(), QString("MenuFileOpen"));
        QCOMPARE(file[0]->text(), QString("Open KISS File"));
        QCOMPARE(file[1]->objectName(), QString("GoToRecord"));
        QCOMPARE(file[2]->objectName(), QString("MenuFileExit"));
        QCOMPARE(file[2]->text(), QString("Exit"));
        const QList<QAction*> settings = bar[1]->menu()->actions();
        QCOMPARE(settings.size(), 2);
        QCOMPARE(settings[0], window.WriteCSVFile());
        QCOMPARE(settings[0]->text(), QString("Write CSV File"));
        QCOMPARE(settings[0]->objectName(), QString("WriteCSVFile"));
        QCOMPARE(settings[1], window.WriteTLMFile());
        QCOMPARE(settings[1]->text(), QString("Write TLM File"));
        QCOMPARE(settings[1]->objectName(), QString("WriteTLMFile"));
        // Only Open KISS File (Ctrl+O) and Go to record (Ctrl+G) have a shortcut.
        for (QAction* action : file + settings + QList<QAction*>{bar[2]})
            QVERIFY2(action->shortcut().isEmpty() || action == file[0] || action == file[1],
                     qPrintable(action->text()));
        // The loop above covers File, TLM File and Info only; these two lines pin the two
        // shortcuts themselves.
        QCOMPARE(file[0]->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(file[1]->shortcut(), QKeySequence("Ctrl+G"));
    }

    // A unit of one blank (channels 45 to 49) is distinct from an empty unit, and the blank is
    // what gives channel 46 its "( )" caption. The last loop makes sure no option shows its object
    // name as its text.
    void captionsAndUnitsAreFilledIn() {
        const MainWindow& window = *window_->window;
        QCOMPARE(window.OptionButton(2)->text(), QString("PV Volt #1"));
        QCOMPARE(window.OptionButton(5)->text(), QString("Output Curr #2"));
        QCOMPARE(window.UnitLabel(3)->text(), QString("mV"));
        QCOMPARE(window.UnitLabel(16)->text(), QString("C"));
        for (int channel = 45; channel <= 49; ++channel)
            QCOMPARE(window.UnitLabel(channel)->text(), QString(" "));
        for (int channel : {22, 36, 37, 38, 39, 40, 41, 42, 43, 44, 50, 60, 83})
            QCOMPARE(window.UnitLabel(channel)->text(), QString());
        for (int channel = 0; channel < 84; ++channel)
            QVERIFY(!window.OptionButton(channel)->text().contains("Option1"));
    }

    // Before any load nothing is checked, and every box is empty, read-only and grey (240), unlike
    // the white boxes after a load. The selected channel reads 0 even though no button is checked.
    // Check1 starts checked, matching the Bar2d chart seen right after a load.
    void nothingIsShownUntilTheUserActs() {
        const MainWindow& window = *window_->window;
        for (int channel = 0; channel < 84; ++channel) {
            QVERIFY(!window.OptionButton(channel)->isChecked());
            QCOMPARE(window.ValueBox(channel)->text(), QString());
            QVERIFY(window.ValueBox(channel)->isReadOnly());
            QCOMPARE(window.ValueBox(channel)->palette().color(QPalette::Base), QColor(240, 240, 240));
        }
        for (const char* name :
             {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10"})
            QCOMPARE(window.findChild<QLabel*>(name)->text(), QString());
        QCOMPARE(window.findChild<QGroupBox*>("Frame1")->title(), QString());
        QCOMPARE(window.StatusLine()->text(), QString());
        QCOMPARE(window.findChild<QLineEdit*>("Text2")->text(), QString());
        QCOMPARE(window.Listing()->PlainText(), QString());
        QCOMPARE(window.Chart()->RowCount(), 0);
        QCOMPARE(window.View().SelectedChannel(), 0);
        QCOMPARE(window.CurrentInputPath(), std::string());
        QVERIFY(window.Check1()->isChecked());
        QCOMPARE(window.Check1()->text(), QString("B"));
        QVERIFY(window.Command1()->isVisible());
        QCOMPARE(window.Command1()->text(), QString("S"));
    }

    // Focus starts on the counter. The scroll bar starts at 1 and moves one record per single
    // step. The listing always shows both scroll bars and uses a bold, fixed-pitch font. Picture2
    // and List3 stay hidden, and the image directory is the folder path with a trailing slash.
    void controlsAreSetUpAsCreated() {
        const MainWindow& window = *window_->window;
        const auto* counter = window.findChild<QLineEdit*>("Text2");
        QCOMPARE(window.focusWidget(), counter);
        QVERIFY(counter->isReadOnly());
        QVERIFY(!counter->hasFrame());
        QCOMPARE(counter->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(window.StatusLine()->isReadOnly());
        QVERIFY(!window.StatusLine()->hasFrame());
        QCOMPARE(window.StatusLine()->palette().color(QPalette::Text), QColor(128, 128, 128));

        const QScrollBar* bar = window.RecordScrollBar();
        QCOMPARE(bar->orientation(), Qt::Horizontal);
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->value(), 1);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 10); // Page Up and Page Down: ten records

        const auto* listing = window.Listing();
        QCOMPARE(listing->objectName(), QString("Text5"));
        QCOMPARE(listing->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(listing->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(listing->font().bold());
        QVERIFY(QFontInfo(listing->font()).fixedPitch());

        QVERIFY(window.findChild<QLabel*>("Label3")->font().bold());
        QVERIFY(window.findChild<QGroupBox*>("Frame1")->font().bold());
        QCOMPARE(window.findChild<QGroupBox*>("Frame1")->font().pointSizeF(), 9.75);
        QCOMPARE(window.Chart()->toolTip(), QString("graphical value"));
        QVERIFY(!window.findChild<QWidget*>("Picture2")->isVisible());
        QVERIFY(!window.findChild<QListWidget*>("List3")->isVisible());
        QCOMPARE(window.ImageDirectory(), folder_->Folder() + "/");
    }

    void checkBoxStandsOverTheChart() {
        // Check1 is drawn over the chart's corner: later sibling, so on top.
        const MainWindow& window = *window_->window;
        const QWidget* frame = window.findChild<QWidget*>("Frame1");
        const QObjectList& children = frame->children();
        QVERIFY(children.indexOf(window.Check1()) > children.indexOf(window.Chart()));
        // In Frame1, Check1 spans (672, 288) to (696, 304) and the chart spans (8, 16) to (696,
        // 304), so their bottom-right corners coincide. childAt at Check1's centre must therefore
        // find Check1 and not the chart.
        QCOMPARE(frame->childAt(window.Check1()->geometry().center()),
                 static_cast<QWidget*>(window.Check1()));
    }

private:
    // Declared before window_ and reset after it in cleanup, so the folder outlives the window
    // built over it.
    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
