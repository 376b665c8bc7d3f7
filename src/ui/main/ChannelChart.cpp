#include "ui/main/ChannelChart.h"

#include "model/NumberText.h"
#include "ui/common/CoreText.h"
#include "ui/common/ValueTicker.h"
#include "ui/common/WindowLook.h"
#include "ui/main/RecordTicker.h"

#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace velkor::ui {
namespace {

constexpr int kThinningAbove = 100;
constexpr int kLabelsWanted = 50;
// The chart's pen widths are given in twips: a line of 30 is two pixels wide, a bar
// outline of 1 the thinnest line there is.
constexpr float kBarPenWidth = 1.0F;
constexpr float kLinePenWidth = 30.0F;
constexpr double kLinePixels = 2.0;
constexpr double kBarWidth = 0.7; // of one record's slot
constexpr int kRightMargin = 30;  // pixels

QColor SeriesColour() {
    return {47, 94, 160};
}
QColor MarkerColour() {
    return {230, 120, 0};
}

} // namespace

ChannelChart::ChannelChart(QWidget* parent)
    : QCustomPlot(parent) {
    setObjectName("MSChart1");
    setToolTip("graphical value");
    setBackground(WindowLook::WindowGrey());
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phFastPolylines, true);
    // A replot is painted with the window's next paint, together with the value boxes and
    // the counter that change with it, rather than in a paint pass of its own.
    setPlottingHint(QCP::phImmediateRefresh, false);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(locale);
    SetUpAxes();
    SetUpPlottables();
    SetUpMarker();
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &ChannelChart::KeepRecordRangeInside);
}

ChannelChart::~ChannelChart() = default;

void ChannelChart::SetUpAxes() {
    const QFont tickFont = WindowLook::ChartTickFont();
    ticker_ = QSharedPointer<RecordTicker>::create(xAxis);
    ticker_->SetLabelFont(tickFont);
    xAxis->setTicker(ticker_);
    xAxis->setTickLabelRotation(-90);
    xAxis->setTickLabelFont(tickFont);
    xAxis->setSubTicks(false);
    xAxis->grid()->setVisible(false);
    yAxis->setTickLabelFont(tickFont);
    yAxis->grid()->setPen(QPen(QColor(215, 215, 215), 0, Qt::DotLine));
    // Plain numbers with grouped digits, never "5.4e+08".
    yAxis->setTicker(QSharedPointer<ValueTicker>::create());
    axisRect()->setBackground(Qt::white);
    // The check box "B" stands over the chart's lower right corner: the plot ends left of
    // it, so that it covers no label.
    axisRect()->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
    axisRect()->setMargins(QMargins(0, 0, kRightMargin, 0));
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    xAxis->setRange(0.5, 1.5);
    yAxis->setRange(0.0, 1.0);
    // Until there is something to measure, the value axis carries no scale.
    yAxis->setTicks(false);
    yAxis->grid()->setVisible(false);
}

void ChannelChart::SetUpPlottables() {
    bars_ = new QCPBars(xAxis, yAxis);
    bars_->setWidthType(QCPBars::wtPlotCoords);
    bars_->setWidth(kBarWidth);
    bars_->setPen(QPen(SeriesColour().darker(130), 0));
    bars_->setBrush(SeriesColour());
    bars_->setAntialiased(false);
    bars_->setAntialiasedFill(false);

    line_ = addGraph(xAxis, yAxis);
    line_->setPen(QPen(SeriesColour(), kLinePixels));
    line_->setLineStyle(QCPGraph::lsLine);
    line_->setAntialiased(true);
    line_->setVisible(false);

    emptyNote_ = new QCPItemText(this);
    emptyNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
    emptyNote_->position->setCoords(0.5, 0.5);
    // Before the first drawing the empty chart says how to begin.
    emptyNote_->setText(kStartHint);
    emptyNote_->setColor(WindowLook::StatusGrey());
    emptyNote_->setFont(WindowLook::DefaultFont());
    emptyNote_->setVisible(true);
}

void ChannelChart::SetUpMarker() {
    // The mark of the record on view moves with every scroll step: on a layer of its own,
    // moving it redraws that layer only, never the thousand bars under it.
    addLayer("marker", layer("main"), QCustomPlot::limAbove);
    markerLayer_ = layer("marker");
    markerLayer_->setMode(QCPLayer::lmBuffered);
    marker_ = new QCPItemRect(this);
    marker_->setLayer(markerLayer_);
    marker_->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
    marker_->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    marker_->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
    marker_->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    QColor fill = MarkerColour();
    fill.setAlpha(60);
    marker_->setPen(QPen(MarkerColour(), 1));
    marker_->setBrush(fill);
    marker_->setSelectable(false);
    marker_->setVisible(false);
}

