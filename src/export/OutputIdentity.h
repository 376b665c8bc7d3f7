#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace velkor {

// What a path names, so that two spellings of one file compare equal: an existing file
// by its device and inode (links, "./" and ".." all lead there); a name not taken yet by
// its folder's device and inode and the name inside it; a name whose folder is missing
// too by its spelling made absolute and normal. A link that leads to a name not taken yet
// stands for that name, since writing through it makes that file.
struct FileIdentity {
    bool exists = false;
    bool regular = false; // an existing regular file
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for an existing file

    // Files that an output would replace, rather than write in place: regular files and
    // names not taken yet.
    bool Replaceable() const { return !exists || regular; }
    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && name == other.name;
    }
};

FileIdentity IdentityOf(const std::string& path);
// What the process's standard output leads to.
FileIdentity StandardOutputIdentity();
// What the process's standard input reads, when that is a regular file (a recording given as
// "-" with "< file"); nullopt for a pipe, a terminal or a closed descriptor, which no output
// can overwrite.
std::optional<FileIdentity> StandardInputFile();
bool SameFile(const std::string& a, const std::string& b);

// The target that names standard output.
inline constexpr std::string_view kStandardOutputTarget = "-";

// One output of a run: its target ("-" for standard output) and the option that asked for
// it ("--csv", "--report 3"), for messages.
struct NamedOutput {
    std::string target;
    std::string option;
};

// One file a run reads, and what messages call it: "the recording c1.kss", "the archive
// ex.sqlite", "standard input". The path "-" stands for standard input, and counts only when
// that is a regular file.
struct NamedInput {
    std::string path;
    std::string shown;
};

// The first output that would overwrite one of the inputs, or two outputs that would
// replace each other, as one line naming both ("output c1.kss (--csv) is the recording
// c1.kss"; "outputs a.csv (--csv) and ./a.csv (--json) are the same file"); nullopt when
// there is none. An output may lead to no input at all, whatever kind of file that is;
// outputs clash among themselves only on files they replace (regular files, new names),
// so several may go in turn to standard output, or to one device or FIFO.
std::optional<std::string> FindOutputClash(const std::vector<NamedInput>& inputs,
                                           const std::vector<NamedOutput>& outputs);
// The same for inputs that are all recordings ("is the recording c1.kss").
std::optional<std::string> FindOutputClash(const std::vector<std::string>& recordings,
                                           const std::vector<NamedOutput>& outputs);

} // namespace velkor
