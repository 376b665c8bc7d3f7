/*
 * A scroll area that paints a text listing itself. Lines and columns are fixed-width character
 * cells, measured by UpdateMetrics. The selection runs from anchor_ to cursor_. Mouse drags,
 * double clicks, Select and the find bar all set it, and the clipboard receives it as
 * ListingSelectionData. The vertical scroll value is the first visible line, and the horizontal
 * value is in pixels. paintEvent and PositionAt both convert between positions and pixels from
 * these two values. The find bar either searches for hexadecimal bytes, carrying on after
 * lastMatch_ from one search to the next, or jumps to a line.
 */
#include "ui/main/DebugListingView.h"

#include "ui/common/WindowLook.h"
#include "ui/main/ListingByteSearch.h"
#include "ui/main/ListingFindBar.h"
#include "ui/main/ListingPainter.h"
#include "ui/main/ListingSelectionData.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velkor::ui {
namespace {

constexpr int kAutoScrollInterval = 50; // milliseconds between steps while dragging outside

} // namespace

// UpdateMetrics comes last because it needs the font set above, and the find bar must exist before
// anything calls UpdateScrollBars.
DebugListingView::DebugListingView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , autoScroll_(new QTimer(this)) {
    setObjectName("Text5");
    setFont(WindowLook::ListingFont());
    // Both scroll bars are always shown, so the viewport's size never changes as the listing
    // grows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Recordings dropped here open; the window's drop filter watches the viewport.
    viewport()->setAcceptDrops(true);

    autoScroll_->setInterval(kAutoScrollInterval);
    connect(autoScroll_, &QTimer::timeout, this, &DebugListingView::AutoScroll);

    // While the debug page is on view, wherever the focus is in the window.
    auto* find = new QShortcut(QKeySequence::Find, this, this, &DebugListingView::OpenFindBox);
    find->setContext(Qt::WindowShortcut);
    // With the bar hidden or its box blank, Find Next opens the box instead of running an empty
    // search.
    auto* findNext = new QShortcut(QKeySequence::FindNext, this, this, [this] {
        if (findBar_->isHidden() || findBar_->Box()->text().trimmed().isEmpty())
            OpenFindBox();
        else
            FindNext();
    });
    findNext->setContext(Qt::WindowShortcut);

    findBar_ = new ListingFindBar(this);
    connect(findBar_, &ListingFindBar::findNextRequested, this, &DebugListingView::FindNext);
    connect(findBar_, &ListingFindBar::closeRequested, this, &DebugListingView::CloseFindBox);
    UpdateMetrics();
}

DebugListingView::~DebugListingView() = default;

QLineEdit* DebugListingView::FindBox() const {
    return findBar_->Box();
}

QLabel* DebugListingView::FindResult() const {
    return findBar_->Result();
}

// The bar goes into the bottom margin that OpenFindBox reserves, directly under the viewport.
void DebugListingView::PlaceFindBar() {
    const QRect lines = viewport()->geometry();
    findBar_->setGeometry(lines.left(), lines.bottom() + 1, lines.width(), findBar_->height());
}

void DebugListingView::OpenFindBox() {
    if (findBar_->isHidden()) {
        // Reserving the margin shrinks the viewport, so VisibleLines drops and the scroll ranges
        // must be worked out again.
        setViewportMargins(0, 0, 0, findBar_->height());
        findBar_->show();
        PlaceFindBar();
        UpdateScrollBars();
    }
    findBar_->Box()->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old query means new typing replaces it.
    findBar_->Box()->selectAll();
}

// The margin goes back to zero and focus returns to the view, so Escape and the copy keys reach
// keyPressEvent again.
void DebugListingView::CloseFindBox() {
    if (findBar_->isHidden())
        return;
    findBar_->hide();
    setViewportMargins(0, 0, 0, 0);
    UpdateScrollBars();
    setFocus(Qt::OtherFocusReason);
}

// A new listing invalidates the selection and any search continuation, so both are reset.
void DebugListingView::SetListing(const CompactListing* listing) {
    text_.SetListing(listing);
    anchor_ = cursor_ = {};
    lastMatch_.reset();
    ShowNewLines();
}

// The ranges and repaint are only redone when text_ reports lines added since the last call.
void DebugListingView::ShowNewLines() {
    if (!text_.TakeNewLines())
        return;
    UpdateScrollBars();
    viewport()->update();
}

