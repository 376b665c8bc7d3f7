#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velkor::cli {

// "--report N FILE": the report of record number N, written to FILE.
struct ReportRequest {
    int recordNumber = 1;
    std::string target;
};

// --share: the SiDS servers and what each request says of the station.
struct ShareOptions {
    std::vector<std::string> servers; // as given, in order
    std::string station;              // the callsign
    double latitude = 0;
    double longitude = 0;
    int noradId = 0;
    int waitSeconds = 60; // --share-wait, with recordings
};

// What one run of velkor24-decode is asked to do. A target "-" is standard output.
struct DecodeOptions {
    std::optional<std::string> csvTarget;
    std::optional<std::string> jsonTarget;
    std::optional<std::string> listingTarget;
    bool check = false;                    // print out-of-limit values; exit 1 on an alarm
    std::optional<std::string> limitsFile; // instead of the usual limits files
    std::vector<ReportRequest> reports;
    char decimalSeparator = '.';
    std::vector<std::string> recordings;     // as given; the load sorts them
    std::optional<std::string> listen;       // "HOST:PORT" of a KISS TCP server, checked; no recordings then
    std::optional<std::string> recordFolder; // --record DIR, with --listen only
    std::optional<std::string> archiveFile;  // --archive FILE, with --listen only
    std::optional<ShareOptions> share;       // --share URL ...
    std::optional<std::string> outboxFile;   // --outbox FILE, with --share or --share-status
    bool shareStatus = false;                // --share-status: print the outbox's state, nothing else
    std::optional<std::string> mqtt;         // --mqtt HOST:PORT of a broker, with --listen only
    std::string mqttTopic = "velkor24";      // --mqtt-topic PREFIX
    std::string mqttUser;                    // --mqtt-user; the password comes from the environment

    // Without any output the run prints a summary instead (with --listen, JSON Lines always go
    // somewhere: standard output unless --json names a file).
    bool WantsOutputs() const { return csvTarget || jsonTarget || listingTarget || !reports.empty(); }
    // A run with recordings that only shares them: no summary and no load into the tables.
    bool SharesOnly() const { return share && !listen && !WantsOutputs() && !check; }
    // Limits decide the --check lines and the JSON rows' "alarms".
    bool NeedsLimits() const { return check || jsonTarget.has_value(); }
};

// The options, or, when the run ends here (help or version asked for, or a usage error
// already reported on err in one line), the exit status to end with.
struct ParsedCommandLine {
    std::optional<DecodeOptions> options;
    int exitStatus = 0;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace velkor::cli
