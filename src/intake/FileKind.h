#pragma once

#include <string_view>

namespace velkor {

// What a file is by the signature at its start, for the well-known kinds that get opened as
// a recording by mistake: pictures, documents, archives and compressed files, sound, programs,
// databases (the telemetry archive itself among them).
class FileKind {
public:
    // The kind with its article, "a PNG picture", "an xz archive"; empty when head (the
    // file's first bytes, 262 of them to see a tar archive) starts with no known signature.
    static std::string_view Of(std::string_view head);
};

} // namespace velkor
