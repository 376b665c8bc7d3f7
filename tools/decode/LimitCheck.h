#pragma once

#include "CommandLine.h"
#include "limits/LimitsFile.h"
#include "limits/RecordCheck.h"
#include "model/TelemetryStore.h"

#include <optional>
#include <string>
#include <vector>

namespace velkor::cli {

// The limits a run judges by: --limits FILE, else the user's copy or limits.ini beside the
// program, else the built-in ones. nullopt, with the reason in failure, when --limits names a
// file that cannot be read.
std::optional<LoadedLimits> LoadRunLimits(const DecodeOptions& options, std::string& failure);

// The files LoadRunLimits may read: --limits FILE, else the user's copy and limits.ini
// beside the program (whether they exist or not).
std::vector<std::string> RunLimitsFiles(const DecodeOptions& options);

// The line of one out-of-limit value of record number (of its kind) number.
std::string CheckLine(RecordKind kind, int number, const TelemetryRecord& record,
                      const ChannelVerdict& found);

// One line per out-of-limit value of every stored record, kind 0 first, in record order:
// "kind 0 record 12, 2026-03-14 10:00:13: Battery Volt (3) = 6300 mV, below 6400 mV (alarm)".
// alarms counts the values at alarm level.
std::string RenderLimitCheck(const TelemetryStore& store, const LimitSet& limits, std::size_t& alarms);

} // namespace velkor::cli
