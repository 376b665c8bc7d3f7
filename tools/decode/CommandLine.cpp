#include "CommandLine.h"

#include "ExitStatus.h"
#include "model/RecordTable.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <utility>

namespace velkor::cli {
namespace {

constexpr const char* kProgramName = "velkor24-decode";

// Record numbers run from 1 to a table's capacity; anything else names no record at all.
CLI::Validator RecordNumberValidator() {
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

CLI::Validator SeparatorValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text == "." || text == ",")
                return {};
            return "must be \".\" or \",\", not \"" + text + "\"";
        },
        "");
}

CLI::Validator FileNameValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "FILE must not be empty" : std::string{};
        },
        "");
}

// A usage error names what was wrong first, then shows the whole usage.
std::string UsageFailure(const CLI::App* app, const CLI::Error& error) {
    return std::string(kProgramName) + ": " + error.what() + "\n\n" + app->help();
}

struct RawOptions {
    std::string csv, json, listing;
    std::vector<std::pair<int, std::string>> reports;
    std::string separator = ".";
    std::vector<std::string> recordings;
};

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
    app.add_option("RECORDING", raw.recordings,
                   "KISS recordings (*.kss), loaded as one set in path order, letter case ignored")
        ->type_name("")
        ->required();
    app.footer("FILE may be \"-\" for standard output. Without --csv, --json, --listing or --report a "
               "summary of the recordings is printed.\nExit status: 0 all loaded, 1 a recording could "
               "not be read, a table filled up or an output could not be written, 2 usage error.");
}

DecodeOptions ToDecodeOptions(RawOptions raw, const CLI::App& app) {
    DecodeOptions options;
    if (app.count("--csv") > 0)
        options.csvTarget = std::move(raw.csv);
    if (app.count("--json") > 0)
        options.jsonTarget = std::move(raw.json);
    if (app.count("--listing") > 0)
        options.listingTarget = std::move(raw.listing);
    for (auto& [number, target] : raw.reports)
        options.reports.push_back({number, std::move(target)});
    options.decimalSeparator = raw.separator.front();
    options.recordings = std::move(raw.recordings);
    return options;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Decodes Velkor24 beacons from KISS recordings and writes them as tables, JSON, "
                 "a frame listing or record reports.",
                 kProgramName);
    RawOptions raw;
    DefineOptions(app, raw);
    app.failure_message(UsageFailure);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int cliStatus = app.exit(error, out, err);
        return {std::nullopt,
                cliStatus == static_cast<int>(CLI::ExitCodes::Success) ? kExitSuccess : kExitUsage};
    }
    return {ToDecodeOptions(std::move(raw), app), kExitSuccess};
}

} // namespace velkor::cli
