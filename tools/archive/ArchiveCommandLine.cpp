/*
 * Turns the program's arguments into an ArchiveCommand using CLI11, with three subcommands:
 * import, export and info. Export options are first collected as plain texts in a RawExport and
 * checked one by one by validators while CLI11 parses. ToExportRequest then checks how they fit
 * together and builds the ExportRequest. A run that ends during parsing returns no command, only
 * an exit status. Help and version give status 0; every usage problem gives status 2 after
 * printing one line on err.
 */
#include "ArchiveCommandLine.h"

#include "ArchiveExitStatus.h"
#include "model/TerminalText.h"
#include "rows/ChannelList.h"
#include "rows/TimeArgument.h"

#include <CLI/CLI.hpp>

namespace velkor::archive_cli {
namespace {

constexpr const char* kProgramName = "velkor24-archive";

// CLI11 treats a non-empty returned string as the error text, so a time is accepted exactly when
// ParseTimeArgument reports no problem.
CLI::Validator TimeValidator() {
    return CLI::Validator([](std::string& text) { return ParseTimeArgument(text).problem; }, "");
}

// The comparison is exact text, so for --kind the text "01" fails with: must be 0 or 1, not "01".
CLI::Validator OneOfValidator(std::vector<std::string> allowed, std::string wanted) {
    return CLI::Validator(
        [allowed = std::move(allowed), wanted = std::move(wanted)](std::string& text) -> std::string {
            for (const std::string& value : allowed)
                if (text == value)
                    return {};
            return "must be " + wanted + ", not \"" + text + "\"";
        },
        "");
}

// Rejects an option given as an empty text, such as --csv "", which would otherwise name no file.
CLI::Validator NotEmptyValidator() {
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? "must not be empty" : std::string{}; }, "");
}

// A usage error is one line: what was wrong, and where to look.
std::string UsageFailure(const CLI::App*, const CLI::Error& error) {
    // Trailing line ends and periods are removed so the suffix joins cleanly: "X is required.\n"
    // becomes "X is required; see --help".
    std::string what = error.what();
    while (!what.empty() && (what.back() == '\n' || what.back() == '.'))
        what.pop_back();
    return MessageLine(kProgramName, what + "; see --help");
}

// Holds the export options as typed. The defaults "0" and "." are what ToExportRequest maps to
// Kind0 and '.', so an option left out gives the request's default.
struct RawExport {
    std::string from, to, kind = "0", channels, csv, json, splitByDay, separator = ".";
};

void DefineExport(CLI::App& command, RawExport& raw) {
    command
        .add_option("--from", raw.from,
                    "First UTC time, inclusive: YYYY-MM-DD, \"YYYY-MM-DD HH:MM:SS\" or "
                    "YYYY-MM-DDTHH:MM:SSZ")
        ->type_name("T")
        ->check(TimeValidator());
    command.add_option("--to", raw.to, "UTC time to stop before, in the same forms")
        ->type_name("T")
        ->check(TimeValidator());
    command.add_option("--kind", raw.kind, "Beacon kind, 0 (default) or 1")
        ->type_name("0|1")
        ->check(OneOfValidator({"0", "1"}, "0 or 1"));
    auto* channels = command
                         .add_option("--channels", raw.channels,
                                     "Channels for the CSV, by number or caption, comma-separated "
                                     "(default: all of the kind's)")
                         ->type_name("LIST");
    auto* csv = command
                    .add_option("--csv", raw.csv,
                                "Write a semicolon-separated table (the default, to standard output)")
                    ->type_name("FILE")
                    ->check(NotEmptyValidator());
    auto* json = command.add_option("--json", raw.json, "Write one JSON object per beacon and line")
                     ->type_name("FILE")
                     ->check(NotEmptyValidator());
    auto* split = command
                      .add_option("--split-by-day", raw.splitByDay,
                                  "Write one CSV file per UTC day into DIR: DIR/velkor24-YYYY-MM-DD.csv")
                      ->type_name("DIR")
                      ->check(NotEmptyValidator());
    command.add_option("--decimal-separator", raw.separator, "\".\" (default) or \",\" in the CSV's numbers")
        ->type_name("C")
        ->check(OneOfValidator({".", ","}, "\".\" or \",\""));
    // CLI11 turns any of these pairs given together into a usage error: --csv with --json,
    // --split-by-day with either of them, and --channels with --json.
    csv->excludes(json);
    split->excludes(csv)->excludes(json);
    channels->excludes(json);
    command.footer(
        "FILE may be \"-\" for standard output. Times are UTC; --from is inclusive, --to exclusive.");
}

