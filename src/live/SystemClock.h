#pragma once

#include "live/Clock.h"

namespace velkor {

// The system's UTC clock.
class SystemClock final : public Clock {
public:
    std::int64_t NowMs() const override;

    // One instance for everyone: it holds nothing.
    static const SystemClock& Instance();
};

} // namespace velkor
