// LiveSession: frames recorded by day and dispatched, the recording reloading to exactly
// what was dispatched, midnight, rolling tables, status and recording errors.
#include "live/LiveSession.h"
#include "LiveTestSupport.h"
#include "ScratchDir.h"
#include "SynthRecording.h"
#include "intake/KissFrameCutter.h"
#include "intake/KissFrameEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velkor::test {
namespace {

// Half a second before midnight, so adding 600 ms crosses into the next day.
constexpr std::int64_t kLastSecondOfTheDayMs = 1'797'206'399'500; // 2026-12-13 23:59:59.500

// Fixture with a scratch folder for recordings, the session's dependencies in build order, and a
// scripted server the session connects to.
class LiveSessionTest : public ::testing::Test {
protected:
    // Takes the server side of the session's connection before waiting for Connected, so client is
    // set for SendAndWait.
    void Start() {
        session.Start(server.Where());
        client = server.NextClient();
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return session.State() == LiveState::Connected; }));
    }
    // sent is a running total because the source's byte count covers the whole session. Equality
    // means every byte from every call has been read.
    void SendAndWait(ByteView bytes) {
        sent += bytes.size();
        // Writes in pieces of at most 4096 bytes: 10000 bytes go as 4096, 4096 and 1808.
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            Send(*client, bytes.subspan(at, std::min<std::size_t>(4096, bytes.size() - at)));
        // 20 s allows for large streams such as the 1006 frames below.
        ASSERT_TRUE(WaitUntil([&] { return session.Source().Counts().bytes == sent; }, 20000));
    }

    ScratchDir scratch;
    SettableClock clock;
    TelemetryStore store;
    FrameDispatcher dispatcher{store};
    LiveSession session{dispatcher, clock};
    ScriptServer server;
    QTcpSocket* client = nullptr;
    std::uint64_t sent = 0;
};

// Records are numbered from 1 to Count. Every timestamp and every value must match at each
// position.
void ExpectSameRecords(const RecordTable& live, const RecordTable& loaded) {
    ASSERT_EQ(live.Count(), loaded.Count());
    for (int n = 1; n <= live.Count(); ++n) {
        const TelemetryRecord& a = *live.Record(n);
        const TelemetryRecord& b = *loaded.Record(n);
        ASSERT_EQ(a.RxTime, b.RxTime) << n;
        ASSERT_EQ(a.EpsTime, b.EpsTime) << n;
        ASSERT_EQ(a.ComTime, b.ComTime) << n;
        ASSERT_EQ(a.ObcTime, b.ObcTime) << n;
        ASSERT_EQ(a.Values, b.Values) << n;
    }
}

