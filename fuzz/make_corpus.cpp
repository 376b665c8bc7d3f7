// Writes the seed recordings of fuzz/corpus: small, each aimed at one part of the load.
// Run once by hand (fuzz_make_corpus FOLDER) when the seeds need to change.
#include "SynthRecording.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using velkor::synth::Bytes;
namespace synth = velkor::synth;

Bytes Kind0WithValues() {
    Bytes body = synth::Kind0Body();
    synth::PutLE(body, 4, 4, 1773482400);  // EPS time
    synth::PutLE(body, 8, 2, 0xC0DB);      // channel 0: both special bytes, escaped on the wire
    synth::PutLE(body, 40, 2, 0xFF38);     // channel 16: -200
    synth::PutLE(body, 57, 2, 235);        // channel 23: 23.5
    synth::PutLE(body, 67, 4, 0xFFFFFFFF); // OBC time, the last second of the range
    return body;
}

Bytes Kind1WithValues() {
    Bytes body = synth::Kind1Body();
    synth::PutLE(body, 8, 4, 0xFFFFFFFF);
    synth::PutLE(body, 81, 2, 0x1234);
    synth::PutLE(body, 123, 4, 1543986688);
    return body;
}

Bytes Recording() {
    Bytes out;
    synth::AppendKissFrame(out, synth::TimestampBody("2026-03-14 10:00:00Z"));
    synth::AppendKissFrame(out, Kind0WithValues());
    synth::AppendKissFrame(out, Kind1WithValues());
    synth::AppendKissFrame(out, Bytes{0x00, 0x01, 0x02});
    return out;
}

Bytes Escapes() {
    // FEND runs, FESC TFEND, FESC TFESC, a stray FESC, a FESC last in its frame
    return {0xC0, 0xC0, 0x00, 0xDB, 0xDC, 0x01, 0xC0, 0x00, 0xDB, 0xDD, 0xDC, 0xC0, 0x00,
            0xDB, 0xDB, 0xDC, 0xC0, 0x00, 0xDB, 0x41, 0xC0, 0x00, 0xDB, 0xC0, 0xC0, 0xC0};
}

Bytes OverLong() {
    Bytes out;
    synth::AppendKissFrame(out, synth::Kind0Body());
    synth::AppendKissFrame(out, Bytes(514, 0x00));
    synth::AppendKissFrame(out, Bytes(513, 0x09));
    synth::AppendKissFrame(out, synth::Kind1Body());
    return out;
}

Bytes UnclosedTail() {
    Bytes out;
    synth::AppendKissFrame(out, synth::TimestampBody("2018-12-03 10:20:30"));
    synth::AppendKissFrame(out, synth::Kind0Body());
    const Bytes tail = synth::KissFrame(synth::Kind1Body());
    out.insert(out.end(), tail.begin(), tail.end() - 1); // no closing FEND
    return out;
}

Bytes OddTimestamps() {
    Bytes out;
    // Unix milliseconds, big-endian, as some receivers write them
    synth::AppendKissFrame(out, Bytes{0x09, 0x00, 0x00, 0x01, 0x9C, 0xEB, 0xC9, 0xD9, 0x7B});
    synth::AppendKissFrame(out, synth::Kind0Body());
    synth::AppendKissFrame(out, Bytes{0x09}); // a lone timestamp command: empty time
    synth::AppendKissFrame(out, Bytes{0x00}); // a lone data byte
    synth::AppendKissFrame(out, synth::TimestampBody("a reception time longer than nineteen"));
    synth::AppendKissFrame(out, synth::Kind1Body());
    return out;
}

bool Save(const std::filesystem::path& folder, const char* name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const bool ok = Save(folder, "recording.kss", Recording()) && Save(folder, "escapes.kss", Escapes()) &&
                    Save(folder, "over-long.kss", OverLong()) &&
                    Save(folder, "unclosed-tail.kss", UnclosedTail()) &&
                    Save(folder, "odd-timestamps.kss", OddTimestamps());
    return ok ? 0 : 1;
}
