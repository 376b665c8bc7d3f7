// The committer on a real archive file: many request threads at once share transactions,
// every reception is stored once it is answered, and the end marks the source complete.
#include "collector/BatchingCommitter.h"
#include "ScratchFolder.h"
#include "SubmissionClient.h"
#include "archive/SqliteArchive.h"
#include "collector/SubmissionBeacon.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velkor::test {
namespace {

// A real archive, and the size of every batch handed to it.
class BatchSizes : public TelemetryArchive {
public:
    BatchSizes(std::unique_ptr<TelemetryArchive> archive, std::vector<std::size_t>& sizes)
        : archive_(std::move(archive))
        , sizes_(sizes) {}

    const std::string& Location() const override { return archive_->Location(); }
    ArchiveResult<SourceState> BeginSource(const SourceIdentity& source) override {
        return archive_->BeginSource(source);
    }
    ArchiveResult<SourceState> BeginLiveSource(const std::string& name) override {
        return archive_->BeginLiveSource(name);
    }
    ArchiveResult<BatchCounts> AddBatch(std::int64_t sourceId, std::span<const ArchivedBeacon> beacons,
                                        const SourceProgress& progress) override {
        sizes_.push_back(beacons.size());
        return archive_->AddBatch(sourceId, beacons, progress);
    }
    ArchiveResult<std::unique_ptr<BeaconCursor>> OpenCursor(const BeaconQuery& query) override {
        return archive_->OpenCursor(query);
    }
    ArchiveResult<ArchiveInfo> Info() override { return archive_->Info(); }
    ArchiveResult<std::optional<BeaconTimeSpan>> TimeSpan(RecordKind kind) override {
        return archive_->TimeSpan(kind);
    }
    ArchiveResult<std::vector<StationSummary>> Stations() override { return archive_->Stations(); }
    ArchiveResult<std::vector<std::vector<std::string>>>
    HeardBy(std::span<const std::int64_t> beacons) override {
        return archive_->HeardBy(beacons);
    }

private:
    std::unique_ptr<TelemetryArchive> archive_;
    std::vector<std::size_t>& sizes_; // written on the committer's thread, read after Finish()
};

ArchivedBeacon Reception(const Bytes& body) {
    SidsForm form;
    for (const auto& [name, value] : BeaconFields(body))
        form.emplace(name, value);
    return SubmissionBeacon(std::move(*ParseSidsSubmission(form, std::nullopt).submission), 1800000000);
}

TEST(BatchingCommitter, ThreadsSubmittingAtOnceShareTransactionsAndEveryAnswerIsStored) {
    constexpr int kThreads = 16, kEach = 40;
    ScratchFolder folder;
    const std::string path = folder / "team.sqlite";
    const std::vector<Bytes> beacons = GeneratedBeacons(kThreads * kEach / 2, kThreads * kEach / 2);
    std::vector<std::size_t> sizes;
    auto opened = SqliteArchive::Open(path, {true});
    ASSERT_TRUE(opened) << opened.Error().Message();
    auto committer =
        BatchingCommitter::Start(std::make_unique<BatchSizes>(std::move(*opened), sizes), "test", 10);
    ASSERT_TRUE(committer) << committer.Error().Message();

    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < kThreads * kEach; i += kThreads)
                stored += !(*committer)->Commit(Reception(beacons[static_cast<std::size_t>(i)])).has_value();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(stored, kThreads * kEach);
    EXPECT_EQ((*committer)->Counts().newBeacons, static_cast<std::uint64_t>(kThreads * kEach));
    EXPECT_FALSE((*committer)->Finish().has_value());
    const auto after = (*committer)->Commit(Reception(beacons.front()));
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->Message(), path + ": the server is ending; nothing more is stored");

    // The last call marks the source complete and carries no reception.
    ASSERT_GE(sizes.size(), 2U);
    EXPECT_EQ(sizes.back(), 0U);
    sizes.pop_back();
    std::size_t largest = 0, total = 0;
    for (const std::size_t size : sizes) {
        largest = std::max(largest, size);
        total += size;
    }
    EXPECT_EQ(total, static_cast<std::size_t>(kThreads * kEach));
    EXPECT_LE(largest, 10U) << "the largest batch is the one asked for";
    EXPECT_GT(largest, 1U) << "threads waiting at once shared no transaction";
    EXPECT_LT(sizes.size(), static_cast<std::size_t>(kThreads * kEach));

    SQLite::Database db(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM reception").getInt64(), kThreads * kEach);
    EXPECT_EQ(db.execAndGet("SELECT complete FROM source WHERE name = 'test'").getInt(), 1);
    EXPECT_EQ(db.execAndGet("SELECT done_offset FROM source WHERE name = 'test'").getInt64(),
              kThreads * kEach);
}

} // namespace
} // namespace velkor::test
