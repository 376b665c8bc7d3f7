// Channel limits in the main window, offscreen: value boxes in amber or red and bold, as
// drawn, with the limit in the tool tip; counters marked when they changed; the warning mark
// on a page's tab; the chart's limit lines; and the colours checked for colour-blind eyes.
#include "UiTestSupport.h"
#include "ui/common/LimitLook.h"
#include "ui/common/WindowLook.h"
#include "ui/main/ChannelGrid.h"
#include "ui/main/ChartLimitLines.h"
#include "ui/main/RecordView.h"
#include "ui/main/SelectionMark.h"
#include "ui/main/TelemetryTabs.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <array>
#include <cmath>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;

// Registers LimitLevel so it can serve as a QTest data column.
Q_DECLARE_METATYPE(velkor::LimitLevel)

namespace {

// These are the indices passed to ValueBox and SelectChannel; the box at index 8 is the one drawn
// below this box.
constexpr int kOutputCurr2 = 5; // kind 0, page "Telemetry 0", selected after a load
constexpr int kBootCount = 38;  // kind 1, on page "Telemetry 0"

// Starts from the stock kind-1 body, writes bootCount as 4 little-endian bytes at offset 16 and
// txDuty as 1 byte at offset 64, then frames the result.
synth::Bytes Kind1FrameWith(std::uint32_t bootCount, std::uint8_t txDuty) {
    synth::Bytes body = synth::Kind1Body();
    synth::PutLE(body, 16, 4, bootCount);
    synth::PutLE(body, 64, 1, txDuty);
    return synth::KissFrame(body);
}

// Colour vision as Machado, Oliveira and Fernandes (2009) simulate it at full severity, on
// linear RGB.
using Matrix = std::array<std::array<double, 3>, 3>;
// The identity matrix leaves every colour as it is.
constexpr Matrix kNormalVision{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};

// Decodes an 8-bit sRGB component to linear light: up to 0.04045 on the 0–1 scale it is the
// straight segment, above that the 2.4 power curve. 0 gives 0 and 255 gives 1.
double Linear(int component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The relative luminance (WCAG) of colour as seen with vision.
double SeenLuminance(const QColor& colour, const Matrix& vision) {
    // The vision matrices act on linear values, so the components are decoded first.
    const std::array<double, 3> rgb{Linear(colour.red()), Linear(colour.green()), Linear(colour.blue())};
    // These are the relative-luminance weights of linear red, green and blue.
    constexpr std::array<double, 3> weights{0.2126, 0.7152, 0.0722};
    double luminance = 0;
    for (std::size_t row = 0; row < 3; ++row) {
        double seen = 0;
        for (std::size_t column = 0; column < 3; ++column)
            seen += vision[row][column] * rgb[column];
        // The dichromacy rows have negative terms and can push a channel out of 0..1; clamping
        // keeps the luminance within 0..1.
        luminance += weights[row] * std::clamp(seen, 0.0, 1.0);
    }
    return luminance;
}

double ContrastRatio(double a, double b) {
    // The result does not depend on argument order. Black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21, and equal luminances give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class LimitMarksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SilencePlatformNoise();
        QVERIFY(config_.isValid());
        // Settings are read from and written to an empty temporary folder; this is set once for
        // the whole run.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8()); // no user's copy
    }
    void cleanup() {
        // The window is dropped before the folder it was opened on, so each test function starts
        // with neither.
        window_.reset();
        folder_.reset();
    }

    void valueBoxesShowTheirLevel_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<LimitLevel>("level");
        QTest::addColumn<QString>("toolTip");
        // Output Curr #2: warn 100..1500, alarm 50..2000 (mA).
        // clang-format off
        QTest::newRow("inside")              << 1000 << LimitLevel::Normal  << "1000 mA";
        // Both warning bounds count as inside: 100 and 1500 stay Normal.
        QTest::newRow("on the warning low")  <<  100 << LimitLevel::Normal  << "100 mA";
        QTest::newRow("on the warning high") << 1500 << LimitLevel::Normal  << "1500 mA";
        QTest::newRow("below the warning")   <<   99 << LimitLevel::Warning << "99 mA \u2014 below 100 mA (warning)";
        QTest::newRow("above the warning")   << 1501 << LimitLevel::Warning << "1501 mA \u2014 above 1500 mA (warning)";
        // A value on an alarm bound is only a warning, and the tool tip names the warning bound it
        // broke.
        QTest::newRow("on the alarm low")    <<   50 << LimitLevel::Warning << "50 mA \u2014 below 100 mA (warning)";
        QTest::newRow("on the alarm high")   << 2000 << LimitLevel::Warning << "2000 mA \u2014 above 1500 mA (warning)";
        // Past an alarm bound, the tool tip names that alarm bound instead.
        QTest::newRow("below the alarm")     <<   49 << LimitLevel::Alarm   << "49 mA \u2014 below 50 mA (alarm)";
        QTest::newRow("above the alarm")     << 2001 << LimitLevel::Alarm   << "2001 mA \u2014 above 2000 mA (alarm)";
        // clang-format on
    }
    void valueBoxesShowTheirLevel() {
        QFETCH(int, value);
        QFETCH(LimitLevel, level);
        QFETCH(QString, toolTip);
        // Each row opens a fresh window with its own limits file, so no level carries over between
        // rows.
        OpenWindow("0:Output Curr #2 = warn 100..1500, alarm 50..2000\n");
        Load(Kind0Frame(static_cast<std::uint16_t>(value)));

        QLineEdit* box = (*window_)->ValueBox(kOutputCurr2);
        QCOMPARE(box->text(), QString::number(value));
        QCOMPARE(box->toolTip(), toolTip);
        // Bold marks both warning and alarm, so colour is not the only sign.
        QCOMPARE(box->font().bold(), level != LimitLevel::Normal);
        // As drawn: the box's inside, away from its frame and text.
        const QImage drawn = box->grab().toImage();
        // The pixel comes from a grab, so the colour actually painted is checked. The second
        // argument is true because this channel is selected after a load.
        QCOMPARE(drawn.pixelColor(drawn.width() - 4, 3), LimitLook::Background(level, true));
        QCOMPARE(box->palette().color(QPalette::Text), LimitLook::Text(level));
        // A box without limits beside it stays as it was.
        QCOMPARE((*window_)->ValueBox(kOutputCurr2 + 1)->palette().color(QPalette::Base),
                 WindowLook::OtherValue());
        // Only an alarm marks the page's tab; a warning leaves the tab as it was.
        QCOMPARE(Tabs()->AlarmMarked(TelemetryTabs::Telemetry0), level == LimitLevel::Alarm);
    }