// {LineCount(), 0} is the position just past the last line, so this covers the whole listing.
QString DebugListingView::PlainText() const {
    return QString::fromLatin1(TextBetween({0, 0}, {LineCount(), 0}));
}

void DebugListingView::SelectAll() {
    Select({0, 0}, {LineCount(), 0});
}

// Both ends are clamped to the past-the-end position. A request for line LineCount() + 5 becomes
// {LineCount(), 0}.
void DebugListingView::Select(Position anchor, Position cursor) {
    const Position end{LineCount(), 0};
    anchor_ = std::min(anchor, end);
    cursor_ = std::min(cursor, end);
    viewport()->update();
    PublishSelection();
}

QString DebugListingView::SelectedText() const {
    return QString::fromLatin1(TextBetween(SelectionStart(), SelectionEnd()));
}

// The clipboard takes ownership of the mime data object.
void DebugListingView::Copy() {
    if (HasSelection())
        QGuiApplication::clipboard()->setMimeData(
            new ListingSelectionData(this, SelectionStart(), SelectionEnd()));
}

// Publishing happens only on Select and on mouse release, not while the mouse is still dragging.
void DebugListingView::PublishSelection() {
    // Where the system has a selection of its own (X11), a middle click pastes it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(new ListingSelectionData(this, SelectionStart(), SelectionEnd()),
                               QClipboard::Selection);
}

// Every column is taken to be as wide as a '0'; PositionAt and CharacterRect both depend on this
// width. Example: a font height of 15.2 gives a line height of 16.
void DebugListingView::UpdateMetrics() {
    const QFontMetrics metrics(font());
    charWidth_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    // Whole pixels per line, rounded up as the toolkit's text boxes lay out their lines.
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).height())));
    ascent_ = metrics.ascent();
    UpdateScrollBars();
    viewport()->update();
}

// Counts only whole lines, and never fewer than one, so the page step and the division in
// UpdateScrollBars stay meaningful.
int DebugListingView::VisibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

std::size_t DebugListingView::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

// The vertical range is in lines. Example: 100 lines with 20 visible gives 0..80, so at 80 the
// last line sits at the bottom. The horizontal range is the text width in pixels minus the
// viewport's width.
void DebugListingView::UpdateScrollBars() {
    const int visible = VisibleLines();
    const std::size_t hidden = LineCount() > static_cast<std::size_t>(visible) ? LineCount() - visible : 0;
    QScrollBar* down = verticalScrollBar();
    // Clamped so that counts beyond INT_MAX still fit the scroll bar's int.
    down->setRange(0, static_cast<int>(std::min<std::size_t>(hidden, INT_MAX)));
    down->setSingleStep(1);
    down->setPageStep(visible);

    const double textWidth = 2 * kMargin + std::ceil(static_cast<double>(LongestLine()) * charWidth_);
    const int width = viewport()->width();
    QScrollBar* across = horizontalScrollBar();
    across->setRange(0, std::max(0, static_cast<int>(std::min<double>(textWidth, INT_MAX)) - width));
    across->setSingleStep(static_cast<int>(std::ceil(charWidth_)));
    across->setPageStep(width);
}

// Points above the first line map to {0, 0}, and points below the last line map to the
// past-the-end position. The column is rounded to the nearest cell boundary. Example: with 8-pixel
// cells, x = 13 gives 1.625, so column 2, after the second character.
DebugListingView::Position DebugListingView::PositionAt(const QPoint& point) const {
    const double row = std::floor(static_cast<double>(point.y() - kMargin) / lineHeight_);
    const double line = static_cast<double>(FirstVisibleLine()) + row;
    if (line < 0)
        return {0, 0};
    if (line >= static_cast<double>(LineCount()))
        return {LineCount(), 0};
    const auto index = static_cast<std::size_t>(line);
    const double x = point.x() + horizontalScrollBar()->value() - kMargin;
    const double column =
        std::clamp(std::round(x / charWidth_), 0.0, static_cast<double>(text_.LineLength(index)));
    return {index, static_cast<std::size_t>(column)};
}

// Uses the same mapping as PositionAt, run the other way, so what is painted and what is clicked
// agree.
QRectF DebugListingView::CharacterRect(Position position) const {
    const double row = static_cast<double>(position.line) - static_cast<double>(FirstVisibleLine());
    return {kMargin + static_cast<double>(position.column) * charWidth_ - horizontalScrollBar()->value(),
            kMargin + row * lineHeight_, charWidth_, static_cast<qreal>(lineHeight_)};
}

