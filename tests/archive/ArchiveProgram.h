#pragma once

// velkor24-archive as a program of its own, started and not waited for: by the tests that
// kill an import or run several at once, and by the benchmark of four stations.
#include "BuildPaths.h"
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velkor::test {

// Started with these arguments, its standard output and error into the file at output
// ("/dev/null" drops them).
inline pid_t StartArchiveProgram(const std::vector<std::string>& arguments, const std::string& output) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(velkor::build::archiveProgram)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Its exit status once it ended; -1 when a signal ended it.
inline int WaitForProgram(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace velkor::test
