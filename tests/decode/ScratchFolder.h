#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velkor::test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full path of name inside the folder, as text for a command line.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    // Names of the files in the folder, sorted.
    std::vector<std::string> FileNames() const;

private:
    std::filesystem::path path_;
};

} // namespace velkor::test
