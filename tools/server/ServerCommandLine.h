#pragma once

#include "ListenAddress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace velkor::server {

// What one run of velkor24-server is asked to do.
struct ServerCommand {
    std::string archive;
    ListenAddress listen{"127.0.0.1", 8080};
    std::optional<std::uint32_t> norad; // nullopt: any satellite's number is taken
    std::string portFile;               // empty: none written
    std::chrono::seconds clientTimeout{10};
    std::size_t connections = 64;
    // The read side (the dashboard's page and API): on --listen beside the submissions, alone
    // there with readOnly, or on an address of its own with readListen.
    bool readOnly = false;
    std::optional<ListenAddress> readListen;
    std::string limitsFile; // empty: the user's limits file, else the one beside the program
};

// The command, or, when the run ends here (help or version shown, or a usage error reported
// on err as one line), the exit status to end with.
struct ParsedServerCommandLine {
    std::optional<ServerCommand> command;
    int exitStatus = 0;
};

ParsedServerCommandLine ParseServerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                               std::ostream& err);

} // namespace velkor::server
