#pragma once

class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;

namespace velkor::ui {

class StatusLine;

// The bar under the chart: the snapshot button Command1, the status line Text4, the record
// counter Text2 and the record scroll bar HScroll1.
class BottomBar {
public:
    explicit BottomBar(QWidget* clientArea);

    QPushButton* SnapshotButton() const { return command1_; }
    ui::StatusLine* StatusLine() const { return text4_; }
    QLineEdit* Counter() const { return text2_; }
    QScrollBar* RecordScrollBar() const { return hscroll1_; }

private:
    QPushButton* command1_;
    ui::StatusLine* text4_;
    QLineEdit* text2_;
    QScrollBar* hscroll1_;
};

} // namespace velkor::ui
