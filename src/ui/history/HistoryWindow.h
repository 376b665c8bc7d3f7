#pragma once

#include "archive/TelemetryArchive.h"
#include "limits/LimitSet.h"
#include "live/Clock.h"
#include "ui/common/SavePathPicker.h"
#include "ui/history/HistorySpan.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTimer;

namespace velkor::ui {

class HistoryChannelPicker;
class HistoryPlot;
class HistoryRangeBar;

// Archive > History: the archive's channels charted against UTC. The channel list on the
// left, the range row above the plot, the alarms of the range under it on request, the
// status and the exports at the bottom. Every drawing, zoom and pan asks the archive for the
// range decimated to the plot's pixel columns. While a preset is on view the window asks the
// archive every few seconds for its newest beacon time, and draws again when beacons came
// (from the live session or any other writer); Follow's range ends at the clock and moves
// with it. The archive is only ever read: one that is
// missing, foreign, newer or damaged is named with the reason in the window. The window's
// place, size and choices are remembered; it opens whole on the main window's screen.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    // How often the archive is asked whether beacons came: a beacon period or so.
    static constexpr int kPollMs = 3000;

    // clock: what "now" is for Follow (the system's when null); must outlive the window.
    HistoryWindow(const QString& archivePath, LimitSet limits,
                  std::unique_ptr<SavePathPicker> savePicker = nullptr, QWidget* parent = nullptr,
                  const Clock* clock = nullptr);
    ~HistoryWindow() override;

    // The commands, as the window's controls run them.
    void SetChannels(const std::vector<int>& channels);
    void ChoosePreset(HistoryPreset preset);
    void ShowSpan(const HistorySpan& span); // a custom range
    void SetAlarmsOnly(bool on);
    // An alarm of the list chosen: the plot's cursor goes to its time, and RecordTimeChosen
    // tells whoever wants to show that record.
    void ChooseAlarm(int row);
    // What the poll timer runs: the range of a preset again when the archive's newest beacon
    // time moved, else (Follow) the time axis moved on to now without asking for the data.
    void PollArchive();
    // Exports of what is on view; nullopt when written, else the reason.
    std::optional<QString> ExportCsv(const QString& path);
    std::optional<QString> ExportPng(const QString& path);
    void ExportCsvAs();
    void ExportPngAs();

    // What the tests look at.
    HistorySpan Span() const { return span_; }
    bool ArchiveOpen() const { return archive_ != nullptr; }
    QString StatusText() const;
    HistoryPlot* Plot() const { return plot_; }
    HistoryChannelPicker* Picker() const { return picker_; }
    HistoryRangeBar* RangeBar() const { return rangeBar_; }
    QTableWidget* AlarmTable() const { return alarms_; }
    QCheckBox* AlarmsOnlyBox() const { return alarmsOnly_; }
    QTimer* PollTimer() const { return poll_; }
    // How many chart queries the archive was asked, one per channel drawn.
    int ChartQueries() const { return chartQueries_; }
    // The time range of the presets, from the archive, for the kinds on view.
    std::optional<ArchiveExtent> Extent();

signals:
    // A record chosen by its reception time (UTC seconds) and the channel it is about: the
    // main window goes to it when its file holds it.
    void RecordTimeChosen(int channel, qint64 utcSeconds);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Why path may not take an export (it is the archive on view or one of SQLite's files
    // beside it), or nullopt.
    std::optional<QString> RefuseArchiveAsOutput(const QString& path, const char* what) const;
    void Build();
    void Wire();
    void OpenArchive(const QString& path);
    void RestoreChoices();
    void UpdatePolling();
    // Whole on the screen of the main window, however it was remembered.
    void FitOnItsScreen();
    std::vector<RecordKind> Kinds() const;
    // The newest beacon time of the kinds on view; nullopt when the archive holds none or
    // could not be read (then said on the status line).
    std::optional<std::int64_t> Newest();
    void SaveChoices() const;
    void Redraw();
    void RefreshAlarms();
    void SetStatus(const QString& text, bool failure = false);
    std::vector<int> Channels() const;

    std::unique_ptr<TelemetryArchive> archive_;
    QString archivePath_;
    QString archiveProblem_;
    LimitSet limits_;
    const Clock& clock_;
    std::unique_ptr<SavePathPicker> savePicker_;
    HistorySpan span_;
    bool haveSpan_ = false;
    std::optional<std::int64_t> newest_; // the newest beacon time when the range was drawn
    int chartQueries_ = 0;
    QTimer* poll_ = nullptr;

    HistoryChannelPicker* picker_ = nullptr;
    HistoryRangeBar* rangeBar_ = nullptr;
    HistoryPlot* plot_ = nullptr;
    QCheckBox* alarmsOnly_ = nullptr;
    QTableWidget* alarms_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QPushButton* exportPng_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QSplitter* chartSplit_ = nullptr;
    QString drawnStatus_; // what the drawing says, before the alarm count
    bool restoredGeometry_ = false;
};

} // namespace velkor::ui