// Turns the texts into the request; a usage problem when they do not fit together.
std::string ToExportRequest(const RawExport& raw, const CLI::App& command, ExportRequest& request) {
    // Any text but "1" means Kind0; the validator only lets "0" or "1" through.
    request.kind = raw.kind == "1" ? RecordKind::Kind1 : RecordKind::Kind0;
    // Parsed only when given, because the validator has already run the same text through
    // ParseTimeArgument; otherwise the request keeps its open-ended bound.
    if (command.count("--from") > 0)
        request.from = *ParseTimeArgument(raw.from).seconds;
    if (command.count("--to") > 0)
        request.to = *ParseTimeArgument(raw.to).seconds;
    // With neither option given, from is the int64 minimum and to the maximum, so the check
    // passes. Equal times are refused because the range would be empty, since --to is exclusive.
    if (request.from >= request.to)
        return "--from " + raw.from + " is not before --to " + raw.to;
    // The kind is set first because the channel numbers and captions are resolved against it.
    if (command.count("--channels") > 0) {
        ChannelList list = ParseChannelList(raw.channels, request.kind);
        if (!list.problem.empty())
            return "--channels: " + list.problem;
        request.channels = std::move(list.channels);
    }
    // JSON is tested first, but the exclusions already keep --csv and --json apart. When neither
    // is given, the target stays "-", which is standard output.
    if (command.count("--json") > 0) {
        request.format = ExportRequest::Format::Json;
        request.target = raw.json;
    } else if (command.count("--csv") > 0) {
        request.target = raw.csv;
    }
    // The format stays CSV here, because --split-by-day excludes --json.
    if (command.count("--split-by-day") > 0)
        request.splitByDay = raw.splitByDay;
    // front() always has a character, since the validator allows only "." or "," and the default
    // is ".".
    request.decimalSeparator = raw.separator.front();
    return {};
}

} // namespace

// Writes help, version and CLI11 errors to out or err, and returns the command only when the run
// should go on.
ParsedArchiveCommandLine ParseArchiveCommandLine(int argc, const char* const* argv, std::ostream& out,
                                                 std::ostream& err) {
    CLI::App app("Keeps Velkor24 beacons from any number of KISS recordings in one archive file, each beacon "
                 "once, and exports them by time.",
                 kProgramName);
    app.set_version_flag("--version", std::string(kProgramName) + " " + VELKOR_VERSION);
    app.failure_message(UsageFailure);
    // Exactly one subcommand is required, so a bare invocation or two commands are usage errors.
    app.require_subcommand(1, 1);
    // Lets an option of the main app, such as --archive, be given after the subcommand name.
    app.fallthrough(); // --archive may also follow the command
    std::string archive;
    app.add_option("--archive", archive,
                   "Archive file (default: $XDG_DATA_HOME/velkor24/archive.sqlite, or "
                   "~/.local/share/velkor24/archive.sqlite)")
        ->type_name("FILE")
        ->check(NotEmptyValidator());

    ArchiveCommand command;
    auto* import = app.add_subcommand("import", "Add the beacons of KISS recordings (*.kss) to the archive");
    import->add_option("RECORDING", command.recordings, "KISS recordings")->type_name("")->required();
    auto* exporter = app.add_subcommand("export", "Write the archive's beacons of one kind in a time range");
    RawExport rawExport;
    DefineExport(*exporter, rawExport);
    // info takes no options, and Verb::Info is the default, so it needs no branch below.
    app.add_subcommand("info", "Show what the archive holds");
    app.footer("Exit status: 0 done, 1 a recording could not be read, the archive is busy, damaged or not an "
               "archive, or an output could not be written, 2 usage error.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints help or version on out and errors through UsageFailure on err. Only
        // CLI11's success code, as for --help or --version, maps to 0; every other code becomes
        // kExitUsage rather than CLI11's own number.
        const int status = app.exit(error, out, err);
        return {std::nullopt,
                status == static_cast<int>(CLI::ExitCodes::Success) ? kExitSuccess : kExitUsage};
    }
    // Left as nullopt when not given, which means the default place.
    if (app.count("--archive") > 0)
        command.archivePath = archive;
    if (import->parsed()) {
        command.verb = ArchiveCommand::Verb::Import;
    } else if (exporter->parsed()) {
        command.verb = ArchiveCommand::Verb::Export;
        // Problems found after parsing are reported in the same one-line form as UsageFailure.
        if (const std::string problem = ToExportRequest(rawExport, *exporter, command.exportRequest);
            !problem.empty()) {
            err << MessageLine(kProgramName, problem + "; see --help");
            return {std::nullopt, kExitUsage};
        }
    }
    return {std::move(command), kExitSuccess};
}

} // namespace velkor::archive_cli
