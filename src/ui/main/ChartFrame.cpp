/*
 * Builds the group box around the channel chart and places everything in twips: the frame on the
 * client area, and the chart and the bars-or-line check box inside the frame.
 */
#include "ui/main/ChartFrame.h"

#include "ui/common/Twips.h"
#include "ui/common/WindowLook.h"
#include "ui/main/ChannelChart.h"

#include <QCheckBox>
#include <QGroupBox>

namespace velkor::ui {

ChartFrame::ChartFrame(QWidget* clientArea)
    : frame_(new QGroupBox(clientArea))
    , chart_(new ChannelChart(frame_))
    , check1_(new QCheckBox("B", frame_)) {
    frame_->setObjectName("Frame1");
    frame_->setGeometry(TwipsRect(120, 4920, 10575, 4695));
    frame_->setFont(WindowLook::FrameCaptionFont());

    chart_->setGeometry(TwipsRect(120, 240, 10335, 4335));
    chart_->setFont(WindowLook::DefaultFont());

    check1_->setObjectName("Check1");
    check1_->setGeometry(TwipsRect(10080, 4320, 375, 255));
    check1_->setFont(WindowLook::DefaultFont());
    // The box is only 25 pixels wide: a narrow gap keeps its "B" whole.
    check1_->setStyleSheet("QCheckBox { spacing: 2px; }");
    // Ticked at start, so the chart begins as bars.
    check1_->setChecked(true);
    check1_->setToolTip("Bars when ticked, a line when not");
    WindowLook::SetBackground(check1_, WindowLook::WindowGrey());
    check1_->setAutoFillBackground(true);
    // The check box spans 10080–10455 by 4320–4575, which lies inside the chart's area of
    // 120–10455 by 240–4575. Raising it and filling its background keep the box on top of the
    // chart and opaque.
    check1_->raise();
}

} // namespace velkor::ui
