/*
 * Draws channel traces over a UTC time range, with a value axis per unit, limit lines, a centred
 * note and a vertical cursor. Show rebuilds everything from the given traces: each becomes three
 * graphs (the line with gaps broken, lone points as discs, and rings on satellite-clock times),
 * kept in parts_ in trace order, so parts_[i] belongs to traces_[i], as ScaleValueAxes and
 * HoverText assume. A drag or zoom of the time axis emits SpanRequested through a zero-delay
 * timer; Show and MoveSpan set the range under settingRange_, so they never request a span.
 * ShowNote clears the traces and hides the axes.
 */
#include "ui/history/HistoryPlot.h"

#include "model/ChannelCatalogue.h"
#include "model/DateTimeText.h"
#include "model/NumberText.h"
#include "ui/common/CoreText.h"
#include "ui/common/ValueTicker.h"
#include "ui/history/HistoryChannelPicker.h"
#include "ui/history/UtcTimeTicker.h"

#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace velkor::ui {
namespace {

// Compared squared with the squared pixel distance in HoverText.
constexpr double kHoverPixels = 8.0;
// QCustomPlot does not draw a line through a NaN value, so a NaN point breaks the line there.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString UnitKey(int channel) {
    return Latin1Text(ChannelCatalogue::Unit(channel)).trimmed();
}

} // namespace

HistoryPlot::HistoryPlot(QWidget* parent)
    : QCustomPlot(parent) {
    setObjectName("HistoryPlot");
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phFastPolylines, true);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(locale);
    xAxis->setTicker(QSharedPointer<UtcTimeTicker>::create(xAxis));
    xAxis->setLabel("UTC");
    yAxis->setTicker(QSharedPointer<ValueTicker>::create());
    yAxis2->setTicker(QSharedPointer<ValueTicker>::create());
    yAxis->grid()->setPen(QPen(QColor(215, 215, 215), 0, Qt::DotLine));
    xAxis->grid()->setPen(QPen(QColor(215, 215, 215), 0, Qt::DotLine));
    // Drag and zoom move only the time axis; the value axes keep the ranges ScaleValueAxes gave
    // them.
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeZoomAxes(xAxis, nullptr);
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The legend stands in a row of its own above the plot: inside, it would hide a pass.
    legend->setVisible(true);
    axisRect()->insetLayout()->take(legend);
    axisRect()->insetLayout()->simplify();
    // Its entries stay together on the left: the empty element beside it takes the width.
    auto* legendRow = new QCPLayoutGrid;
    // The new row 0 pushes the axis rect down to row 1, and the tiny stretch factor keeps the
    // legend row at its minimum height.
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, legendRow);
    plotLayout()->setRowStretchFactor(0, 0.001);
    legendRow->addElement(0, 0, legend);
    legendRow->addElement(0, 1, new QCPLayoutElement(this));
    legendRow->setColumnStretchFactors({0.001, 1.0});
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // With entries filled column by column, a wrap of 3 puts three entries in each legend row
    // before starting the next row.
    legend->setWrap(3);
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    legend->setMargins(QMargins(4, 2, 4, 0));
    legend->setIconSize(44, 14); // long enough to show a dash-dot

    note_ = new QCPItemText(this);
    // Ratio coordinates of (0.5, 0.5) centre the note in the axis rect whatever the axis ranges
    // are.
    note_->position->setType(QCPItemPosition::ptAxisRectRatio);
    note_->position->setCoords(0.5, 0.5);
    note_->setColor(QColor(90, 90, 90));

    cursor_ = new QCPItemLine(this);
    cursor_->setClipAxisRect(axisRect());
    // The cursor's y ends are ratios 0 and 1, so it spans the full height; its x is a time, set in
    // SetCursor.
    cursor_->start->setTypeY(QCPItemPosition::ptAxisRectRatio);
    cursor_->end->setTypeY(QCPItemPosition::ptAxisRectRatio);
    cursor_->setPen(QPen(QColor(40, 40, 40), 1.5));
    cursor_->setSelectable(false);
    cursor_->setVisible(false);

    // A wheel turn or a drag moves the range many times per event-loop turn: the archive is
    // asked once, for where it ended.
    requery_ = new QTimer(this);
    requery_->setSingleShot(true);
    requery_->setInterval(0);
    // Span() is read when the timer fires, so only the range at the end of the burst is asked for.
    connect(requery_, &QTimer::timeout, this, [this] { emit SpanRequested(Span()); });
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &HistoryPlot::RangeMoved);
    ShowNote("Pick up to four channels on the left");
}

