// The debug listing view: its text, scrolling, selection, copy and find, and that it
// formats only the lines it paints.
#include "ui/main/DebugListingView.h"
#include "UiTestSupport.h"
#include "intake/CompactListing.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace velkor;
using namespace velkor::ui;
using namespace velkor::ui::testing;
using Position = DebugListingView::Position;

// Registers Position with Qt's meta-type system so that QTest::addColumn and QFETCH can carry it
// as a data column in the mouse-selection rows.
Q_DECLARE_METATYPE(DebugListingView::Position)

namespace {

// Three lines:
//   "002 | 00 01 02 "
//   "003 | 00 A2 62 98 "
//   "001 | 10 20 "
std::unique_ptr<CompactListing> ThreeLines() {
    // Each body becomes one line: a three-digit prefix, which in all three lines here is one less
    // than the byte count, then " | ", then each byte as two upper-case hex digits and a blank.
    auto listing = std::make_unique<CompactListing>();
    for (const Bytes& body : {Bytes{0x00, 0x01, 0x02}, Bytes{0x00, 0xA2, 0x62, 0x98}, Bytes{0x10, 0x20}})
        listing->AddLine(body);
    return listing;
}

// count lines of a kind-0 beacon's length; line i's bytes 2 and 3 hold i.
std::unique_ptr<CompactListing> ManyLines(std::size_t count) {
    auto listing = std::make_unique<CompactListing>();
    // Every line holds 97 bytes, so it reads "096 | " followed by 97 three-character fields, 297
    // characters in all; the scrolling test relies on that width.
    Bytes body(97, 0x00);
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes body[2] and body[3] hold i big-endian, so line index 4000 (0x0FA0) carries 0F A0
        // there, which the find test searches for; indices above 65535 would wrap.
        body[2] = static_cast<std::uint8_t>(i >> 8);
        body[3] = static_cast<std::uint8_t>(i);
        listing->AddLine(body);
    }
    return listing;
}

// A view at its size on the debug page, shown, on a listing.
struct ShownView {
    explicit ShownView(std::unique_ptr<CompactListing> lines)
        : listing(std::move(lines)) {
        view.resize(689, 257);
        view.SetListing(listing.get());
        view.show();
        // qFatal ends the whole run, because every check that uses this view needs real geometry
        // from an exposed window.
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the view does not show");
    }
    // Detaching runs before any member is destroyed, so whatever the view keeps on the listing,
    // such as a copy awaiting paste, is dropped while the listing still lives.
    ~ShownView() { view.SetListing(nullptr); }
    QPoint PointOf(Position position) const {
        // Rounding the left edge up puts the point inside the character rather than on the
        // boundary it shares with the one before, and the vertical centre keeps it off the
        // neighbouring lines.
        const QRectF cell = view.CharacterRect(position);
        return QPoint(static_cast<int>(std::ceil(cell.left())), static_cast<int>(cell.center().y()));
    }
    std::unique_ptr<CompactListing> listing;
    DebugListingView view;
};

QString CoreText(const CompactListing& listing) {
    QString text = QString::fromStdString(listing.Text());
    // The core listing ends its lines with CR LF while the view's plain text uses bare LF, so the
    // expected text is normalised the same way before the two are compared.
    text.replace("\r\n", "\n");
    return text;
}

QString ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

} // namespace

class DebugListingViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SilencePlatformNoise(); }

    void itsPlainTextIsTheCoreListingWithNewlines_data() {
        // The row's kind picks how the listing is filled: 0 leaves it empty, 1 uses ThreeLines, 2
        // runs a noisy synthetic recording through a dispatcher, and 3 adds 1000 one-byte lines.
        QTest::addColumn<int>("kind");
        // clang-format off
        //                                   listing
        QTest::newRow("empty")            << 0;
        QTest::newRow("three lines")      << 1;
        QTest::newRow("a synth pass")     << 2;
        QTest::newRow("one-byte frames")  << 3;
        // clang-format on
    }
    void itsPlainTextIsTheCoreListingWithNewlines() {
        QFETCH(int, kind);
        auto listing = std::make_unique<CompactListing>();
        if (kind == 1) {
            listing = ThreeLines();
        } else if (kind == 2) {
            TelemetryStore store;
            FrameDispatcher dispatcher(store);
            synth::SynthOptions options;
            options.noise = true;
            const synth::Bytes recording = synth::MakeRecording(options);
            // The sink is set before LoadContent so that the dispatcher writes every frame of the
            // recording into this listing.
            dispatcher.SetListingSink(listing.get());
            dispatcher.LoadContent(recording, "pass.kss");
        } else if (kind == 3) {
            for (int i = 0; i < 1000; ++i)
                listing->AddLine(Bytes{static_cast<std::uint8_t>(i)});
        }
        DebugListingView view;
        view.SetListing(listing.get());
        QCOMPARE(view.LineCount(), listing->LineCount());
        // The text is read through the Qt property as well as through PlainText, so both must
        // expose the same LF-only text.
        QCOMPARE(view.property("plainText").toString(), CoreText(*listing));
        QVERIFY(!view.PlainText().contains('\r'));
        view.SetListing(nullptr);
    }

    void newLinesAppearOnlyWhenShown() {
        auto listing = ThreeLines();
        DebugListingView view;
        view.SetListing(listing.get());
        // The view keeps the line count it took at SetListing; a line added to the listing
        // afterwards stays out of LineCount and PlainText until ShowNewLines is called.
        listing->AddLine(Bytes{0x55});
        QCOMPARE(view.LineCount(), std::size_t{3});
        QVERIFY(!view.PlainText().contains("000 | 55 "));
        view.ShowNewLines();
        QCOMPARE(view.LineCount(), std::size_t{4});
        // The one-byte line is appended after the old last line, with the prefix "000".
        QVERIFY(view.PlainText().endsWith("001 | 10 20 \n000 | 55 \n"));
        view.SetListing(nullptr);
    }

    void selectAllAndCopyGiveThePlainText() {
        ShownView shown(ThreeLines());
        DebugListingView& view = shown.view;
        view.setFocus();
        // Ctrl+A and Ctrl+C go through the view's key handling, which needs keyboard focus.
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.SelectedText(), view.PlainText());
        // Clearing first ensures the compared text came from this copy and not from an earlier
        // test.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(ClipboardText(), QString("002 | 00 01 02 \n003 | 00 A2 62 98 \n001 | 10 20 \n"));

        // The context menu offers the same two commands.
        view.Select({0, 0}, {0, 0});
        // The menu's order is checked as well: Copy first, then Select All. The test owns the
        // returned menu through the unique_ptr.
        std::unique_ptr<QMenu> menu(view.MakeContextMenu(nullptr));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions[0]->text(), QString("Copy"));
        QCOMPARE(actions[1]->text(), QString("Select All"));
        QVERIFY(!actions[0]->isEnabled()); // nothing selected
        QGuiApplication::clipboard()->clear();
        actions[1]->trigger();
        // A fresh menu is built to read Copy's state after Select All has run.
        menu.reset(view.MakeContextMenu(nullptr));
        QVERIFY(menu->actions()[0]->isEnabled());
        menu->actions()[0]->trigger();
        QCOMPARE(ClipboardText(), view.PlainText());
    }

    void aHugeSelectionIsFormattedWhenPasted() {
        auto listing = std::make_unique<CompactListing>();
        // With a million lines, copying must still offer only text/plain, and detaching the
        // listing later empties the clipboard, so the copied text stays tied to the listing.
        for (int i = 0; i < 1'000'000; ++i)
            listing->AddLine(Bytes{static_cast<std::uint8_t>(i)});
        DebugListingView view;
        view.SetListing(listing.get());
        view.SelectAll();
        view.Copy();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QCOMPARE(copied->formats(), QStringList{"text/plain"});
        const QString text = ClipboardText();
        // Each line is 10 characters, "000 | XX \n", and there are 1,000,000 lines, which gives
        // 10,000,000 characters.
        QCOMPARE(text.size(), qsizetype{10'000'000}); // "000 | XX \n" per line
        QVERIFY(text.startsWith("000 | 00 \n000 | 01 \n"));
        // The last index, 999999, equals 3906 × 256 + 63, so its byte is 0x3F.
        QVERIFY(text.endsWith("000 | 3F \n"));
        view.SetListing(nullptr);
        // The listing gone, the clipboard holds nothing rather than a dangling listing.
        QCOMPARE(ClipboardText(), QString());
    }

    void theMouseSelectsCharacters_data() {
        QTest::addColumn<Position>("press");
        QTest::addColumn<Position>("release");
        QTest::addColumn<bool>("shiftClick"); // a click, then a shift-click, instead of a drag
        QTest::addColumn<QString>("selected");
        // clang-format off
        //                                  press      release    shift   selected
        QTest::newRow("within a line")   << Position{0, 6}  << Position{0, 8}  << false << "00";
        QTest::newRow("across lines")    << Position{0, 12} << Position{1, 8}  << false << "02 \n003 | 00";
        // Releasing before the press point gives the same text, so the selection is ordered
        // whichever way it was dragged.
        QTest::newRow("backwards")       << Position{1, 8}  << Position{0, 12} << false << "02 \n003 | 00";
        QTest::newRow("three lines")     << Position{0, 9}  << Position{2, 3}  << false << "01 02 \n003 | 00 A2 62 98 \n001";
        QTest::newRow("shift-click")     << Position{1, 9}  << Position{1, 17} << true  << "A2 62 98";
        QTest::newRow("shift backwards") << Position{2, 5}  << Position{1, 15} << true  << "98 \n001 |";
        // clang-format on
    }
    void theMouseSelectsCharacters() {
        QFETCH(Position, press);
        QFETCH(Position, release);
        QFETCH(bool, shiftClick);
        QFETCH(QString, selected);
        ShownView shown(ThreeLines());
        QWidget* surface = shown.view.viewport();
        if (shiftClick) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, shown.PointOf(press));
            QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, shown.PointOf(release));
        } else {
            QTest::mousePress(surface, Qt::LeftButton, {}, shown.PointOf(press));
            // The move between press and release makes this a drag rather than a click.
            QTest::mouseMove(surface, shown.PointOf(release));
            QTest::mouseRelease(surface, Qt::LeftButton, {}, shown.PointOf(release));
        }
        QCOMPARE(shown.view.SelectedText(), selected);
    }

    void aDragBelowTheLastLineSelectsToTheEnd() {
        ShownView shown(ThreeLines());
        QWidget* surface = shown.view.viewport();
        QTest::mousePress(surface, Qt::LeftButton, {}, shown.PointOf({1, 0}));
        // This point lies below the last line, as the expected text shows by ending with that
        // line's newline, so the selection runs to the end of the text.
        QTest::mouseMove(surface, QPoint(40, surface->height() - 5));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(40, surface->height() - 5));
        QCOMPARE(shown.view.SelectedText(), QString("003 | 00 A2 62 98 \n001 | 10 20 \n"));
    }

    void aDoubleClickSelectsOneField() {
        ShownView shown(ThreeLines());
        // Column 10 is the second digit of "A2" (columns 9–10), and the whole blank-bounded field
        // is selected; {0, 1} lies inside the prefix "002".
        QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, shown.PointOf({1, 10}));
        QCOMPARE(shown.view.SelectedText(), QString("A2"));
        QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, shown.PointOf({0, 1}));
        QCOMPARE(shown.view.SelectedText(), QString("002"));
    }

    void findsBytesAndLines_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("presses"); // of Enter
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("selected");
        // clang-format off
        //                                  query         presses  result text                                             selected
        QTest::newRow("bytes with blanks")  << "A2 62 98"  << 1 << "line 2 of 3, byte 2"                                    << "A2 62 98";
        QTest::newRow("bytes, lower case")  << "a26298"    << 1 << "line 2 of 3, byte 2"                                    << "A2 62 98";
        QTest::newRow("mixed grouping")     << " A2 6298 " << 1 << "line 2 of 3, byte 2"                                    << "A2 62 98";
        QTest::newRow("next match")         << "00"        << 2 << "line 2 of 3, byte 1"                                    << "00";
        QTest::newRow("wraps to the top")   << "00"        << 3 << "line 1 of 3, byte 1 (from the top again)"               << "00";
        QTest::newRow("no match in a gap")  << "02 00"     << 1 << "02 00 not found"                                        << "";
        QTest::newRow("not found")          << "FF"        << 1 << "FF not found"                                           << "";
        // "#n" or "line n", in any case, selects the whole text of that line without its newline.
        QTest::newRow("line by #")          << "#3"        << 1 << "line 3 of 3"                                            << "001 | 10 20 ";
        QTest::newRow("line by word")       << "Line 2"    << 1 << "line 2 of 3"                                            << "003 | 00 A2 62 98 ";
        QTest::newRow("no such line")       << "#4"        << 1 << "no line 4: the listing has 3 lines"                     << "";
        // An odd count of hex digits ("A2 6" has three) and plain words both give the same hint
        // instead of a search.
        QTest::newRow("odd digits")         << "A2 6"      << 1 << "type bytes in hexadecimal (A2 62 98) or a line (#1234)" << "";
        QTest::newRow("words")              << "beacon"    << 1 << "type bytes in hexadecimal (A2 62 98) or a line (#1234)" << "";
        // clang-format on
    }
    void findsBytesAndLines() {
        QFETCH(QString, query);
        QFETCH(int, presses);
        QFETCH(QString, result);
        QFETCH(QString, selected);
        ShownView shown(ThreeLines());
        shown.view.OpenFindBox();
        QCOMPARE(shown.view.FindBox()->placeholderText(), QString("bytes: A2 62 98   line: #1234"));
        QTest::keyClicks(shown.view.FindBox(), query);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(shown.view.FindBox(), Qt::Key_Return);
        QCOMPARE(shown.view.FindResult()->text(), result);
        QCOMPARE(shown.view.SelectedText(), selected);
    }

    void aMatchIsScrolledIntoView() {
        ShownView shown(ManyLines(5000));
        DebugListingView& view = shown.view;
        view.OpenFindBox();
        // Index 4000 is 0x0FA0, and 1-based bytes 2 to 5 are body[1..4] = 00 0F A0 00; byte 2
        // starts at column 6 + 3 × 1 = 9, the position checked below.
        QTest::keyClicks(view.FindBox(), "00 0F A0 00"); // line 4001, bytes 2 to 5
        QTest::keyClick(view.FindBox(), Qt::Key_Return);
        QCOMPARE(view.FindResult()->text(), QString("line 4001 of 5000, byte 2"));
        QCOMPARE(view.SelectionStart(), (Position{4000, 9}));
        QVERIFY(view.FirstVisibleLine() <= 4000);
        // Together with the line above, this puts the matched line between the first visible line
        // and the last.
        QVERIFY(view.FirstVisibleLine() + static_cast<std::size_t>(view.VisibleLines()) > 4000);
        // Byte 2 sits near the left edge, so no horizontal scroll is needed.
        QCOMPARE(view.horizontalScrollBar()->value(), 0);

        // A match far to the right scrolls across too.
        view.FindBox()->setText("#4999");
        QTest::keyClick(view.FindBox(), Qt::Key_Return);
        QVERIFY(view.FirstVisibleLine() <= 4998);
        // 93 zero bytes: from byte 5 to the end of every line from 256 on.
        view.FindBox()->setText(QStringList(93, "00").join(' '));
        // F3 also searches on from the current selection, so only the byte number in the result is
        // fixed.
        QTest::keyClick(view.FindBox(), Qt::Key_F3);
        QVERIFY2(view.FindResult()->text().endsWith(", byte 5"), qPrintable(view.FindResult()->text()));
        const QRectF start = view.CharacterRect(view.SelectionStart());
        QVERIFY(view.horizontalScrollBar()->value() > 0);
        // The view scrolls right, yet the match's first character stays within the viewport's
        // width.
        QVERIFY(start.left() >= 0 && start.right() <= view.viewport()->width());

        // Escape hides the find box and hands focus back to the listing.
        QTest::keyClick(view.FindBox(), Qt::Key_Escape);
        QVERIFY(!view.FindBox()->isVisible());
        QVERIFY(view.hasFocus());
    }

    void ctrlFOnTheDebugPageOpensTheFindBox() {
        RecordingFolder folder;
        TestWindow window(folder.Folder());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.window.get()));
        window.Open({folder.Synth("pass.kss", 20, 10)});
        DebugListingView* listing = window->Listing();
        // The geometry is recorded before the box opens, to check later that the box took no room.
        const QRect place = listing->geometry();
        // Not while another page is on view.
        QTest::keyClick(window.window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!listing->FindBox()->isVisibleTo(listing));

        // In this window, index 2 is the page that holds the listing.
        window->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(2);
        QTest::keyClick(window.window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(listing->FindBox()->isVisible());
        QVERIFY(listing->FindBox()->hasFocus());
        QTest::keyClicks(listing->FindBox(), "#30");
        QTest::keyClick(listing->FindBox(), Qt::Key_Return);
        // Queries number lines from 1, so "#30" selects line index 29 from column 0.
        QCOMPARE(listing->SelectionStart(), (Position{29, 0}));
        QCOMPARE(listing->FindResult()->text(), QString("line 30 of %1").arg(listing->LineCount()));
        // The find box takes no room from the listing's place.
        QCOMPARE(listing->geometry(), place);
    }

    void wheelKeysAndBarsScroll() {
        ShownView shown(ManyLines(1000));
        DebugListingView& view = shown.view;
        QScrollBar* down = view.verticalScrollBar();
        QScrollBar* across = view.horizontalScrollBar();
        // The vertical bar counts lines: its range ends where the last line fills the bottom, and
        // one page step is the number of whole lines on view.
        QCOMPARE(down->maximum(), 1000 - view.VisibleLines());
        QCOMPARE(down->pageStep(), view.VisibleLines());
        // The horizontal extent is the longest line: "096 | " and 97 bytes.
        QCOMPARE(view.LongestLine(), std::size_t{6 + 3 * 97});
        // Column 297 is one past the last character of the longest line; the horizontal range is
        // its rounded left edge plus kMargin, less the viewport width.
        const QRectF lastCharacter = view.CharacterRect({0, view.LongestLine()});
        QCOMPARE(across->maximum(), static_cast<int>(std::ceil(lastCharacter.left())) +
                                        DebugListingView::kMargin - view.viewport()->width());

        // An angle delta of -120 is one wheel notch downward, which should scroll by
        // wheelScrollLines lines.
        QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(view.FirstVisibleLine(), std::size_t(QApplication::wheelScrollLines()));

        view.setFocus();
        // Down moves one line, PageDown one page of VisibleLines, Ctrl+End and Ctrl+Home reach the
        // vertical ends, and End, Home and Right act on the horizontal bar.
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.FirstVisibleLine(), std::size_t(QApplication::wheelScrollLines() + 1));
        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(view.FirstVisibleLine(),
                 std::size_t(QApplication::wheelScrollLines() + 1 + view.VisibleLines()));
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(down->value(), down->maximum());
        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(down->value(), 0);
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(across->value(), across->maximum());
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(across->value(), 0);
        QTest::keyClick(&view, Qt::Key_Right);
        QVERIFY(across->value() > 0);
    }

    void onlyTheLinesOnViewAreFormatted() {
        ShownView shown(ManyLines(200'000));
        DebugListingView& view = shown.view;
        // VisibleLines counts only whole lines, so a partly shown line below them may also be
        // formatted.
        const auto onView = static_cast<std::uint64_t>(view.VisibleLines()) + 1; // and a part of one
        std::uint64_t before = view.PaintedLineFormats();
        // repaint paints at once, so the counter's growth covers this one paint only.
        view.viewport()->repaint();
        QVERIFY(view.PaintedLineFormats() > before);
        QVERIFY(view.PaintedLineFormats() - before <= onView);

        before = view.PaintedLineFormats();
        // At the last screen of 200,000 lines, the cost per paint must stay at what is on view.
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->repaint();
        QVERIFY(view.PaintedLineFormats() - before <= onView);
        // At the vertical maximum, the last line's bottom edge is inside the viewport, so that
        // line is fully shown.
        QVERIFY(view.CharacterRect({199'999, 0}).bottom() <= view.viewport()->height());
    }
};

QTEST_MAIN(DebugListingViewTest)
#include "DebugListingViewTest.moc"
