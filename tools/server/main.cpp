// velkor24-server: the team's collector. Ground stations submit the beacons they hear over
// HTTP, as SiDS clients do, and every one of them goes into one archive, with the station
// that heard it and where it stands.

#include "CollectorServer.h"
#include "ReadSide.h"
#include "ServerArchive.h"
#include "ServerCommandLine.h"
#include "ServerExitStatus.h"
#include "ServerRoutes.h"
#include "StopSignals.h"
#include "TelemetryRoute.h"
#include "archive/ArchiveName.h"
#include "collector/BatchingCommitter.h"
#include "export/AtomicFileWriter.h"
#include "model/DateTimeText.h"
#include "model/TerminalText.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using namespace velkor;
using namespace velkor::server;

constexpr const char* kProgramName = "velkor24-server";

// Every message goes to stderr as one line, flushed at once so a service log sees it promptly.
void Say(const std::string& message) {
    std::cerr << MessageLine(kProgramName, message) << std::flush;
}

int Fail(const std::string& message) {
    Say(message);
    return kExitFailure;
}

// Names this run for the committer by its bound authority and the UTC time it started.
std::string SourceName(const ListenAddress& address) {
    return "server " + AuthorityText(address) + " from " + UtcDateTimeText(SystemUtcNow());
}

// Counts after their names, so that one reads as well as many.
std::string Summary(const CommitterCounts& counts) {
    // The stored count covers both new beacons and duplicates. For example, 5 new and 2 known
    // gives "receptions stored: 7 (new beacons 5, known before 2)".
    std::string text = "receptions stored: " + std::to_string(counts.newBeacons + counts.duplicates) +
                       " (new beacons " + std::to_string(counts.newBeacons) + ", known before " +
                       std::to_string(counts.duplicates) + ")";
    if (counts.refused > 0)
        text += ", not stored: " + std::to_string(counts.refused);
    return text;
}

// The read side alone on --listen: no committer, the archive only read.
int ServeReadOnly(const ServerCommand& command, StopSignals& signals, CollectorServer& server,
                  ReadSide& reader) {
    std::string problem;
    ListenAddress bound = command.listen;
    // Port 0 becomes the system's pick here, so bound holds the real port for the port file and
    // the message.
    bound.port = server.Bind(command.listen, problem);
    if (bound.port < 0)
        return Fail(problem);
    reader.MountOn(server.Http());
    if (!command.portFile.empty()) {
        if (auto failure = WriteFileAtomically(command.portFile, std::to_string(bound.port) + "\n")) {
            server.Stop();
            return Fail(*failure);
        }
    }
    Say("serving the dashboard on http://" + AuthorityText(bound) + "/ (read only), reading " +
        ArchiveDisplayName(command.archive));
    server.Run();
    // Any signal other than SIGINT is reported as SIGTERM.
    Say(signals.Received() == SIGINT ? "ended by SIGINT" : "ended by SIGTERM");
    return kExitSuccess;
}

// The read side on an address of its own, served on a thread of its own until Stop().
class SeparateReadSide {
public:
    SeparateReadSide(CollectorServer* server, ReadSide& reader)
        : server_(server)
        , reader_(reader) {}
    // Only a side that was started has a thread. Stopping its server makes Run return, so the join
    // ends.
    ~SeparateReadSide() {
        if (thread_.joinable()) {
            server_->Stop();
            thread_.join();
        }
    }
    SeparateReadSide(const SeparateReadSide&) = delete;
    SeparateReadSide& operator=(const SeparateReadSide&) = delete;

    // Binds and starts serving; the port, or -1 with why not in problem.
    int Start(const ListenAddress& address, std::string& problem) {
        const int port = server_->Bind(address, problem);
        if (port < 0)
            return port;
        reader_.MountOn(server_->Http());
        // Run blocks, so the read side serves on its own thread while the caller goes on to serve
        // submissions.
        thread_ = std::thread([this] { server_->Run(); });
        return port;
    }

private:
    CollectorServer* server_;
    ReadSide& reader_;
    std::thread thread_;
};