QColor HistoryPlot::TraceColour(int trace) {
    // Blue, vermillion, bluish green and reddish purple: told apart with any colour vision.
    // The last three are darkened from their usual shades until their axis labels read on the
    // white plot at 4.5:1 or better.
    static const QColor colours[] = {QColor(0x00, 0x72, 0xB2), QColor(0xC3, 0x56, 0x00),
                                     QColor(0x00, 0x87, 0x62), QColor(0xA3, 0x60, 0x85)};
    // Indices wrap: trace 5 takes the colour of trace 1.
    return colours[static_cast<std::size_t>(trace) % std::size(colours)];
}

Qt::PenStyle HistoryPlot::TraceStyle(int trace) {
    // And a line style each, for a print in grey or eyes that see no colour at all.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
    return styles[static_cast<std::size_t>(trace) % std::size(styles)];
}

void HistoryPlot::PaintAxis(QCPAxis* axis, const QColor& colour) {
    axis->setBasePen(QPen(colour, 1.5));
    axis->setTickPen(QPen(colour, 1.5));
    axis->setSubTickPen(QPen(colour));
    axis->setTickLabelColor(colour);
    axis->setLabelColor(colour);
}

void HistoryPlot::RangeMoved() {
    // Ranges set by Show and MoveSpan are not sent back as requests.
    if (!settingRange_)
        requery_->start();
}

HistorySpan HistoryPlot::Span() const {
    const QCPRange range = xAxis->range();
    const auto from = static_cast<std::int64_t>(std::floor(range.lower));
    const auto to = static_cast<std::int64_t>(std::ceil(range.upper));
    // The range is widened to whole seconds and is at least one second long: 100.4 to 100.6 gives
    // 100 to 101, and 100.0 to 100.0 gives 100 to 101.
    return {from, std::max(to, from + 1)};
}

int HistoryPlot::Columns() const {
    // At least 1 even before the layout has given the axis rect a size.
    return std::max(1, axisRect()->width());
}

void HistoryPlot::Clear() {
    // Limit lines are items, not graphs, so clearGraphs would leave them; each is removed here.
    for (TraceParts& parts : parts_) {
        for (QCPItemStraightLine* line : parts.limits)
            removeItem(line);
    }
    parts_.clear();
    clearGraphs();
    // Extra axes are removed rather than hidden, so the next Show creates them anew.
    for (QCPAxis* axis : extraAxes_)
        axisRect()->removeAxis(axis);
    extraAxes_.clear();
    yAxis2->setVisible(false);
    yAxis->setLabel(QString());
    yAxis2->setLabel(QString());
    PaintAxis(yAxis, Qt::black);
    PaintAxis(yAxis2, Qt::black);
    traces_.clear();
}

void HistoryPlot::SetCursor(std::optional<std::int64_t> time) {
    cursorTime_ = time;
    // The queued replot lets several changes in one event-loop turn share a single redraw.
    cursor_->setVisible(time.has_value());
    if (time) {
        const auto x = static_cast<double>(*time);
        cursor_->start->setCoords(x, 0.0);
        cursor_->end->setCoords(x, 1.0);
    }
    replot(rpQueuedReplot);
}

void HistoryPlot::MoveSpan(const HistorySpan& span) {
    settingRange_ = true;
    xAxis->setRange(static_cast<double>(span.from), static_cast<double>(span.to));
    settingRange_ = false;
    replot(rpQueuedReplot);
}

