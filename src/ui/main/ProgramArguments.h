#pragma once

#include <string>
#include <vector>

namespace velkor::ui {

// The recordings named on the program's command line, as the file system's bytes: a name
// that is not valid UTF-8 opens as it is, as it does from the command-line decoder. Each is
// made absolute against currentFolder (the working folder when empty), so that the window
// shows and remembers full paths. argv holds what is left after the toolkit took its own
// options; argv[0] is the program.
std::vector<std::string> RecordingArguments(int argc, const char* const* argv,
                                            std::string currentFolder = {});

// path made absolute against folder, its "." and ".." parts and doubled separators taken
// out by their text (as a file dialog shows a path).
std::string AbsolutePath(const std::string& path, const std::string& folder);

} // namespace velkor::ui
