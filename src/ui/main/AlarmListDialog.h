#pragma once

#include "ui/common/AlarmBoard.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

namespace velkor::ui {

// The list behind the alarm indicator: every alarm of the pass and every start-up problem,
// newest last, with its time (UTC), channel, value and limit; an alarm of a beacon has a
// "Go to record" button. "Acknowledge all" acknowledges them; acknowledged rows stay, in
// grey, until the next pass. It follows the board while open.
class AlarmListDialog : public QDialog {
    Q_OBJECT

public:
    using GoTo = std::function<void(const AlarmEntry&)>;
    enum Column { TimeColumn, ChannelColumn, ValueColumn, LimitColumn, GoToColumn, ColumnCount };

    AlarmListDialog(AlarmBoard& board, GoTo goTo, QWidget* parent);

    QTableWidget* Table() const { return table_; }
    QPushButton* AcknowledgeButton() const { return acknowledge_; }
    // The time column's text: the beacon's reception time, else when it was told.
    static QString TimeText(const AlarmEntry& entry);

private:
    void Fill();
    void FillRow(int row, const AlarmEntry& entry);

    AlarmBoard& board_;
    GoTo goTo_;
    QTableWidget* table_;
    QPushButton* acknowledge_;
};

} // namespace velkor::ui