// A noisy generated recording (timestamps before its beacons, junk, stray escapes, an
// unfinished frame at the end), beacons without timestamps, a millisecond timestamp and a
// frame too long: the day's file loads back into the same records, times and listing.
TEST_F(LiveSessionTest, RecordingReloadsToWhatWasDispatched) {
    session.SetRecordingFolder(scratch.File("live/recordings")); // made when missing
    Start();
    synth::SynthOptions options;
    options.kind0Beacons = 40;
    options.kind1Beacons = 20;
    options.passes = 2;
    options.noise = true;
    const Bytes stamped = synth::MakeRecording(options);
    const Bytes msStamp{9, 0, 0, 0x01, 0xA2, 0x6E, 0xA1, 0x62, 0x80}; // 2026-12-13 09:00:00
    // A beacon without a timestamp, a kind1 body, a millisecond stamp for the beacon after it, and
    // a 700-byte frame too long to keep, followed by the generated recording.
    SendAndWait(
        Join({Kiss({synth::Kind0Body(), synth::Kind1Body(), msStamp, synth::Kind0Body(), Bytes(700, 1)}),
              stamped}));
    session.Stop();

    const std::string path = scratch.File("live/recordings/velkor24-2026-12-13.kss");
    // Only the live folder is created in the scratch folder; nothing is written beside it.
    ASSERT_EQ(scratch.Names(), std::vector<std::string>{"live"});
    TelemetryStore loadedStore;
    FrameDispatcher loaded(loadedStore);
    // A fresh dispatcher and store load the day's file, which must rebuild the live state.
    const LoadResult result = loaded.LoadRecording(path);
    ASSERT_FALSE(result.unreadable) << result.ProblemSummary();
    EXPECT_FALSE(result.HasProblems());

    EXPECT_EQ(loaded.DebugListing(), dispatcher.DebugListing());
    EXPECT_EQ(loaded.CurrentRxTime(), dispatcher.CurrentRxTime());
    ExpectSameRecords(store.Kind0Records, loadedStore.Kind0Records);
    ExpectSameRecords(store.Kind1Records, loadedStore.Kind1Records);
    // 40 generated beacons plus the 2 sent directly make 42; 20 plus 1 make 21.
    EXPECT_EQ(store.Kind0Records.Count(), 42);
    EXPECT_EQ(store.Kind1Records.Count(), 21);
    EXPECT_EQ(store.Kind0Records.Record(1)->RxTime, "2026-12-13 10:20:30");
    // The first beacon has no timestamp and takes the clock's time; the second takes the
    // millisecond stamp before it.
    EXPECT_EQ(store.Kind0Records.Record(2)->RxTime, "2026-12-13 09:00:00");
    EXPECT_EQ(store.Kind0Records.Record(3)->RxTime.substr(0, 11), "2026-03-14 "); // the generator's
    EXPECT_EQ(store.Kind1Records.Record(1)->RxTime, "2026-12-13 10:20:30");

    const LiveCounts counts = session.Counts();
    // The file holds every received frame plus every timestamp frame, whether passed on or made,
    // so the frame counts add up.
    EXPECT_EQ(result.frames, counts.frames + counts.serverTimestamps + counts.madeTimestamps);
    EXPECT_EQ(result.timestamps, counts.serverTimestamps + counts.madeTimestamps);
    EXPECT_EQ(counts.kind0, 42u);
    EXPECT_EQ(counts.kind1, 21u);
    // The 700-byte body.
    EXPECT_EQ(counts.tooLong, 1u);
    EXPECT_EQ(counts.cutShort, 1u); // the generated recording's unfinished last frame
    EXPECT_EQ(session.RecordingError(), "");
}

