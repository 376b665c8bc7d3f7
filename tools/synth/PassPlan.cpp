/*
 * Builds the event schedule of a synthetic recording from one seeded stream: first the pass
 * windows, then beacons spread over them, then reboots in the gaps, and finally a sort into time
 * order. Every draw comes from the same generator in this fixed sequence, so reordering the calls
 * changes every later time for the same seed.
 */
#include "PassPlan.h"

#include "SynthRandom.h"

#include <algorithm>

namespace velkor::synth {
namespace {

struct PassWindow {
    std::int64_t start;
    std::int64_t duration;
};

std::vector<PassWindow> PlanWindows(int passes, std::int64_t start, SynthRandom& rng) {
    std::vector<PassWindow> windows;
    std::int64_t next = start;
    for (int k = 0; k < passes; ++k) {
        windows.push_back({next, rng.Int(480, 720)});
        // One orbit on average; the station's geometry moves each pass by up to 20 minutes.
        next += static_cast<std::int64_t>(PowerModel::kOrbitSeconds) + rng.Int(-1200, 1200);
    }
    return windows;
}

// count beacons of one kind inside a pass: evenly spaced, each somewhere in its share.
void AddBeacons(std::vector<PlannedEvent>& events, const PassWindow& pass, int passIndex, int count,
                PlannedEvent::Kind kind, bool firstOfRecording, SynthRandom& rng) {
    for (int i = 0; i < count; ++i) {
        // The very first beacon of the recording gets share 0, so it lands exactly at the first
        // pass's start.
        const double share = (firstOfRecording && i == 0) ? 0.0 : rng.Uniform(0.05, 0.95);
        // Duration 600, count 3, i 1 and share 0.5 give offset 300, and contact's third value is
        // 0.5.
        const double offset = static_cast<double>(pass.duration) * (i + share) / count;
        PlannedEvent event;
        event.time = pass.start + static_cast<std::int64_t>(offset);
        event.kind = kind;
        event.contact = {true, passIndex, offset / static_cast<double>(pass.duration)};
        events.push_back(event);
    }
}

void AddReboots(std::vector<PlannedEvent>& events, const std::vector<PassWindow>& windows, SynthRandom& rng) {
    // With two windows, gap 1 is the forced gap; a single window has no gaps and so gets no
    // reboot.
    const std::size_t forcedGap = windows.size() / 2; // a gap with a restart when chance gave none
    bool any = false;
    for (std::size_t gap = 1; gap < windows.size(); ++gap) {
        const bool reboot = rng.Chance(0.3);
        if (!reboot && !(gap == forcedGap && !any))
            continue;
        // Reboots fall at least a minute after one pass ends and at least a minute before the next
        // one begins.
        const std::int64_t from = windows[gap - 1].start + windows[gap - 1].duration + 60;
        const std::int64_t to = windows[gap].start - 60;
        PlannedEvent event;
        event.time = rng.Int(from, std::max(from, to));
        event.kind = PlannedEvent::Kind::Reboot;
        event.subsystem = static_cast<Subsystem>(rng.Int(0, 2));
        events.push_back(event);
        any = true;
    }
}

} // namespace

PassPlan PlanPasses(const SynthOptions& options) {
    SynthRandom rng(SynthRandom::StreamSeed(options.seed, 2));
    const int passes = std::max(options.passes, 1);
    const std::vector<PassWindow> windows = PlanWindows(passes, options.startUnixTime, rng);

    PassPlan plan;
    plan.start = options.startUnixTime;
    plan.end = windows.back().start + windows.back().duration;
    const int kind0 = std::max(options.kind0Beacons, 0);
    const int kind1 = std::max(options.kind1Beacons, 0);
    for (int k = 0; k < passes; ++k) {
        // Remainders go to the earliest passes: 7 beacons over 3 passes give 3, 2, 2.
        const int n0 = kind0 / passes + (k < kind0 % passes ? 1 : 0);
        const int n1 = kind1 / passes + (k < kind1 % passes ? 1 : 0);
        AddBeacons(plan.events, windows[static_cast<std::size_t>(k)], k, n0, PlannedEvent::Kind::Kind0Beacon,
                   k == 0, rng);
        AddBeacons(plan.events, windows[static_cast<std::size_t>(k)], k, n1, PlannedEvent::Kind::Kind1Beacon,
                   k == 0 && n0 == 0, rng);
    }
    AddReboots(plan.events, windows, rng);
    std::stable_sort(plan.events.begin(), plan.events.end(),
                     [](const PlannedEvent& a, const PlannedEvent& b) {
                         // Equal times order by kind: kind 0 beacons first, then kind 1, then
                         // reboots.
                         return a.time != b.time ? a.time < b.time : a.kind < b.kind;
                     });
    return plan;
}

} // namespace velkor::synth
