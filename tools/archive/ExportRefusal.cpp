/*
 * Decides, before the archive is opened, whether an export's output would overwrite the archive or
 * a file kept with it. ArchiveInputs lists those files. A single target is compared with
 * FindOutputClash. A --split-by-day folder is checked for archive files that sit inside it under a
 * day-file name, since a day file of that name would replace them. Any clash becomes one refusal
 * line.
 */
#include "ExportRefusal.h"

#include "archive/ArchiveInputs.h"
#include "export/OutputIdentity.h"

#include <filesystem>
#include <regex>

namespace velkor::archive_cli {
namespace {

// A day file's name, as --split-by-day writes them.
bool NamedLikeDayFile(const std::string& name) {
    // regex_match must match the whole name; it checks only the digit pattern of
    // velkor24-NNNN-NN-NN.csv, not whether the date exists.
    static const std::regex kDayFile("velkor24-[0-9]{4}-[0-9]{2}-[0-9]{2}\\.csv");
    return std::regex_match(name, kDayFile);
}

// The archive file a day file of folder would replace, or nullopt.
std::optional<std::string> SplitClash(const std::vector<NamedInput>& inputs, const std::string& folder) {
    // Folders are compared by identity rather than by text, so another spelling of the folder or a
    // link to it still matches.
    const FileIdentity folderIdentity = IdentityOf(folder);
    if (!folderIdentity.exists)
        return std::nullopt; // a new folder holds nothing yet
    for (const NamedInput& input : inputs) {
        const std::filesystem::path path(input.path);
        // A bare file name lies in the current folder, so "." is compared for it.
        const std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
        if (NamedLikeDayFile(path.filename().string()) && IdentityOf(parent) == folderIdentity)
            return "output folder " + folder + " (--split-by-day) holds " + input.shown;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> RefuseUnsafeExportOutputs(const ArchiveCommand& command,
                                                     const std::string& archivePath) {
    // Only export writes outputs; import and info are never refused here.
    if (command.verb != ArchiveCommand::Verb::Export)
        return std::nullopt;
    const ExportRequest& request = command.exportRequest;
    const std::vector<NamedInput> inputs = ArchiveInputs(archivePath);
    std::optional<std::string> clash;
    if (request.splitByDay) {
        clash = SplitClash(inputs, *request.splitByDay);
    } else {
        // The option name is passed so the clash message can say which option named the file.
        const char* option = request.format == ExportRequest::Format::Json ? "--json" : "--csv";
        clash = FindOutputClash(inputs, {{request.target, option}});
    }
    if (clash)
        return *clash + "; nothing was written";
    return std::nullopt;
}

} // namespace velkor::archive_cli
