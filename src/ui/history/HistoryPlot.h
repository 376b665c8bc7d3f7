#pragma once

#include "archive/ChartSeries.h"
#include "limits/LimitSet.h"
#include "ui/history/HistorySpan.h"

#include <qcustomplot.h>

#include <QString>

#include <cstdint>
#include <optional>

#include <vector>

class QTimer;

namespace velkor::ui {

// One channel as the History plot draws it: the archive's answer for the range on view.
struct HistoryTrace {
    int channel = 0;
    ChartSeries data;
};

// The History window's chart: up to four channels on one UTC time axis, one value axis per
// unit (the first on the left, the others on the right), each channel in its own colour and
// line style with a legend entry, its axis in the same colour. A silence of more than kGapSeconds is drawn as
// a break, a point alone between two breaks as a dot, and a point timed by the satellite's clock inside a
// ring. The channels' warning and alarm bounds are dashed lines on their axis. The wheel zooms and dragging
// pans the time axis; the window then asks the archive again for the new range.
class HistoryPlot : public QCustomPlot {
    Q_OBJECT

public:
    // A few beacon periods: beacons within a pass come well inside it, passes an orbit apart.
    static constexpr std::int64_t kGapSeconds = 300;

    explicit HistoryPlot(QWidget* parent = nullptr);

    // Draws these traces over span; the drawing reaches the screen with the next repaint.
    void Show(const std::vector<HistoryTrace>& traces, const HistorySpan& span, const LimitSet& limits,
              char decimalSeparator);
    // The cursor: a vertical line at a time (an alarm chosen in the list), or none.
    void SetCursor(std::optional<std::int64_t> time);
    std::optional<std::int64_t> CursorTime() const { return cursorTime_; }
    // The time axis over span, with the traces already drawn: no new query.
    void MoveSpan(const HistorySpan& span);
    // A message instead of a drawing: no channel picked, no archive, a failed query.
    void ShowNote(const QString& text);

    // The range on view, whole seconds: what a zoom or pan asks the archive for.
    HistorySpan Span() const;
    // The pixel columns the time axis spans: what the archive decimates to.
    int Columns() const;

    // What the tests look at.
    const std::vector<HistoryTrace>& Traces() const { return traces_; }
    QCPGraph* Line(int trace) const { return parts_.at(static_cast<std::size_t>(trace)).line; }
    QCPGraph* Lone(int trace) const { return parts_.at(static_cast<std::size_t>(trace)).lone; }
    QCPGraph* Clock(int trace) const { return parts_.at(static_cast<std::size_t>(trace)).clock; }
    QCPAxis* ValueAxis(int trace) const { return Line(trace)->valueAxis(); }
    // The dashed bound lines of a trace: (value, alarm?) pairs.
    std::vector<std::pair<double, bool>> LimitLines(int trace) const;
    QString NoteText() const;
    // The hover text of point index of a trace: UTC time, value with unit, receptions.
    QString PointText(int trace, int index) const;
    // The hover text of the point nearest pos (within a few pixels), or the empty text.
    QString HoverText(const QPoint& pos) const;

    // The colour and line style of a trace, its legend entry and (the first trace of a unit)
    // its value axis.
    static QColor TraceColour(int trace);
    static Qt::PenStyle TraceStyle(int trace);

signals:
    void SpanRequested(const HistorySpan& span);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TraceParts {
        QCPGraph* line = nullptr;
        QCPGraph* lone = nullptr;
        QCPGraph* clock = nullptr;
        std::vector<QCPItemStraightLine*> limits;
        std::vector<std::pair<double, bool>> limitValues;
    };

    void Clear();
    QCPAxis* AxisForUnit(const QString& unit, int trace, std::vector<QString>& units);
    static void PaintAxis(QCPAxis* axis, const QColor& colour);
    void AddTrace(int index, const HistoryTrace& trace, QCPAxis* axis);
    void AddLimitLines(TraceParts& parts, int trace, const ChannelLimit& limit, QCPAxis* axis);
    void ScaleValueAxes();
    QString WrappedNote(const QString& text) const;
    void RangeMoved();

    std::vector<HistoryTrace> traces_;
    std::vector<TraceParts> parts_;
    std::vector<QCPAxis*> extraAxes_;
    QCPItemText* note_ = nullptr;
    QCPItemLine* cursor_ = nullptr; // top to bottom of the plot
    std::optional<std::int64_t> cursorTime_;
    QString noteText_; // as given, before it was broken into lines
    QTimer* requery_ = nullptr;
    bool settingRange_ = false;
    char decimalSeparator_ = '.';
};

} // namespace velkor::ui
