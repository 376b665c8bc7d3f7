#include "dashboard/AnswerCache.h"

namespace velkor::dashboard {

ArchiveResult<std::string> AnswerCache::Get(const std::function<ArchiveResult<std::string>()>& make) {
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (answer_ && now - madeAt_ < lifetime_)
        return *answer_;
    auto made = make();
    if (!made) {
        answer_.reset();
        return made;
    }
    answer_ = *made;
    madeAt_ = now;
    return made;
}

} // namespace velkor::dashboard
