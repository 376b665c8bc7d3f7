/*
 * Turns velkor24-decode's arguments into DecodeOptions with CLI11: DefineOptions binds every
 * option to a RawOptions field, and the listen and share options exist only in builds with
 * VELKOR_DECODE_LISTEN. ParseCommandLine parses the arguments, rejects leftover dash arguments,
 * checks the combinations with Conflict, reads the share options into values and copies what was
 * given into DecodeOptions. Each usage error is one line on err ending in "; see --help" and
 * returns the usage status without options. Help and version return the success status without
 * options.
 */
#include "CommandLine.h"

#include "ExitStatus.h"
#include "TerminalText.h"
#include "model/RecordTable.h"

#ifdef VELKOR_DECODE_LISTEN
#include "MqttOptions.h"
#include "live/Endpoint.h"
#include "share/ShareSettings.h"
#endif

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdlib>
#include <utility>

namespace velkor::cli {
namespace {

// Record numbers run from 1 to a table's capacity; anything else names no record at all.
CLI::Validator RecordNumberValidator() {
    // from_chars must consume the whole text, so "3x", " 3" and "+3" fail, and the number must lie
    // from 1 to kCapacity. application_index(0) applies this check only to N, the first value of
    // the pair N FILE.
    return CLI::Validator(
               [](std::string& text) -> std::string {
                   int number = 0;
                   const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
                   if (error == std::errc() && end == text.data() + text.size() && number >= 1 &&
                       number <= RecordTable::kCapacity)
                       return {};
                   return "N must be a record number from 1 to " + std::to_string(RecordTable::kCapacity) +
                          ", not \"" + text + "\"";
               },
               "")
        .application_index(0);
}

// Only the exact texts "." and "," pass, so ToDecodeOptions can take the separator's first
// character as its whole value.
CLI::Validator SeparatorValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "." || text == ",")
                return {};
            return "must be \".\" or \",\", not \"" + text + "\"";
        },
        "");
}

// Rejects only an empty name; any other text passes here, "-" included.
CLI::Validator FileNameValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "FILE must not be empty" : std::string{};
        },
        "");
}

#ifdef VELKOR_DECODE_LISTEN
// Accepts HOST:PORT when ParseEndpoint yields an endpoint; otherwise its error text becomes the
// usage message.
CLI::Validator EndpointValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const EndpointParse parsed = ParseEndpoint(text);
            return parsed.endpoint ? std::string{} : parsed.error;
        },
        "");
}
#endif

// A usage error is one line: what was wrong, and where to read more.
std::string UsageLine(const std::string& problem) {
    return MessageLine(problem + "; see --help");
}

// The first argument before "--" that starts with "-" but is no option (the parser keeps
// such arguments aside, and "--" itself). One that may well be a file name is answered
// with the way to name such a recording.
std::optional<std::string> UnknownOption(const std::vector<std::string>& keptAside) {
    for (const std::string& argument : keptAside) {
        if (argument == "--")
            continue;
        std::string problem = "unknown option " + argument;
        // The hint is added for a single-dash argument, as in "-x.kss", and for any argument
        // holding "." or "/". For example, "--bar" gives only "unknown option --bar", while "-q"
        // and "--out.kss" also get the hint about "--".
        if (argument.rfind("--", 0) != 0 || argument.find_first_of("./") != std::string::npos)
            problem += "; to name a recording that starts with \"-\", put -- before it";
        return problem;
    }
    return std::nullopt;
}

// Holds each option's text as CLI11 binds it, before any checks. The defaults here (separator ".",
// topic "velkor24", wait 60) are what a run gets when the option is absent, and fields of options
// this build does not define keep them.
struct RawOptions {
    std::string csv, json, listing, limits;
    bool check = false;
    std::vector<std::pair<int, std::string>> reports;
    std::string separator = ".";
    std::vector<std::string> recordings;
    std::string listen, record, archive;
    std::vector<std::string> share;
    std::string station, location, norad, outbox;
    int shareWait = 60;
    bool shareStatus = false;
    std::string mqtt, mqttTopic = "velkor24", mqttUser;
};

// True when the option exists in this build and was given.
bool Given(const CLI::App& app, const std::string& name) {
    // get_option_no_throw yields null for an option this build did not define, so callers can ask
    // about --listen or --share in any build.
    const CLI::Option* option = app.get_option_no_throw(name);
    return option != nullptr && option->count() > 0;
}