int ChannelChart::ThinningDivisions(int count) {
    const int quotient = count / kLabelsWanted;
    const int twiceRemainder = 2 * (count % kLabelsWanted);
    if (twiceRemainder > kLabelsWanted || (twiceRemainder == kLabelsWanted && quotient % 2 == 1))
        return quotient + 1;
    return quotient;
}

QString ChannelChart::RowLabelOf(const std::string& rxTime) {
    constexpr std::size_t kFirst = 11; // character 12, counted from 1
    constexpr std::size_t kLength = 8;
    return rxTime.size() > kFirst ? Latin1Text(std::string_view(rxTime).substr(kFirst, kLength)) : QString();
}

void ChannelChart::ApplyThinning(int count) {
    automaticScaling_ = count <= kThinningAbove;
    if (!automaticScaling_) {
        divisionsPerTick_ = ThinningDivisions(count);
        divisionsPerLabel_ = ThinningDivisions(count);
    }
    // Earlier divisions stay in the settings but do not rule while scaling is automatic.
    ticker_->SetDivisions(automaticScaling_ ? 0 : divisionsPerLabel_);
}

void ChannelChart::DrawChannelChart(const TelemetryStore& store, int channel, bool bars,
                                    char decimalSeparator) {
    const RecordTable& table = store.TableOfChannel(channel);
    const int count = table.Count();
    decimalSeparator_ = decimalSeparator;
    const std::string_view unit = ChannelCatalogue::Unit(channel);
    unit_ = Latin1Text(unit).trimmed();

    ApplyThinning(count);
    type_ = bars ? ChartType::Bar2d : ChartType::Line2d;
    penWidth_ = bars ? kBarPenWidth : kLinePenWidth;

    QVector<double> keys(count);
    values_.resize(count);
    labels_.resize(count);
    rxTimes_.resize(count);
    for (int row = 1; row <= count; ++row) {
        const TelemetryRecord* record = table.Record(row);
        const auto i = static_cast<qsizetype>(row - 1);
        keys[i] = row;
        values_[i] = record->Values[static_cast<std::size_t>(channel)];
        labels_[i] = RowLabelOf(record->RxTime);
        rxTimes_[i] = Latin1Text(record->RxTime);
    }
    ticker_->SetLabels(labels_);

    bars_->setVisible(bars);
    line_->setVisible(!bars);
    if (bars) {
        bars_->setData(keys, values_, true);
        line_->data()->clear();
    } else {
        line_->setData(keys, values_, true);
        bars_->data()->clear();
    }
    emptyNote_->setText("no records");
    emptyNote_->setVisible(count == 0);
    // A lone point of a line shows as a dot.
    line_->setScatterStyle(count == 1 ? QCPScatterStyle(QCPScatterStyle::ssDisc, SeriesColour(), 8)
                                      : QCPScatterStyle());
    yAxis->setTicks(count > 0);
    yAxis->grid()->setVisible(count > 0);

    // A new drawing always shows every record, whatever the user zoomed to before.
    xAxis->setRange(FullRange());
    FitValueAxis();
    if (marked_ > count)
        marked_ = 0;
    marker_->setVisible(marked_ != 0);
    replot(QCustomPlot::rpQueuedReplot);
}

void ChannelChart::RedrawKeepingView(const TelemetryStore& store, int channel, bool bars,
                                     char decimalSeparator) {
    const QCPRange shown = xAxis->range();
    DrawChannelChart(store, channel, bars, decimalSeparator);
    // Kept inside the new drawing's records, and the value axis fitted to them.
    xAxis->setRange(shown);
    FitValueAxis();
}

QPair<qsizetype, qsizetype> ChannelChart::VisibleRows() const {
    const auto count = static_cast<qsizetype>(values_.size());
    const QCPRange shown = xAxis->range();
    // Record r stands at key r: the rows from first to last, counted from 0, are in view.
    const auto first = static_cast<qsizetype>(std::max(1.0, std::ceil(shown.lower))) - 1;
    const auto last =
        static_cast<qsizetype>(std::min(static_cast<double>(count), std::floor(shown.upper))) - 1;
    return first <= last ? qMakePair(first, last) : qMakePair(qsizetype{0}, count - 1);
}

