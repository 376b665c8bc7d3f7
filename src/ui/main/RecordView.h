#pragma once

#include "limits/LimitSet.h"
#include "model/TelemetryStore.h"

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;

namespace velkor::ui {

class BottomBar;
class ChannelGrid;
class ChartFrame;
class ChartLimitLines;

// The record view: the selected channel, the record under the scroll bar in the 84 value
// boxes (marked when out of their limits) and the timestamp labels, the counter, the frame caption, and the
// chart of the selected channel with the record on view marked.
//
// Only records of the current load are shown: a slot above its table's count shows the
// empty value text, and its timestamp labels only their leading words. The time-span and
// reception-time labels describe the selected channel's table, as the chart and the
// counter do.
class RecordView {
public:
    struct Controls {
        ChannelGrid* grid;
        BottomBar* bottomBar;
        ChartFrame* chartFrame;
        QLabel* timeSpan;   // Label3
        QLabel* receivedAt; // Label10
    };

    RecordView(const TelemetryStore& store, const LimitSet& limits, Controls controls);
    ~RecordView();

    int SelectedChannel() const { return selectedChannel_; }
    // The record number on view: the scroll bar's position, also while its thumb is dragged.
    int RecordOnView() const;

    // A click on Option1(c): highlights the channel, captions the frame, sets the scroll
    // range to the channel's table, shows the record on view and draws the chart.
    void SelectChannel(int channel);
    void ShowRecord(int n);
    // The scroll handler, for every move of the scroll bar, also while the thumb is dragged.
    void HScroll1_Change() { ScrollTo(RecordOnView()); }
    void ScrollTo(int n);
    // After every loaded recording: channel 5 selected, the record on view shown.
    void AfterFile();
    // After live records arrived: the selected channel stays; the range, the values and the
    // chart follow the newest record when the last one was on view, else stay put.
    void FollowNewRecords();
    // A click on Check1: the selected channel's chart again, as bars or as a line, zoomed
    // as it was.
    void Check1_Click();

    // The selected channel's limits on the chart.
    const ChartLimitLines& LimitLines() const { return *limitLines_; }

    // The user's decimal separator, for number texts (the one every window uses).
    static char DecimalSeparator();

private:
    void ShowCounter(int n);
    void ShowTimestamps(int n);
    void ShowTableLabels(int n);
    // keepView: the records on view stay (the check box), else the whole table shows.
    void DrawChart(bool keepView = false);
    // The verdict on channel's value in record n of its table, against the record before.
    LimitVerdict Judge(int channel, int n) const;

    const TelemetryStore& store_;
    const LimitSet& limits_;
    Controls controls_;
    std::unique_ptr<ChartLimitLines> limitLines_;
    int selectedChannel_ = 0;
    // Of the selected channel's table when last charted; none before the first chart.
    std::optional<std::uint64_t> chartGeneration_;
};

} // namespace velkor::ui
