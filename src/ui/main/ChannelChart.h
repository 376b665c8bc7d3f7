#pragma once

#include "model/TelemetryStore.h"

#include <qcustomplot.h>

#include <QString>
#include <QVector>

#include <string>

namespace velkor::ui {

class RecordTicker;

// MSChart1: the history of one channel over all records of its table, as bars or as a
// line, one point per record, each labelled with the time of day of its reception.
// Beyond a plain chart: hovering a point tells its record, value and reception time; the
// record on view is marked; the wheel zooms and dragging pans the record axis, and every
// new drawing shows all records again. A line's value axis follows the records in view.
class ChannelChart : public QCustomPlot {
    Q_OBJECT

public:
    enum class ChartType { Bar2d = 1, Line2d = 3 };

    explicit ChannelChart(QWidget* parent = nullptr);
    ~ChannelChart() override;

    // Draws channel c from its own table: bars or a line, thinned labels above 100 records.
    // The drawing reaches the screen with the next repaint (several draws in one handler
    // cost one).
    void DrawChannelChart(const TelemetryStore& store, int channel, bool bars, char decimalSeparator);
    // The same drawing as bars or as a line (the check box "B"): the records on view stay
    // on view, as far as the table still has them.
    void RedrawKeepingView(const TelemetryStore& store, int channel, bool bars, char decimalSeparator);
    // Marks record n (nothing when n is not a record of the drawing); redraws only the mark.
    void MarkRecord(int n);

    // What the last drawing set, in the terms of the chart's settings.
    bool AutomaticScaling() const { return automaticScaling_; }
    int DivisionsPerTick() const { return divisionsPerTick_; }
    int DivisionsPerLabel() const { return divisionsPerLabel_; }
    ChartType Type() const { return type_; }
    float PenWidth() const { return penWidth_; }
    int RowCount() const { return static_cast<int>(values_.size()); }
    double RowData(int row) const { return values_.value(row - 1); }
    QString RowLabel(int row) const { return labels_.value(row - 1); }
    int MarkedRecord() const { return marked_; }
    // The tick positions (record numbers) and labels of the record axis as last drawn.
    QVector<double> TickRecords() const;
    QVector<QString> TickLabels() const;
    int LabelSpacing() const;

    // Record axis thinning above 100 records: count / 50, halves to the even neighbour.
    static int ThinningDivisions(int count);
    // The label of a record: characters 12 to 19 of its reception time (the time of day).
    static QString RowLabelOf(const std::string& rxTime);
    // The hover text of record n; empty when n is not a record of the drawing.
    QString PointText(int n) const;
    // The text over the empty chart before the first drawing.
    static constexpr const char* kStartHint = "File > Open KISS File, or drop .kss files here";
    QString NoteText() const;
    bool NoteShown() const;
    // The records the record axis shows at most (zoomed out): the table, widened to a few
    // records around a very short one.
    QCPRange FullRange() const;
    // Back to the whole table, as a double-click does.
    void ResetView();

signals:
    // A click (no drag) on the plot at record n.
    void RecordClicked(int n);

public:
    // A tool tip that shows text as it is: the toolkit takes a text that looks like markup
    // for rich text, so such a text goes as an escaped paragraph.
    static QString PlainToolTip(const QString& text);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SetUpAxes();
    void SetUpPlottables();
    void SetUpMarker();
    void ApplyThinning(int count);
    // Bars from zero over the whole table; a line over the records in view.
    void FitValueAxis();
    // The first and last row (counted from 0) whose record stands in the record axis's range.
    QPair<qsizetype, qsizetype> VisibleRows() const;
    void KeepRecordRangeInside(const QCPRange& range);
    int RecordAt(const QPointF& position) const;

    QCPBars* bars_ = nullptr;
    QCPGraph* line_ = nullptr;
    QCPItemRect* marker_ = nullptr;
    QCPItemText* emptyNote_ = nullptr;
    QCPLayer* markerLayer_ = nullptr;
    QSharedPointer<RecordTicker> ticker_;

    QVector<double> values_;
    QVector<QString> labels_;
    QVector<QString> rxTimes_;
    QString unit_;
    char decimalSeparator_ = '.';

    bool automaticScaling_ = true;
    int divisionsPerTick_ = 0;
    int divisionsPerLabel_ = 0;
    ChartType type_ = ChartType::Bar2d;
    float penWidth_ = 1.0F;
    int marked_ = 0;
    QPointF pressedAt_;
};

} // namespace velkor::ui
