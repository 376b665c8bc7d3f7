#include "ui/DebugListingBox.h"

#include "ui/WindowLook.h"

#include <QScrollBar>
#include <QTextCursor>

namespace velkor::ui {

DebugListingBox::DebugListingBox(QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName("Text5");
    setFont(WindowLook::ListingFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setReadOnly(false);
}

void DebugListingBox::ShowListing(const std::string& listing) {
    if (listing.size() <= shownBytes_)
        return;
    QString part = QString::fromLatin1(listing.data() + shownBytes_,
                                       static_cast<qsizetype>(listing.size() - shownBytes_));
    part.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shownBytes_ = listing.size();

    // What is appended is not the user's typing: keep it out of the undo history, which
    // would otherwise hold a second copy of every listing.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(part);
    document()->setUndoRedoEnabled(true);
}

} // namespace velkor::ui
