#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velkor::test {

struct ProcessResult {
    std::string out;
    std::string err;
    int exitStatus = -1;    // -1 when the process did not exit normally
    int signal = 0;         // the signal that ended it, if one did
    long peakKilobytes = 0; // the process's largest resident set
};

struct ProcessSettings {
    std::string workingDirectory; // empty: the test's own
    // A limit on the size of any file the process writes (RLIMIT_FSIZE); a write past it
    // fails with EFBIG, which lets a test make a write fail even when it runs as root.
    std::optional<std::uint64_t> fileSizeLimit;
    // A file the process reads as its standard input; empty: the test's own.
    std::string standardInput{}; // {}: a caller that leaves it out gets no missing-initializer warning
};

// Called with the process id once the process runs, before its output is read.
using WhileRunning = std::function<void(int processId)>;

// Runs program with arguments (no shell) and waits for it, capturing both output streams.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessSettings& settings = {}, const WhileRunning& whileRunning = {});

// The same for the velkor24-decode built alongside the tests.
ProcessResult RunDecoder(const std::vector<std::string>& arguments, const ProcessSettings& settings = {},
                         const WhileRunning& whileRunning = {});

} // namespace velkor::test
