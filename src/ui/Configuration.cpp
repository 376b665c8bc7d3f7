/*
 * Builds the program's Configuration. Defaults puts the snapshot folder in the program folder, and
 * ReadConfiguration reads conf.ini from that folder over those defaults. It passes each line to
 * ApplyLine, so a missing file leaves the defaults and a later line overrides an earlier one.
 */
#include "ui/Configuration.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace velkor::ui {
namespace {

// Blanks only: a tab character stays part of a key or value.
QString TrimBlanks(const QString& text) {
    // Example: "  IMAGE_PATH\t " gives "IMAGE_PATH\t", since only spaces are cut from either end.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

Configuration Configuration::Defaults(const QString& programFolder) {
    Configuration configuration;
    QString folder = QDir::toNativeSeparators(programFolder);
    // The separator is added so that a snapshot's file name can follow the folder directly:
    // "/opt/v" becomes "/opt/v/" where the separator is "/".
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    configuration.imageDirectory = folder;
    return configuration;
}

Configuration Configuration::ReadConfiguration(const QString& programFolder) {
    Configuration configuration = Defaults(programFolder);
    QFile file(QDir(programFolder).filePath(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return configuration;
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression lineEnd("\r\n|\r|\n");
    for (const QString& line : text.split(lineEnd))
        configuration.ApplyLine(line);
    return configuration;
}

void Configuration::ApplyLine(const QString& line) {
    if (line.isEmpty() || line.startsWith('#'))
        return;
    // Only the first "=" splits the line, so "IMAGE_PATH=a=b" sets the folder to "a=b". A line of
    // blanks has no "=" and is skipped.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return;
    const QString key = TrimBlanks(line.left(equals));
    const QString value = TrimBlanks(line.mid(equals + 1));
    if (key.compare("IMAGE_PATH", Qt::CaseInsensitive) == 0)
        imageDirectory = value;
    else if (key.compare("SCREENSHOT", Qt::CaseInsensitive) == 0)
        screenshotShown = value.compare("YES", Qt::CaseInsensitive) == 0;
}

} // namespace velkor::ui
