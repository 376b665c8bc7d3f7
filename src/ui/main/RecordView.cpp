#include "ui/main/RecordView.h"

#include "ui/common/CoreText.h"
#include "ui/common/DecimalSeparator.h"
#include "ui/main/BottomBar.h"
#include "ui/main/ChannelChart.h"
#include "ui/main/ChannelGrid.h"
#include "ui/main/ChartFrame.h"
#include "ui/main/ChartLimitLines.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace velkor::ui {
namespace {

// A label's leading words, followed by the text of a record when there is one.
QString Labelled(const char* leading, const TelemetryRecord* record, std::string TelemetryRecord::*field) {
    return record ? leading + Latin1Text(record->*field) : QString(leading);
}

} // namespace

RecordView::RecordView(const TelemetryStore& store, const LimitSet& limits, Controls controls)
    : store_(store)
    , limits_(limits)
    , controls_(controls)
    , limitLines_(std::make_unique<ChartLimitLines>(*controls.chartFrame->Chart())) {}

RecordView::~RecordView() = default;

char RecordView::DecimalSeparator() {
    return ui::DecimalSeparator();
}

int RecordView::RecordOnView() const {
    return controls_.bottomBar->RecordScrollBar()->sliderPosition();
}

void RecordView::SelectChannel(int channel) {
    if (!ChannelCatalogue::IsValid(channel))
        return;
    selectedChannel_ = channel;
    ChannelGrid& grid = *controls_.grid;

    const QString unit = grid.Unit(channel)->text();
    const QString caption = grid.Option(channel)->text();
    controls_.chartFrame->Frame()->setTitle(unit.isEmpty() ? caption : caption + " (" + unit + ")");

    grid.Option(channel)->setChecked(true); // the group unselects every other button
    grid.HighlightValue(channel);

    // An empty table leaves the bar at its lower bound, record 1. The handler runs once
    // below, whether or not the new range moved the position.
    QScrollBar* bar = controls_.bottomBar->RecordScrollBar();
    {
        const QSignalBlocker quiet(bar);
        bar->setRange(1, std::max(1, store_.TableOfChannel(channel).Count()));
    }
    const int n = RecordOnView();
    ShowCounter(n);
    ShowRecord(n);
    DrawChart();
}

void RecordView::DrawChart(bool keepView) {
    chartGeneration_ = store_.TableOfChannel(selectedChannel_).Generation();
    ChannelChart* chart = controls_.chartFrame->Chart();
    const bool bars = controls_.chartFrame->BarsCheckBox()->isChecked();
    if (keepView)
        chart->RedrawKeepingView(store_, selectedChannel_, bars, DecimalSeparator());
    else
        chart->DrawChannelChart(store_, selectedChannel_, bars, DecimalSeparator());
    limitLines_->Show(limits_.For(selectedChannel_));
    chart->MarkRecord(RecordOnView());
}

void RecordView::ShowCounter(int n) {
    const RecordTable& table = store_.TableOfChannel(selectedChannel_);
    controls_.bottomBar->Counter()->setText(
        QString("#%1 / %2").arg(n).arg(QString::fromStdString(table.CountText())));
}

void RecordView::ShowRecord(int n) {
    const char separator = DecimalSeparator();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        controls_.grid->ShowValue(channel, QString::fromStdString(store_.ValueText(channel, n, separator)),
                                  Judge(channel, n));
    }
    controls_.grid->MarkPages();
    ShowTimestamps(n);
    ShowTableLabels(n);
}

LimitVerdict RecordView::Judge(int channel, int n) const {
    const RecordTable& table = store_.TableOfChannel(channel);
    const TelemetryRecord* record = table.Record(n);
    if (record == nullptr)
        return {};
    const auto index = static_cast<std::size_t>(channel);
    const TelemetryRecord* before = table.Record(n - 1);
    return limits_.Judge(channel, record->Values[index],
                         before != nullptr ? std::optional<double>(before->Values[index]) : std::nullopt);
}

void RecordView::ShowTimestamps(int n) {
    for (const RecordKind kind : {RecordKind::Kind0, RecordKind::Kind1}) {
        const TelemetryRecord* record = store_.Table(kind).Record(n);
        controls_.grid->EpsTimestamp(kind)->setText(
            Labelled("EPS Timestamp: ", record, &TelemetryRecord::EpsTime));
        controls_.grid->ComTimestamp(kind)->setText(
            Labelled("COM Timestamp: ", record, &TelemetryRecord::ComTime));
        controls_.grid->ObcTimestamp(kind)->setText(
            Labelled("OBC Timestamp: ", record, &TelemetryRecord::ObcTime));
    }
}

void RecordView::ShowTableLabels(int n) {
    const RecordTable& table = store_.TableOfChannel(selectedChannel_);
    const TelemetryRecord* first = table.Record(1);
    const TelemetryRecord* last = table.Record(table.Count());
    controls_.timeSpan->setText(first && last ? "time span: " + Latin1Text(first->RxTime) + " -> " +
                                                    Latin1Text(last->RxTime)
                                              : QString("time span: "));
    controls_.receivedAt->setText(Labelled("RX Timestamp: ", table.Record(n), &TelemetryRecord::RxTime));
}

void RecordView::ScrollTo(int n) {
    ShowCounter(n);
    ShowRecord(n);
    controls_.chartFrame->Chart()->MarkRecord(n);
}

void RecordView::AfterFile() {
    SelectChannel(5);
    HScroll1_Change();
}

void RecordView::FollowNewRecords() {
    QScrollBar* bar = controls_.bottomBar->RecordScrollBar();
    {
        // One redraw below, not one per change of the bar.
        const QSignalBlocker quiet(bar);
        const bool onLast = RecordOnView() == bar->maximum();
        bar->setMaximum(std::max(1, store_.TableOfChannel(selectedChannel_).Count()));
        if (onLast)
            bar->setValue(bar->maximum());
    }
    // The chart is the costliest part of a live beacon: a beacon of the kind not charted
    // leaves it as it is. One of the charted kind shows the channel as a selection does,
    // also the first time, when nothing was selected yet.
    if (chartGeneration_ != store_.TableOfChannel(selectedChannel_).Generation()) {
        SelectChannel(selectedChannel_);
        return;
    }
    const int n = RecordOnView();
    ShowCounter(n);
    ShowRecord(n);
    controls_.chartFrame->Chart()->MarkRecord(n);
}

void RecordView::Check1_Click() {
    // Bars or a line of the records the user zoomed to.
    DrawChart(true);
}

} // namespace velkor::ui
