#pragma once

#include "ui/main/ListingFindQuery.h"
#include "ui/main/ListingPosition.h"
#include "ui/main/ListingText.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

namespace velkor::ui {

class ListingFindBar;

// Text5, the debug listing on the "debug" page: a read-only view of the dispatcher's
// listing, one line per listed frame ("096 | 00 8A C0 ..."). It keeps no text of its own:
// a line is formatted only when it is painted, copied or searched, so a listing of
// millions of lines costs the view its line count and the length of its longest line.
//
// The user scrolls (wheel, keys, bars), selects characters with the mouse (drag,
// shift-click, double-click for one field) or all of them (Ctrl+A), copies them (Ctrl+C or
// the context menu) and finds (Ctrl+F, then Enter or F3 for the next match) a byte
// sequence such as "A2 62 98" or a line such as "#1234".
class DebugListingView : public QAbstractScrollArea {
    Q_OBJECT
    // The whole listing on view, "\n" after every line.
    Q_PROPERTY(QString plainText READ PlainText)

public:
    // A place in the text: before character `column` of `line` (both from 0). Line
    // LineCount(), column 0, is the end of the text.
    using Position = ListingPosition;

    // What the find box understands.
    using FindQuery = ListingFindQuery;
    // "A2 62 98", "a26298" or "A2 6298": bytes. "#1234" or "line 1234": a line.
    static FindQuery ParseFindQuery(const QString& text) { return ListingFindQuery::Parse(text); }
    static constexpr const char* kFindPlaceholder = ListingFindQuery::kPlaceholder;

    explicit DebugListingView(QWidget* parent = nullptr);
    ~DebugListingView() override;

    // The listing on view. It must outlive the view, or be replaced (nullptr) before it goes.
    void SetListing(const CompactListing* listing);
    // Takes in the lines added to the listing since the last call. The scroll position and
    // the selection stay where they are in the text.
    void ShowNewLines();

    std::size_t LineCount() const { return text_.LineCount(); }
    // Characters of the longest line on view.
    std::size_t LongestLine() const { return text_.LongestLine(); }
    // Line `line`'s text, without its line end.
    QString LineText(std::size_t line) const { return text_.LineText(line); }
    QString PlainText() const;
    // The text between two positions, "\n" after every line, formatted when asked.
    QByteArray TextBetween(Position from, Position to) const { return text_.TextBetween(from, to); }

    void SelectAll();
    // Selects from anchor to cursor (in either order).
    void Select(Position anchor, Position cursor);
    bool HasSelection() const { return anchor_ != cursor_; }
    Position SelectionStart() const { return std::min(anchor_, cursor_); }
    Position SelectionEnd() const { return std::max(anchor_, cursor_); }
    QString SelectedText() const;
    // Puts the selection on the clipboard; its text is formatted when it is pasted.
    void Copy();

    // The find box below the lines (Ctrl+F).
    void OpenFindBox();
    void CloseFindBox();
    QLineEdit* FindBox() const;
    QLabel* FindResult() const;
    // Finds the find box's text: the next match after the last one, or from the first line
    // on view after the text changed. Selects the match and scrolls to it.
    bool FindNext();

    std::size_t FirstVisibleLine() const;
    // Lines that fit the viewport whole.
    int VisibleLines() const;
    // Where a point of the viewport lies in the text.
    Position PositionAt(const QPoint& point) const;
    // The viewport rectangle of a character, for tests and the autoscroll.
    QRectF CharacterRect(Position position) const;
    // Lines formatted for painting since the view was made, for tests.
    std::uint64_t PaintedLineFormats() const { return paintedLineFormats_; }
    // The context menu: Copy, Select All, Find.
    QMenu* MakeContextMenu(QWidget* parent);

    static constexpr int kMargin = 4; // pixels between the frame and the text

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PlaceFindBar();
    void UpdateMetrics();
    void UpdateScrollBars();
    void ScrollToShow(Position from, Position to);
    void DragTo(const QPoint& point);
    void AutoScroll();
    void PublishSelection();
    bool FindBytes(const std::vector<std::uint8_t>& bytes, const QString& query);
    bool GoToLine(std::size_t line);

    ListingText text_;

    qreal charWidth_ = 1.0;
    int lineHeight_ = 1;
    int ascent_ = 0;

    Position anchor_;
    Position cursor_;
    bool dragging_ = false;
    QPoint lastDragPoint_;
    QTimer* autoScroll_ = nullptr;

    ListingFindBar* findBar_ = nullptr;
    // Where the next search starts: after the last match, while the query is the same.
    QString lastQuery_;
    std::optional<Position> lastMatch_;

    std::uint64_t paintedLineFormats_ = 0;
};

} // namespace velkor::ui
