#include "ui/main/AlarmIndicator.h"

#include <QFontMetrics>

#include <algorithm>

namespace velkor::ui {
namespace {

QString Counted(int count, const char* one, const char* many) {
    return QString("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

// The grid's alarm colours: white bold on dark red; amber for problems that are no alarm.
const QString kAlarmStyle = QStringLiteral(
    "QPushButton { background: #8b0000; color: white; font-weight: bold; border: none; padding: 1px 8px; }");
const QString kProblemStyle = QStringLiteral(
    "QPushButton { background: #b86e00; color: white; font-weight: bold; border: none; padding: 1px 8px; }");

} // namespace

AlarmIndicator::AlarmIndicator(AlarmBoard& board, AlarmListDialog::GoTo goTo, QWidget* parent)
    : QPushButton(parent)
    , board_(board)
    , goTo_(std::move(goTo)) {
    setObjectName(QStringLiteral("AlarmIndicator"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &AlarmIndicator::OpenList);
    connect(&board_, &AlarmBoard::changed, this, &AlarmIndicator::Follow);
    Follow();
}

QString AlarmIndicator::CountText(int alarms, int startUpProblems) {
    QStringList parts;
    if (alarms > 0)
        parts << Counted(alarms, "alarm", "alarms");
    if (startUpProblems > 0)
        parts << Counted(startUpProblems, "start-up problem", "start-up problems");
    return parts.join(QStringLiteral(", "));
}

// The channel and what it broke come first: in the little room of the menu bar the record's
// number and time would push them out of sight.
QString AlarmIndicator::ShortText(const AlarmEntry& entry) {
    if (entry.cause != AlarmEntry::Cause::Channel)
        return entry.message;
    return entry.channel + " = " + entry.value + ", " + entry.limit;
}

QString AlarmIndicator::FullText() const {
    const AlarmEntry* newest = board_.Newest();
    if (newest == nullptr)
        return {};
    const int problems = board_.Unacknowledged(AlarmEntry::Cause::StartUp);
    return CountText(board_.Unacknowledged() - problems, problems) + ": " + ShortText(*newest);
}

void AlarmIndicator::Follow() {
    const QString full = FullText();
    if (full.isEmpty()) {
        hide();
        return;
    }
    const bool alarms = board_.Unacknowledged() > board_.Unacknowledged(AlarmEntry::Cause::StartUp);
    setStyleSheet(alarms ? kAlarmStyle : kProblemStyle);
    setToolTip(board_.Newest()->message + QStringLiteral("\nClick for the list."));
    // The padding and the frame take their share of the width.
    const int room = maxWidth_ - 2 * fontMetrics().horizontalAdvance(QLatin1Char('M'));
    setText(fontMetrics().elidedText(full, Qt::ElideRight, room));
    setMaximumWidth(maxWidth_);
    show();
}

void AlarmIndicator::SetMaxWidth(int width) {
    const int narrowed = std::min(width, kMaxWidth);
    if (narrowed == maxWidth_)
        return;
    maxWidth_ = narrowed;
    Follow();
}

void AlarmIndicator::OpenList() {
    if (!list_)
        list_ = new AlarmListDialog(board_, goTo_, window());
    list_->show();
    list_->raise();
    list_->activateWindow();
}

} // namespace velkor::ui
