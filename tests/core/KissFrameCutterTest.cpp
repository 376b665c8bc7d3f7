#include "intake/KissFrameCutter.h"
#include "BuildPaths.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace velkor::test {
namespace {

// What the cutter reports, in order: a body in hex, or "too long N", each with its offset.
struct Event {
    std::string what;
    std::uint64_t offset;
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& event, std::ostream* os) {
    *os << event.what << " @" << event.offset;
}

// The frames of a whole recording by the plain rule, written independently of the cutter:
// cut at every FEND, drop the last piece and the empty ones, unescape left to right.
std::vector<Event> ReferenceFrames(const Bytes& content) {
    std::vector<Event> events;
    std::size_t start = 0;
    for (std::size_t at = 0; at < content.size(); ++at) {
        if (content[at] != kiss::FEND)
            continue;
        Bytes body;
        for (std::size_t i = start; i < at; ++i) {
            const bool pair = content[i] == kiss::FESC && i + 1 < at &&
                              (content[i + 1] == kiss::TFEND || content[i + 1] == kiss::TFESC);
            body.push_back(pair ? (content[i + 1] == kiss::TFEND ? kiss::FEND : kiss::FESC) : content[i]);
            i += pair ? 1 : 0;
        }
        if (!body.empty())
            events.push_back({body.size() <= KissFrameCutter::kMaxBodyLength
                                  ? ToHex(body)
                                  : "too long " + std::to_string(body.size()),
                              start});
        start = at + 1;
    }
    return events;
}

struct Recorder {
    std::vector<Event> events;
    bool Frame(ByteView body, std::uint64_t offset) {
        events.push_back({ToHex(body), offset});
        return true;
    }
    bool TooLong(std::uint64_t offset, std::uint64_t length) {
        events.push_back({"too long " + std::to_string(length), offset});
        return true;
    }
};

// Feeds content in pieces that end at the given cut positions (ascending).
std::vector<Event> FramesInChunks(const Bytes& content, const std::vector<std::size_t>& cuts) {
    KissFrameCutter cutter;
    Recorder recorder;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        cutter.Feed(ByteView(content.data() + from, cut - from), recorder);
        from = cut;
    }
    cutter.Feed(ByteView(content.data() + from, content.size() - from), recorder);
    EXPECT_EQ(cutter.Position(), content.size());
    return recorder.events;
}

// Contents where the state between chunks matters: escape pairs, runs of FEND, a FESC
// before a FEND, an unclosed tail, and bodies on both sides of the length limit.
std::vector<Bytes> TrickyContents() {
    std::vector<Bytes> contents = {
        FromHex("C0 00 41 42 C0"),
        FromHex("00 41 42 C0"),
        FromHex("C0 C0 00 C0 C0 C0"),
        FromHex("C0 00 DB DC 01 C0 DB DD C0"),
        FromHex("C0 00 DB DD DC C0 00 DB DB DC C0"),
        FromHex("C0 00 DB 41 C0 DB C0 00 DB C0"),
        FromHex("C0 DB DB DB DC DB DD DB C0 DB"),
        FromHex("C0 00 01 C0 02 03 C0 04"),
        FromHex("DB DC C0 DB DB C0 DC DD C0"),
    };
    for (const std::size_t length : {513u, 514u, 1030u}) {
        Bytes frame(length, 0x11);
        frame.push_back(kiss::FEND);
        contents.push_back(frame);
    }
    // 600 bytes on the wire, 513 after unescaping: accepted; with one more pair: too long.
    Bytes escaped{kiss::FEND, 0x00};
    for (int i = 0; i < 512; ++i) {
        if (i < 87)
            escaped.insert(escaped.end(), {kiss::FESC, kiss::TFEND});
        else
            escaped.push_back(0x22);
    }
    escaped.push_back(kiss::FEND);
    contents.push_back(escaped);
    escaped.insert(escaped.end() - 1, {kiss::FESC, kiss::TFESC});
    contents.push_back(escaped);
    return contents;
}

TEST(KissFrameCutter, AnyTwoChunksGiveTheFramesOfTheWhole) {
    for (const Bytes& content : TrickyContents()) {
        const std::vector<Event> whole = ReferenceFrames(content);
        ASSERT_EQ(FramesInChunks(content, {}), whole) << ToHex(content);
        for (std::size_t cut = 0; cut <= content.size(); ++cut)
            ASSERT_EQ(FramesInChunks(content, {cut}), whole) << ToHex(content) << " cut at " << cut;
    }
}

TEST(KissFrameCutter, OneByteChunksGiveTheFramesOfTheWhole) {
    for (const Bytes& content : TrickyContents()) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 1; cut < content.size(); ++cut)
            cuts.push_back(cut);
        EXPECT_EQ(FramesInChunks(content, cuts), ReferenceFrames(content)) << ToHex(content);
    }
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The samples and the fuzz seeds, each cut at random places a few times over.
TEST(KissFrameCutter, RandomChunkingsOfRealRecordings) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {velkor::build::samplesDir, velkor::build::fuzzCorpusDir})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".kss")
                files.push_back(entry.path());
    ASSERT_GE(files.size(), 8u);

    std::mt19937_64 random(24);
    for (const auto& file : files) {
        const Bytes content = ReadFile(file);
        const std::vector<Event> whole = ReferenceFrames(content);
        for (int round = 0; round < 4; ++round) {
            std::vector<std::size_t> cuts;
            // Short chunks in some rounds (escapes split often), long ones in others.
            const std::size_t longest = round % 2 == 0 ? 7 : 5000;
            for (std::size_t at = 0;;) {
                at += std::uniform_int_distribution<std::size_t>(0, longest)(random);
                if (at >= content.size())
                    break;
                cuts.push_back(at);
            }
            ASSERT_EQ(FramesInChunks(content, cuts), whole) << file << " round " << round;
        }
    }
}

TEST(KissFrameCutter, DroppedPartialFrameNeverJoinsTheNextBytes) {
    KissFrameCutter cutter;
    Recorder recorder;
    cutter.Feed(FromHex("C0 00 41 DB"), recorder);
    EXPECT_TRUE(cutter.DropPartial());
    cutter.Feed(FromHex("DC 42 C0 00 43 C0"), recorder);
    EXPECT_EQ(recorder.events, (std::vector<Event>{{"DC 42", 4}, {"00 43", 7}}));
    EXPECT_FALSE(cutter.DropPartial());
}

TEST(KissFrameCutter, SinkStopsTheFeed) {
    struct StopAtFirst : Recorder {
        bool Frame(ByteView body, std::uint64_t offset) {
            Recorder::Frame(body, offset);
            return false;
        }
    } sink;
    KissFrameCutter cutter;
    EXPECT_FALSE(cutter.Feed(FromHex("C0 01 C0 02 C0"), sink));
    EXPECT_EQ(sink.events, (std::vector<Event>{{"01", 1}}));
}

} // namespace
} // namespace velkor::test
