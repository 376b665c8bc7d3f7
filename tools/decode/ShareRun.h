#pragma once

#include "CommandLine.h"
#include "share/ShareCounts.h"
#include "share/ShareSettings.h"

#include <optional>
#include <string>

namespace velkor::cli {

// The sharing settings of the run's --share options: the outbox is --outbox, else the
// default one. nullopt with the reason in failure when there is no outbox to use.
std::optional<ShareSettings> ShareSettingsOf(const DecodeOptions& options, std::string& failure);

// The outbox the run uses: --outbox, else the default; nullopt when HOME is unset too.
std::optional<std::string> OutboxOf(const DecodeOptions& options);

// "shared with URL: 5 sent, 1 rejected, 2 still queued, 0 dropped", the counts of one server.
std::string ShareCountsLine(const ServerShareCounts& counts);

// velkor24-decode --share RECORDING...: queues the recordings' beacons in the outbox, then
// delivers until every beacon of the run is settled or --share-wait has passed. Messages and
// the summary go to standard error. Returns 0 when every beacon of the run was accepted (now
// or by an earlier run), 1 when one was rejected, dropped or is still queued, or when a
// recording or the outbox could not be read. argc and argv are the Qt event loop's.
int RunShareRecordings(int& argc, char** argv, const DecodeOptions& options);

// velkor24-decode --share-status: per server, what the outbox holds, on standard output.
// Returns 0, or 1 when the outbox cannot be read.
int RunShareStatus(const DecodeOptions& options);

} // namespace velkor::cli
