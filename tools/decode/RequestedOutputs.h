#pragma once

#include "CommandLine.h"
#include "RecordingBatch.h"
#include "StreamedListing.h"
#include "export/OutputIdentity.h"
#include "limits/LimitSet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velkor::cli {

// Every output the options ask for, in the order they are written: the CSV table, the
// JSON lines, the listing, then the reports in the order given; each with the option that
// asked for it ("--csv", "--report 3").
std::vector<NamedOutput> RequestedOutputList(const DecodeOptions& options);

// Why no output may be written at all, or nullopt: an output that is a file the run reads
// or stores into (also through a link or another spelling): a recording, standard input
// when that is a file, the limits file, and with --listen the archive with its journals and
// the day recordings; two outputs that would replace one another; an output named like a
// recording (*.kss), as when FILE was left out and the parser took a recording for it; or
// a --record that names something other than a folder.
std::optional<std::string> RefuseUnsafeOutputs(const DecodeOptions& options);

// Opens the --listing output before the load, so that its lines are written as the frames
// pass; nullopt when it could not be opened, with the reason in failure.
std::unique_ptr<StreamedListing> OpenListing(const DecodeOptions& options,
                                             std::optional<std::string>& failure);

// Writes every output the options ask for, from what the batch decoded (also after a load
// that stopped early): the CSV table, the JSON lines, the end of the streamed listing, then
// the reports in the order given. Returns one message per output that could not be written;
// the others are written all the same.
std::vector<std::string> WriteRequestedOutputs(const DecodeOptions& options, const RecordingBatch& batch,
                                               StreamedListing* listing, const LimitSet* limits);

} // namespace velkor::cli
