/*
 * Parses velkor24-server's command line with CLI11 into a ServerCommand. Options land first in
 * RawOptions or go straight into the command. Validators refuse bad addresses, empty names and
 * out-of-range numbers during the parse, so the conversion after it can take each value as good.
 * Help, version and usage errors end the run with a status instead of a command.
 */
#include "ServerCommandLine.h"

#include "ServerExitStatus.h"
#include "model/TerminalText.h"

#include <CLI/CLI.hpp>

namespace velkor::server {
namespace {

constexpr const char* kProgramName = "velkor24-server";

// A usage error is one line: what was wrong, and where to look.
std::string UsageFailure(const CLI::App*, const CLI::Error& error) {
    std::string what = error.what();
    // CLI11 messages may end in a full stop or a line end. Both are stripped so "; see --help"
    // follows the text directly.
    while (!what.empty() && (what.back() == '\n' || what.back() == '.'))
        what.pop_back();
    return MessageLine(kProgramName, what + "; see --help");
}

CLI::Validator ListenValidator() {
    // CLI11 takes an empty string as passing, so the parser's problem line also serves as the
    // verdict.
    return CLI::Validator([](std::string& text) { return ParseListenAddress(text).problem; }, "");
}

CLI::Validator NotEmptyValidator() {
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? "must not be empty" : std::string{}; }, "");
}

// Values that need a conversion or a presence test before they become ServerCommand fields.
struct RawOptions {
    std::string listen = "127.0.0.1:8080";
    std::uint32_t norad = 0;
    int timeout = 10;
    std::size_t connections = 64;
    std::string readListen;
};

void DefineReadOptions(CLI::App& app, ServerCommand& command, RawOptions& raw) {
    auto* readOnly =
        app.add_flag("--read-only", command.readOnly,
                     "Serve the dashboard's page and API alone on --listen: no submissions taken, "
                     "the archive only read");
    app.add_option("--read-listen", raw.readListen,
                   "Serve the dashboard's page and API on this address instead of beside the submissions")
        ->type_name("HOST:PORT")
        ->check(ListenValidator())
        ->excludes(readOnly);
    app.add_option("--limits", command.limitsFile,
                   "Limits file the dashboard judges values by (default: as the window finds it)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
}

void DefineOptions(CLI::App& app, ServerCommand& command, RawOptions& raw) {
    app.add_option("--archive", command.archive,
                   "Archive the stations' beacons go into: an SQLite file, made when missing")
        ->type_name("ARCHIVE")
        ->required()
        ->check(NotEmptyValidator());
    app.add_option("--listen", raw.listen,
                   "Address and port to listen on (default 127.0.0.1:8080; port 0: one the system picks)")
        ->type_name("HOST:PORT")
        ->check(ListenValidator());
    app.add_option("--norad", raw.norad, "Take only submissions for this NORAD catalogue number")
        ->type_name("ID");
    app.add_option("--port-file", command.portFile, "Write the port listened on to FILE once listening")
        ->type_name("FILE")
        ->check(NotEmptyValidator());
    app.add_option("--client-timeout", raw.timeout,
                   "Seconds a client may stay silent within a request before it is cut off (default 10)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 3600));
    // From 1 to 1024, and each one is a thread in BoundedTaskQueue.
    app.add_option("--connections", raw.connections,
                   "Connections served at once (default 64); more wait until one ends")
        ->type_name("N")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
    DefineReadOptions(app, command, raw);
}

} // namespace

ParsedServerCommandLine ParseServerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                               std::ostream& err) {
    CLI::App app("Collects Velkor24 beacons that ground stations submit over HTTP (SiDS) into one archive.",
                 kProgramName);
    app.set_version_flag("--version", std::string(kProgramName) + " " + VELKOR_VERSION);
    app.failure_message(UsageFailure);
    ServerCommand command;
    RawOptions raw;
    DefineOptions(app, command, raw);
    app.footer(
        "Stations POST to http://HOST:PORT/api/telemetry/; the dashboard is at http://HOST:PORT/ (or on "
        "--read-listen). SIGTERM or SIGINT ends the server once "
        "every submission taken is stored.\nExit status: 0 ended by a signal, 1 the archive could not "
        "be opened or written or the address not listened on, 2 usage error.");
    try {
        // CLI11 reports help and version requests as a ParseError too, so they land in the catch.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints help or version to out, and usage errors to err through UsageFailure. A
        // Success code (help or version) maps to 0, and anything else maps to 2.
        const int status = app.exit(error, out, err);
        return {std::nullopt,
                status == static_cast<int>(CLI::ExitCodes::Success) ? kExitSuccess : kExitUsage};
    }
    // The validator has already passed this text, so the parse cannot fail and its address is
    // taken directly.
    command.listen = ParseListenAddress(raw.listen).address;
    // Zero is a valid number here, so presence is tested with app.count and not by the value.
    if (app.count("--norad") > 0)
        command.norad = raw.norad;
    command.clientTimeout = std::chrono::seconds(raw.timeout);
    command.connections = raw.connections;
    // Empty means --read-listen was not given, since its validator refuses an empty address.
    if (!raw.readListen.empty())
        command.readListen = ParseListenAddress(raw.readListen).address;
    return {std::move(command), kExitSuccess};
}

} // namespace velkor::server
