/*
 * Gives each test a fresh folder made by mkdtemp under the system temporary folder. Tests write
 * files into it, read them back and list its names. The destructor adds owner permissions, then
 * removes the folder with everything in it, ignoring errors so that it never throws.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velkor::test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the created
        // folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "velkor-core-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch folder from " + pattern);
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        // Owner permissions are added back first, so a test that took them away still lets
        // remove_all delete the folder.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // Copies are deleted so that only one object ever removes the folder.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

    // Writes bytes (any contiguous byte container) to name and returns the file's path.
    template <class Container>
    std::string Write(std::string_view name, const Container& bytes) const {
        const std::string file = File(name);
        std::ofstream out(file, std::ios::binary);
        // std::data and std::size let a string, vector or array be written alike.
        out.write(reinterpret_cast<const char*>(std::data(bytes)),
                  static_cast<std::streamsize>(std::size(bytes)));
        // Checked after the write, so failing to open the file or to write all bytes both throw.
        if (!out)
            throw std::runtime_error("cannot write " + file);
        return file;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // A directory listing comes in no set order, hence the sort.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

} // namespace velkor::test
