#include "ui/main/DebugListingView.h"

#include "intake/CompactListing.h"
#include "model/ListingLine.h"
#include "ui/common/WindowLook.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velkor::ui {
namespace {

constexpr std::size_t kCountColumns = 6; // "096 | " before the first byte
constexpr int kAutoScrollInterval = 50;  // milliseconds between steps while dragging outside

std::size_t ColumnOfByte(std::size_t byte) {
    return kCountColumns + 3 * byte;
}

// The selection on the clipboard: the view formats its text only when someone pastes it,
// so copying a selection of millions of lines costs nothing until then. Empty once the
// view is gone.
class ListingSelectionData : public QMimeData {
public:
    ListingSelectionData(DebugListingView* view, DebugListingView::Position from,
                         DebugListingView::Position to)
        : view_(view)
        , from_(from)
        , to_(to) {}

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == QLatin1String("text/plain"); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != QLatin1String("text/plain") || view_.isNull())
            return {};
        const QByteArray text = view_->TextBetween(from_, to_);
        if (type.id() == QMetaType::QString)
            return QString::fromLatin1(text);
        return text;
    }

private:
    QPointer<DebugListingView> view_;
    DebugListingView::Position from_;
    DebugListingView::Position to_;
};

} // namespace

DebugListingView::FindQuery DebugListingView::ParseFindQuery(const QString& text) {
    FindQuery query;
    const QString trimmed = text.trimmed();
    static const QRegularExpression lineQuery(QStringLiteral("^(?:#|line\\s+)\\s*(\\d{1,18})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = lineQuery.match(trimmed); match.hasMatch()) {
        query.line = match.captured(1).toULongLong();
        if (query.line >= 1)
            query.kind = FindQuery::Kind::Line;
        return query;
    }
    QString digits = trimmed;
    digits.remove(QLatin1Char(' '));
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (!hex.match(digits).hasMatch())
        return query;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        query.bytes.push_back(static_cast<std::uint8_t>(digits.mid(i, 2).toUInt(nullptr, 16)));
    query.kind = FindQuery::Kind::Bytes;
    return query;
}

DebugListingView::DebugListingView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , autoScroll_(new QTimer(this)) {
    setObjectName("Text5");
    setFont(WindowLook::ListingFont());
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
    auto* findNext = new QShortcut(QKeySequence::FindNext, this, this, [this] {
        if (findBar_->isHidden() || findBox_->text().trimmed().isEmpty())
            OpenFindBox();
        else
            FindNext();
    });
    findNext->setContext(Qt::WindowShortcut);

    BuildFindBar();
    UpdateMetrics();
}

DebugListingView::~DebugListingView() = default;

void DebugListingView::BuildFindBar() {
    findBar_ = new QWidget(this);
    findBar_->setObjectName("FindBar");
    findBar_->setFont(WindowLook::DefaultFont());
    WindowLook::ApplyWindowPalette(findBar_);
    auto* layout = new QHBoxLayout(findBar_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(6);

    findBox_ = new QLineEdit(findBar_);
    findBox_->setObjectName("FindBox");
    findBox_->setPlaceholderText(QString::fromLatin1(kFindPlaceholder));
    findBox_->setClearButtonEnabled(true);
    findBox_->setFixedWidth(190);
    findBox_->setToolTip(
        QStringLiteral("Bytes in hexadecimal (A2 62 98 or a26298), or a line number (#1234 or "
                       "line 1234); Enter or F3 finds the next match, Esc closes"));
    connect(findBox_, &QLineEdit::returnPressed, this, &DebugListingView::FindNext);
    layout->addWidget(findBox_);

    findResult_ = new QLabel(findBar_);
    findResult_->setObjectName("FindResult");
    findResult_->setTextFormat(Qt::PlainText);
    layout->addWidget(findResult_, 1);

    auto* close = new QToolButton(findBar_);
    close->setObjectName("FindClose");
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &DebugListingView::CloseFindBox);
    layout->addWidget(close);

    findBar_->setFixedHeight(findBar_->sizeHint().height());
    findBar_->hide();
}

void DebugListingView::PlaceFindBar() {
    const QRect lines = viewport()->geometry();
    findBar_->setGeometry(lines.left(), lines.bottom() + 1, lines.width(), findBar_->height());
}

void DebugListingView::OpenFindBox() {
    if (findBar_->isHidden()) {
        setViewportMargins(0, 0, 0, findBar_->height());
        findBar_->show();
        PlaceFindBar();
        UpdateScrollBars();
    }
    findBox_->setFocus(Qt::ShortcutFocusReason);
    findBox_->selectAll();
}

void DebugListingView::CloseFindBox() {
    if (findBar_->isHidden())
        return;
    findBar_->hide();
    setViewportMargins(0, 0, 0, 0);
    UpdateScrollBars();
    setFocus(Qt::OtherFocusReason);
}

void DebugListingView::SetListing(const CompactListing* listing) {
    listing_ = listing;
    lineCount_ = 0;
    longestBody_ = 0;
    anchor_ = cursor_ = {};
    lastMatch_.reset();
    ShowNewLines();
}

void DebugListingView::ShowNewLines() {
    const std::size_t count = listing_ ? listing_->LineCount() : 0;
    if (count == lineCount_)
        return;
    for (std::size_t line = lineCount_; line < count; ++line)
        longestBody_ = std::max(longestBody_, listing_->LineBody(line).size());
    lineCount_ = count;
    UpdateScrollBars();
    viewport()->update();
}

std::size_t DebugListingView::LongestLine() const {
    return lineCount_ == 0 ? 0 : ListingLineLength(longestBody_) - 2;
}

std::size_t DebugListingView::LineLength(std::size_t line) const {
    return line < lineCount_ ? ListingLineLength(listing_->LineBody(line).size()) - 2 : 0;
}

std::size_t DebugListingView::FormatLine(std::size_t line) const {
    const ByteView body = listing_->LineBody(line);
    const std::size_t length = ListingLineLength(body.size());
    if (buffer_.size() < length)
        buffer_.resize(length);
    FormatListingLine(body, buffer_.data());
    return length - 2;
}

QString DebugListingView::LineText(std::size_t line) const {
    if (line >= lineCount_)
        return {};
    return QString::fromLatin1(buffer_.data(), static_cast<qsizetype>(FormatLine(line)));
}

QByteArray DebugListingView::TextBetween(Position from, Position to) const {
    const Position end{lineCount_, 0};
    from = std::min(from, end);
    to = std::min(to, end);
    if (from >= to)
        return {};
    // Measured first, so that a long selection is written into one allocation.
    qsizetype size = 0;
    for (std::size_t line = from.line; line <= to.line && line < lineCount_; ++line) {
        const std::size_t length = LineLength(line);
        const std::size_t first = line == from.line ? std::min(from.column, length) : 0;
        const std::size_t last = line == to.line ? std::min(to.column, length) : length;
        size += static_cast<qsizetype>(last - first) + (line < to.line ? 1 : 0);
    }
    QByteArray text;
    text.reserve(size);
    for (std::size_t line = from.line; line <= to.line && line < lineCount_; ++line) {
        const std::size_t length = FormatLine(line);
        const std::size_t first = line == from.line ? std::min(from.column, length) : 0;
        const std::size_t last = line == to.line ? std::min(to.column, length) : length;
        text.append(buffer_.data() + first, static_cast<qsizetype>(last - first));
        if (line < to.line)
            text.append('\n');
    }
    return text;
}

QString DebugListingView::PlainText() const {
    return QString::fromLatin1(TextBetween({0, 0}, {lineCount_, 0}));
}

void DebugListingView::SelectAll() {
    Select({0, 0}, {lineCount_, 0});
}

void DebugListingView::Select(Position anchor, Position cursor) {
    const Position end{lineCount_, 0};
    anchor_ = std::min(anchor, end);
    cursor_ = std::min(cursor, end);
    viewport()->update();
    PublishSelection();
}

QString DebugListingView::SelectedText() const {
    return QString::fromLatin1(TextBetween(SelectionStart(), SelectionEnd()));
}

void DebugListingView::Copy() {
    if (HasSelection())
        QGuiApplication::clipboard()->setMimeData(
            new ListingSelectionData(this, SelectionStart(), SelectionEnd()));
}

void DebugListingView::PublishSelection() {
    // Where the system has a selection of its own (X11), a middle click pastes it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(new ListingSelectionData(this, SelectionStart(), SelectionEnd()),
                               QClipboard::Selection);
}