void ChannelChart::FitValueAxis() {
    if (values_.isEmpty()) {
        yAxis->setRange(0.0, 1.0);
        return;
    }
    const bool bars = type_ == ChartType::Bar2d;
    // Bars are measured against the whole table, so that their heights compare from one
    // view to the next; a line fits the records in view, where a battery between 7.9 and
    // 8.2 V would look flat on the scale of the whole pass.
    const auto [first, last] = bars ? qMakePair(qsizetype{0}, values_.size() - 1) : VisibleRows();
    const auto [low, high] = std::minmax_element(values_.cbegin() + first, values_.cbegin() + last + 1);
    double lower = *low;
    double upper = *high;
    if (bars) {
        // Bars grow from zero, so zero belongs on the axis.
        lower = std::min(lower, 0.0);
        upper = std::max(upper, 0.0);
    }
    const double span = upper - lower;
    const double pad = span > 0.0 ? span * 0.08 : std::max(1.0, std::abs(upper) * 0.1);
    yAxis->setRange(bars && lower == 0.0 ? 0.0 : lower - pad, bars && upper == 0.0 ? 0.0 : upper + pad);
}

void ChannelChart::MarkRecord(int n) {
    const bool shown = n >= 1 && n <= RowCount();
    marked_ = shown ? n : 0;
    if (shown) {
        marker_->topLeft->setCoords(n - 0.5, 0.0);
        marker_->bottomRight->setCoords(n + 0.5, 1.0);
    }
    if (!shown && !marker_->visible())
        return;
    marker_->setVisible(shown);
    // The mark's own layer can be redrawn alone once the chart has been drawn in full and
    // no full drawing is pending; otherwise the pending one draws the mark as well.
    if (mReplotQueued || mPaintBuffers.isEmpty())
        replot(QCustomPlot::rpQueuedReplot);
    else
        markerLayer_->replot();
}

QCPRange ChannelChart::FullRange() const {
    constexpr int kFewest = 5; // a shorter table stands in the middle of this many slots
    const int count = std::max(1, RowCount());
    const double widen = count < kFewest ? (kFewest - count) / 2.0 : 0.0;
    return {0.5 - widen, count + 0.5 + widen};
}

void ChannelChart::ResetView() {
    xAxis->setRange(FullRange());
    FitValueAxis();
    replot(QCustomPlot::rpQueuedReplot);
}

QString ChannelChart::NoteText() const {
    return emptyNote_->text();
}
bool ChannelChart::NoteShown() const {
    return emptyNote_->visible();
}

void ChannelChart::KeepRecordRangeInside(const QCPRange& range) {
    const double lowest = FullRange().lower;
    const double highest = FullRange().upper;
    constexpr double kNarrowest = 5.0; // records on view at the deepest zoom
    const double full = highest - lowest;
    double size = std::clamp(range.size(), std::min(kNarrowest, full), full);
    double lower = std::clamp(range.center() - size / 2.0, lowest, highest - size);
    const QCPRange kept(lower, lower + size);
    if (kept != range) {
        xAxis->setRange(kept); // comes back here with the range kept
        return;
    }
    if (type_ == ChartType::Line2d)
        FitValueAxis();
}

QVector<double> ChannelChart::TickRecords() const {
    return xAxis->tickVector();
}
QVector<QString> ChannelChart::TickLabels() const {
    return xAxis->tickVectorLabels();
}
int ChannelChart::LabelSpacing() const {
    return ticker_->LabelSpacing();
}

int ChannelChart::RecordAt(const QPointF& position) const {
    if (RowCount() == 0 || !axisRect()->rect().contains(position.toPoint()))
        return 0;
    const auto record = static_cast<int>(std::lround(xAxis->pixelToCoord(position.x())));
    return record >= 1 && record <= RowCount() ? record : 0;
}

QString ChannelChart::PointText(int n) const {
    if (n < 1 || n > RowCount())
        return {};
    QString value = QString::fromStdString(NumberText(RowData(n), decimalSeparator_));
    if (!unit_.isEmpty())
        value += ' ' + unit_;
    const QString received = rxTimes_[n - 1].isEmpty() ? QString("(no reception time)") : rxTimes_[n - 1];
    return QString("Record %1 of %2\n%3\nreceived %4").arg(n).arg(RowCount()).arg(value, received);
}

QString ChannelChart::PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

void ChannelChart::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton)
        return;
    const QString text = PointText(RecordAt(event->position()));
    if (!text.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), PlainToolTip(text), this);
    else
        QToolTip::hideText();
}

void ChannelChart::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position();
    QCustomPlot::mousePressEvent(event);
}

void ChannelChart::mouseReleaseEvent(QMouseEvent* event) {
    QCustomPlot::mouseReleaseEvent(event);
    // A click, not the end of a drag, on a record: that record.
    if (event->button() != Qt::LeftButton || (event->position() - pressedAt_).manhattanLength() > 4)
        return;
    if (const int n = RecordAt(event->position()); n != 0)
        emit RecordClicked(n);
}

void ChannelChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        ResetView();
}

bool ChannelChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Over a point its own text; anywhere else the chart's general tool tip.
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = PointText(RecordAt(help->pos()));
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), PlainToolTip(text), this);
            return true;
        }
    }
    return QCustomPlot::event(event);
}

} // namespace velkor::ui
