/*
 * Names a file's kind by matching its first bytes against fixed tables of signatures, each a byte
 * string expected at a given offset. Of tries the general table in order and returns the first
 * match. Only a head starting with the RIFF tag is then checked against the RIFF table, whose
 * kinds sit at byte 8.
 */
#include "intake/FileKind.h"

#include <array>
#include <cstddef>

namespace velkor {
namespace {

using namespace std::string_view_literals;

// bytes must appear at offset in the head; kind is the text Of returns for a match.
struct Signature {
    std::size_t offset;
    std::string_view bytes;
    std::string_view kind;
};

// Longer signatures before the shorter ones that they begin with.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "a PNG picture"sv},
    Signature{0, "\xff\xd8\xff"sv, "a JPEG picture"sv},
    Signature{0, "GIF87a"sv, "a GIF picture"sv},
    Signature{0, "GIF89a"sv, "a GIF picture"sv},
    Signature{0, "II*\0"sv, "a TIFF picture"sv},
    Signature{0, "MM\0*"sv, "a TIFF picture"sv},
    Signature{0, "%PDF-"sv, "a PDF document"sv},
    Signature{0, "PK\x03\x04"sv, "a ZIP archive"sv},
    Signature{0, "PK\x05\x06"sv, "a ZIP archive"sv},
    Signature{0, "\x1f\x8b"sv, "a gzip file"sv},
    Signature{0, "BZh"sv, "a bzip2 file"sv},
    Signature{0,
              "\xfd"
              "7zXZ\0"sv,
              "an xz file"sv},
    Signature{0, "7z\xbc\xaf\x27\x1c"sv, "a 7z archive"sv},
    Signature{0, "\x28\xb5\x2f\xfd"sv, "a Zstandard file"sv},
    Signature{0, "Rar!\x1a\x07"sv, "a RAR archive"sv},
    Signature{257, "ustar"sv, "a tar archive"sv},
    Signature{0, "SQLite format 3\0"sv, "an SQLite database"sv},
    Signature{0,
              "\x7f"
              "ELF"sv,
              "an ELF program"sv},
    Signature{0, "OggS"sv, "an Ogg sound file"sv},
    Signature{0, "fLaC"sv, "a FLAC sound file"sv},
    Signature{0, "ID3"sv, "an MP3 sound file"sv},
};

// A RIFF file says what it holds at byte 8.
constexpr std::array kRiffKinds{
    Signature{8, "WAVE"sv, "a WAV sound file"sv},
    Signature{8, "WEBP"sv, "a WebP picture"sv},
    Signature{8, "AVI "sv, "an AVI video"sv},
};

// A head too short to reach the signature's end never matches. A 100-byte head cannot be seen as a
// tar archive, whose signature sits at offset 257.
bool Holds(std::string_view head, const Signature& signature) {
    return head.size() >= signature.offset + signature.bytes.size() &&
           head.substr(signature.offset, signature.bytes.size()) == signature.bytes;
}

} // namespace

std::string_view FileKind::Of(std::string_view head) {
    // The first matching entry wins, so a longer signature must stay ahead of any shorter one it
    // begins with.
    for (const Signature& signature : kSignatures) {
        if (Holds(head, signature))
            return signature.kind;
    }
    if (head.starts_with("RIFF")) {
        for (const Signature& signature : kRiffKinds) {
            if (Holds(head, signature))
                return signature.kind;
        }
    }
    // An empty view means no known kind; an empty head always ends here.
    return {};
}

} // namespace velkor
