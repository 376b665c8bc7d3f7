#pragma once

#include "model/TelemetryStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QScrollBar;
class QWidget;

namespace velkor::ui {

class ChannelChart;
class RecordView;

// Asks the user where to go. A seam: tests answer instead of a dialog.
class RecordAsker {
public:
    virtual ~RecordAsker() = default;
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<QString> AskRecord(QWidget* parent) = 0;
};

class DialogRecordAsker : public RecordAsker {
public:
    std::optional<QString> AskRecord(QWidget* parent) override;
};

// Moving through the records: the scroll bar's keys (arrows one record, Page Up/Down ten,
// Home/End first and last), Ctrl+R to give it the focus, a click on the chart to go to that
// record, and "Go to record..." (Ctrl+G) by record number or reception time.
class RecordNavigation : public QObject {
    Q_OBJECT

public:
    using StatusSink = std::function<void(const QString&)>;
    static constexpr int kPageStep = 10;

    // The go-to command goes into fileMenu before the action before.
    RecordNavigation(QWidget* window, QMenu* fileMenu, QAction* before, const TelemetryStore& store,
                     const RecordView& view, QScrollBar* bar, ChannelChart* chart, StatusSink showStatus);

    QAction* GoToAction() const { return goTo_; }
    QAction* FocusBarAction() const { return focusBar_; }
    void SetAsker(std::unique_ptr<RecordAsker> asker) { asker_ = std::move(asker); }

    // Asks, then goes.
    void GoToRecord();
    // Goes to the record that input names (a number, or a reception time
    // "YYYY-MM-DD HH:MM:SS" or a beginning of one) in the selected channel's table; false
    // with a status text when it names none.
    bool GoTo(const QString& input);
    // The record of table that input names: a number is taken into 1..Count(), a time
    // gives the record received nearest to it; 0 when input names no record.
    static int RecordNamed(const RecordTable& table, const QString& input);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    const TelemetryStore& store_;
    const RecordView& view_;
    QScrollBar* bar_;
    StatusSink showStatus_;
    std::unique_ptr<RecordAsker> asker_;
    QAction* goTo_ = nullptr;
    QAction* focusBar_ = nullptr;
};

} // namespace velkor::ui
