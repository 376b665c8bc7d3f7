#pragma once

#include "archive/ArchiveResult.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace velkor::dashboard {

// One answer kept for a short time, so that a crowd of screens asking at once costs the
// archive one query. When it is old, one request makes it anew while the others still get
// the old one: nobody waits behind the query but the request that runs it (and the first
// requests, before there is any answer). Failures are not kept.
class AnswerCache {
public:
    explicit AnswerCache(std::chrono::milliseconds lifetime)
        : lifetime_(lifetime) {}

    ArchiveResult<std::string> Get(const std::function<ArchiveResult<std::string>()>& make);

private:
    // The kept answer when it is fresh, or while another request is making the next one.
    std::optional<std::string> Usable();
    ArchiveResult<std::string> Remake(const std::function<ArchiveResult<std::string>()>& make);

    std::chrono::milliseconds lifetime_;
    std::mutex mutex_;     // guards the fields below
    std::mutex makeMutex_; // one maker at a time
    std::optional<std::string> answer_;
    std::chrono::steady_clock::time_point madeAt_;
    bool making_ = false;
};

} // namespace velkor::dashboard
