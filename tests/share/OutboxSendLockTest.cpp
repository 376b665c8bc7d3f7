// The outbox's send lock: one holder at a time, free again once the holder lets go, and no
// write through whatever a hostile or mistaken user put where the lock file goes.
#include "share/OutboxSendLock.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace velkor::test {
namespace {

using Outcome = OutboxSendLock::Outcome;

TEST(OutboxSendLock, OneHolderAtATimeAndFreeOnceLetGo) {
    ScratchDir scratch;
    const std::string outbox = scratch.File("outbox.sqlite");
    OutboxSendLock::Attempt first = OutboxSendLock::TryTake(outbox);
    ASSERT_EQ(first.outcome, Outcome::Taken) << first.failure;
    EXPECT_EQ(OutboxSendLock::TryTake(outbox).outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(OutboxSendLock::TryTake(scratch.File("other.sqlite")).outcome, Outcome::Taken);
    first.lock.reset();
    EXPECT_EQ(OutboxSendLock::TryTake(outbox).outcome, Outcome::Taken);
    EXPECT_EQ(std::filesystem::status(outbox + ".lock").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

struct PlaceCase {
    std::string name;
    std::function<void(const std::string& lockPath, const ScratchDir& scratch)> put;
    std::string failureAfterPath; // after "... lock PATH"
};

class OutboxSendLockPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(OutboxSendLockPlace, IsRefusedWithoutWritingThrough) {
    const PlaceCase& c = GetParam();
    ScratchDir scratch;
    const std::string outbox = scratch.File("outbox.sqlite");
    const std::string lock = outbox + ".lock";
    c.put(lock, scratch);
    const OutboxSendLock::Attempt attempt = OutboxSendLock::TryTake(outbox);
    EXPECT_EQ(attempt.outcome, Outcome::Failed);
    EXPECT_EQ(attempt.lock, nullptr);
    EXPECT_EQ(attempt.failure.substr(attempt.failure.find(lock) + lock.size()), c.failureAfterPath)
        << attempt.failure;
    EXPECT_FALSE(std::filesystem::exists(scratch.File("target"))) << "nothing made through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutboxSendLockPlace,
    testing::Values(
        PlaceCase{"LinkToNothing",
                  [](const std::string& lock, const ScratchDir& scratch) {
                      std::filesystem::create_symlink(scratch.File("target"), lock);
                  },
                  ": Too many levels of symbolic links"},
        PlaceCase{"Folder",
                  [](const std::string& lock, const ScratchDir&) { std::filesystem::create_directory(lock); },
                  ": Is a directory"},
        PlaceCase{"Fifo", [](const std::string& lock, const ScratchDir&) { ::mkfifo(lock.c_str(), 0600); },
                  ": it is a FIFO"}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

} // namespace
} // namespace velkor::test
