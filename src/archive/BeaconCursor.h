#pragma once

#include "archive/ArchiveResult.h"
#include "archive/BeaconQuery.h"

namespace velkor {

// The answer to a query, one beacon at a time, for exports of any size. Reads a consistent
// view of the archive as it was when the cursor opened, while imports go on. Must not
// outlive the archive that opened it.
class BeaconCursor {
public:
    virtual ~BeaconCursor() = default;

    // Fills row with the next beacon (reusing its storage) and gives true, or gives false
    // after the last one.
    virtual ArchiveResult<bool> Next(BeaconRow& row) = 0;
};

} // namespace velkor
