#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor::archive_cli {

// An export written as it is made, however large: into a temporary file beside the target
// that replaces the target only when the export is whole, so a failed export leaves an
// earlier file as it was. The target "-" is standard output, written as it comes.
// Every failure is a message naming the target and the system's reason.
class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    std::optional<std::string> Open(const std::string& target);
    // Keeps bytes in a buffer and writes it out when it is full.
    std::optional<std::string> Write(std::string_view bytes);
    std::optional<std::string> Commit();

private:
    std::optional<std::string> Drain();
    std::optional<std::string> Failure(const std::string& what) const;

    std::string target_;
    std::string temporary_; // empty for standard output
    int fd_ = -1;
    std::string buffer_;
};

} // namespace velkor::archive_cli