void HistoryPlot::ShowNote(const QString& text) {
    Clear();
    SetCursor(std::nullopt);
    noteText_ = text;
    // A note is all there is: no scale to read.
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setVisible(false);
        axis->grid()->setVisible(false);
    }
    note_->setText(WrappedNote(text));
    // An empty text hides the note, but the axes stay hidden until the next Show.
    note_->setVisible(!text.isEmpty());
    replot(rpQueuedReplot);
}

QString HistoryPlot::WrappedNote(const QString& text) const {
    // Long notes (an archive's path and what is wrong with it) break between words to fit.
    const QFontMetrics metrics(note_->font());
    // Leaves a 40-pixel margin on each side, but never narrower than 200 pixels.
    const int width = std::max(200, this->width() - 80);
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word wider than the width alone stays whole on its own line, and the first word never
        // causes a break.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

QString HistoryPlot::NoteText() const {
    // After Show hides the note, this returns empty even though noteText_ keeps the old text.
    return note_->visible() ? noteText_ : QString();
}

QCPAxis* HistoryPlot::AxisForUnit(const QString& unit, int trace, std::vector<QString>& units) {
    const auto known = std::find(units.begin(), units.end(), unit);
    // An unknown unit gets the next index: with units {"mV", "mA"}, a new "°C" gets index 2, the
    // first extra axis.
    const std::size_t index = static_cast<std::size_t>(known - units.begin());
    const bool shared = known != units.end();
    if (!shared)
        units.push_back(unit);
    QCPAxis* axis = nullptr;
    if (index == 0) {
        axis = yAxis;
    } else if (index == 1) {
        axis = yAxis2;
    } else if (index - 2 < extraAxes_.size()) {
        axis = extraAxes_[index - 2];
    } else {
        axis = axisRect()->addAxis(QCPAxis::atRight);
        axis->setTicker(QSharedPointer<ValueTicker>::create());
        extraAxes_.push_back(axis);
    }
    axis->setVisible(true);
    axis->setTickLabels(true);
    // Channels with an empty unit share one axis, labelled "(no unit)".
    axis->setLabel(unit.isEmpty() ? QStringLiteral("(no unit)") : unit);
    // An axis takes the colour of its first channel; a second of the same unit shares it.
    if (!shared)
        PaintAxis(axis, TraceColour(trace));
    return axis;
}

void HistoryPlot::Show(const std::vector<HistoryTrace>& traces, const HistorySpan& span,
                       const LimitSet& limits, char decimalSeparator) {
    Clear();
    decimalSeparator_ = decimalSeparator;
    traces_ = traces;
    note_->setVisible(false);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setVisible(true);
        axis->grid()->setVisible(true);
    }
    std::vector<QString> units;
    for (std::size_t i = 0; i < traces_.size(); ++i) {
        // AddTrace appends to parts_, so parts_.back() on the next line is this trace's parts.
        QCPAxis* axis = AxisForUnit(UnitKey(traces_[i].channel), static_cast<int>(i), units);
        AddTrace(static_cast<int>(i), traces_[i], axis);
        AddLimitLines(parts_.back(), static_cast<int>(i), limits.For(traces_[i].channel), axis);
    }
    // One legend entry, after the channels, tells what a ring means.
    const auto clocked = std::find_if(parts_.begin(), parts_.end(), [](const TraceParts& parts) {
        return !parts.clock->data()->isEmpty();
    });
    if (clocked != parts_.end()) {
        clocked->clock->setName("time from the satellite's clock");
        clocked->clock->addToLegend();
    }
    settingRange_ = true;
    // Under settingRange_, showing a span does not request it again, which would start a query
    // loop.
    xAxis->setRange(static_cast<double>(span.from), static_cast<double>(span.to));
    settingRange_ = false;
    ScaleValueAxes();
    std::int64_t beacons = 0;
    for (const HistoryTrace& trace : traces_)
        beacons += trace.data.beaconsInRange;
    // The note is laid over the drawn axes rather than through ShowNote, which would clear the
    // traces.
    if (!traces_.empty() && beacons == 0) {
        noteText_ = "No beacons of these channels in this range";
        note_->setText(noteText_);
        note_->setVisible(true);
    }
    replot(rpQueuedReplot);
}

