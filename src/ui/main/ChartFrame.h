#pragma once

class QCheckBox;
class QGroupBox;
class QWidget;

namespace velkor::ui {

class ChannelChart;

// Frame1 around the chart: its caption names the selected channel; the chart MSChart1
// fills it, and the check box Check1 ("B": bars or a line) stands over the chart's lower
// right corner.
class ChartFrame {
public:
    explicit ChartFrame(QWidget* clientArea);

    QGroupBox* Frame() const { return frame_; }
    ChannelChart* Chart() const { return chart_; }
    QCheckBox* BarsCheckBox() const { return check1_; }

private:
    QGroupBox* frame_;
    ChannelChart* chart_;
    QCheckBox* check1_;
};

} // namespace velkor::ui
