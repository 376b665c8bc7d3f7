// velkor24-synth: writes a generated Velkor24 recording, for trying the decoder without a
// ground station and for repeatable test and benchmark inputs.
#include "SizeArgument.h"
#include "SynthRecording.h"
#include "SynthTime.h"
#include "export/OutputFile.h"
#include "model/TerminalText.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

CLI::Validator UtcTimeValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // CLI11 reads an empty string as accepted and any other string as the error message to
            // show.
            return velkor::synth::ParseUtcText(text)
                       ? std::string{}
                       : "\"" + text + "\" is not a UTC time \"YYYY-MM-DD HH:MM:SS\"";
        },
        "\"YYYY-MM-DD HH:MM:SS\"", "UTC time");
}

constexpr std::string_view kProgramName = "velkor24-synth";

// Used through transform, so the option text is rewritten to a plain byte count before CLI11
// stores it: "2g" becomes "2147483648".
CLI::Validator SizeValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const std::optional<std::uint64_t> bytes = velkor::synth::ParseSize(text);
            // Both ends are included: "1k" (1024) passes, while "1023" and "65g" are refused.
            if (bytes && *bytes >= velkor::synth::kSmallestSize && *bytes <= velkor::synth::kLargestSize) {
                text = std::to_string(*bytes);
                return {};
            }
            return "\"" + text +
                   "\" is not a size from 1 KB to 64 GB (bytes, or a whole number with k, m or g: 64k, "
                   "200mb, 2g)";
        },
        "SIZE", "size");
}

// Writes the recording to path ("-": standard output) as it is made. Returns an error
// message, or nullopt when every byte was written.
std::optional<std::string> WriteOutput(const std::string& path, const velkor::synth::SynthOptions& options) {
    velkor::OutputFile output;
    std::optional<std::string> failure = path == "-" ? output.OpenStandardOutput() : output.Open(path);
    if (failure)
        return failure;
    // The first failed Write is kept in failure, and returning false stops WriteRecording from
    // handing over further blocks, so its own result adds nothing.
    velkor::synth::WriteRecording(options, [&](std::span<const std::uint8_t> block) {
        failure = output.Write(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
        return !failure;
    });
    // Commit is reached only when every block was written; after a write error its message is
    // returned without committing.
    return failure ? failure : output.Commit();
}

// A usage error is one line: what was wrong, and where to read more.
std::string UsageLine(const CLI::App*, const CLI::Error& error) {
    // Every usage error reaches the user as a single MessageLine, with a pointer to --help
    // appended to CLI11's text.
    return velkor::MessageLine(kProgramName, std::string(error.what()) + "; see --help");
}

} // namespace

int main(int argc, char** argv) {
    // An interrupted run leaves no temporary output file behind.
    velkor::InstallTemporaryOutputCleanup();
    velkor::synth::SynthOptions options;
    std::string start = velkor::synth::UtcText(options.startUnixTime);
    std::string output;

    CLI::App app{
        "Writes a generated Velkor24 KISS recording: passes of beacons of both kinds, with values\n"
        "that move like the satellite's, optionally with receiver noise and other stations' traffic.",
        "velkor24-synth"};
    app.failure_message(UsageLine);
    app.set_version_flag("--version", std::string("velkor24-synth ") + VELKOR_VERSION,
                         "Print the program's name and version and exit");
    app.add_option("--seed", options.seed, "Seed; the same seed and options give the same bytes")
        ->capture_default_str();
    app.add_option("--kind0", options.kind0Beacons, "Kind-0 beacons in the recording")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--kind1", options.kind1Beacons, "Kind-1 beacons in the recording")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    app.add_option("--passes", options.passes, "Ground-station passes, about one orbit (95 min) apart")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    app.add_option("--start", start, "Reception time of the first frame, UTC")
        ->check(UtcTimeValidator())
        ->capture_default_str();
    app.add_flag("--noise", options.noise,
                 "Add junk frames, FEND runs, stray FESC bytes and an unclosed tail");
    app.add_option("--size", options.fillerBytes,
                   "Add other stations' frames until the file holds about this many bytes (1 KB to 64 GB; "
                   "k, m, g: 1024, 1024^2, 1024^3)")
        ->type_name("SIZE")
        ->transform(SizeValidator());
    app.add_option("-o,--output", output, "File to write, or - for standard output")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints help, the version or the error; it returns 0 for --help and --version,
        // and other parse errors are mapped to 2, kept apart from 1 for a failed write.
        return app.exit(error) == 0 ? 0 : 2;
    }
    // Here start is either the default made by UtcText or a text that UtcTimeValidator has already
    // accepted.
    options.startUnixTime = *velkor::synth::ParseUtcText(start);

    try {
        if (const std::optional<std::string> problem = WriteOutput(output, options)) {
            std::cerr << velkor::MessageLine(kProgramName, *problem);
            return 1;
        }
    } catch (const std::exception& error) { // memory ran out: a message, not an abort
        // The output path leads the message, as in the other write errors.
        std::cerr << velkor::MessageLine(kProgramName, output + ": not written: " + error.what());
        return 1;
    }
    // Zero only when the sink took every byte and Commit reported nothing.
    return 0;
}
