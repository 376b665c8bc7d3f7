// velkor24-server: the team's collector. Ground stations submit the beacons they hear over
// HTTP, as SiDS clients do, and every one of them goes into one archive, with the station
// that heard it and where it stands.

#include "CollectorServer.h"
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

namespace {

using namespace velkor;
using namespace velkor::server;

constexpr const char* kProgramName = "velkor24-server";

void Say(const std::string& message) {
    std::cerr << MessageLine(kProgramName, message) << std::flush;
}

int Fail(const std::string& message) {
    Say(message);
    return kExitFailure;
}

std::string SourceName(const ListenAddress& address) {
    return "server " + AuthorityText(address) + " from " + UtcDateTimeText(SystemUtcNow());
}

// Counts after their names, so that one reads as well as many.
std::string Summary(const CommitterCounts& counts) {
    std::string text = "receptions stored: " + std::to_string(counts.newBeacons + counts.duplicates) +
                       " (new beacons " + std::to_string(counts.newBeacons) + ", known before " +
                       std::to_string(counts.duplicates) + ")";
    if (counts.refused > 0)
        text += ", not stored: " + std::to_string(counts.refused);
    return text;
}

int Serve(const ServerCommand& command, StopSignals& signals, CollectorServer& server) {
    auto archive = OpenServerArchive(command.archive);
    if (!archive)
        return Fail(archive.Error().Message());
    std::string problem;
    ListenAddress bound = command.listen;
    bound.port = server.Bind(command.listen, problem);
    if (bound.port < 0)
        return Fail(problem);
    auto committer = BatchingCommitter::Start(std::move(*archive), SourceName(bound));
    if (!committer)
        return Fail(committer.Error().Message());
    MountRoutes(server.Http(), {**committer, command.norad, command.archive});
    if (!command.portFile.empty()) {
        if (auto failure = WriteFileAtomically(command.portFile, std::to_string(bound.port) + "\n")) {
            server.Stop();
            return Fail(*failure);
        }
    }
    Say("listening on http://" + AuthorityText(bound) + kTelemetryPath + ", storing into " +
        ArchiveDisplayName(command.archive));
    server.Run();
    const auto unmarked = (*committer)->Finish();
    const int signal = signals.Received();
    Say(std::string(signal == SIGINT ? "ended by SIGINT; " : "ended by SIGTERM; ") +
        Summary((*committer)->Counts()));
    if (unmarked)
        return Fail(unmarked->Message());
    return kExitSuccess;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedServerCommandLine parsed = ParseServerCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.command)
        return parsed.exitStatus;
    // A client that goes away while it is answered is no reason to end.
    std::signal(SIGPIPE, SIG_IGN);
    const ServerCommand& command = *parsed.command;
    const ServerLimits limits{64 * 1024, command.clientTimeout, command.connections};
    CollectorServer server(limits, [](const std::string& line) { Say(line); });
    StopSignals signals([&server](int) { server.Stop(); });
    return Serve(command, signals, server);
}
