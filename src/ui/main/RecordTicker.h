#pragma once

#include <qcustomplot.h>

#include <QFont>
#include <QString>
#include <QVector>

namespace velkor::ui {

// The chart's category axis: one category per record (record r at key r), labelled with
// the time of day of its reception. Ticks and labels stand at record 1 and every step-th
// record after it. The step is the chart's division setting while the whole table is on
// view; otherwise (automatic scaling, or a zoomed view) the smallest round step at which
// the upright labels keep clear of each other.
class RecordTicker : public QCPAxisTicker {
public:
    explicit RecordTicker(const QCPAxis* axis);

    void SetLabels(QVector<QString> labels) { labels_ = std::move(labels); }
    // 0: automatic; otherwise a tick and a label at every step-th record on the full view.
    void SetDivisions(int step) { divisions_ = step; }
    void SetLabelFont(const QFont& font);

    // The step used for a view of range.
    int StepFor(const QCPRange& range) const;
    // Distance in pixels that two neighbouring labels need.
    int LabelSpacing() const { return labelSpacing_; }

protected:
    double getTickStep(const QCPRange& range) override { return StepFor(range); }
    int getSubTickCount(double) override { return 0; }
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    int AutomaticStep(const QCPRange& range) const;
    bool ShowsAllRecords(const QCPRange& range) const;

    const QCPAxis* axis_;
    QVector<QString> labels_;
    int divisions_ = 0;
    int labelSpacing_ = 12;
};

} // namespace velkor::ui
