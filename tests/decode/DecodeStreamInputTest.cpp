// Recordings that are streams: a FIFO and standard input go through the same streaming cutter
// as a file, and an endless piece without a FEND costs no memory.
#include "BuildPaths.h"
#include "ProcessRunner.h"
#include "ScratchFolder.h"
#include "TestBeacons.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velkor::test {
namespace {

// Opens the FIFO for writing once a reader has opened it, or gives up (-1) when the reader
// has ended without opening it, so that a decoder that stops early fails the test instead
// of leaving the writer blocked in open() for ever.
int OpenForWritingOnceRead(const std::string& fifo, const std::atomic<bool>& readerEnded) {
    while (!readerEnded) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) // ENXIO: no reader yet
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// 256 MB of zero bytes (no FEND: one endless piece), then a timestamp and a beacon.
TEST(DecodeStreamInput, EndlessPieceThroughFifoKeepsMemoryBounded) {
    ScratchFolder folder;
    const std::string fifo = folder / "zeros.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    constexpr std::size_t kZeros = std::size_t{256} << 20;
    std::atomic<bool> decoderEnded{false};
    std::thread feeder([&] {
        const int fd = OpenForWritingOnceRead(fifo, decoderEnded);
        const std::string zeros(std::size_t{1} << 20, '\0');
        for (std::size_t sent = 0; fd >= 0 && sent < kZeros; sent += zeros.size())
            if (::write(fd, zeros.data(), zeros.size()) != static_cast<ssize_t>(zeros.size()))
                break;
        Bytes tail{0xC0}; // closes the endless piece
        const Bytes rest = TimestampFrame("2026-12-13 10:20:30Z");
        tail.insert(tail.end(), rest.begin(), rest.end());
        const Bytes beacon = Frame(Kind0BodyWithChannel0(4100));
        tail.insert(tail.end(), beacon.begin(), beacon.end());
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, tail.data(), tail.size());
            ::close(fd);
        }
    });
    const ProcessResult run = RunDecoder({"--csv", "-", fifo});
    decoderEnded = true;
    feeder.join();

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find("frame at byte 0 is 268435456 bytes long, over 513; skipped"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("\r\n2026-12-13 10:20:30;4100.00;"), std::string::npos) << run.out.substr(0, 300);
    EXPECT_LT(run.peakKilobytes, 100 * 1024) << "the decoder held the endless piece";
}

// "-" reads standard input, here a pipe, with the same result as the file.
TEST(DecodeStreamInput, StandardInputGivesWhatTheFileGives) {
    ScratchFolder folder;
    Bytes recording = TimestampFrame("2026-12-13 10:20:30Z");
    const Bytes beacon = Frame(Kind0BodyWithChannel0(4200));
    recording.insert(recording.end(), beacon.begin(), beacon.end());
    const std::string path = folder.Write("pass.kss", recording);

    const ProcessResult fromFile = RunDecoder({"--json", "-", "--listing", "-", path});
    const ProcessResult fromPipe = RunProcess("/bin/sh", {"-c", "cat \"$1\" | \"$2\" --json - --listing - -",
                                                          "sh", path, velkor::build::decodeProgram});
    EXPECT_EQ(fromPipe.exitStatus, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, fromFile.out);
    EXPECT_NE(fromPipe.out.find("\"rx_time\":\"2026-12-13 10:20:30\""), std::string::npos);
}

} // namespace
} // namespace velkor::test
