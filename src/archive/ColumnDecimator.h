#pragma once

#include "archive/BeaconTime.h"
#include "archive/ChartBucket.h"

#include <cstdint>
#include <vector>

namespace velkor {

// A beacon that a chart may draw. Known from a chart bucket, only its id and maybe its time
// and value are; read from the beacon itself, all of it.
struct ChartPoint {
    ChartMark mark;
    double value = 0;
    bool read = false; // time, value, time source and receptions are the beacon's
    BeaconTimeSource source = BeaconTimeSource::ObcClock;
    int receptions = 0;
};

// MinMaxDecimate over a stream given in chart order, where a run of beacons that lies inside
// one column may come as its four points instead of all of them: per column the first, the
// lowest, the highest and the last point, of equal values the earlier.
class ColumnDecimator {
public:
    ColumnDecimator(std::int64_t from, std::int64_t to, int columns);

    int Column(std::int64_t time) const;
    // One beacon, after every one given so far.
    void Add(const ChartPoint& point) { AddRun(point, point, point, point); }
    // A run of beacons after every one given so far, all in the column of first's time, by
    // its first, lowest, highest and last beacon as MinMaxDecimate would pick them in it.
    void AddRun(const ChartPoint& first, const ChartPoint& low, const ChartPoint& high,
                const ChartPoint& last);
    // The points kept, each once, column by column; within a column not yet in time order.
    std::vector<ChartPoint> Finish();

private:
    void Close();

    std::int64_t from_;
    std::int64_t to_;
    int columns_;
    bool open_ = false;
    int column_ = 0;
    ChartPoint first_, low_, high_, last_;
    std::vector<ChartPoint> kept_;
};

} // namespace velkor
