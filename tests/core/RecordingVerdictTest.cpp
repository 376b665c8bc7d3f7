// Telling a KISS recording from a file of another kind opened as one: real files loaded as
// the window and velkor24-decode load them, then judged by their load and first bytes.
#include "intake/RecordingVerdict.h"
#include "BuildPaths.h"
#include "ScratchDir.h"
#include "SynthRecording.h"
#include "intake/FileKind.h"
#include "intake/FrameDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>

namespace velkor::test {
namespace {

using Content = std::string;
using namespace std::string_view_literals;

// Bytes that look like compressed data: every value about as often, FENDs among them.
Content Noise(std::size_t size, unsigned seed = 7) {
    // The fixed seed makes each run produce the same bytes, so the verdict and its counts do not
    // vary.
    std::mt19937 random(seed);
    Content bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// The signature is a string_view, so zero bytes inside a literal carrying the sv suffix are kept.
Content Starting(std::string_view signature, Content rest) {
    return std::string(signature) + rest;
}

// count stretches of length bytes, each closed by a FEND.
Content Pieces(int count, std::size_t length) {
    Content bytes;
    for (int i = 0; i < count; ++i)
        bytes += Content(length, '\x55') + '\xc0';
    return bytes;
}

// The tar signature must sit at offset 257 of a 512-byte header. The 3000 content bytes are padded
// by 512 − 3000 % 512 = 72 zeros, giving 512 + 3000 + 72 = 3584 bytes, a whole 7 blocks.
Content TarArchive() {
    Content header(512, '\0');
    header.replace(0, 9, "notes.txt");
    // The sv literal keeps the closing zero, so all six bytes are replaced.
    header.replace(257, 6, "ustar\0"sv);
    return header + Content(3000, 'x') + Content(512 - 3000 % 512, '\0');
}

Content FromBytes(const synth::Bytes& bytes) {
    return Content(bytes.begin(), bytes.end());
}

// A quiet pass: timestamps and other stations' frames, no beacon of ours.
Content QuietPass() {
    // Each of the 40 rounds adds a timestamp frame one second after the last, then a 60-byte frame
    // of 0x41 that carries no beacon.
    synth::Bytes bytes;
    for (int i = 0; i < 40; ++i) {
        synth::AppendTimestampFrame(bytes, 1773482400 + i);
        synth::AppendKissFrame(bytes, synth::Bytes(60, 0x41));
    }
    return FromBytes(bytes);
}

// A sample that cannot be opened reads as empty content, since ScratchDir::Read returns whatever
// the stream gives.
Content Sample(const char* name) {
    return ScratchDir::Read(std::string(velkor::build::samplesDir) + "/" + name);
}

// The name serves as the scratch file's name and inside the expected message. The content is built
// only when the case runs.
struct VerdictCase {
    const char* name;
    std::function<Content()> content;
    RecordingVerdict::Kind kind;
    std::string message;
};

// Lets the test framework print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const VerdictCase& c) {
    return out << c.name;
}

using Kind = RecordingVerdict::Kind;

class FileVerdict : public ::testing::TestWithParam<VerdictCase> {};

// Writes the case's content to a scratch file and loads it through the dispatcher. It requires the
// load to be readable, then judges the result together with the file name.
TEST_P(FileVerdict, SaysWhatTheFileIs) {
    const VerdictCase& c = GetParam();
    const ScratchDir scratch;
    const std::string path = scratch.Write(c.name, c.content());
    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    const LoadResult result = dispatcher.LoadRecording(path);
    ASSERT_FALSE(result.unreadable);

    const RecordingVerdict verdict = RecordingVerdict::Judge(result, c.name);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.message, c.message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    LoadedFiles, FileVerdict,
    ::testing::Values(
        VerdictCase{"photo.kss", [] { return Starting("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, Noise(120000)); },
                    Kind::OtherKind, "photo.kss is a PNG picture, not a KISS recording"},
        VerdictCase{"camera.kss", [] { return Starting("\xff\xd8\xff\xe0\0\x10JFIF"sv, Noise(80000)); },
                    Kind::OtherKind, "camera.kss is a JPEG picture, not a KISS recording"},
        VerdictCase{"manual.kss", [] { return Starting("%PDF-1.7\n", Content(5000, 'x')); },
                    Kind::OtherKind, "manual.kss is a PDF document, not a KISS recording"},
        VerdictCase{"passes.kss", [] { return Starting("PK\x03\x04\x14\0"sv, Noise(40000)); },
                    Kind::OtherKind, "passes.kss is a ZIP archive, not a KISS recording"},
        VerdictCase{"pass.kss.gz", [] { return Starting("\x1f\x8b\x08\0"sv, Noise(40000)); },
                    Kind::OtherKind, "pass.kss.gz is a gzip file, not a KISS recording"},
        VerdictCase{"bundle.kss", TarArchive,
                    Kind::OtherKind, "bundle.kss is a tar archive, not a KISS recording"},
        VerdictCase{"archive.kss", [] { return Starting("SQLite format 3\0"sv, Noise(4000)); },
                    Kind::OtherKind, "archive.kss is an SQLite database, not a KISS recording"},
        VerdictCase{"audio.kss", [] { return Starting("RIFF\x24\x08\0\0WAVEfmt "sv, Noise(9000)); },
                    Kind::OtherKind, "audio.kss is a WAV sound file, not a KISS recording"},
        VerdictCase{"sparse.kss", [] { return Pieces(60, 2000); },
                    Kind::NotARecording,
                    "sparse.kss does not look like a KISS recording: no beacon, "
                    "60 frames longer than 513 bytes, 100% of its 117 KB outside frames"},
        VerdictCase{"mixed.kss", [] { return Pieces(50, 2000) + Pieces(50, 100); },
                    Kind::NotARecording,
                    "mixed.kss does not look like a KISS recording: no beacon, "
                    "50 frames longer than 513 bytes, 95% of its 103 KB outside frames"},
        VerdictCase{"notes.kss", [] { return Content(3000, 'n'); },
                    Kind::NotARecording,
                    "notes.kss does not look like a KISS recording: no beacon, 100% of its 3 KB outside frames"},
        // Noise holds a FEND every 256 bytes or so: most of it cuts into frames short enough
        // to list, as another station's traffic would. It says "no beacons" instead.
        VerdictCase{"noise.kss", [] { return Noise(120000); }, Kind::Recording, ""},
        VerdictCase{"empty.kss", [] { return Content(); },
                    Kind::Empty, "empty.kss is empty: no frames, no beacons"},
        VerdictCase{"quiet.kss", QuietPass, Kind::Recording, ""},
        VerdictCase{"pass1.kss", [] { return Sample("velkor24-2026-03-14-pass1.kss"); }, Kind::Recording, ""},
        // A signature means nothing once the file gave beacons.
        VerdictCase{"odd.kss", [] { return Starting("PK\x03\x04", FromBytes(synth::KissFrame(synth::Kind0Body()))); },
                    Kind::Recording, ""}));
// clang-format on

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

class VerdictSizeText : public ::testing::TestWithParam<SizeCase> {};

// Below 1024 bytes the size counts bytes, with "byte" for exactly 1. Up to 1048575 bytes it shows
// whole KB, so 1048575 / 1024 ≈ 1023.999 shows as "1024 KB". From 1048576 bytes it shows MB with
// one decimal: 5505024 bytes is 5.25 MB and shows as "5.2 MB".
TEST_P(VerdictSizeText, CountsInUnitsOf1024) {
    EXPECT_EQ(RecordingVerdict::SizeText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VerdictSizeText,
                         ::testing::Values(SizeCase{1, "1 byte"}, SizeCase{1023, "1023 bytes"},
                                           SizeCase{1024, "1 KB"}, SizeCase{122880, "120 KB"},
                                           SizeCase{1048575, "1024 KB"}, SizeCase{1048576, "1.0 MB"},
                                           SizeCase{5505024, "5.2 MB"}));

// Signatures are read where they stand, and not from a head too short to hold them.
TEST(FileKind, NeedsTheWholeSignatureInPlace) {
    EXPECT_EQ(FileKind::Of("\x89PNG\r\n\x1a\n"), "a PNG picture");
    // A head cut short before the PNG signature ends has no kind.
    EXPECT_EQ(FileKind::Of("\x89PNG\r\n"), "");
    EXPECT_EQ(FileKind::Of(std::string(257, '\0') + "ustar"), "a tar archive");
    // With 256 zeros the tar signature stands one byte early and is not recognised.
    EXPECT_EQ(FileKind::Of(std::string(256, '\0') + "ustar"), "");
    // A RIFF head is told apart by the four bytes at offset 8. A RIFX head gives no kind, even
    // with WAVE in that place.
    EXPECT_EQ(FileKind::Of("RIFF\0\0\0\0WAVE"sv), "a WAV sound file");
    EXPECT_EQ(FileKind::Of("RIFF\0\0\0\0AVI "sv), "an AVI video");
    EXPECT_EQ(FileKind::Of("RIFX\0\0\0\0WAVE"sv), "");
    // Bytes that begin with a FEND are no known kind.
    EXPECT_EQ(FileKind::Of("\xc0\x00"), "");
}

} // namespace
} // namespace velkor::test
