/*
 * Lists the files behind a local archive path, each with a description for the user: the file and
 * its "-wal", "-shm" and "-journal" companions. When the path resolves to a different place, the
 * resolved path's set is added as well.
 */
#include "archive/ArchiveInputs.h"

#include "archive/ArchiveName.h"

#include <cstdlib>

namespace velkor {
namespace {

void AddArchiveFiles(const std::string& path, std::vector<NamedInput>& inputs) {
    inputs.push_back({path, "the archive " + path});
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        inputs.push_back({path + suffix, "the archive's journal " + path + suffix});
}

} // namespace

std::vector<NamedInput> ArchiveInputs(const std::string& path) {
    std::vector<NamedInput> inputs;
    if (IsServerArchiveName(path))
        return inputs; // a database server's archive has no files here to overwrite
    AddArchiveFiles(path, inputs);
    // Given nullptr, realpath allocates the result, which is freed once copied.
    if (char* const resolved = ::realpath(path.c_str(), nullptr)) {
        const std::string target(resolved);
        std::free(resolved);
        if (!SameFile(target + "-wal", path + "-wal"))
            AddArchiveFiles(target, inputs);
    }
    return inputs;
}

} // namespace velkor
