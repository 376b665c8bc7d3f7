#pragma once

#include <QTabWidget>

#include <array>

class QTabBar;

namespace velkor::ui {

class AlarmTabBar;

// SSTab1: the three pages "Telemetry 0", "Telemetry 1" and "debug". The layout places the
// controls of a page from the tab control's own top-left corner, tab strip included; Place
// turns such a place into one on the page, whatever height this style gives the strip.
class TelemetryTabs : public QTabWidget {
    Q_OBJECT

public:
    enum Page { Telemetry0 = 0, Telemetry1 = 1, Debug = 2 };

    explicit TelemetryTabs(QWidget* parent);

    QWidget* PageWidget(Page page) const { return pages_[static_cast<std::size_t>(page)]; }
    // Puts child on page at a place (pixels, see TwipsRect) measured from the tab control's
    // top-left corner.
    void Place(QWidget* child, Page page, const QRect& placeInTab) const;
    // Where the pages lie in the tab control, in pixels.
    QRect PageArea() const;
    QPoint PageOrigin() const { return PageArea().topLeft(); }
    // The page's tab shows a warning mark while a channel on it is in alarm; the caption stays.
    void MarkAlarm(Page page, bool alarm);
    bool AlarmMarked(Page page) const;

private:
    std::array<QWidget*, 3> pages_{};
    AlarmTabBar* tabBar_ = nullptr;
};

} // namespace velkor::ui
