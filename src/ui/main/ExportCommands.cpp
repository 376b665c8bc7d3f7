/*
 * Turns the window's two export commands into status-line text. Each writer first checks that a
 * recording path is set, then renders its contents and hands them to WriteBeside. WriteBeside
 * names the output after the input, refuses a name that clashes with a loaded recording, and
 * writes the file atomically. ReportLinesAsShown reads each cell's three widgets into a
 * ReportLine, so the report holds exactly what the window displays.
 */
#include "ui/main/ExportCommands.h"

#include "export/AtomicFileWriter.h"
#include "export/CsvTable.h"
#include "export/OutputIdentity.h"
#include "export/OutputNames.h"
#include "ui/common/CoreText.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>

namespace velkor::ui {
namespace {

// Both writers return this before rendering anything, so no contents are built without a path.
const QString kNoInputFile = QStringLiteral("no input file");

QString WriteBeside(const std::string& currentInputPath, std::string_view extension,
                    const std::string& contents, const std::vector<std::string>& recordings,
                    const char* what) {
    const std::string name = ReplaceExtension(currentInputPath, extension);
    // The clash check runs before any write, so a refused name leaves the disk untouched. The one
    // planned output is paired with its description, and a clash comes back with "; nothing was
    // written" appended.
    if (const auto clash = FindOutputClash(recordings, {{name, what}}))
        return PathText(*clash + "; nothing was written");
    // The writer returns a message only on failure; that message is converted from the local 8-bit
    // encoding for the status line.
    if (const auto failure = WriteFileAtomically(name, contents))
        return QString::fromLocal8Bit(QByteArray::fromStdString(*failure));
    return PathText(name) + QStringLiteral(" has been written");
}

} // namespace

std::vector<ReportLine> ReportLinesAsShown(std::span<const ChannelCellWidgets> cells) {
    std::vector<ReportLine> lines;
    lines.reserve(cells.size());
    for (const ChannelCellWidgets& cell : cells)
        lines.push_back({cell.option ? SingleByteText(cell.option->text()) : std::string{},
                         cell.value ? SingleByteText(cell.value->text()) : std::string{},
                         cell.unit ? SingleByteText(cell.unit->text()) : std::string{}});
    return lines;
}

QString WriteTlmReport(const std::string& currentInputPath, const std::vector<ReportLine>& linesAsShown,
                       const std::vector<std::string>& recordings) {
    if (currentInputPath.empty())
        return kNoInputFile;
    return WriteBeside(currentInputPath, ".tlm", RenderTlmReport(linesAsShown), recordings, "TLM file");
}

QString WriteCsvTable(const std::string& currentInputPath, const RecordTable& kind0Records,
                      char decimalSeparator, const std::vector<std::string>& recordings) {
    if (currentInputPath.empty())
        return kNoInputFile;
    return WriteBeside(currentInputPath, ".csv", RenderCsvTable(kind0Records, decimalSeparator), recordings,
                       "CSV file");
}

} // namespace velkor::ui