    // The selected box keeps a frame on top of any colour, all round the part of it that the
    // box below leaves in view; pale yellow stays for a selected value within its limits.
    void theSelectionIsFramedOverAnyColour_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<LimitLevel>("level");
        // clang-format off
        QTest::newRow("within")  << 1000 << LimitLevel::Normal;
        QTest::newRow("amber")   <<   99 << LimitLevel::Warning;
        QTest::newRow("red")     <<   49 << LimitLevel::Alarm;
        // clang-format on
    }
    void theSelectionIsFramedOverAnyColour() {
        QFETCH(int, value);
        QFETCH(LimitLevel, level);
        OpenWindow("0:Output Curr #2 = warn 100..1500, alarm 50..2000\n");
        Load(Kind0Frame(static_cast<std::uint16_t>(value)));
        QLineEdit* box = (*window_)->ValueBox(kOutputCurr2);
        const QColor background = LimitLook::Background(level, true);
        // Within limits, the selected background is exactly the selected-value colour.
        if (level == LimitLevel::Normal)
            QCOMPARE(background, WindowLook::SelectedValue());

        // As the page draws it, with the box below over this one's foot.
        const QImage drawn = box->parentWidget()->grab(box->geometry()).toImage();
        // Only the part of the box above channel 8's box is in view, so the ring checks use that
        // height rather than the box's own.
        const int visible = (*window_)->ValueBox(8)->y() - box->y(); // channel 8 stands below
        const int middleX = drawn.width() / 2;
        const int middleY = visible / 2;
        // These are the four outermost pixels, each midway along one side of the visible part.
        const std::array<QPoint, 4> outerRing{QPoint(0, middleY), QPoint(drawn.width() - 1, middleY),
                                              QPoint(middleX, 0), QPoint(middleX, visible - 1)};
        for (const QPoint& at : outerRing)
            QCOMPARE(drawn.pixelColor(at), SelectionMark::Outer());
        // Two pixels in from the left edge, and from the visible foot, lies the inner ring.
        QCOMPARE(drawn.pixelColor(2, middleY), SelectionMark::Inner());
        QCOMPARE(drawn.pixelColor(middleX, visible - 3), SelectionMark::Inner());
        // Further in, the box shows its plain level colour.
        QCOMPARE(drawn.pixelColor(drawn.width() - 4, 3), background);
        // One of the rings stands out from the box's colour for every eye.
        for (const Matrix& vision : {kNormalVision, kProtanopia, kDeuteranopia}) {
            const double under = SeenLuminance(background, vision);
            const double best = std::max(ContrastRatio(SeenLuminance(SelectionMark::Outer(), vision), under),
                                         ContrastRatio(SeenLuminance(SelectionMark::Inner(), vision), under));
            // 3:1 is the WCAG minimum for graphical parts; one of the two rings must reach it
            // under each vision matrix.
            QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
        }

        // Another selection moves the frame: the box keeps its level's colour, unframed.
        (*window_)->SelectChannel(kOutputCurr2 + 1);
        const QImage after = box->parentWidget()->grab(box->geometry()).toImage();
        // Once another channel is selected, the left edge no longer shows the outer ring, and the
        // background below switches to the unselected colour.
        QVERIFY(after.pixelColor(0, middleY) != SelectionMark::Outer());
        QCOMPARE(after.pixelColor(after.width() - 4, 3), LimitLook::Background(level, false));
    }

    void countersAreMarkedWhenTheyChanged_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<LimitLevel>("level");
        QTest::addColumn<QString>("toolTip");
        // Boot Count over the records: 5, 5, 6, 6.
        // clang-format off
        QTest::newRow("first record")    << 1 << LimitLevel::Normal << "5";
        QTest::newRow("unchanged")       << 2 << LimitLevel::Normal << "5";
        // Only the record whose value differs from the previous one is marked. The first record
        // has nothing to compare with, and the repeated 6 is Normal again.
        QTest::newRow("changed")         << 3 << LimitLevel::Alarm  << "6 \u2014 changed from 5 (alarm on change)";
        QTest::newRow("unchanged again") << 4 << LimitLevel::Normal << "6";
        // clang-format on
    }
    void countersAreMarkedWhenTheyChanged() {
        QFETCH(int, record);
        QFETCH(LimitLevel, level);
        QFETCH(QString, toolTip);
        OpenWindow("1:Boot Count = alarm on change\n");
        // Four kind-1 frames give four records, and scroll-bar values 1 to 4 pick them.
        Load(
            Concat({Kind1FrameWith(5, 0), Kind1FrameWith(5, 0), Kind1FrameWith(6, 0), Kind1FrameWith(6, 0)}));
        (*window_)->SelectChannel(kBootCount);
        (*window_)->RecordScrollBar()->setValue(record);

        QLineEdit* box = (*window_)->ValueBox(kBootCount);
        QCOMPARE(box->toolTip(), toolTip);
        // Here the palette's Base role is compared, not a grabbed pixel.
        QCOMPARE(box->palette().color(QPalette::Base), LimitLook::Background(level, true));
        QCOMPARE(box->font().bold(), level == LimitLevel::Alarm);
        QCOMPARE(Tabs()->AlarmMarked(TelemetryTabs::Telemetry0), level == LimitLevel::Alarm);
    }

    void tabsAreMarkedForAlarmsOnTheirPage_data() {
        QTest::addColumn<QString>("limits");
        QTest::addColumn<bool>("page0");
        QTest::addColumn<bool>("page1");
        // The record on view: Output Curr #2 = 300, TX Duty = 0.
        // clang-format off
        QTest::newRow("no limits")       << ""                                 << false << false;
        // Output Curr #2 at 300 is above 200, but a warning alone leaves the tabs unmarked.
        QTest::newRow("a warning only")  << "0:Output Curr #2 = warn ..200\n"  << false << false;
        QTest::newRow("alarm on page 0") << "0:Output Curr #2 = alarm ..200\n" << true  << false;
        // TX Duty at 0 is below 1, which marks page 1's tab.
        QTest::newRow("alarm on page 1") << "1:TX Duty = alarm 1..\n"          << false << true;
        QTest::newRow("alarms on both")  << "0:Output Curr #2 = alarm ..200\n1:TX Duty = alarm 1..\n" << true << true;
        // clang-format on
    }
    void tabsAreMarkedForAlarmsOnTheirPage() {
        QFETCH(QString, limits);
        QFETCH(bool, page0);
        QFETCH(bool, page1);
        OpenWindow(limits.toUtf8());
        // Record 1 out of its limits, record 2 inside them.
        Load(Concat({Kind0Frame(300), Kind0Frame(10), Kind1FrameWith(1, 0), Kind1FrameWith(1, 5)}));
        (*window_)->RecordScrollBar()->setValue(1);
        QCOMPARE(Tabs()->AlarmMarked(TelemetryTabs::Telemetry0), page0);
        QCOMPARE(Tabs()->AlarmMarked(TelemetryTabs::Telemetry1), page1);
        // The mark leaves the tab text unchanged.
        QCOMPARE(Tabs()->tabText(0), QString("Telemetry 0"));
        QCOMPARE(Tabs()->tabText(1), QString("Telemetry 1"));
        const QSize tabSize = Tabs()->tabBar()->tabRect(0).size();

        (*window_)->RecordScrollBar()->setValue(2);
        // Record 2 is inside every limit, so both marks clear.
        QVERIFY(!Tabs()->AlarmMarked(TelemetryTabs::Telemetry0));
        QVERIFY(!Tabs()->AlarmMarked(TelemetryTabs::Telemetry1));
        QCOMPARE(Tabs()->tabBar()->tabRect(0).size(), tabSize); // nothing moves
    }

    void theChartDrawsTheLimits_data() {
        QTest::addColumn<QString>("limits");
        QTest::addColumn<QList<double>>("warning");
        QTest::addColumn<QList<double>>("alarm");
        // clang-format off
        QTest::newRow("warning and alarm") << "0:Output Curr #2 = warn 100..1500, alarm 50..2000\n"
                                           << QList<double>{100, 1500} << QList<double>{50, 2000};
        // Only the high alarm bound exists, so only one line is drawn.
        QTest::newRow("alarm high only")   << "0:Output Curr #2 = alarm ..2000\n"
                                           << QList<double>{}          << QList<double>{2000};
        // Limits on a channel that is not selected draw nothing.
        QTest::newRow("another channel")   << "0:Output Curr #1 = alarm ..2000\n"
                                           << QList<double>{}          << QList<double>{};
        // A limit that alarms on change has no value to draw.
        QTest::newRow("on change only")    << "0:Output Curr #2 = alarm on change\n"
                                           << QList<double>{}          << QList<double>{};
        // clang-format on
    }
    void theChartDrawsTheLimits() {
        QFETCH(QString, limits);
        QFETCH(QList<double>, warning);
        QFETCH(QList<double>, alarm);
        OpenWindow(limits.toUtf8());
        Load(Concat({Kind0Frame(300), Kind0Frame(10)}));
        // Order matters because == compares element by element: warning lines come first, then
        // alarm lines, each low before high.
        std::vector<ChartLimitLines::Line> expected;
        for (const double value : warning)
            expected.push_back({LimitLevel::Warning, value});
        for (const double value : alarm)
            expected.push_back({LimitLevel::Alarm, value});
        QVERIFY((*window_)->View().LimitLines().Shown() == expected);
        // Another channel without limits takes them off.
        (*window_)->SelectChannel(kOutputCurr2 + 1);
        QVERIFY((*window_)->View().LimitLines().Shown().empty());
    }

    void coloursHoldForColourBlindEyes_data() {
        QTest::addColumn<int>("vision");
        // clang-format off
        QTest::newRow("normal")       << 0;
        QTest::newRow("protanopia")   << 1;
        QTest::newRow("deuteranopia") << 2;
        // clang-format on
    }
    void coloursHoldForColourBlindEyes() {
        QFETCH(int, vision);
        // The row's number picks the vision matrix.
        static constexpr std::array<Matrix, 3> kVisions{kNormalVision, kProtanopia, kDeuteranopia};
        const Matrix& seen = kVisions[static_cast<std::size_t>(vision)];
        const auto luminance = [&](const QColor& colour) {
            return SeenLuminance(colour, seen);
        };
        for (const LimitLevel level : {LimitLevel::Normal, LimitLevel::Warning, LimitLevel::Alarm}) {
            for (const bool selected : {false, true}) {
                const double text = luminance(LimitLook::Text(level));
                const double background = luminance(LimitLook::Background(level, selected));
                // 4.5:1 is the WCAG minimum for normal text, and it must hold for each level,
                // selected or not.
                QVERIFY2(ContrastRatio(text, background) >= 4.5,
                         qPrintable(QString("level %1: %2")
                                        .arg(static_cast<int>(level))
                                        .arg(ContrastRatio(text, background))));
            }
        }
        // The marked backgrounds differ in lightness from the normal ones and from each other.
        const double amber = luminance(LimitLook::Background(LimitLevel::Warning, false));
        const double red = luminance(LimitLook::Background(LimitLevel::Alarm, false));
        for (const bool selected : {false, true}) {
            const double normal = luminance(LimitLook::Background(LimitLevel::Normal, selected));
            // Amber only needs to differ in lightness from the normal background (1.4:1), while
            // red must reach 3:1 against it and against amber.
            QVERIFY2(ContrastRatio(normal, amber) >= 1.4,
                     qPrintable(QString::number(ContrastRatio(normal, amber))));
            QVERIFY(ContrastRatio(normal, red) >= 3.0);
        }
        QVERIFY2(ContrastRatio(amber, red) >= 3.0, qPrintable(QString::number(ContrastRatio(amber, red))));
        // And colour is never the only mark.
        QVERIFY(!LimitLook::Bold(LimitLevel::Normal));
        QVERIFY(LimitLook::Bold(LimitLevel::Warning));
        QVERIFY(LimitLook::Bold(LimitLevel::Alarm));
    }

private:
    // The old window is dropped before a new folder replaces the one it uses, and limits.ini is
    // written before the new window is built.
    void OpenWindow(const QByteArray& limits) {
        window_.reset();
        folder_ = std::make_unique<RecordingFolder>();
        folder_->WriteText("limits.ini", limits);
        window_ = std::make_unique<TestWindow>(folder_->Folder());
        (*window_)->show();
    }
    void Load(const synth::Bytes& frames) {
        // processEvents lets pending updates finish before the checks read the boxes and tabs.
        window_->Open({folder_->Write("pass.kss", frames)});
        QApplication::processEvents();
    }
    TelemetryTabs* Tabs() const { return (*window_)->findChild<TelemetryTabs*>("SSTab1"); }

    // This folder lives for the whole run, and XDG_CONFIG_HOME points into it.
    QTemporaryDir config_;
    std::unique_ptr<RecordingFolder> folder_;
    std::unique_ptr<TestWindow> window_;
};

QTEST_MAIN(LimitMarksTest)
#include "LimitMarksTest.moc"
