/*
 * Stops at the first failure; an uncommitted OutputFile is abandoned by its destructor.
 */
#include "export/AtomicFileWriter.h"

#include "export/OutputFile.h"

namespace velkor {

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes) {
    OutputFile output;
    if (auto failure = output.Open(path))
        return failure;
    if (auto failure = output.Write(bytes))
        return failure;
    return output.Commit();
}

} // namespace velkor