// Using the Inactive colour group when the view lacks focus dims the selection; the focus handlers
// below repaint so the change shows.
void DebugListingView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const ListingPainter::Colours colours{palette().color(group, QPalette::Text),
                                          palette().color(group, QPalette::Highlight),
                                          palette().color(group, QPalette::HighlightedText)};
    const ListingPainter lines(text_, {charWidth_, lineHeight_, ascent_, kMargin}, colours);
    const ListingPainter::View view{FirstVisibleLine(), horizontalScrollBar()->value(), viewport()->width()};
    paintedLineFormats_ += lines.Paint(painter, view, event->rect(), SelectionStart(), SelectionEnd());
}

// The scroll ranges depend on the viewport's size, and the find bar must follow its bottom edge.
void DebugListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    if (!findBar_->isHidden())
        PlaceFindBar();
}

// Painting reads the scroll values directly, so a full repaint replaces shifting the pixels.
void DebugListingView::scrollContentsBy(int, int) {
    viewport()->update();
}

// Shift moves only the cursor, extending from the old anchor; a plain click sets both ends to the
// same spot. The selection is published on release.
void DebugListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const Position position = PositionAt(point);
    if (event->modifiers() & Qt::ShiftModifier)
        cursor_ = position;
    else
        anchor_ = cursor_ = position;
    dragging_ = true;
    lastDragPoint_ = point;
    viewport()->update();
}

void DebugListingView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        DragTo(event->position().toPoint());
}

// Move events stop while the pointer rests outside the viewport, so a timer keeps scrolling until
// it comes back in.
void DebugListingView::DragTo(const QPoint& point) {
    lastDragPoint_ = point;
    cursor_ = PositionAt(point);
    if (viewport()->rect().contains(point))
        autoScroll_->stop();
    else if (!autoScroll_->isActive())
        autoScroll_->start();
    viewport()->update();
}

// Each tick scrolls one step toward the stored point and then maps the same point again, because
// after the scroll it lands on a new line or column.
void DebugListingView::AutoScroll() {
    if (!dragging_) {
        autoScroll_->stop();
        return;
    }
    const QRect inside = viewport()->rect();
    if (lastDragPoint_.y() < inside.top())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (lastDragPoint_.y() > inside.bottom())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (lastDragPoint_.x() < inside.left())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (lastDragPoint_.x() > inside.right())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    cursor_ = PositionAt(lastDragPoint_);
    viewport()->update();
}

// A release with no drag in progress, such as the one after a double click, goes to the base
// class.
void DebugListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    autoScroll_->stop();
    PublishSelection();
}

// Selects the run of non-space characters under the pointer. Example: in "12 A2 62", a click at
// column 5, on the space, steps back to index 4 and selects columns 3 to 5, "A2". A click between
// two spaces selects nothing.
void DebugListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // One field: the count or a byte.
    const Position at = PositionAt(event->position().toPoint());
    const QString text = LineText(at.line);
    auto from =
        static_cast<qsizetype>(std::min<std::size_t>(at.column, static_cast<std::size_t>(text.size())));
    if (from == text.size() || text[from] == QLatin1Char(' '))
        --from;
    if (from < 0 || text[from] == QLatin1Char(' '))
        return;
    qsizetype to = from;
    while (from > 0 && text[from - 1] != QLatin1Char(' '))
        --from;
    while (to < text.size() && text[to] != QLatin1Char(' '))
        ++to;
    // Cleared so that the release following the double click is not taken as the end of a drag.
    dragging_ = false;
    Select({at.line, static_cast<std::size_t>(from)}, {at.line, static_cast<std::size_t>(to)});
}

// Whether each action is enabled is decided from the state when the menu is built. The shortcuts
// only show as hints in the menu, since keyPressEvent and the QShortcuts handle the keys
// themselves.
QMenu* DebugListingView::MakeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, &DebugListingView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(QStringLiteral("Select All"), this, &DebugListingView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(LineCount() > 0);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Find..."), this, &DebugListingView::OpenFindBox)
        ->setShortcut(QKeySequence::Find);
    return menu;
}

void DebugListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu(this);
    // popup does not block, so the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Home and End style keys move the view, not the selection. Escape is taken only while the find