int Serve(const ServerCommand& command, StopSignals& signals, CollectorServer& server, ReadSide& reader,
          CollectorServer* readServer) {
    if (command.readOnly)
        return ServeReadOnly(command, signals, server, reader);
    // The archive opens before binding, so a bad archive fails without the server ever listening.
    auto archive = OpenServerArchive(command.archive);
    if (!archive)
        return Fail(archive.Error().Message());
    std::string problem;
    ListenAddress bound = command.listen;
    bound.port = server.Bind(command.listen, problem);
    if (bound.port < 0)
        return Fail(problem);
    // It is made before the read side starts, so its destructor stops and joins that thread on
    // every later return, whether success or failure.
    SeparateReadSide separate(readServer, reader);
    std::string portText = std::to_string(bound.port) + "\n";
    std::string readText = "http://" + AuthorityText(bound) + "/";
    if (command.readListen) {
        ListenAddress readBound = *command.readListen;
        readBound.port = separate.Start(*command.readListen, problem);
        if (readBound.port < 0)
            return Fail(problem);
        // The port file then holds two lines with the submissions' port first, e.g.
        // "8080\n8081\n".
        portText += std::to_string(readBound.port) + "\n"; // a second line: the read side's port
        readText = "http://" + AuthorityText(readBound) + "/";
    }
    // The committer starts only once both addresses are bound, and it is handed the archive.
    auto committer = BatchingCommitter::Start(std::move(*archive), SourceName(bound));
    if (!committer)
        return Fail(committer.Error().Message());
    MountRoutes(server.Http(), {**committer, command.norad, command.archive});
    // Without --read-listen, the dashboard shares the submissions' port.
    if (!command.readListen)
        reader.MountOn(server.Http());
    if (!command.portFile.empty()) {
        // The file is written atomically after every route is mounted, so whoever reads the port
        // finds the server's routes in place.
        if (auto failure = WriteFileAtomically(command.portFile, portText)) {
            server.Stop();
            return Fail(*failure);
        }
    }
    Say("listening on http://" + AuthorityText(bound) + kTelemetryPath + ", storing into " +
        ArchiveDisplayName(command.archive) + "; the dashboard on " + readText);
    server.Run();
    // Run returns once Stop is called. Finish comes after that, when no more submissions can
    // arrive.
    const auto unmarked = (*committer)->Finish();
    const int signal = signals.Received();
    Say(std::string(signal == SIGINT ? "ended by SIGINT; " : "ended by SIGTERM; ") +
        Summary((*committer)->Counts()));
    // The summary is said first, so a failing last step still reports the counts.
    if (unmarked)
        return Fail(unmarked->Message());
    return kExitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    // With no command the run ends here, with 0 for help or version and 2 for a usage error.
    const ParsedServerCommandLine parsed = ParseServerCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.command)
        return parsed.exitStatus;
    // A client that goes away while it is answered is no reason to end.
    std::signal(SIGPIPE, SIG_IGN);
    const ServerCommand& command = *parsed.command;
    // The body cap stays at 64 KiB; only the timeout and the connection count come from the
    // command line.
    const ServerLimits limits{64 * 1024, command.clientTimeout, command.connections};
    CollectorServer server(limits, [](const std::string& line) { Say(line); });
    std::unique_ptr<CollectorServer> readServer;
    // A second server is made only when --read-listen asks for one.
    if (command.readListen)
        readServer = std::make_unique<CollectorServer>(limits, [](const std::string& line) { Say(line); });
    // It is made after the servers but before Serve starts any thread, so those threads inherit
    // SIGTERM and SIGINT blocked. onStop stops both servers.
    StopSignals signals([&server, &readServer](int) {
        server.Stop();
        if (readServer)
            readServer->Stop();
    });
    ReadSide reader(command);
    for (const std::string& note : reader.Notes())
        Say(note);
    // readServer is null without --read-listen, and Serve then never starts the separate side.
    return Serve(command, signals, server, reader, readServer.get());
}
