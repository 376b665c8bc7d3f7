#include "export/OutputNames.h"

namespace velkor {
namespace {

constexpr char kSeparator = '/';

std::size_t FileNameStart(const std::string& path) {
    const std::size_t slash = path.rfind(kSeparator);
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the file name's extension dot, or npos. A leading dot (".hidden") is part
// of the name, not an extension.
std::size_t ExtensionDot(const std::string& path) {
    const std::size_t nameStart = FileNameStart(path);
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && dot > nameStart ? dot : std::string::npos;
}

} // namespace

std::string ReplaceExtension(const std::string& recordingPath, std::string_view extension) {
    const std::size_t dot = ExtensionDot(recordingPath);
    std::string result = dot == std::string::npos ? recordingPath : recordingPath.substr(0, dot);
    result.append(extension);
    return result;
}

std::string SnapshotPictureName(const std::string& imageDirectory, const std::string& currentInputPath) {
    if (currentInputPath.empty())
        return imageDirectory + "velkor24.bmp";
    const std::string fileName = currentInputPath.substr(FileNameStart(currentInputPath));
    return imageDirectory + ReplaceExtension(fileName, ".bmp");
}

std::string ConvertedPictureName(const std::string& pictureName) {
    return ReplaceExtension(pictureName, ".png");
}

std::vector<std::string> ConverterArguments(const std::string& pictureName) {
    // A name that starts with "-" would be read as an option: "./" keeps it a file name.
    const std::string picture = pictureName.starts_with('-') ? "./" + pictureName : pictureName;
    return {"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", picture};
}

} // namespace velkor
