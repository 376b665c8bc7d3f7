// velkor24-synth: writes a generated Velkor24 recording, for trying the decoder without a
// ground station and for repeatable test and benchmark inputs.
#include "SynthRecording.h"
#include "SynthTime.h"
#include "export/AtomicFileWriter.h"
#include "export/OutputFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

CLI::Validator UtcTimeValidator() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return velkor::synth::ParseUtcText(text)
                       ? std::string{}
                       : "\"" + text + "\" is not a UTC time \"YYYY-MM-DD HH:MM:SS\"";
        },
        "\"YYYY-MM-DD HH:MM:SS\"", "UTC time");
}

// Returns an error message, or the empty text when the bytes were written.
std::string WriteOutput(const std::string& path, const velkor::synth::Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (path == "-") {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            return "standard output: write failed";
        return {};
    }
    return velkor::WriteFileAtomically(path, text).value_or(std::string{});
}

// A usage error is one line: what was wrong, and where to read more.
std::string UsageLine(const CLI::App*, const CLI::Error& error) {
    return std::string("velkor24-synth: ") + error.what() + "; see --help\n";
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
                   "Add other stations' frames until the file holds about this many bytes")
        ->transform(CLI::AsSizeValue(false));
    app.add_option("-o,--output", output, "File to write, or - for standard output")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    }
    options.startUnixTime = *velkor::synth::ParseUtcText(start);

    const std::string problem = WriteOutput(output, velkor::synth::MakeRecording(options));
    if (!problem.empty()) {
        std::cerr << "velkor24-synth: " << problem << '\n';
        return 1;
    }
    return 0;
}
