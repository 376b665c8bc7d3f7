#include "ui/common/ValueFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace velkor::ui {
namespace {

// QLineEdit keeps this many pixels clear on either side of its text.
constexpr int kInnerMargin = 2;

QFont Sized(const QFont& base, double pointSize, int stretch) {
    QFont font(base);
    font.setPointSizeF(pointSize);
    font.setStretch(stretch);
    return font;
}

} // namespace

int ValueFit::TextRoom(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    return inside.width() - margins.left() - margins.right() - 2 * kInnerMargin;
}

bool ValueFit::Fits(const QLineEdit* box, const QFont& font, const QString& text) {
    // One pixel more for the cursor's column.
    return QFontMetrics(font).horizontalAdvance(text) + 1 <= TextRoom(box);
}

QFont ValueFit::FittingFont(const QLineEdit* box, const QFont& base, const QString& text) {
    if (text.isEmpty() || Fits(box, base, text))
        return base;
    const double start = base.pointSizeF() > 0 ? base.pointSizeF() : 8.0;
    // Half-point steps, the plain face first, then the narrow face of the same size.
    for (double size = start; size >= kFloorPointSize - 0.01; size -= 0.5) {
        if (size >= kMinPointSize - 0.01) {
            const QFont plain = Sized(base, size, QFont::Unstretched);
            if (Fits(box, plain, text))
                return plain;
        }
        const QFont narrow = Sized(base, size, QFont::Condensed);
        if (Fits(box, narrow, text))
            return narrow;
    }
    return Sized(base, kFloorPointSize, QFont::Condensed);
}

void ValueFit::Show(QLineEdit* box, const QString& text, const QString& unit, const QString& limit,
                    bool bold) {
    const QString trimmedUnit = unit.trimmed();
    QString tip = text.isEmpty() || trimmedUnit.isEmpty() ? text : text + ' ' + trimmedUnit;
    if (!text.isEmpty() && !limit.isEmpty())
        tip += QString::fromUtf8(" \u2014 ") + limit;
    // Setting the same text again repaints the box all the same: a live beacon changes
    // the boxes of one kind only, and most values stay between beacons. The tip holds the
    // limit exactly when the value is bold.
    if (box->text() == text && box->toolTip() == tip)
        return;
    QFont base = box->parentWidget() ? box->parentWidget()->font() : QApplication::font();
    base.setBold(bold);
    box->setText(text);
    const QFont wanted = FittingFont(box, base, text);
    if (box->font() != wanted)
        box->setFont(wanted);
    // A number wider than its box would show its leading digits.
    box->setCursorPosition(0);
    if (box->toolTip() != tip)
        box->setToolTip(tip);
}

} // namespace velkor::ui