// bar is open; every other key goes to the base class.
void DebugListingView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* down = verticalScrollBar();
    QScrollBar* across = horizontalScrollBar();
    if (event == QKeySequence::SelectAll)
        SelectAll();
    else if (event == QKeySequence::Copy)
        Copy();
    else if (event->key() == Qt::Key_Escape && !findBar_->isHidden())
        CloseFindBox();
    else if (event == QKeySequence::MoveToStartOfDocument)
        down->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (event == QKeySequence::MoveToEndOfDocument)
        down->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (event == QKeySequence::MoveToStartOfLine)
        across->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (event == QKeySequence::MoveToEndOfLine)
        across->triggerAction(QAbstractSlider::SliderToMaximum);
    else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DebugListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the selection in its active colour
}

void DebugListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// A new font changes the cell sizes, so positions, scroll ranges and the painting all need new
// metrics.
void DebugListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
}

void DebugListingView::ScrollToShow(Position from, Position to) {
    const std::size_t first = FirstVisibleLine();
    const auto visible = static_cast<std::size_t>(VisibleLines());
    if (from.line < first || to.line >= first + visible) {
        const std::size_t top = from.line > visible / 3 ? from.line - visible / 3 : 0;
        verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(top, INT_MAX)));
    }
    QScrollBar* across = horizontalScrollBar();
    const int left = static_cast<int>(static_cast<double>(from.column) * charWidth_);
    const int right = static_cast<int>(
        std::ceil(static_cast<double>(to.line == from.line ? to.column : from.column + 1) * charWidth_));
    const int width = viewport()->width() - 2 * kMargin;
    if (left < across->value())
        across->setValue(left);
    else if (right > across->value() + width)
        across->setValue(std::min(left, right - width));
}

// A changed query drops lastMatch_, so the search starts from the view. Repeating the same query
// carries on after the previous match.
bool DebugListingView::FindNext() {
    const QString text = findBar_->Box()->text().trimmed();
    if (text != lastQuery_) {
        lastQuery_ = text;
        lastMatch_.reset();
    }
    const FindQuery query = ParseFindQuery(text);
    switch (query.kind) {
    case FindQuery::Kind::Bytes:
        return FindBytes(query.bytes, text);
    case FindQuery::Kind::Line:
        return GoToLine(query.line);
    case FindQuery::Kind::Invalid:
        break;
    }
    findBar_->ShowResult(QStringLiteral("type bytes in hexadecimal (A2 62 98) or a line (#1234)"));
    return false;
}

bool DebugListingView::GoToLine(std::size_t line) {
    if (line == 0 || line > LineCount()) {
        findBar_->ShowResult(QStringLiteral("no line %1: the listing has %2 %3")
                                 .arg(line)
                                 .arg(LineCount())
                                 .arg(LineCount() == 1 ? "line" : "lines"));
        return false;
    }
    const Position from{line - 1, 0};
    const Position to{line - 1, text_.LineLength(line - 1)};
    Select(from, to);
    ScrollToShow(from, to);
    findBar_->ShowResult(QStringLiteral("line %1 of %2").arg(line).arg(LineCount()));
    return true;
}

bool DebugListingView::FindBytes(const std::vector<std::uint8_t>& bytes, const QString& query) {
    if (LineCount() == 0) {
        findBar_->ShowResult(QStringLiteral("the listing is empty"));
        return false;
    }
    // From just after the last match, else from the first line on view.
    const std::size_t startLine =
        lastMatch_ ? lastMatch_->line : std::min(FirstVisibleLine(), LineCount() - 1);
    const std::size_t startByte = lastMatch_ ? lastMatch_->column + 1 : 0;
    const std::optional<ListingMatch> match = FindListingBytes(text_, bytes, startLine, startByte);
    if (!match) {
        findBar_->ShowResult(query + QStringLiteral(" not found"));
        return false;
    }
    const Position matchFrom{match->line, ListingText::ColumnOfByte(match->byte)};
    // The end is the column of the byte just after the match, minus one. That ends the selection
    // on the matched bytes, one column before where the next byte would start.
    const Position matchTo{match->line, ListingText::ColumnOfByte(match->byte + bytes.size()) - 1};
    Select(matchFrom, matchTo);
    ScrollToShow(matchFrom, matchTo);
    lastMatch_ = Position{match->line, match->byte};
    findBar_->ShowResult(QStringLiteral("line %1 of %2, byte %3%4")
                             .arg(match->line + 1)
                             .arg(LineCount())
                             .arg(match->byte + 1)
                             .arg(match->wrapped ? QStringLiteral(" (from the top again)") : QString()));
    return true;
}

} // namespace velkor::ui
