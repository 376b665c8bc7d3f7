#include "live/DailyRecording.h"
#include "LiveTestSupport.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velkor::test {
namespace {

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(DailyRecording, FileNameFollowsTheUtcDay) {
    EXPECT_EQ(DailyRecording::FileName(0), "velkor24-1970-01-01.kss");
    EXPECT_EQ(DailyRecording::FileName(kSomeMorningMs), "velkor24-2026-12-13.kss");
    const std::int64_t midnight = 1'797'206'400'000; // 2026-12-14 00:00:00
    EXPECT_EQ(DailyRecording::FileName(midnight - 1), "velkor24-2026-12-13.kss");
    EXPECT_EQ(DailyRecording::FileName(midnight), "velkor24-2026-12-14.kss");
}

// Frames are appended as KISS frames; a second recording of the same day appends to the
// file, after what the first one wrote.
TEST(DailyRecording, AppendsToTheDaysFileAndMakesTheFolder) {
    ScratchDir scratch;
    const std::string folder = scratch.File("a/b");
    const Bytes one{0x00, 0xC0, 0xDB}, two{0x09, 0x41};
    {
        DailyRecording recording(folder);
        EXPECT_EQ(recording.Append(one, kSomeMorningMs), "");
        EXPECT_EQ(recording.CurrentPath(), folder + "/velkor24-2026-12-13.kss");
    }
    DailyRecording again(folder);
    EXPECT_EQ(again.Append(two, kSomeMorningMs + 1000), "");
    EXPECT_EQ(ScratchDir::Read(folder + "/velkor24-2026-12-13.kss"), Text(Kiss({one, two})));
}

TEST(DailyRecording, ErrorsNameTheFolderOrTheFile) {
    ScratchDir scratch;
    const std::string file = scratch.Write("plain", std::string("x"));
    DailyRecording underAFile(file + "/sub");
    EXPECT_EQ(underAFile.Append(Bytes{0}, kSomeMorningMs),
              file + "/sub: cannot make the folder (Not a directory)");

    std::filesystem::create_directory(scratch.File("velkor24-2026-12-13.kss"));
    DailyRecording blocked(scratch.Path().string());
    EXPECT_EQ(blocked.Append(Bytes{0}, kSomeMorningMs),
              scratch.File("velkor24-2026-12-13.kss") + ": cannot open (Is a directory)");
    // The next day's file is fine, and the day after goes on trying.
    EXPECT_EQ(blocked.Append(Bytes{0}, kSomeMorningMs + 86'400'000), "");
}

// A full disk: the frame is not written, and the error names the file.
TEST(DailyRecording, FullDiskNamesTheFile) {
    ScratchDir scratch;
    const std::string path = scratch.File("velkor24-2026-12-13.kss");
    std::filesystem::create_symlink("/dev/full", path);
    DailyRecording recording(scratch.Path().string());
    EXPECT_EQ(recording.Append(Bytes{0, 1}, kSomeMorningMs),
              path + ": cannot write (No space left on device)");
}

} // namespace
} // namespace velkor::test
