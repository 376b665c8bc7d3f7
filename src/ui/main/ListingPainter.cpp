/*
 * Draws the listing lines that fall in a paint area. Paint walks rows down from view.firstLine,
 * skips rows above the area, and stops at the last line or below the area. It formats each
 * remaining line once and draws it in up to three runs: before, inside and after the selection.
 * Each run is clipped to the columns on view, and the count of formatted lines is returned to the
 * caller.
 */
#include "ui/main/ListingPainter.h"

#include "ui/main/ListingText.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace velkor::ui {

ListingPainter::ListingPainter(const ListingText& text, Metrics metrics, Colours colours)
    : text_(text)
    , metrics_(metrics)
    , colours_(std::move(colours)) {}

std::uint64_t ListingPainter::Paint(QPainter& painter, View view, const QRect& area,
                                    ListingPosition selectionStart, ListingPosition selectionEnd) const {
    const qreal charWidth = metrics_.charWidth;
    const int lineHeight = metrics_.lineHeight;
    const int margin = metrics_.margin;
    // The columns on view, and one more either side for a glyph cut by the edge.
    const double firstColumn = std::floor((view.across - margin) / charWidth) - 1;
    const double lastColumn = std::ceil((view.across - margin + view.width) / charWidth) + 1;
    // A negative first column at the left edge is clamped to 0.
    const std::size_t columnsFrom = static_cast<std::size_t>(std::max(0.0, firstColumn));
    const auto columnsTo = static_cast<std::size_t>(std::max(0.0, lastColumn));

    const bool hasSelection = selectionStart != selectionEnd;
    std::uint64_t formatted = 0;
    for (int row = 0;; ++row) {
        const std::size_t line = view.firstLine + static_cast<std::size_t>(row);
        const int top = margin + row * lineHeight;
        if (line >= text_.LineCount() || top > area.bottom())
            break;
        // Rows entirely above the area are skipped without formatting, so they do not count.
        if (top + lineHeight <= area.top())
            continue;
        const std::string_view characters = text_.FormatLine(line);
        const std::size_t length = characters.size();
        ++formatted;

        std::size_t selectedFrom = 0;
        std::size_t selectedTo = 0;
        // Lines strictly inside the selection are selected from column 0 to their full length.
        if (hasSelection && line >= selectionStart.line && line <= selectionEnd.line) {
            selectedFrom = line == selectionStart.line ? selectionStart.column : 0;
            selectedTo = line == selectionEnd.line ? selectionEnd.column : length;
        }
        const auto drawColumns = [&](std::size_t from, std::size_t to, bool selected) {
            from = std::max(from, columnsFrom);
            // Clamping to the line's length keeps a selection column past the line's end from
            // drawing beyond its characters.
            to = std::min({to, columnsTo, length});
            if (from >= to)
                return;
            const double x = margin + static_cast<double>(from) * charWidth - view.across;
            // The highlight is filled before the text is drawn, so the text lies on top of it.
            if (selected) {
                painter.fillRect(QRectF(x, top, static_cast<double>(to - from) * charWidth, lineHeight),
                                 colours_.highlight);
            }
            painter.setPen(selected ? colours_.highlightedText : colours_.text);
            painter.drawText(
                QPointF(x, top + metrics_.ascent),
                QString::fromLatin1(characters.data() + from, static_cast<qsizetype>(to - from)));
        };
        drawColumns(0, selectedFrom, false);
        drawColumns(selectedFrom, selectedTo, true);
        // With no selection both bounds are 0, so the first two calls draw nothing and this one
        // draws the whole line. The three runs never overlap.
        drawColumns(std::max(selectedFrom, selectedTo), length, false);
    }
    return formatted;
}

} // namespace velkor::ui
