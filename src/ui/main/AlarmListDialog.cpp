/*
 * Shows the board's entries as a read-only table with an "Acknowledge all" button and rebuilds the
 * whole table each time the board reports a change. The constructor lays out the table and the
 * buttons, connects the board's changed signal to Fill, then fills once. Fill sizes the table to
 * the board's entries and hands each to FillRow, which writes the four text cells and, for an
 * entry with a record, a button that passes a copy of that entry to goTo_.
 */
#include "ui/main/AlarmListDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velkor::ui {

AlarmListDialog::AlarmListDialog(AlarmBoard& board, GoTo goTo, QWidget* parent)
    : QDialog(parent)
    , board_(board)
    , goTo_(std::move(goTo))
    , table_(new QTableWidget(0, ColumnCount, this)) {
    setObjectName(QStringLiteral("Alarms"));
    setWindowTitle(QStringLiteral("Alarms"));
    resize(760, 320);
    table_->setObjectName(QStringLiteral("AlarmList"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Time (UTC)"), QStringLiteral("Channel"),
                                       QStringLiteral("Value"), QStringLiteral("Limit"), QString()});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    // The value takes what the others leave: a start-up problem's long text is elided there,
    // keeping its file and its reason in sight, and the limit and the button on screen.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Set after the blanket ResizeToContents so that it overrides that mode for the value column
    // alone.
    table_->horizontalHeader()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setWordWrap(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    acknowledge_ = buttons->addButton(QStringLiteral("Acknowledge all"), QDialogButtonBox::ActionRole);
    acknowledge_->setObjectName(QStringLiteral("AcknowledgeAll"));
    // The click goes straight to the board; the table and this button change only through the
    // board's changed signal and Fill.
    connect(acknowledge_, &QPushButton::clicked, &board_, &AlarmBoard::AcknowledgeAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    connect(&board_, &AlarmBoard::changed, this, &AlarmListDialog::Fill);
    Fill();
}

QString AlarmListDialog::TimeText(const AlarmEntry& entry) {
    if (!entry.rxTime.isEmpty())
        return entry.rxTime;
    return QDateTime::fromMSecsSinceEpoch(entry.timeMs, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void AlarmListDialog::Fill() {
    const std::vector<AlarmEntry>& entries = board_.Entries();
    // The table is rebuilt from nothing on every change, so its rows always follow the board's
    // entries in their order and number.
    table_->clearContents();
    table_->setRowCount(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        FillRow(static_cast<int>(i), entries[i]);
    // After "Acknowledge all" nothing waits any more, so the button goes dim while the rows turn
    // grey.
    acknowledge_->setEnabled(board_.Unacknowledged() > 0);
    if (!entries.empty())
        table_->scrollToBottom();
}

void AlarmListDialog::FillRow(int row, const AlarmEntry& entry) {
    const QString texts[] = {TimeText(entry), entry.channel, entry.value, entry.limit};
    // The loop indexes texts by column and so relies on the enum's order, TimeColumn 0 to
    // LimitColumn 3; GoToColumn gets a widget, not an item.
    for (int column = TimeColumn; column <= LimitColumn; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setToolTip(entry.message);
        if (entry.acknowledged)
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        table_->setItem(row, column, item);
    }
    // An entry whose record is 0 or below gets no button, and its go-to cell stays empty.
    if (entry.record <= 0)
        return;
    auto* button = new QPushButton(QStringLiteral("Go to record"), table_);
    button->setObjectName(QStringLiteral("GoToRecord"));
    // The entry is copied: a new alarm can move the board's entries while the dialog is open.
    connect(button, &QPushButton::clicked, this, [this, entry] { goTo_(entry); });
    table_->setCellWidget(row, GoToColumn, button);
}

} // namespace velkor::ui
