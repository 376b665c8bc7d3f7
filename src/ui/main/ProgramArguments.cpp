/*
 * Turns the recording names on the command line into absolute paths. RecordingArguments skips
 * argv[0], falls back on the working folder when none is given, and passes each argument through
 * AbsolutePath. AbsolutePath joins the two, splits the result on '/' and folds "." and ".." by
 * their text alone.
 */
#include "ui/main/ProgramArguments.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace velkor::ui {
namespace {

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 4096
    // until the path fits; any other failure gives "/".
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

std::string AbsolutePath(const std::string& path, const std::string& folder) {
    // Example: "../a//./b" against "/home/x" joins to "/home/x/../a//./b" and comes out
    // "/home/a/b"; a ".." at the root stays at the root.
    const std::string joined = !path.empty() && path.front() == '/' ? path : folder + '/' + path;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string absolute;
    for (const std::string& part : parts)
        absolute += '/' + part;
    return absolute.empty() ? "/" : absolute;
}

std::vector<std::string> RecordingArguments(int argc, const char* const* argv, std::string currentFolder) {
    std::vector<std::string> paths;
    if (argc <= 1)
        return paths;
    if (currentFolder.empty())
        currentFolder = WorkingFolder();
    for (int i = 1; i < argc; ++i)
        paths.push_back(AbsolutePath(argv[i], currentFolder));
    return paths;
}

} // namespace velkor::ui
