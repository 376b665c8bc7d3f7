#include "dashboard/AnswerCache.h"

namespace velkor::dashboard {

ArchiveResult<std::string> AnswerCache::Get(const std::function<ArchiveResult<std::string>()>& make) {
    if (auto answer = Usable())
        return *answer;
    return Remake(make);
}

std::optional<std::string> AnswerCache::Usable() {
    const std::lock_guard lock(mutex_);
    if (!answer_)
        return std::nullopt;
    if (making_ || std::chrono::steady_clock::now() - madeAt_ < lifetime_)
        return answer_;
    making_ = true; // this request makes the next one; the others take this one meanwhile
    return std::nullopt;
}

ArchiveResult<std::string> AnswerCache::Remake(const std::function<ArchiveResult<std::string>()>& make) {
    const std::lock_guard maker(makeMutex_);
    {
        // Another request may have made it while this one waited.
        const std::lock_guard lock(mutex_);
        if (answer_ && !making_ && std::chrono::steady_clock::now() - madeAt_ < lifetime_)
            return *answer_;
    }
    auto made = make();
    const std::lock_guard lock(mutex_);
    making_ = false;
    if (!made) {
        answer_.reset();
        return made;
    }
    answer_ = *made;
    madeAt_ = std::chrono::steady_clock::now();
    return made;
}

} // namespace velkor::dashboard
