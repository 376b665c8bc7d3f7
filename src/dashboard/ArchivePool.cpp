/*
 * Keeps open archives on a mutex-guarded stack: Borrow takes the most recently returned one or
 * opens a new one, and a Lease's destructor hands its archive back unless it was marked failed or
 * emptied by Keep.
 */
#include "dashboard/ArchivePool.h"

namespace velkor::dashboard {
namespace {

// More idle archives than the server has threads would only hold memory.
constexpr std::size_t kMostIdle = 16;

} // namespace

ArchivePool::Lease::~Lease() {
    if (archive_ && !failed_)
        pool_.GiveBack(std::move(archive_));
}

ArchiveResult<std::unique_ptr<ArchivePool::Lease>> ArchivePool::Borrow() {
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto archive = std::move(idle_.back());
            idle_.pop_back();
            return std::make_unique<Lease>(*this, std::move(archive));
        }
    }
    auto opened = open_();
    if (!opened)
        return opened.Error();
    return std::make_unique<Lease>(*this, std::move(*opened));
}

void ArchivePool::GiveBack(std::unique_ptr<TelemetryArchive> archive) {
    const std::lock_guard lock(mutex_);
    // With sixteen already idle, the archive is destroyed here instead of stored.
    if (idle_.size() < kMostIdle)
        idle_.push_back(std::move(archive));
}

} // namespace velkor::dashboard
