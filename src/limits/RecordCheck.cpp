/*
 * Judges every channel of the record's kind against the limits and keeps only the verdicts that
 * are not Normal. Kind 0 covers the channels below kFirstKind1Channel, and kind 1 the rest up to
 * kChannelCount.
 */
#include "limits/RecordCheck.h"

namespace velkor {

std::vector<ChannelVerdict> CheckRecord(const LimitSet& limits, RecordKind kind,
                                        const TelemetryRecord& record, const TelemetryRecord* previous) {
    const int first = kind == RecordKind::Kind0 ? 0 : kFirstKind1Channel;
    const int end = kind == RecordKind::Kind0 ? kFirstKind1Channel : kChannelCount;
    std::vector<ChannelVerdict> verdicts;
    for (int channel = first; channel < end; ++channel) {
        const auto index = static_cast<std::size_t>(channel);
        // Without a previous record, no counter can alarm on change.
        const std::optional<double> before =
            previous != nullptr ? std::optional<double>(previous->Values[index]) : std::nullopt;
        LimitVerdict verdict = limits.Judge(channel, record.Values[index], before);
        if (verdict.level != LimitLevel::Normal)
            verdicts.push_back({channel, std::move(verdict)});
    }
    return verdicts;
}

} // namespace velkor