void HistoryPlot::AddTrace(int index, const HistoryTrace& trace, QCPAxis* axis) {
    const QColor colour = TraceColour(index);
    TraceParts parts;
    parts.line = addGraph(xAxis, axis);
    parts.line->setName(HistoryChannelPicker::Label(trace.channel));
    parts.line->setPen(QPen(colour, 1.8, TraceStyle(index)));
    parts.lone = addGraph(xAxis, axis);
    parts.lone->setLineStyle(QCPGraph::lsNone);
    parts.lone->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, 4));
    parts.lone->removeFromLegend();
    parts.clock = addGraph(xAxis, axis);
    parts.clock->setLineStyle(QCPGraph::lsNone);
    parts.clock->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(colour.darker(150), 1.5), Qt::white, 8));
    parts.clock->removeFromLegend();

    const ChartSeries& data = trace.data;
    const std::size_t n = data.times.size();
    QVector<QCPGraphData> line;
    QVector<QCPGraphData> lone;
    QVector<QCPGraphData> clock;
    // The extra eighth leaves room for the NaN break points.
    line.reserve(static_cast<qsizetype>(n + n / 8));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(data.times[i]);
        // With times 100, 110 and 500 and a gap limit of at least 10 but under 390, a NaN goes in
        // at 300, and 500, with a break before it and no point after, becomes a lone disc.
        const bool breakBefore = i == 0 || data.times[i] - data.times[i - 1] > kGapSeconds;
        const bool breakAfter = i + 1 == n || data.times[i + 1] - data.times[i] > kGapSeconds;
        if (i > 0 && breakBefore) {
            // A NaN between two points is where the line stops: the silence is not bridged.
            line.push_back({(static_cast<double>(data.times[i - 1]) + t) / 2.0, kNaN});
        }
        line.push_back({t, data.values[i]});
        // A point with a break on both sides has no segment, so only the disc shows it.
        if (breakBefore && breakAfter)
            lone.push_back({t, data.values[i]});
        if (data.timeSources[i] == BeaconTimeSource::ObcClock)
            clock.push_back({t, data.values[i]});
    }
    // Passing true declares the data already sorted by time; the NaN midpoints keep that order.
    parts.line->data()->set(line, true);
    parts.lone->data()->set(lone, true);
    parts.clock->data()->set(clock, true);
    parts_.push_back(std::move(parts));
}

void HistoryPlot::AddLimitLines(TraceParts& parts, int trace, const ChannelLimit& limit, QCPAxis* axis) {
    const auto add = [&](const std::optional<double>& bound, bool alarm) {
        if (!bound)
            return;
        auto* line = new QCPItemStraightLine(this);
        line->setClipAxisRect(axisRect());
        line->point1->setAxes(xAxis, axis);
        line->point2->setAxes(xAxis, axis);
        // A straight line through x 0 and 1 at the bound runs across any time range as a
        // horizontal line.
        line->point1->setCoords(0, *bound);
        line->point2->setCoords(1, *bound);
        // Alarm bounds are thicker and dashed, warning bounds thin and dotted, in the trace's
        // colour.
        QPen pen(TraceColour(trace), alarm ? 2.0 : 1.0, alarm ? Qt::DashLine : Qt::DotLine);
        line->setPen(pen);
        line->setSelectable(false);
        parts.limits.push_back(line);
        // Kept in the order warning low, warning high, alarm low, alarm high, for LimitLines.
        parts.limitValues.emplace_back(*bound, alarm);
    };
    if (limit.warning) {
        add(limit.warning->low, false);
        add(limit.warning->high, false);
    }
    if (limit.alarm) {
        add(limit.alarm->low, true);
        add(limit.alarm->high, true);
    }
}

std::vector<std::pair<double, bool>> HistoryPlot::LimitLines(int trace) const {
    // at() throws for a trace index outside parts_.
    return parts_.at(static_cast<std::size_t>(trace)).limitValues;
}

