/*
 * A window of its own that charts up to four archive channels over a time range, lists the alarms
 * in that range, and exports the data as CSV or the chart as PNG. The constructor builds the
 * widgets, connects them, opens the archive read-only and then restores the stored choices; when
 * the archive cannot be opened archive_ stays empty and most methods return at once. A range comes
 * from a preset (measured from the archive's extent, or for Follow from the clock), from a typed
 * span, or from a zoom or pan of the plot; each path sets span_ and calls Redraw, which queries
 * every channel and refreshes the alarm list. While the window is visible on any preset but
 * Custom, a timer polls the archive and draws again when the newest beacon changes. Choices go to
 * QSettings after each change and again on close.
 */
#include "ui/history/HistoryWindow.h"

#include "archive/ArchiveInputs.h"
#include "archive/LastPass.h"
#include "archive/OpenArchive.h"
#include "export/AtomicFileWriter.h"
#include "export/OutputIdentity.h"
#include "live/SystemClock.h"
#include "model/DateTimeText.h"
#include "model/NumberText.h"
#include "ui/common/CoreText.h"
#include "ui/common/DecimalSeparator.h"
#include "ui/common/DialogSavePathPicker.h"
#include "ui/common/ScreenFit.h"
#include "ui/history/HistoryAlarmFinder.h"
#include "ui/history/HistoryChannelPicker.h"
#include "ui/history/HistoryCsvExport.h"
#include "ui/history/HistoryPlot.h"
#include "ui/history/HistoryRangeBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velkor::ui {
namespace {

// The QSettings group that holds every key this window stores.
constexpr const char* kGroup = "HistoryWindow";
// A silence this long ends a pass: longer than any gap inside one, shorter than an orbit.
constexpr std::int64_t kPassGapSeconds = 20 * 60;
// More rows than anyone reads; the status says when the list stops.
constexpr std::size_t kMostAlarms = 10000;
// The alarm list is never smaller than this many rows; the chart gets three fifths.
constexpr int kLeastAlarmRows = 8;
// Data on the first cell of each alarm row: the alarm's time and channel, read back by
// ChooseAlarm.
constexpr int kTimeRole = Qt::UserRole;
constexpr int kChannelRole = Qt::UserRole + 1;

// The status phrase: "the first N alarms of the range" when the search stopped at its limit,
// otherwise "1 alarm" or, say, "25 alarms".
QString AlarmCount(const AlarmList& list) {
    const auto n = static_cast<qulonglong>(list.records.size());
    if (list.cut)
        return QString("the first %1 alarms of the range").arg(n);
    return QString("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? "alarm" : "alarms"));
}

} // namespace

HistoryWindow::HistoryWindow(const QString& archivePath, LimitSet limits,
                             std::unique_ptr<SavePathPicker> savePicker, QWidget* parent, const Clock* clock)
    : QWidget(parent, Qt::Window)
    , archivePath_(archivePath)
    , limits_(std::move(limits))
    , clock_(clock ? *clock : SystemClock::Instance())
    , savePicker_(std::move(savePicker)) {
    setObjectName("HistoryWindow");
    setWindowTitle("History - " + PathText(ArchiveDisplayName(PathBytes(archivePath))));
    // Without a picker from the caller, one that shows a save dialog over this window.
    if (!savePicker_)
        savePicker_ = std::make_unique<DialogSavePathPicker>(this);
    // RestoreChoices comes last: it may draw, which needs the widgets, their connections and the
    // opened archive.
    Build();
    Wire();
    OpenArchive(archivePath);
    RestoreChoices();
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::Build() {
    picker_ = new HistoryChannelPicker(this);
    rangeBar_ = new HistoryRangeBar(this);
    plot_ = new HistoryPlot(this);
    plot_->setMinimumSize(400, 250);
    picker_->setMinimumWidth(230);
    alarmsOnly_ = new QCheckBox("Only records with an alarm", this);
    alarmsOnly_->setObjectName("HistoryAlarmsOnly");
    alarms_ = new QTableWidget(0, 4, this);
    alarms_->setObjectName("HistoryAlarms");
    alarms_->setHorizontalHeaderLabels({"Time (UTC)", "Channel", "Value", "Limit"});
    alarms_->horizontalHeader()->setStretchLastSection(true);
    alarms_->verticalHeader()->setVisible(false);
    alarms_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    alarms_->setSelectionBehavior(QAbstractItemView::SelectRows);
    alarms_->setSelectionMode(QAbstractItemView::SingleSelection);
    alarms_->setToolTip(
        "Click an alarm to put the chart's cursor on it and show its record in the main window");
    // Row height is the font height plus six pixels; the least height fits the header,
    // kLeastAlarmRows rows and the frame above and below.
    alarms_->verticalHeader()->setDefaultSectionSize(alarms_->fontMetrics().height() + 6);
    alarms_->setMinimumHeight(alarms_->horizontalHeader()->sizeHint().height() +
                              kLeastAlarmRows * alarms_->verticalHeader()->defaultSectionSize() +
                              2 * alarms_->frameWidth());
    // The list is shown only while "Only records with an alarm" is on.
    alarms_->setVisible(false);
    status_ = new QLabel(this);
    status_->setObjectName("HistoryStatus");
    status_->setTextFormat(Qt::PlainText);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportCsv_ = new QPushButton("Export CSV...", this);
    exportCsv_->setObjectName("HistoryExportCsv");
    exportPng_ = new QPushButton("Export PNG...", this);
    exportPng_->setObjectName("HistoryExportPng");
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);

    auto* right = new QWidget(this);
    // Chart above the alarm list, growing 3 to 2; with collapsing off neither can be dragged away
    // to nothing.
    chartSplit_ = new QSplitter(Qt::Vertical, right);
    chartSplit_->addWidget(plot_);
    chartSplit_->addWidget(alarms_);
    chartSplit_->setStretchFactor(0, 3);
    chartSplit_->setStretchFactor(1, 2);
    chartSplit_->setChildrenCollapsible(false);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(chartSplit_, 1);
    auto* alarmRow = new QHBoxLayout;
    alarmRow->addWidget(alarmsOnly_);
    alarmRow->addStretch(1);
    alarmRow->addWidget(exportCsv_);
    alarmRow->addWidget(exportPng_);
    rightLayout->addLayout(alarmRow);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->addWidget(picker_);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({240, 860});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // Across the whole width: beside the channel list it would make the window wider.
    layout->addWidget(rangeBar_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(status_);
    resize(1100, 680);
}

void HistoryWindow::Wire() {
    // Until a span has been set, a preset failed for lack of beacons; new channels may be of a
    // kind that has some, so the preset is tried again. Once a span exists it is kept and drawn
    // for the new channels.
    connect(picker_, &HistoryChannelPicker::ChannelsChanged, this, [this] {
        if (!haveSpan_)
            ChoosePreset(rangeBar_->Preset());
        else
            Redraw();
        SaveChoices();
    });
    connect(picker_, &HistoryChannelPicker::Refused, this,
            [this](const QString& reason) { SetStatus(reason); });
    connect(rangeBar_, &HistoryRangeBar::PresetChosen, this, &HistoryWindow::ChoosePreset);
    connect(rangeBar_, &HistoryRangeBar::CustomChosen, this, &HistoryWindow::ShowSpan);
    // A zoom or pan is a range of its own: the row turns Custom first, so UpdatePolling sees
    // Custom and stops the timer, and polling cannot move the view away from it.
    connect(plot_, &HistoryPlot::SpanRequested, this, [this](const HistorySpan& span) {
        rangeBar_->SetPreset(HistoryPreset::Custom);
        UpdatePolling();
        span_ = span;
        Redraw();
    });
    connect(alarmsOnly_, &QCheckBox::toggled, this, &HistoryWindow::SetAlarmsOnly);
    // A click, or Enter on the row the arrow keys went to.
    connect(alarms_, &QTableWidget::cellClicked, this, [this](int row, int) { ChooseAlarm(row); });
    connect(alarms_, &QTableWidget::cellActivated, this, [this](int row, int) { ChooseAlarm(row); });
    connect(exportCsv_, &QPushButton::clicked, this, &HistoryWindow::ExportCsvAs);
    connect(exportPng_, &QPushButton::clicked, this, &HistoryWindow::ExportPngAs);
    connect(poll_, &QTimer::timeout, this, &HistoryWindow::PollArchive);
}

// An empty path means no place for the archive could be found. Reading the Kind0 time span checks
// that the opened archive can be read at all; if it cannot, archive_ stays empty just as for a
// failed open.
void HistoryWindow::OpenArchive(const QString& path) {
    if (path.isEmpty()) {
        archiveProblem_ = "No archive: its place could not be told (HOME is not set)";
    } else {
        // Read-only: the window never changes the archive, nor makes one that is missing.
        auto opened = velkor::OpenArchive(PathBytes(path), {false});
        if (opened) {
            auto span = (*opened)->TimeSpan(RecordKind::Kind0);
            if (span)
                archive_ = std::move(*opened);
            else
                archiveProblem_ = "Cannot read the archive " + Latin1Text(span.Error().Message());
        } else {
            archiveProblem_ = "Cannot open the archive " + Latin1Text(opened.Error().Message());
        }
    }
    if (archive_)
        return;
    SetStatus(archiveProblem_, true);
    plot_->ShowNote(archiveProblem_);
    // Without an archive, exports, range choice and the alarm filter are turned off; the channel
    // picker stays usable.
    for (QWidget* control : std::initializer_list<QWidget*>{exportCsv_, exportPng_, rangeBar_, alarmsOnly_})
        control->setEnabled(false);
}

std::vector<int> HistoryWindow::Channels() const {
    return picker_->Channels();
}

void HistoryWindow::SetChannels(const std::vector<int>& channels) {
    picker_->SetChannels(channels);
    if (!haveSpan_)
        ChoosePreset(rangeBar_->Preset());
    else
        Redraw();
    SaveChoices();
}

// The distinct record kinds of the picked channels, in the order first met; with no channel, Kind0
// alone, so an extent can still be measured.
std::vector<RecordKind> HistoryWindow::Kinds() const {
    std::vector<RecordKind> kinds;
    for (const int channel : Channels()) {
        const RecordKind kind = ChannelCatalogue::TableOf(channel);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    if (kinds.empty())
        kinds.push_back(RecordKind::Kind0);
    return kinds;
}

// Merges the extent of every kind on view: first is the earliest first beacon of any kind, while
// last and lastPassStart come from the kind whose newest beacon is latest. Example: kind A
// spanning 100 to 500 with its pass from 450, kind B 50 to 400, give first 50, last 500, pass
// start 450. Kinds without beacons are skipped; none at all, or a read error (shown in the
// status), gives nullopt.
std::optional<ArchiveExtent> HistoryWindow::Extent() {
    if (!archive_)
        return std::nullopt;
    std::optional<ArchiveExtent> extent;
    for (const RecordKind kind : Kinds()) {
        const ArchiveResult<std::optional<BeaconTimeSpan>> span = archive_->TimeSpan(kind);
        if (!span) {
            SetStatus(Latin1Text(span.Error().Message()), true);
            return std::nullopt;
        }
        if (!*span)
            continue;
        const auto passStart = LastPassStart(*archive_, kind, kPassGapSeconds);
        if (!passStart) {
            SetStatus(Latin1Text(passStart.Error().Message()), true);
            return std::nullopt;
        }
        // When no pass start is found, the kind's whole span counts as its last pass.
        const ArchiveExtent own{(*span)->first, (*span)->last, passStart->value_or((*span)->first)};
        if (!extent || own.last > extent->last) {
            const std::int64_t first = extent ? std::min(extent->first, own.first) : own.first;
            extent = ArchiveExtent{first, own.last, own.lastPassStart};
        } else {
            extent->first = std::min(extent->first, own.first);
        }
    }
    return extent;
}

// Custom hands over to ShowSpan with what the boxes hold. Any other preset starts polling, then
// gets its span: Follow from the clock, the rest from the archive's extent. newest_ records the
// newest beacon the span was built on, which PollArchive compares against.
void HistoryWindow::ChoosePreset(HistoryPreset preset) {
    rangeBar_->SetPreset(preset);
    if (preset == HistoryPreset::Custom) {
        ShowSpan(rangeBar_->TypedSpan());
        return;
    }
    UpdatePolling();
    if (preset == HistoryPreset::Follow) {
        // The range is the clock's: an archive without beacons yet still has one to show.
        newest_ = Newest();
        span_ = FollowSpan(clock_.NowMs() / 1000, rangeBar_->FollowHours());
    } else {
        const std::optional<ArchiveExtent> extent = Extent();
        // No beacons of the kinds on view, or a read error: haveSpan_ stays as it was, and with it
        // unset the next channel change tries the preset again. Without an archive its problem
        // note stays on the plot.
        if (!extent) {
            newest_.reset();
            if (archive_)
                plot_->ShowNote("The archive holds no beacons of this kind yet");
            return;
        }
        newest_ = extent->last;
        // PresetSpan gives a span for every preset except Custom and Follow, both handled above.
        span_ = *PresetSpan(preset, *extent);
    }
    haveSpan_ = true;
    Redraw();
    SaveChoices();
}

// The latest beacon time over the kinds on view; nullopt with no beacons, or on a read error,
// which is also shown in the status.
std::optional<std::int64_t> HistoryWindow::Newest() {
    if (!archive_)
        return std::nullopt;
    std::optional<std::int64_t> newest;
    for (const RecordKind kind : Kinds()) {
        const ArchiveResult<std::optional<BeaconTimeSpan>> span = archive_->TimeSpan(kind);
        if (!span) {
            SetStatus(Latin1Text(span.Error().Message()), true);
            return std::nullopt;
        }
        if (*span)
            newest = std::max(newest.value_or((*span)->last), (*span)->last);
    }
    return newest;
}

// Any change of the newest beacon, including a read error turning it into nullopt, rebuilds the
// whole preset: its span and its drawing. With nothing new, only Follow moves.
void HistoryWindow::PollArchive() {
    const HistoryPreset preset = rangeBar_->Preset();
    if (!archive_ || !haveSpan_ || preset == HistoryPreset::Custom)
        return;
    if (Newest() != newest_) {
        ChoosePreset(preset);
        return;
    }
    if (preset != HistoryPreset::Follow)
        return;
    // Nothing came: the range moves on to now over the points already drawn.
    const HistorySpan moved = FollowSpan(clock_.NowMs() / 1000, rangeBar_->FollowHours());
    // Follow's span moves in whole seconds, so a poll within the same second finds it unchanged
    // and does nothing.
    if (moved == span_)
        return;
    span_ = moved;
    rangeBar_->ShowSpan(span_);
    // MoveSpan shifts the time axis over the traces already drawn without a new query; new points
    // wait for a change of the newest beacon.
    plot_->MoveSpan(span_);
}

// The timer runs only with an archive, a visible window, and a preset that can move.
void HistoryWindow::UpdatePolling() {
    const bool wanted = archive_ && isVisible() && rangeBar_->Preset() != HistoryPreset::Custom;
    if (!wanted)
        poll_->stop();
    else if (!poll_->isActive())
        poll_->start();
}

// An empty or reversed span is refused and the previous span stays on view.
void HistoryWindow::ShowSpan(const HistorySpan& span) {
    if (span.to <= span.from) {
        SetStatus("The range must end after it begins", true);
        return;
    }
    rangeBar_->SetPreset(HistoryPreset::Custom);
    UpdatePolling();
    span_ = span;
    haveSpan_ = true;
    Redraw();
    SaveChoices();
}

void HistoryWindow::Redraw() {
    if (!archive_)
        return;
    // The boxes take the span before any query, so they show it even when a query below fails.
    rangeBar_->ShowSpan(span_);
    const std::vector<int> channels = Channels();
    // With no channel, drawnStatus_ is cleared so the alarm count is not added to an old drawing's
    // text.
    if (channels.empty()) {
        plot_->ShowNote("Pick up to four channels on the left");
        drawnStatus_.clear();
        SetStatus(QString());
        RefreshAlarms();
        return;
    }
    std::vector<HistoryTrace> traces;
    // Channels of one kind share their beacons, so each kind keeps its largest count rather than a
    // sum, and the two kinds are then added.
    std::int64_t beaconsOfKind[2] = {0, 0}; // the channels of a kind share their beacons
    std::size_t drawn = 0;
    for (const int channel : channels) {
        ArchiveResult<ChartSeries> series =
            archive_->QueryChart(ChartRequest{channel, span_.from, span_.to, plot_->Columns()});
        ++chartQueries_;
        // The first failed query stops the drawing: the plot shows a note and the status the
        // archive's message.
        if (!series) {
            plot_->ShowNote("The archive could not be read");
            SetStatus(Latin1Text(series.Error().Message()), true);
            return;
        }
        std::int64_t& beacons = beaconsOfKind[static_cast<int>(ChannelCatalogue::TableOf(channel))];
        beacons = std::max(beacons, series->beaconsInRange);
        drawn += series->times.size();
        traces.push_back({channel, std::move(*series)});
    }
    plot_->Show(traces, span_, limits_, DecimalSeparator());
    // Example: "... UTC: 120 beacons, 480 points drawn" for four channels of one kind with 120
    // points each.
    drawnStatus_ = QString("%1 to %2 UTC: %3 beacons, %4 points drawn")
                       .arg(QString::fromStdString(UtcDateTimeText(span_.from)),
                            QString::fromStdString(UtcDateTimeText(span_.to)))
                       .arg(beaconsOfKind[0] + beaconsOfKind[1])
                       .arg(static_cast<qulonglong>(drawn));
    SetStatus(drawnStatus_);
    RefreshAlarms();
}

// Called both by the box's toggled signal and directly; a direct call checks the box, which calls
// back with the same value, so the second run finds the box already matching.
void HistoryWindow::SetAlarmsOnly(bool on) {
    if (alarmsOnly_->isChecked() != on)
        alarmsOnly_->setChecked(on); // comes back here through the signal
    alarms_->setVisible(on);
    // Example: a splitter 500 pixels high gives the chart 300 and the list 200.
    if (on) // the list gets two fifths of the height, the chart keeps the rest
        chartSplit_->setSizes({chartSplit_->height() * 3 / 5, chartSplit_->height() * 2 / 5});
    RefreshAlarms();
    SaveChoices();
}

// The time and channel come from the first cell's roles; the chart's cursor goes to that time and
// the signal passes both on.
void HistoryWindow::ChooseAlarm(int row) {
    const QTableWidgetItem* item = alarms_->item(row, 0);
    if (!item)
        return;
    const qint64 time = item->data(kTimeRole).toLongLong();
    alarms_->selectRow(row);
    plot_->SetCursor(time);
    emit RecordTimeChosen(item->data(kChannelRole).toInt(), time);
}

// The list is always emptied first, so with the box off, no archive or no span it stays empty.
// Otherwise it is filled with at most kMostAlarms alarms for the channels and span on view, each
// value written with the chosen decimal separator and the channel's unit when it has one, and the
// count joins the drawing's status.
void HistoryWindow::RefreshAlarms() {
    alarms_->setRowCount(0);
    if (!alarmsOnly_->isChecked() || !archive_ || !haveSpan_)
        return;
    const ArchiveResult<AlarmList> found = FindAlarms(*archive_, Channels(), span_, limits_, kMostAlarms);
    if (!found) {
        SetStatus(Latin1Text(found.Error().Message()), true);
        return;
    }
    const char separator = DecimalSeparator();
    alarms_->setRowCount(static_cast<int>(found->records.size()));
    for (int row = 0; row < alarms_->rowCount(); ++row) {
        const AlarmRecord& alarm = found->records[static_cast<std::size_t>(row)];
        QString value = QString::fromStdString(NumberText(alarm.value, separator));
        const QString unit = Latin1Text(ChannelCatalogue::Unit(alarm.channel)).trimmed();
        if (!unit.isEmpty())
            value += " " + unit;
        const QString cells[] = {
            QString::fromStdString(UtcDateTimeText(alarm.time)),
            QString("%1 %2").arg(alarm.channel).arg(Latin1Text(ChannelCatalogue::Caption(alarm.channel))),
            value, Latin1Text(alarm.limit)};
        for (int column = 0; column < 4; ++column)
            alarms_->setItem(row, column, new QTableWidgetItem(cells[column]));
        // The time is stored as 64 bits so ChooseAlarm reads it back whole.
        alarms_->item(row, 0)->setData(kTimeRole, static_cast<qlonglong>(alarm.time));
        alarms_->item(row, 0)->setData(kChannelRole, alarm.channel);
    }
    alarms_->resizeColumnsToContents();
    SetStatus(drawnStatus_ + "; " + AlarmCount(*found));
}

// Compares the chosen output path with the archive's own files; a clash becomes the message,
// ending with "; nothing was written".
std::optional<QString> HistoryWindow::RefuseArchiveAsOutput(const QString& path, const char* what) const {
    if (const auto clash = FindOutputClash(ArchiveInputs(PathBytes(archivePath_)), {{PathBytes(path), what}}))
        return PathText(*clash + "; nothing was written");
    return std::nullopt;
}

// Returns nullopt on success, otherwise the message to show. Checks go from the cheapest up:
// archive, path clash, channels on view; only then is the CSV built for span_ and written in one
// go.
std::optional<QString> HistoryWindow::ExportCsv(const QString& path) {
    if (!archive_)
        return archiveProblem_;
    if (auto refusal = RefuseArchiveAsOutput(path, "CSV export"))
        return refusal;
    if (Channels().empty())
        return QString("No channel on view to export");
    const ArchiveResult<std::string> csv = HistoryCsv(*archive_, Channels(), span_, DecimalSeparator());
    if (!csv)
        return Latin1Text(csv.Error().Message());
    if (const auto failure = WriteFileAtomically(PathBytes(path), *csv))
        return PathText(*failure);
    return std::nullopt;
}

// Needs no archive: the chart is saved at its size on screen, after the same check against the
// archive's files.
std::optional<QString> HistoryWindow::ExportPng(const QString& path) {
    if (auto refusal = RefuseArchiveAsOutput(path, "picture"))
        return refusal;
    if (!plot_->savePng(path, plot_->width(), plot_->height()))
        return "Cannot write the picture " + path;
    return std::nullopt;
}

void HistoryWindow::ExportCsvAs() {
    // An empty path means the save was cancelled, and nothing is written or shown.
    const QString path = savePicker_->PickSavePath(
        "Export CSV", QDir::home().filePath("velkor24-history.csv"), "CSV Files (*.csv)");
    if (path.isEmpty())
        return;
    const auto failure = ExportCsv(path);
    SetStatus(failure ? *failure : "Wrote " + path, failure.has_value());
}

void HistoryWindow::ExportPngAs() {
    const QString path = savePicker_->PickSavePath(
        "Export PNG", QDir::home().filePath("velkor24-history.png"), "PNG Pictures (*.png)");
    if (path.isEmpty())
        return;
    const auto failure = ExportPng(path);
    SetStatus(failure ? *failure : "Wrote " + path, failure.has_value());
}

// A failure shows in dark red; any other text drops the colour again.
void HistoryWindow::SetStatus(const QString& text, bool failure) {
    status_->setText(text);
    status_->setStyleSheet(failure ? "color: #b00000;" : QString());
}

QString HistoryWindow::StatusText() const {
    return status_->text();
}

// Geometry, splitter, channels and follow hours are restored even without an archive; the rest
// only with one. The stored preset number is clamped into the enum's range, so a bad stored value
// still names a preset; the default is All, and channel 3 alone when none are stored.
void HistoryWindow::RestoreChoices() {
    QSettings settings;
    settings.beginGroup(kGroup);
    restoredGeometry_ = restoreGeometry(settings.value("geometry").toByteArray());
    splitter_->restoreState(settings.value("splitter").toByteArray());
    std::vector<int> channels;
    for (const QVariant& channel : settings.value("channels", QVariantList{3}).toList())
        channels.push_back(channel.toInt());
    picker_->SetChannels(channels);
    const auto preset = static_cast<HistoryPreset>(
        std::clamp(settings.value("preset", static_cast<int>(HistoryPreset::All)).toInt(), 0,
                   static_cast<int>(HistoryPreset::Follow)));
    // The default is the box's current value; setValue keeps the result within the box's range.
    rangeBar_->SetFollowHours(settings.value("followHours", rangeBar_->FollowHours()).toInt());
    const HistorySpan custom{settings.value("from", 0).toLongLong(), settings.value("to", 1).toLongLong()};
    const bool alarmsOnly = settings.value("alarmsOnly", false).toBool();
    settings.endGroup();
    if (!archive_)
        return;
    // The blocker keeps setChecked from running SetAlarmsOnly, which would fill the list and save
    // choices before any span is set.
    const QSignalBlocker blocker(alarmsOnly_);
    alarmsOnly_->setChecked(alarmsOnly);
    alarms_->setVisible(alarmsOnly);
    if (alarmsOnly)
        chartSplit_->setSizes({chartSplit_->height() * 3 / 5, chartSplit_->height() * 2 / 5});
    // A stored Custom span that is empty or reversed falls back to All.
    if (preset == HistoryPreset::Custom && custom.to > custom.from)
        ShowSpan(custom);
    else
        ChoosePreset(preset == HistoryPreset::Custom ? HistoryPreset::All : preset);
}

// from and to are stored for every preset but only read back when the preset is Custom.
void HistoryWindow::SaveChoices() const {
    if (!archive_)
        return; // a window that could not open its archive keeps the choices of one that could
    QSettings settings;
    settings.beginGroup(kGroup);
    QVariantList channels;
    for (const int channel : Channels())
        channels.push_back(channel);
    settings.setValue("channels", channels);
    settings.setValue("preset", static_cast<int>(rangeBar_->Preset()));
    settings.setValue("followHours", rangeBar_->FollowHours());
    settings.setValue("from", static_cast<qlonglong>(span_.from));
    settings.setValue("to", static_cast<qlonglong>(span_.to));
    settings.setValue("alarmsOnly", alarmsOnly_->isChecked());
    settings.endGroup();
}

// The border is how far the frame reaches past the inside on each side; FitOnScreen gets both with
// the screen's free area, and the window moves only if the result differs.
void HistoryWindow::FitOnItsScreen() {
    // The screen of the main window, where the user looks; a window of its own: its screen.
    const QWidget* main = parentWidget() ? parentWidget()->window() : this;
    const QScreen* screen = main->screen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    const QRect inside = geometry();
    const QMargins border(inside.left() - frame.left(), inside.top() - frame.top(),
                          frame.right() - inside.right(), frame.bottom() - inside.bottom());
    const QRect placed = FitOnScreen(inside, border, screen->availableGeometry());
    if (placed != inside)
        setGeometry(placed);
}

void HistoryWindow::showEvent(QShowEvent* event) {
    // A remembered place may be off the screen now (a smaller one, or another one).
    if (!event->spontaneous())
        FitOnItsScreen();
    QWidget::showEvent(event);
    // The plot's width is known only now: draw again at its real number of pixel columns.
    if (archive_ && haveSpan_)
        Redraw();
    // Starts the timer now that the window is visible, if the preset moves.
    UpdatePolling();
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdatePolling(); // a hidden window asks nothing
}

// Geometry and splitter are saved here whether or not an archive is open; the other choices go
// through SaveChoices.
void HistoryWindow::closeEvent(QCloseEvent* event) {
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue("geometry", saveGeometry());
    settings.setValue("splitter", splitter_->saveState());
    settings.endGroup();
    SaveChoices();
    QWidget::closeEvent(event);
}

} // namespace velkor::ui