#ifdef VELKOR_DECODE_LISTEN
void DefineMqttOptions(CLI::App& app, RawOptions& raw) {
    app.add_option("--mqtt", raw.mqtt,
                   "With --listen: publish every record to this MQTT broker, as its JSON line to "
                   "PREFIX/kind0 or PREFIX/kind1 and each channel's newest value to PREFIX/channel/N "
                   "(retained)")
        ->type_name("HOST:PORT")
        ->check(EndpointValidator());
    app.add_option("--mqtt-topic", raw.mqttTopic, "With --mqtt: the topics' prefix (default velkor24)")
        ->type_name("PREFIX");
    app.add_option("--mqtt-user", raw.mqttUser,
                   "With --mqtt: the broker's user name; the password is taken from the environment "
                   "variable VELKOR24_MQTT_PASSWORD, never from the command line")
        ->type_name("USER");
}
#endif

// Without VELKOR_DECODE_LISTEN this defines nothing, so Given reports each of these options as not
// given.
void DefineListenOptions([[maybe_unused]] CLI::App& app, [[maybe_unused]] RawOptions& raw) {
#ifdef VELKOR_DECODE_LISTEN
    app.add_option("--listen", raw.listen,
                   "Receive live from a KISS TCP server (a modem) instead of reading recordings; "
                   "prints each record as a JSON line as it is decoded")
        ->type_name("HOST:PORT")
        ->check(EndpointValidator());
    app.add_option("--record", raw.record,
                   "With --listen: append every frame to DIR/velkor24-YYYY-MM-DD.kss (UTC day)")
        ->type_name("DIR")
        ->check(FileNameValidator());
    app.add_option("--archive", raw.archive,
                   "With --listen: store every beacon in this telemetry archive too, as a reception "
                   "of the source \"live HOST:PORT from TIME\"")
        ->type_name("FILE")
        ->check(FileNameValidator());
    DefineMqttOptions(app, raw);
#endif
}

