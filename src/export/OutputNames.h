#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The recording's path with the extension of its file name (from its last ".") replaced
// by extension (".tlm", ".csv"); appended when the file name has none. A "." in a folder
// name does not count.
std::string ReplaceExtension(const std::string& recordingPath, std::string_view extension);

// The snapshot's picture name: imageDirectory, put in front unchanged, then the recording's
// file name with its extension replaced by "bmp"; "velkor24.bmp" before any recording.
std::string SnapshotPictureName(const std::string& imageDirectory, const std::string& currentInputPath);

// The name the converter gives the picture: its extension replaced by "png".
std::string ConvertedPictureName(const std::string& pictureName);

// The converter's arguments for a picture, one list entry each (never one shell line); a
// picture name starting with "-" goes as "./-...", so that it is never taken for an option.
std::vector<std::string> ConverterArguments(const std::string& pictureName);

} // namespace velkor
