/*
 * Reduces each path to a FileIdentity that two spellings of one file share, and uses those
 * identities to find an output that would overwrite an input or another output. IdentityOf stats
 * the path. When nothing is there, it follows a chain of dangling links with FinalTarget and
 * identifies the name by its folder's device and inode, falling back to the absolute normal
 * spelling. FindOutputClash computes every identity once, then checks outputs against inputs, then
 * outputs against earlier outputs.
 */
#include "export/OutputIdentity.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {
namespace {

// The name stays empty, so existing files compare by device and inode alone; regular feeds
// Replaceable.
FileIdentity Existing(const struct stat& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.regular = S_ISREG(info.st_mode);
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

bool IsStandardOutput(const std::string& target) {
    return target == kStandardOutputTarget;
}

// For example, target "-" with option "--csv" shows as "standard output (--csv)".
std::string Shown(const NamedOutput& output) {
    return (IsStandardOutput(output.target) ? std::string("standard output") : output.target) + " (" +
           output.option + ")";
}

// "-" is identified by fstat on the open descriptor rather than by stat on a name.
FileIdentity OutputIdentity(const NamedOutput& output) {
    return IsStandardOutput(output.target) ? StandardOutputIdentity() : IdentityOf(output.target);
}

// The input's identity, or nullopt for standard input that is no regular file.
std::optional<FileIdentity> InputIdentity(const NamedInput& input) {
    return input.path == kStandardOutputTarget ? StandardInputFile() : IdentityOf(input.path);
}

// Where a link that leads nowhere (yet) leads: writing through it makes that file. The
// path itself when it is no link; links to links are followed, as far as the system would.
std::filesystem::path FinalTarget(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    // At most 40 hops, so a loop of links ends. A relative link target is resolved against the
    // folder of the link that holds it.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        // symlink_status does not follow the link, so the walk stops at the first name that is no
        // link, or on any error, and returns the path reached so far.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)) || error)
            break;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

} // namespace

// stat follows links, so an existing file reached through a link gets that file's device and
// inode.
FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return Existing(info);

    // Only a name that does not exist, or a link leading nowhere, gets here.
    const std::filesystem::path spelling = FinalTarget(path);
    FileIdentity identity;
    identity.name = spelling.filename().string();
    // A bare name uses ".", so "a.csv" and "./a.csv" both take the device and inode of "." plus
    // the name "a.csv" and compare equal.
    const std::filesystem::path folder = spelling.has_parent_path() ? spelling.parent_path() : ".";
    if (!identity.name.empty() && ::stat(folder.c_str(), &info) == 0) {
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        return identity;
    }
    std::error_code error;
    // The folder is missing too, or the name is empty: the absolute normal spelling identifies it,
    // or the normal spelling alone if making it absolute fails.
    identity.name = std::filesystem::absolute(spelling, error).lexically_normal().string();
    if (error)
        identity.name = spelling.lexically_normal().string();
    return identity;
}

FileIdentity StandardOutputIdentity() {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) == 0)
        return Existing(info);
    // A closed standard output gets the name "-" and exists false, so it equals no existing file.
    FileIdentity closed;
    closed.name = std::string(kStandardOutputTarget);
    return closed;
}

std::optional<FileIdentity> StandardInputFile() {
    struct stat info {};
    // A pipe, a terminal or a closed descriptor gives nullopt, so it can never clash with an
    // output.
    if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Existing(info);
}

bool SameFile(const std::string& a, const std::string& b) {
    return IdentityOf(a) == IdentityOf(b);
}

std::optional<std::string> FindOutputClash(const std::vector<std::string>& recordings,
                                           const std::vector<NamedOutput>& outputs) {
    std::vector<NamedInput> inputs;
    inputs.reserve(recordings.size());
    for (const std::string& recording : recordings)
        inputs.push_back({recording, "the recording " + recording});
    return FindOutputClash(inputs, outputs);
}

std::optional<std::string> FindOutputClash(const std::vector<NamedInput>& inputs,
                                           const std::vector<NamedOutput>& outputs) {
    // Each identity is computed once up front, so each path is looked at once however many pairs
    // it is compared in.
    std::vector<std::optional<FileIdentity>> inputIdentities;
    inputIdentities.reserve(inputs.size());
    for (const NamedInput& input : inputs)
        inputIdentities.push_back(InputIdentity(input));
    std::vector<FileIdentity> outputIdentities;
    outputIdentities.reserve(outputs.size());
    for (const NamedOutput& output : outputs)
        outputIdentities.push_back(OutputIdentity(output));

    // Every output is tested against every input first, whatever kind of file it is. The first
    // output found over an input is reported before any clash between outputs.
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (inputIdentities[i] && outputIdentities[o] == *inputIdentities[i])
                return "output " + Shown(outputs[o]) + " is " + inputs[i].shown;
    }
    // Only a later output that would be replaced is compared with earlier ones. Two outputs to one
    // existing device or FIFO are non-regular existing files, so they are skipped.
    for (std::size_t later = 1; later < outputs.size(); ++later) {
        const FileIdentity& identity = outputIdentities[later];
        if (!identity.Replaceable())
            continue;
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            // Outputs to standard output follow one another there, whatever it leads to.
            if (IsStandardOutput(outputs[earlier].target) && IsStandardOutput(outputs[later].target))
                continue;
            if (identity == outputIdentities[earlier])
                return "outputs " + Shown(outputs[earlier]) + " and " + Shown(outputs[later]) +
                       " are the same file";
        }
    }
    return std::nullopt;
}

} // namespace velkor