void DebugListingView::UpdateMetrics() {
    const QFontMetrics metrics(font());
    charWidth_ = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    // Whole pixels per line, rounded up as the toolkit's text boxes lay out their lines.
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(QFontMetricsF(font()).height())));
    ascent_ = metrics.ascent();
    UpdateScrollBars();
    viewport()->update();
}

int DebugListingView::VisibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

std::size_t DebugListingView::FirstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

void DebugListingView::UpdateScrollBars() {
    const int visible = VisibleLines();
    const std::size_t hidden = lineCount_ > static_cast<std::size_t>(visible) ? lineCount_ - visible : 0;
    QScrollBar* down = verticalScrollBar();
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

DebugListingView::Position DebugListingView::PositionAt(const QPoint& point) const {
    const double row = std::floor(static_cast<double>(point.y() - kMargin) / lineHeight_);
    const double line = static_cast<double>(FirstVisibleLine()) + row;
    if (line < 0)
        return {0, 0};
    if (line >= static_cast<double>(lineCount_))
        return {lineCount_, 0};
    const auto index = static_cast<std::size_t>(line);
    const double x = point.x() + horizontalScrollBar()->value() - kMargin;
    const double column = std::clamp(std::round(x / charWidth_), 0.0, static_cast<double>(LineLength(index)));
    return {index, static_cast<std::size_t>(column)};
}

QRectF DebugListingView::CharacterRect(Position position) const {
    const double row = static_cast<double>(position.line) - static_cast<double>(FirstVisibleLine());
    return {kMargin + static_cast<double>(position.column) * charWidth_ - horizontalScrollBar()->value(),
            kMargin + row * lineHeight_, charWidth_, static_cast<qreal>(lineHeight_)};
}

void DebugListingView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor text = palette().color(group, QPalette::Text);
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);

    const int across = horizontalScrollBar()->value();
    const QRect area = event->rect();
    // The columns on view, and one more either side for a glyph cut by the edge.
    const double firstColumn = std::floor((across - kMargin) / charWidth_) - 1;
    const double lastColumn = std::ceil((across - kMargin + viewport()->width()) / charWidth_) + 1;
    const std::size_t columnsFrom = static_cast<std::size_t>(std::max(0.0, firstColumn));
    const auto columnsTo = static_cast<std::size_t>(std::max(0.0, lastColumn));

    const Position selectionStart = SelectionStart();
    const Position selectionEnd = SelectionEnd();
    const std::size_t first = FirstVisibleLine();
    for (int row = 0;; ++row) {
        const std::size_t line = first + static_cast<std::size_t>(row);
        const int top = kMargin + row * lineHeight_;
        if (line >= lineCount_ || top > area.bottom())
            break;
        if (top + lineHeight_ <= area.top())
            continue;
        const std::size_t length = FormatLine(line);
        ++paintedLineFormats_;

        std::size_t selectedFrom = 0;
        std::size_t selectedTo = 0;
        if (HasSelection() && line >= selectionStart.line && line <= selectionEnd.line) {
            selectedFrom = line == selectionStart.line ? selectionStart.column : 0;
            selectedTo = line == selectionEnd.line ? selectionEnd.column : length;
        }
        const auto drawColumns = [&](std::size_t from, std::size_t to, bool selected) {
            from = std::max(from, columnsFrom);
            to = std::min({to, columnsTo, length});
            if (from >= to)
                return;
            const double x = kMargin + static_cast<double>(from) * charWidth_ - across;
            if (selected) {
                painter.fillRect(QRectF(x, top, static_cast<double>(to - from) * charWidth_, lineHeight_),
                                 highlight);
            }
            painter.setPen(selected ? highlightedText : text);
            painter.drawText(QPointF(x, top + ascent_),
                             QString::fromLatin1(buffer_.data() + from, static_cast<qsizetype>(to - from)));
        };
        drawColumns(0, selectedFrom, false);
        drawColumns(selectedFrom, selectedTo, true);
        drawColumns(std::max(selectedFrom, selectedTo), length, false);
    }
}

void DebugListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    if (!findBar_->isHidden())
        PlaceFindBar();
}

void DebugListingView::scrollContentsBy(int, int) {
    viewport()->update();
}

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

void DebugListingView::DragTo(const QPoint& point) {
    lastDragPoint_ = point;
    cursor_ = PositionAt(point);
    if (viewport()->rect().contains(point))
        autoScroll_->stop();
    else if (!autoScroll_->isActive())
        autoScroll_->start();
    viewport()->update();
}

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

void DebugListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    autoScroll_->stop();
    PublishSelection();
}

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
    dragging_ = false;
    Select({at.line, static_cast<std::size_t>(from)}, {at.line, static_cast<std::size_t>(to)});
}

QMenu* DebugListingView::MakeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, &DebugListingView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(QStringLiteral("Select All"), this, &DebugListingView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(lineCount_ > 0);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Find..."), this, &DebugListingView::OpenFindBox)
        ->setShortcut(QKeySequence::Find);
    return menu;
}

void DebugListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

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

bool DebugListingView::FindNext() {
    const QString text = findBox_->text().trimmed();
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
    findResult_->setText(QStringLiteral("type bytes in hexadecimal (A2 62 98) or a line (#1234)"));
    return false;
}

bool DebugListingView::GoToLine(std::size_t line) {
    if (line == 0 || line > lineCount_) {
        findResult_->setText(QStringLiteral("no line %1: the listing has %2 %3")
                                 .arg(line)
                                 .arg(lineCount_)
                                 .arg(lineCount_ == 1 ? "line" : "lines"));
        return false;
    }
    const Position from{line - 1, 0};
    const Position to{line - 1, LineLength(line - 1)};
    Select(from, to);
    ScrollToShow(from, to);
    findResult_->setText(QStringLiteral("line %1 of %2").arg(line).arg(lineCount_));
    return true;
}

