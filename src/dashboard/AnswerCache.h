#pragma once

#include "archive/ArchiveResult.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace velkor::dashboard {

// One answer kept for a short time. While it is being made, other requests for it wait and
// then take it, so a crowd of screens asking at once costs one query. Failures are not kept.
class AnswerCache {
public:
    explicit AnswerCache(std::chrono::milliseconds lifetime)
        : lifetime_(lifetime) {}

    ArchiveResult<std::string> Get(const std::function<ArchiveResult<std::string>()>& make);

private:
    std::chrono::milliseconds lifetime_;
    std::mutex mutex_;
    std::optional<std::string> answer_;
    std::chrono::steady_clock::time_point madeAt_;
};

} // namespace velkor::dashboard
