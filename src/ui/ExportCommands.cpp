/*
 * Writes the two exports beside the current recording, under its name with the extension replaced:
 * a .tlm report of the channel rows as the window shows them, and a .csv table of the kind-0
 * records. Each returns status text: "no input file", the writer's failure text, or the written
 * path.
 */
#include "ui/ExportCommands.h"

#include "export/AtomicFileWriter.h"
#include "export/CsvTable.h"
#include "export/OutputNames.h"
#include "ui/CoreText.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>

namespace velkor::ui {
namespace {

const QString kNoInputFile = QStringLiteral("no input file");

QString WriteBeside(const std::string& currentInputPath, std::string_view extension,
                    const std::string& contents) {
    // ReplaceExtension derives the output name from the recording's path. A failure text is
    // decoded from the local 8-bit encoding.
    const std::string name = ReplaceExtension(currentInputPath, extension);
    if (const auto failure = WriteFileAtomically(name, contents))
        return QString::fromLocal8Bit(QByteArray::fromStdString(*failure));
    return PathText(name) + QStringLiteral(" has been written");
}

} // namespace

std::vector<ReportLine> ReportLinesAsShown(std::span<const ChannelCellWidgets> cells) {
    std::vector<ReportLine> lines;
    lines.reserve(cells.size());
    // A cell whose widget is null still yields a line, with an empty text in that column, so the
    // report keeps one line per cell.
    for (const ChannelCellWidgets& cell : cells)
        lines.push_back({cell.option ? SingleByteText(cell.option->text()) : std::string{},
                         cell.value ? SingleByteText(cell.value->text()) : std::string{},
                         cell.unit ? SingleByteText(cell.unit->text()) : std::string{}});
    return lines;
}

QString WriteTlmReport(const std::string& currentInputPath, const std::vector<ReportLine>& linesAsShown) {
    // Without a loaded recording there is no name to write beside, so nothing is rendered.
    if (currentInputPath.empty())
        return kNoInputFile;
    return WriteBeside(currentInputPath, ".tlm", RenderTlmReport(linesAsShown));
}

QString WriteCsvTable(const std::string& currentInputPath, const RecordTable& kind0Records,
                      char decimalSeparator) {
    if (currentInputPath.empty())
        return kNoInputFile;
    return WriteBeside(currentInputPath, ".csv", RenderCsvTable(kind0Records, decimalSeparator));
}

} // namespace velkor::ui
