#include "ui/main/BottomBar.h"

#include "ui/common/StatusLine.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowLook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace velkor::ui {
namespace {

template <typename Line = QLineEdit>
Line* MakeReadOnlyLine(QWidget* parent, const char* name, const QRect& place) {
    auto* line = new Line(parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    line->setFrame(false);
    line->setGeometry(place);
    WindowLook::SetBackground(line, WindowLook::WindowGrey());
    return line;
}

} // namespace

BottomBar::BottomBar(QWidget* clientArea)
    : command1_(new QPushButton("S", clientArea))
    , text4_(MakeReadOnlyLine<ui::StatusLine>(clientArea, "Text4", TwipsRect(720, 9720, 7215, 285)))
    , text2_(MakeReadOnlyLine(clientArea, "Text2", TwipsRect(8280, 9720, 1095, 285)))
    , hscroll1_(new QScrollBar(Qt::Horizontal, clientArea)) {
    command1_->setObjectName("Command1");
    command1_->setGeometry(TwipsRect(120, 9720, 495, 315));
    command1_->setToolTip("Save a picture of the window");

    WindowLook::SetTextColour(text4_, WindowLook::StatusGrey());
    text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    hscroll1_->setObjectName("HScroll1");
    hscroll1_->setGeometry(TwipsRect(9480, 9720, 1215, 375));
    // Only the lower bound is the view's; the upper bound stays the toolkit's own until a
    // channel is selected.
    hscroll1_->setMinimum(1);
    hscroll1_->setValue(1);
    hscroll1_->setSingleStep(1);
    hscroll1_->setPageStep(10); // Page Up and Page Down: ten records
    // Dragging the thumb reports through sliderMoved, its release and every other move
    // through valueChanged: the view follows the thumb live and never shows a step twice.
    hscroll1_->setTracking(false);
}

} // namespace velkor::ui
