#pragma once

#include "ui/main/ListingPosition.h"

#include <QColor>
#include <QRect>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class QPainter;

namespace velkor::ui {

class ListingText;

// Paints the debug listing's lines on view. Only the lines that meet the area to paint are
// formatted, and of those only the columns on view are drawn, so a line of a long frame or a
// listing of millions of lines paints as fast as a short one.
class ListingPainter {
public:
    struct Metrics {
        qreal charWidth = 1.0;
        int lineHeight = 1;
        int ascent = 0;
        int margin = 0; // pixels between the frame and the text
    };
    struct Colours {
        QColor text;
        QColor highlight;
        QColor highlightedText;
    };
    // What is on view: the first line at the top, scrolled `across` pixels to the right, in a
    // viewport `width` pixels wide.
    struct View {
        std::size_t firstLine = 0;
        int across = 0;
        int width = 0;
    };

    ListingPainter(const ListingText& text, Metrics metrics, Colours colours);

    // Paints the lines that meet `area`, the text from selectionStart to selectionEnd
    // highlighted; returns how many lines it formatted.
    std::uint64_t Paint(QPainter& painter, View view, const QRect& area, ListingPosition selectionStart,
                        ListingPosition selectionEnd) const;

private:
    const ListingText& text_;
    Metrics metrics_;
    Colours colours_;
};

} // namespace velkor::ui
