#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor {

// Something that went wrong while loading a recording, and where.
struct LoadIssue {
    enum class Kind {
        Unreadable,   // the file could not be opened or read; it was skipped
        FrameTooLong, // a frame body over 513 bytes; that frame was skipped
        TableFull,    // a record table filled up; the load stopped there
    };
    Kind kind;
    std::string path;
    std::uint64_t offset = 0; // byte offset of the frame in the recording
    std::string message;      // one line for the user, naming the file
};

// What one recording gave.
struct LoadResult {
    std::string path;
    std::uint64_t bytes = 0;
    std::size_t frames = 0;     // frame bodies, timestamp frames included
    std::size_t timestamps = 0; // timestamp frames
    std::size_t kind0 = 0;      // kind-0 records stored
    std::size_t kind1 = 0;      // kind-1 records stored
    std::size_t tooLong = 0;    // frames skipped for being too long
    std::size_t cutShort = 0;   // frames a broken connection left unfinished; dropped
    // Bytes of the frames that were dispatched (not too long), each with its closing FEND:
    // the rest of the file lay in frames too long or in no frame at all.
    std::uint64_t frameBytes = 0;
    std::string head; // the first kHeadLength bytes, which tell a file of another kind
    bool unreadable = false;
    bool cancelled = false;        // the user ended the load; what came before it stays
    bool tableFull = false;        // the load stopped on a full table; the command stops too
    std::vector<LoadIssue> issues; // at most kMaxIssues; tooLong keeps the full count

    static constexpr std::size_t kMaxIssues = 20;
    static constexpr std::size_t kHeadLength = 512;

    bool HasProblems() const { return unreadable || tableFull || tooLong > 0; }
    // One line for a status bar: the gravest thing that happened, with a count of the
    // skipped frames; the empty text when the file loaded cleanly.
    std::string ProblemSummary() const;
};

} // namespace velkor