TEST_F(LiveSessionTest, MidnightStartsANewFile) {
    session.SetRecordingFolder(scratch.Path().string());
    Start();
    const Bytes a = synth::Kind0Body(), b = synth::Kind1Body();
    clock.Set(kLastSecondOfTheDayMs);
    SendAndWait(Kiss({a}));
    clock.Set(kLastSecondOfTheDayMs + 600);
    SendAndWait(Kiss({b}));

    // One file for each UTC day on which a frame arrived.
    EXPECT_EQ(scratch.Names(),
              (std::vector<std::string>{"velkor24-2026-12-13.kss", "velkor24-2026-12-14.kss"}));
    const auto text = [](const Bytes& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    // Each file begins with a timestamp made from the clock, cut to the whole second (…59.500
    // gives 23:59:59), then the frame it stamps.
    EXPECT_EQ(ScratchDir::Read(scratch.File("velkor24-2026-12-13.kss")),
              text(Kiss({synth::TimestampBody("2026-12-13 23:59:59Z"), a})));
    EXPECT_EQ(ScratchDir::Read(scratch.File("velkor24-2026-12-14.kss")),
              text(Kiss({synth::TimestampBody("2026-12-14 00:00:00Z"), b})));
    EXPECT_EQ(store.Kind0Records.Record(1)->RxTime, "2026-12-13 23:59:59");
    EXPECT_EQ(store.Kind1Records.Record(1)->RxTime, "2026-12-14 00:00:00");
}

Bytes NumberedBeacon(int n) {
    Bytes body = synth::Kind0Body();
    // Writes n into the 2 bytes at offset 8, so each beacon carries its own number.
    synth::PutLE(body, 8, 2, static_cast<std::uint64_t>(n)); // channel 0
    return body;
}

// Counts the frames in a file by passing its bytes through the cutter with a counting handler.
std::size_t FramesIn(const std::string& file) {
    struct Count {
        std::size_t frames = 0;
        // The count after the increment is above zero, so this returns true and cutting goes on.
        bool Frame(ByteView, std::uint64_t) { return ++frames > 0; }
        // Frames that are too long go uncounted.
        bool TooLong(std::uint64_t, std::uint64_t) { return true; }
    } count;
    const std::string bytes = ScratchDir::Read(file);
    KissFrameCutter().Feed(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                           count);
    return count.frames;
}

// The tables keep the newest 1000 records, said once per table; the recording keeps all.
TEST_F(LiveSessionTest, FullTableKeepsTheNewestThousand) {
    session.SetRecordingFolder(scratch.Path().string());
    std::vector<RecordKind> rolling;
    int arrivals = 0;
    QObject::connect(&session, &LiveSession::tableRolling, [&](RecordKind kind) { rolling.push_back(kind); });
    QObject::connect(&session, &LiveSession::recordsArrived, [&] { ++arrivals; });
    Start();
    Bytes stream;
    // Beacons numbered 1 to 1005, then one kind1 frame.
    for (int n = 1; n <= 1005; ++n)
        AppendKissFrame(stream, NumberedBeacon(n));
    AppendKissFrame(stream, synth::Kind1Body());
    SendAndWait(stream);

    const RecordTable& table = store.Kind0Records;
    ASSERT_EQ(table.Count(), 1000);
    // The five oldest are dropped: the table keeps 6 to 1005.
    EXPECT_EQ(table.Record(1)->Values[0], 6);
    EXPECT_EQ(table.Record(1000)->Values[0], 1005);
    // tableRolling fires once, for kind0 only. The kind1 table, with one record, never rolls.
    EXPECT_EQ(rolling, std::vector<RecordKind>{RecordKind::Kind0});
    EXPECT_TRUE(session.TableRolls(RecordKind::Kind0));
    EXPECT_FALSE(session.TableRolls(RecordKind::Kind1));
    EXPECT_EQ(session.Counts().kind0, 1005u);
    EXPECT_EQ(store.Kind1Records.Count(), 1);
    EXPECT_GE(arrivals, 1);
    EXPECT_LE(arrivals, session.Source().Counts().frames); // told per read, not per record
    // Each of the 1006 frames is written with a made timestamp before it, including the frames
    // dropped from the table, so the file holds 2012.
    EXPECT_EQ(FramesIn(scratch.File("velkor24-2026-12-13.kss")), 2u * 1006u);
}

TEST_F(LiveSessionTest, StatusTellsFramesAndBeacons) {
    int listings = 0;
    QObject::connect(&session, &LiveSession::listingGrew, [&] { ++listings; });
    Start();
    // {0, 1, 2} is a frame but not a beacon: 2 frames, 1 beacon.
    SendAndWait(Kiss({synth::Kind0Body(), Bytes{0, 1, 2}}));
    EXPECT_EQ(session.StatusText().toStdString(),
              "Connected to " + server.Where().Text() + ": 2 frames, 1 beacon, last 2026-12-13 10:20:30 UTC");
    EXPECT_GE(listings, 1);
    EXPECT_EQ(dispatcher.Listing().LineCount(), 2u);
}

// A recording that cannot be written is told once, naming the folder; reception goes on.
TEST_F(LiveSessionTest, RecordingErrorNamesTheFolder) {
    // A plain file stands where the folder's parent should be, so making the folder fails with Not
    // a directory.
    const std::string blocker = scratch.Write("not-a-folder", std::string("x"));
    session.SetRecordingFolder(blocker + "/recordings");
    std::vector<std::string> failures;
    QObject::connect(&session, &LiveSession::recordingFailed,
                     [&](const QString& message) { failures.push_back(message.toStdString()); });
    Start();
    // Two frames arrive, yet the failure is reported only once.
    SendAndWait(Kiss({synth::Kind0Body(), synth::Kind0Body()}));

    const std::string expected = blocker + "/recordings: cannot make the folder (Not a directory)";
    EXPECT_EQ(failures, std::vector<std::string>{expected});
    EXPECT_EQ(session.RecordingError(), expected);
    // Both beacons still reach the table despite the recording failure.
    EXPECT_EQ(store.Kind0Records.Count(), 2);
}

} // namespace
} // namespace velkor::test
