/*
 * Runs MinMaxDecimate's per-column choice over points fed in chart order. AddRun folds a single
 * beacon or a whole run into the open column, and a run in a new column closes the old one. Close
 * appends the open column's distinct points to kept_.
 */
#include "archive/ColumnDecimator.h"

#include "model/MinMaxDecimation.h"

#include <algorithm>

namespace velkor {

ColumnDecimator::ColumnDecimator(std::int64_t from, std::int64_t to, int columns)
    : from_(from)
    , to_(to)
    , columns_(columns) {}

int ColumnDecimator::Column(std::int64_t time) const {
    return MinMaxColumn(time, from_, to_, columns_);
}

void ColumnDecimator::AddRun(const ChartPoint& first, const ChartPoint& low, const ChartPoint& high,
                             const ChartPoint& last) {
    const int column = Column(first.mark.time);
    // A run's column is taken from its first beacon's time alone; the other three points are not
    // checked.
    if (!open_ || column != column_) {
        Close();
        open_ = true;
        column_ = column;
        first_ = first;
        low_ = low;
        high_ = high;
        last_ = last;
        return;
    }
    // Strict comparisons keep the earlier point of equal values, since the runs come in chart
    // order.
    if (low.value < low_.value)
        low_ = low;
    if (high.value > high_.value)
        high_ = high;
    last_ = last;
}

void ColumnDecimator::Close() {
    if (!open_)
        return;
    const auto begin = kept_.size();
    for (const ChartPoint* point : {&first_, &low_, &high_, &last_}) {
        // Only this column's points are searched, so a lone beacon given as all four points is
        // kept once.
        const bool seen = std::any_of(kept_.begin() + static_cast<std::ptrdiff_t>(begin), kept_.end(),
                                      [&](const ChartPoint& kept) { return kept.mark.id == point->mark.id; });
        if (!seen)
            kept_.push_back(*point);
    }
    open_ = false;
}

std::vector<ChartPoint> ColumnDecimator::Finish() {
    Close();
    return std::move(kept_);
}

} // namespace velkor