// Only trace values set the ranges, so a limit line outside a trace's values is off the plot.
void HistoryPlot::ScaleValueAxes() {
    std::vector<QCPAxis*> axes{yAxis, yAxis2};
    axes.insert(axes.end(), extraAxes_.begin(), extraAxes_.end());
    for (QCPAxis* axis : axes) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const HistoryTrace& trace : traces_) {
            // The trace's position in traces_ is also its index in parts_.
            const std::size_t i = static_cast<std::size_t>(&trace - traces_.data());
            if (parts_[i].line->valueAxis() != axis)
                continue;
            for (const double value : trace.data.values) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        // No trace on this axis leaves low at infinity, and the axis gets 0 to 1.
        if (low > high) {
            axis->setRange(0.0, 1.0);
            continue;
        }
        // Values from 10 to 60 pad by 3, giving 7 to 63; a single value 200 pads by 10, giving 190
        // to 210; a single 0 pads by 1.
        const double pad = high > low ? (high - low) * 0.06 : std::max(1.0, std::abs(high) * 0.05);
        axis->setRange(low - pad, high + pad);
    }
}

QString HistoryPlot::PointText(int trace, int index) const {
    // An out-of-range trace or index, including the -1 from HoverText, gives empty text, which
    // hides the tooltip.
    if (trace < 0 || trace >= static_cast<int>(traces_.size()))
        return {};
    const HistoryTrace& shown = traces_[static_cast<std::size_t>(trace)];
    if (index < 0 || index >= static_cast<int>(shown.data.times.size()))
        return {};
    const auto i = static_cast<std::size_t>(index);
    const QString unit = Latin1Text(ChannelCatalogue::Unit(shown.channel)).trimmed();
    QString value = QString::fromStdString(NumberText(shown.data.values[i], decimalSeparator_));
    if (!unit.isEmpty())
        value += " " + unit;
    const int receptions = shown.data.receptions[i];
    QString text = QString("%1 UTC\n%2: %3\n%4 %5")
                       .arg(QString::fromStdString(UtcDateTimeText(shown.data.times[i])),
                            Latin1Text(ChannelCatalogue::Caption(shown.channel)), value)
                       .arg(receptions)
                       .arg(QString::fromLatin1(receptions == 1 ? "reception" : "receptions"));
    if (shown.data.timeSources[i] == BeaconTimeSource::ObcClock)
        text += "\ntime from the satellite's clock (no reception time)";
    return text;
}

QString HistoryPlot::HoverText(const QPoint& pos) const {
    // Starting at the squared radius keeps only points within kHoverPixels.
    double best = kHoverPixels * kHoverPixels;
    int bestTrace = -1;
    int bestIndex = -1;
    for (std::size_t t = 0; t < traces_.size(); ++t) {
        const ChartSeries& data = traces_[t].data;
        QCPAxis* axis = parts_[t].line->valueAxis();
        // Only the points near the mouse's time can be near the mouse.
        const double t0 = xAxis->pixelToCoord(pos.x() - kHoverPixels);
        const double t1 = xAxis->pixelToCoord(pos.x() + kHoverPixels);
        auto first =
            std::lower_bound(data.times.begin(), data.times.end(), static_cast<std::int64_t>(std::floor(t0)));
        for (auto it = first; it != data.times.end() && static_cast<double>(*it) <= t1; ++it) {
            const auto i = static_cast<std::size_t>(it - data.times.begin());
            const double dx = xAxis->coordToPixel(static_cast<double>(*it)) - pos.x();
            const double dy = axis->coordToPixel(data.values[i]) - pos.y();
            // With <=, a later trace at an equal distance wins.
            if (dx * dx + dy * dy <= best) {
                best = dx * dx + dy * dy;
                bestTrace = static_cast<int>(t);
                bestIndex = static_cast<int>(i);
            }
        }
    }
    return PointText(bestTrace, bestIndex);
}

void HistoryPlot::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    // The wrapping width depends on the widget width, so the note is wrapped again.
    if (note_->visible())
        note_->setText(WrappedNote(noteText_));
}

void HistoryPlot::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    // No tooltip while a button is held, as during a drag.
    if (event->buttons() != Qt::NoButton)
        return;
    const QString text = HoverText(event->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

} // namespace velkor::ui
