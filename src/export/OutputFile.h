#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// One output of the program, written in pieces and then committed or abandoned. Where the
// bytes go depends on what the target is when it is opened:
//
// - a regular file, or a name not yet taken: a temporary file beside it (mkstemp) takes
//   the bytes; Commit flushes it to disk and renames it over the target in one step, so a
//   failed or abandoned write leaves an earlier file whole. The new file keeps an earlier
//   file's permission bits (and, where allowed, its owner); a new one gets 0666 less the
//   umask. A link to a regular file replaces the file it leads to and stays a link.
// - anything else that exists (a character device, a FIFO, a socket's or terminal's
//   name): opened with open(O_WRONLY) and written in place, never replaced or renamed over.
// - a name of one of the process's own descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N): that descriptor is written in place, whatever it leads to, so the
//   shell's redirection (its position, its append mode) holds.
//
// Errors are values: every call returns nullopt on success, else one line naming the
// target and the system's reason ("cannot write out.csv: No space left on device"). After
// a failure the output is abandoned and every later call returns the same line, so a
// caller may stream many writes and look only at Commit's answer. The destructor abandons
// an output that was not committed.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    [[nodiscard]] std::optional<std::string> Open(const std::string& target);
    // The process's standard output, written in place and left open; "standard output" in messages.
    [[nodiscard]] std::optional<std::string> OpenStandardOutput();
    // For an output that grows while a program runs (live reception): a regular file, or a
    // name not yet taken (made with 0666 less the umask), is opened for appending and
    // written in place, so an earlier file keeps its content and a reader sees every line as
    // it is flushed; anything else as Open.
    [[nodiscard]] std::optional<std::string> OpenAppending(const std::string& target);

    // Small writes are gathered and handed to the system in large pieces.
    [[nodiscard]] std::optional<std::string> Write(std::string_view bytes);
    // Hands what was gathered to the system now (a replacement still waits for Commit).
    [[nodiscard]] std::optional<std::string> Flush();
    [[nodiscard]] std::optional<std::string> Commit();
    // Stops without committing: a temporary file is removed, the target is left as it was
    // (bytes already written in place stay written).
    void Abandon() noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    bool WritesInPlace() const { return IsOpen() && temporary_.empty(); }
    // The system's error number behind the failure (EPIPE: the reader went away), else 0.
    int FailureError() const { return failureError_; }
    // The temporary file while a replacement is in flight, else empty.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    struct EarlierFile; // the rights and owner of the file a replacement replaces

    std::optional<std::string> OpenReplacement(const std::string& file, const EarlierFile* earlier);
    std::optional<std::string> OpenInPlace(int fd, bool owned);
    std::optional<std::string> WriteGathered();
    std::optional<std::string> Fail(int error);
    void Close() noexcept;
    void Reset() noexcept;

    std::string name_;      // as messages show the target
    std::string file_;      // what a replacement renames over
    std::string temporary_; // the replacement's temporary file
    int fd_ = -1;
    bool ownsFd_ = false;
    int signalSlot_ = -1;
    std::string buffer_;
    std::optional<std::string> failure_;
    int failureError_ = 0;
};

// Removes every temporary output file in flight. Async-signal-safe (it only calls
// unlink), for a handler of a signal that ends the process; any thread's outputs count.
void RemoveTemporaryOutputsOnSignal() noexcept;

// Installs handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and SIGXFSZ (each unless
// it is ignored, as under nohup or by a caller that wants EPIPE or EFBIG from a write
// instead) that remove the temporary output files in flight and then end the process by the
// same signal with its default action: a run cut short leaves no temporary file, and one
// whose reader went away ("| head") ends as quietly as any program in a pipe does.
void InstallTemporaryOutputCleanup();

} // namespace velkor
