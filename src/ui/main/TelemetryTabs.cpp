/*
 * Builds a tab control of three pages behind a tab bar that can mark alarms. PageArea asks the
 * current style where page contents lie, so Place can turn positions measured from the tab
 * control's corner into page coordinates.
 */
#include "ui/main/TelemetryTabs.h"

#include "ui/common/Twips.h"
#include "ui/main/AlarmTabBar.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace velkor::ui {

TelemetryTabs::TelemetryTabs(QWidget* parent)
    : QTabWidget(parent)
    , tabBar_(new AlarmTabBar(this)) {
    setTabBar(tabBar_);
    setObjectName("SSTab1");
    setGeometry(TwipsRect(120, 120, 10575, 4335));
    setUsesScrollButtons(false);
    const char* captions[] = {"Telemetry 0", "Telemetry 1", "debug"};
    // pages_ and captions both hold three entries, one per Page value.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        pages_[i] = new QWidget;
        pages_[i]->setObjectName(QString("SSTab1Page%1").arg(i));
        addTab(pages_[i], captions[i]);
    }
    setCurrentIndex(Telemetry0);
}

QRect TelemetryTabs::PageArea() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    // The rectangle is the whole control in its own coordinates, so the result is measured from
    // its top-left corner.
    option.rect = QRect(QPoint(0, 0), size());
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
}

void TelemetryTabs::MarkAlarm(Page page, bool alarm) {
    tabBar_->SetMarked(page, alarm);
}

bool TelemetryTabs::AlarmMarked(Page page) const {
    return tabBar_->IsMarked(page);
}

void TelemetryTabs::Place(QWidget* child, Page page, const QRect& placeInTab) const {
    child->setParent(PageWidget(page));
    // With a page origin of (4, 30), a place at (100, 80) puts the child at (96, 50) on the page.
    child->setGeometry(placeInTab.translated(-PageOrigin()));
}

} // namespace velkor::ui
