#pragma once

#include <QTabBar>

#include <vector>

namespace velkor::ui {

// The tab strip of the telemetry pages. A page with a channel in alarm gets a warning
// triangle in its tab's left margin and a dark red caption; the caption's text and the tab's
// size stay as they are, so nothing of the layout moves when an alarm comes or goes.
class AlarmTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit AlarmTabBar(QWidget* parent = nullptr);

    void SetMarked(int index, bool marked);
    bool IsMarked(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintMark(QPainter& painter, int index) const;
    std::vector<bool> marked_;
};

} // namespace velkor::ui
