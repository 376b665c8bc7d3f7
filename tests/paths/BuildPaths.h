#pragma once

// Where the tests and benchmarks find the programs they run and the source tree's files.
//
// The paths are compiled into one small library of their own rather than passed to every
// test source as a definition: a definition holding a clone's absolute path makes every
// source that sees it different for the compiler cache, so a clone in another folder (CI's)
// would compile all of them again. Only the library's one source changes with the folder.
namespace velkor::build {

extern const char* const samplesDir;     // the sample recordings (samples/)
extern const char* const fuzzCorpusDir;  // the fuzz target's corpus (fuzz/corpus/)
extern const char* const decodeProgram;  // velkor24-decode as built
extern const char* const archiveProgram; // velkor24-archive as built
extern const char* const serverProgram;  // velkor24-server as built
extern const char* const synthProgram;   // velkor24-synth as built

} // namespace velkor::build
