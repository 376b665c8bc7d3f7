/*
 * Lays out the find bar in one row: a fixed-width line edit, a stretching result label and a close
 * button. It forwards Enter and the button as its own signals and shows whatever text the listing
 * hands to ShowResult; it does no searching itself.
 */
#include "ui/main/ListingFindBar.h"

#include "ui/common/WindowLook.h"
#include "ui/main/ListingFindQuery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace velkor::ui {

ListingFindBar::ListingFindBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName("FindBar");
    setFont(WindowLook::DefaultFont());
    WindowLook::ApplyWindowPalette(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(6);

    box_ = new QLineEdit(this);
    box_->setObjectName("FindBox");
    box_->setPlaceholderText(QString::fromLatin1(ListingFindQuery::kPlaceholder));
    box_->setClearButtonEnabled(true);
    box_->setFixedWidth(190);
    box_->setToolTip(QStringLiteral("Bytes in hexadecimal (A2 62 98 or a26298), or a line number (#1234 or "
                                    "line 1234); Enter or F3 finds the next match, Esc closes"));
    // Signal-to-signal connection: Enter in the box re-emits findNextRequested directly.
    connect(box_, &QLineEdit::returnPressed, this, &ListingFindBar::findNextRequested);
    layout->addWidget(box_);

    result_ = new QLabel(this);
    result_->setObjectName("FindResult");
    result_->setTextFormat(Qt::PlainText);
    // A stretch of 1 gives the label all the spare width, while the box and button keep their
    // sizes.
    layout->addWidget(result_, 1);

    auto* close = new QToolButton(this);
    close->setObjectName("FindClose");
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    // Clicking close does not take focus away from the box.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &ListingFindBar::closeRequested);
    layout->addWidget(close);

    // The height is fixed from the size hint once every child is in place, so the bar does not
    // grow with its parent.
    setFixedHeight(sizeHint().height());
    // Hidden until the listing opens it.
    hide();
}

void ListingFindBar::ShowResult(const QString& text) {
    result_->setText(text);
}

} // namespace velkor::ui
