/*
 * StatusLine routes every text change through Record, which sets the tool tip and keeps each
 * non-passing message with its time. ShowMessage lends a longer whole text through whole_ for one
 * setText. ShowPassing suppresses keeping through passing_. When the text does not fit, paintEvent
 * draws it elided itself. MessagesWindow adds View > Messages, builds its dialog on the first
 * Open, and rebuilds the list from HistoryLines whenever a message is kept while the dialog shows.
 */
#include "ui/common/StatusLine.h"

#include "ui/common/ValueFit.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velkor::ui {

StatusLine::StatusLine(QWidget* parent)
    : QLineEdit(parent) {
    // Recording hangs off textChanged, so a plain setText from any caller is kept too, not only
    // ShowMessage.
    connect(this, &QLineEdit::textChanged, this, &StatusLine::Record);
}

void StatusLine::ShowMessage(const QString& shown, const QString& whole) {
    // A repeat of the same text and tool tip keeps no second history entry.
    if (text() == shown && toolTip() == whole)
        return; // told already
    whole_ = whole;
    // setText with an unchanged text emits no textChanged, so Record is called directly to carry
    // the new whole.
    if (text() == shown)
        Record(shown); // no change of text to tell it
    else
        setText(shown);
    // Cleared so that later plain setText calls keep their own text, not this whole.
    whole_.clear();
}

void StatusLine::Record(const QString& text) {
    const QString& told = whole_.isEmpty() ? text : whole_;
    // The beginning of a long message is what tells what happened.
    setCursorPosition(0);
    setToolTip(told);
    // Passing and empty texts still update the tool tip but never enter the history.
    if (told.isEmpty() || passing_)
        return;
    history_.push_back({QDateTime::currentDateTime(), told});
    emit recorded();
}

void StatusLine::ShowPassing(const QString& text) {
    passing_ = true;
    setText(text);
    passing_ = false;
}

QStringList StatusLine::HistoryLines() const {
    QStringList lines;
    for (const Entry& entry : history_)
        lines << entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + "  " + entry.text;
    return lines;
}

bool StatusLine::Elided() const {
    return !hasFocus() && !hasSelectedText() &&
           QFontMetrics(font()).horizontalAdvance(text()) + 1 > ValueFit::TextRoom(this);
}

void StatusLine::paintEvent(QPaintEvent* event) {
    if (!Elided()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The base paint is skipped here, so the background is filled by hand.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // The room is centred in the widget's width and shifted by the left text margin. With a 300 px
    // line, 290 px of room and no margins: 2 + 0 + 5 − 2 = 5.
    const int left = 2 + textMargins().left() + (rect().width() - ValueFit::TextRoom(this)) / 2 - 2;
    const QRect room(left, 0, ValueFit::TextRoom(this), height());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, room.width()));
}

MessagesWindow::MessagesWindow(QWidget* window, QMenuBar* menuBar, const StatusLine* statusLine)
    : QObject(window)
    , window_(window)
    , statusLine_(statusLine) {
    QMenu* view = menuBar->addMenu(QStringLiteral("View"));
    view->setObjectName("MnuView");
    action_ = view->addAction(QStringLiteral("Messages"));
    action_->setObjectName("ViewMessages");
    connect(action_, &QAction::triggered, this, &MessagesWindow::Open);
    // A hidden dialog is not refreshed here; the next Open rebuilds it.
    connect(statusLine_, &StatusLine::recorded, this, [this] {
        if (dialog_ && dialog_->isVisible())
            Refresh();
    });
}

void MessagesWindow::Open() {
    // Built once and then reused; the window owns it, and closing it only hides it.
    if (!dialog_) {
        dialog_ = new QDialog(window_);
        dialog_->setObjectName("Messages");
        dialog_->setWindowTitle(QStringLiteral("Messages"));
        dialog_->resize(640, 300);
        list_ = new QPlainTextEdit(dialog_);
        list_->setObjectName("MessageList");
        list_->setReadOnly(true);
        list_->setLineWrapMode(QPlainTextEdit::NoWrap);
        list_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* layout = new QVBoxLayout(dialog_);
        layout->addWidget(list_);
    }
    Refresh();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    ShowNewest(); // again: the scroll ranges are only right once the list is laid out
}

void MessagesWindow::Refresh() {
    // The whole list is rebuilt each time from the kept history.
    list_->setPlainText(statusLine_->HistoryLines().join('\n'));
    ShowNewest();
}

// The newest line from its beginning: its time, not the end of a long message.
void MessagesWindow::ShowNewest() {
    list_->moveCursor(QTextCursor::End);
    // StartOfBlock after End puts the cursor at the start of the last line.
    list_->moveCursor(QTextCursor::StartOfBlock);
    list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
    list_->horizontalScrollBar()->setValue(0);
}

} // namespace velkor::ui