void DefineShareOptions([[maybe_unused]] CLI::App& app, [[maybe_unused]] RawOptions& raw) {
#ifdef VELKOR_DECODE_LISTEN
    app.add_option("--share", raw.share,
                   "Share every beacon with this SiDS server (repeatable): POST to the URL, http or "
                   "https; a user and password in the URL are sent, never shown")
        ->type_name("URL")
        ->allow_extra_args(false);
    app.add_option("--station", raw.station, "With --share: the station's callsign, sent as the source")
        ->type_name("CALLSIGN");
    app.add_option("--location", raw.location,
                   "With --share: the station's latitude and longitude in degrees, north and east positive")
        ->type_name("LAT,LON");
    app.add_option("--norad", raw.norad, "With --share: the satellite's NORAD ID (1 to 99999)")
        ->type_name("ID");
    app.add_option("--outbox", raw.outbox,
                   "With --share or --share-status: the outbox instead of "
                   "~/.local/share/velkor24/outbox.sqlite")
        ->type_name("FILE")
        ->check(FileNameValidator());
    app.add_option("--share-wait", raw.shareWait,
                   "With --share and recordings: wait at most this long for the outbox to drain (default 60)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0, 86400));
    app.add_flag("--share-status", raw.shareStatus,
                 "Print per server what the outbox holds: queued, sent, rejected (with the last "
                 "answer), dropped, and since when the oldest frame waits");
#endif
}

// What --share-status, or the options that go with --share, ask that a run cannot do.
std::optional<std::string> ShareConflict(const CLI::App& app, const RawOptions& raw) {
    // --share-status is checked first and must stand without --share, --listen and recordings,
    // with --outbox as its only companion. Otherwise each companion option needs --share, and
    // --share needs all of --station, --location and --norad. For example, "--share URL --station
    // X --norad 1" fails with "--share needs --location LAT,LON".
    const bool share = Given(app, "--share");
    if (Given(app, "--share-status")) {
        if (share || Given(app, "--listen") || !raw.recordings.empty())
            return "--share-status only prints the outbox's state: give it alone, or with --outbox";
        return std::nullopt;
    }
    for (const char* option : {"--station", "--location", "--norad", "--share-wait"})
        if (Given(app, option) && !share)
            return std::string(option) + " needs --share";
    if (Given(app, "--outbox") && !share)
        return "--outbox needs --share or --share-status";
    if (!share)
        return std::nullopt;
    for (const auto& [option, value] :
         {std::pair{"--station", "CALLSIGN"}, std::pair{"--location", "LAT,LON"}, std::pair{"--norad", "ID"}})
        if (!Given(app, option))
            return std::string("--share needs ") + option + " " + value;
    if (Given(app, "--listen") && Given(app, "--share-wait"))
        return "--share-wait is for recordings; a --listen run shares until it is stopped";
    return std::nullopt;
}

// What the options ask that a run cannot do, or nullopt.
std::optional<std::string> Conflict(const CLI::App& app, const RawOptions& raw) {
    // Share problems come first. Once --share-status has passed them, nothing else is required, so
    // the RECORDING rule is skipped. Without --listen a recording is required and the live-only
    // options are refused; with --listen, recordings and the recording-only outputs are refused.
    const bool listen = Given(app, "--listen");
    if (auto conflict = ShareConflict(app, raw))
        return conflict;
    if (Given(app, "--share-status"))
        return std::nullopt;
    if (!listen && raw.recordings.empty())
        return "RECORDING is required";
    if (!listen && Given(app, "--record"))
        return "--record needs --listen";
    if (!listen && Given(app, "--archive"))
        return "--archive needs --listen (velkor24-archive import stores recordings)";
    if (!listen && Given(app, "--mqtt"))
        return "--mqtt needs --listen: it publishes what is received live";
    // --mqtt-topic and --mqtt-user are checked against --mqtt whether or not --listen is given.
    for (const char* option : {"--mqtt-topic", "--mqtt-user"})
        if (!Given(app, "--mqtt") && Given(app, option))
            return std::string(option) + " needs --mqtt";
    if (!listen)
        return std::nullopt;
    if (!raw.recordings.empty())
        return "--listen reads a modem, not a RECORDING: give one or the other";
    for (const char* option : {"--csv", "--report", "--decimal-separator"})
        if (Given(app, option))
            return std::string(option) + " is for recordings; it cannot be used with --listen";
    // With --listen the JSON lines default to standard output, so a listing on "-" clashes unless
    // --json names a file other than "-". For example, "--listen H:P --listing -" alone fails,
    // while adding "--json out.jsonl" passes.
    if (raw.listing == "-" && (!Given(app, "--json") || raw.json == "-"))
        return "--listing - would mix with the JSON lines on standard output; name a file for one of them";
    return std::nullopt;
}

// RECORDING is the only positional option and gathers, in the order given, the arguments that no
// option takes.
void DefineOptions(CLI::App& app, RawOptions& raw) {
    app.add_option("--csv", raw.csv, "Write the kind-0 records as a semicolon-separated table")
        ->type_name("FILE")
        ->check(FileNameValidator());
    app.add_option("--json", raw.json, "Write every stored record as one JSON object per line")
        ->type_name("FILE")
        ->check(FileNameValidator());
    app.add_option("--listing", raw.listing, "Write the debug listing: every frame but timestamps, in hex")
        ->type_name("FILE")
        ->check(FileNameValidator());
    // Each occurrence takes a pair N FILE: the record-number check applies to index 0 and the
    // file-name check to index 1.
    app.add_option("--report", raw.reports,
                   "Write the report of record number N (repeatable); a table with fewer records "
                   "leaves its values empty")
        ->type_name("N FILE")
        ->allow_extra_args(false)
        ->check(RecordNumberValidator())
        ->check(FileNameValidator().application_index(1));
    app.add_option("--decimal-separator", raw.separator,
                   "\".\" (default) or \",\": used in the report's values and the table's numbers")
        ->type_name("C")
        ->check(SeparatorValidator());
    app.add_flag("--check", raw.check,
                 "Print one line per value outside its limits (record, time, channel, value, limit); "
                 "exit 1 when any is an alarm, 2 when the --limits file cannot be read");
    app.add_option("--limits", raw.limits,
                   "Read the channel limits from FILE instead of ~/.config/velkor24/limits.ini or "
                   "limits.ini beside the program")
        ->type_name("FILE")
        ->check(FileNameValidator());
    DefineListenOptions(app, raw);
    DefineShareOptions(app, raw);
    app.add_option("RECORDING", raw.recordings,
                   "KISS recordings (*.kss), loaded as one set in path order, letter case ignored; "
                   "put -- before a name that starts with \"-\"")
        ->type_name("");
    app.set_version_flag("--version", std::string(kProgramName) + " " + VELKOR_VERSION,
                         "Print the program's name and version and exit");
    std::string footer =
        "FILE may be \"-\" for standard output. A regular file is replaced in one step; a device "
        "or FIFO is written in place. Without --csv, --json, --listing, --report or --check a "
        "summary of the recordings is printed.\nExit status: 0 all loaded, 1 a recording could not be read "
        "(none: nothing is written), a table filled up, an output could not be written or --check "
        "found an alarm, 2 usage error, an output that names a file the run reads (a recording, "
        "standard input, the limits file, the archive, a day recording) or another output, or a "
        "--limits file that cannot be read (nothing is read or written).";
#ifdef VELKOR_DECODE_LISTEN
    // The notes on listening, sharing and MQTT are added to the help only in builds that have
    // those options.
    footer += "\n--listen receives until Ctrl-C or SIGTERM, reconnecting after 1 s, doubling to 30 s, "
              "for ever. Each record is one JSON line as soon as it is decoded, on standard output "
              "unless --json names a file; \"slot\" counts the records of its kind in the run. A "
              "regular --json or --listing FILE is appended to and flushed line by line (tail -f "
              "follows it), never replaced. Connection changes, --check lines and the closing "
              "summary go to standard error. Exit status 0 when stopped, 1 when an output could "
              "not be written.";
    footer += "\n--share queues every beacon (both kinds, with its reception time; timestamp frames "
              "and other stations' frames are not shared) in the outbox, a file that keeps them "
              "across runs, crashes and power cuts, and posts them to each server: 2xx is sent, 4xx "
              "(but 408 and 429) a rejection kept with the answer and never retried, anything else "
              "retried after 1 s doubling to 10 minutes (or as Retry-After asks); a frame queued for "
              "7 days is dropped. With --listen beacons are shared as they arrive; with recordings "
              "the run waits up to --share-wait seconds for the outbox to drain and exits 0 when "
              "every beacon of the run was accepted, 1 when one was rejected or is still queued (it "
              "stays queued for the next run).";
    footer += "\n--mqtt publishes with QoS 1; PREFIX/status is \"online\" (retained) while "
              "connected, \"offline\" after the run or when it was lost. While the broker is away the "
              "messages are dropped and counted in the summary; it is asked again as the modem is.";
#endif
    app.footer(footer);
}

#ifdef VELKOR_DECODE_LISTEN
// strtod must consume the whole text, so "50.1x" and an empty part fail. A leading space is
// refused explicitly because strtod would skip it. For example, " 50" fails, while "50" and
// "-14.42" pass.
bool ReadDegrees(const std::string& text, double& degrees) {
    if (text.empty() || text.front() == ' ')
        return false;
    char* end = nullptr;
    degrees = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// The --share options as values, or the first thing wrong with them.
std::optional<std::string> ReadShareOptions(const RawOptions& raw, ShareOptions& share) {
    // Splits at the first comma: "50.08,14.42" gives latitude 50.08 and longitude 14.42, while a
    // second comma lands in the longitude text and fails there.
    const std::size_t comma = raw.location.find(',');
    if (comma == std::string::npos || !ReadDegrees(raw.location.substr(0, comma), share.latitude) ||
        !ReadDegrees(raw.location.substr(comma + 1), share.longitude))
        return "--location must be LAT,LON in degrees, north and east positive, not \"" + raw.location + "\"";
    std::int64_t norad = 0;
    // The whole text must be digits. The cast to int below comes only after NoradIdProblem has
    // returned an empty text.
    const auto [end, error] = std::from_chars(raw.norad.data(), raw.norad.data() + raw.norad.size(), norad);
    if (error != std::errc() || end != raw.norad.data() + raw.norad.size())
        return "the NORAD ID must be a number from 1 to 99999, not \"" + raw.norad + "\"";
    if (auto problem = NoradIdProblem(norad); !problem.empty())
        return problem;
    // ShareSettings repeats the values to run its own checks, and only its first problem is
    // reported. The remaining fields of share are filled only when there is no problem; latitude
    // and longitude were already written into share by ReadDegrees.
    ShareSettings settings;
    settings.servers = raw.share;
    settings.callsign = raw.station;
    settings.latitude = share.latitude;
    settings.longitude = share.longitude;
    settings.noradId = static_cast<int>(norad);
    const std::vector<std::string> problems = settings.Problems();
    if (!problems.empty())
        return problems.front();
    share.servers = raw.share;
    share.station = raw.station;
    share.noradId = static_cast<int>(norad);
    share.waitSeconds = raw.shareWait;
    return std::nullopt;
}
#endif

// Each optional target is set only when its option was given, so an absent option stays nullopt
// rather than becoming an empty string. app.count is used for options every build defines, and
// Given for those only the listen build has. With --listen and no --json, jsonTarget becomes "-"
// so live records go to standard output.
DecodeOptions ToDecodeOptions(RawOptions raw, const CLI::App& app) {
    DecodeOptions options;
    if (app.count("--csv") > 0)
        options.csvTarget = std::move(raw.csv);
    if (app.count("--json") > 0)
        options.jsonTarget = std::move(raw.json);
    if (app.count("--listing") > 0)
        options.listingTarget = std::move(raw.listing);
    options.check = raw.check;
    if (app.count("--limits") > 0)
        options.limitsFile = std::move(raw.limits);
    for (auto& [number, target] : raw.reports)
        options.reports.push_back({number, std::move(target)});
    // front() always has a character here: the separator validator or the default leaves exactly
    // one.
    options.decimalSeparator = raw.separator.front();
    options.recordings = std::move(raw.recordings);
    if (Given(app, "--listen")) {
        options.listen = std::move(raw.listen);
        if (!options.jsonTarget)
            options.jsonTarget = std::string("-");
    }
    if (Given(app, "--record"))
        options.recordFolder = std::move(raw.record);
    if (Given(app, "--archive"))
        options.archiveFile = std::move(raw.archive);
    if (Given(app, "--outbox"))
        options.outboxFile = std::move(raw.outbox);
    options.shareStatus = raw.shareStatus;
    if (Given(app, "--mqtt"))
        options.mqtt = std::move(raw.mqtt);
    // The MQTT topic and user are copied even without --mqtt; the topic then keeps its default.
    options.mqttTopic = std::move(raw.mqttTopic);
    options.mqttUser = std::move(raw.mqttUser);
    return options;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Decodes Velkor24 beacons from KISS recordings and writes them as tables, JSON, "
                 "a frame listing or record reports.",
                 std::string(kProgramName));
    RawOptions raw;
    DefineOptions(app, raw);
    app.allow_extras(); // unknown options are answered below, with a hint for file names
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports help and version as a ParseError carrying the success code, and app.exit
        // prints them on out.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(error, out, err); // --help, --version
            return {std::nullopt, kExitSuccess};
        }
        // An unknown option goes first: "-x.kss" alone is no recording, but the reason is the dash.
        const auto unknown = UnknownOption(app.remaining());
        err << UsageLine(unknown ? *unknown : std::string(error.what()));
        return {std::nullopt, kExitUsage};
    }
    // Because of allow_extras, an unknown option does not throw; it is found among remaining()
    // after a successful parse.
    if (const auto unknown = UnknownOption(app.remaining())) {
        err << UsageLine(*unknown);
        return {std::nullopt, kExitUsage};
    }
    if (const auto conflict = Conflict(app, raw)) {
        err << UsageLine(*conflict);
        return {std::nullopt, kExitUsage};
    }
    // share stays nullopt without --share, and in builds that lack the listen options.
    std::optional<ShareOptions> share;
#ifdef VELKOR_DECODE_LISTEN
    if (Given(app, "--share")) {
        share.emplace();
        if (const auto problem = ReadShareOptions(raw, *share)) {
            err << UsageLine(*problem);
            return {std::nullopt, kExitUsage};
        }
    }
#endif
    DecodeOptions options = ToDecodeOptions(std::move(raw), app);
    // share is set after the conversion because ToDecodeOptions leaves it empty.
    options.share = std::move(share);
#ifdef VELKOR_DECODE_LISTEN
    // The MQTT checks run on the finished options, after every other check.
    if (const auto problem = MqttOptionsProblem(options)) {
        err << UsageLine(*problem);
        return {std::nullopt, kExitUsage};
    }
#endif
    return {std::move(options), kExitSuccess};
}

} // namespace velkor::cli