bool DebugListingView::FindBytes(const std::vector<std::uint8_t>& bytes, const QString& query) {
    if (lineCount_ == 0) {
        findResult_->setText(QStringLiteral("the listing is empty"));
        return false;
    }
    // From just after the last match, else from the first line on view; around the end to
    // the top and back to where it started.
    const std::size_t startLine =
        lastMatch_ ? lastMatch_->line : std::min(FirstVisibleLine(), lineCount_ - 1);
    const std::size_t startByte = lastMatch_ ? lastMatch_->column + 1 : 0;
    for (std::size_t step = 0; step <= lineCount_; ++step) {
        const std::size_t line = (startLine + step) % lineCount_;
        const ByteView body = listing_->LineBody(line);
        const std::size_t from = step == 0 ? startByte : 0;
        // The last step looks at the start line's bytes before where the first one began.
        const std::size_t before = step == lineCount_ ? startByte : body.size();
        if (from >= body.size())
            continue;
        const auto found = std::search(body.begin() + static_cast<std::ptrdiff_t>(from), body.end(),
                                       bytes.begin(), bytes.end());
        if (found == body.end())
            continue;
        const auto byte = static_cast<std::size_t>(found - body.begin());
        if (byte >= before)
            continue;
        const Position matchFrom{line, ColumnOfByte(byte)};
        const Position matchTo{line, ColumnOfByte(byte + bytes.size()) - 1};
        Select(matchFrom, matchTo);
        ScrollToShow(matchFrom, matchTo);
        lastMatch_ = Position{line, byte};
        const bool wrapped = step > 0 && line <= startLine;
        findResult_->setText(QStringLiteral("line %1 of %2, byte %3%4")
                                 .arg(line + 1)
                                 .arg(lineCount_)
                                 .arg(byte + 1)
                                 .arg(wrapped ? QStringLiteral(" (from the top again)") : QString()));
        return true;
    }
    findResult_->setText(query + QStringLiteral(" not found"));
    return false;
}

} // namespace velkor::ui
