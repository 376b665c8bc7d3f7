/*
 * Helpers shared by the export and Info window tests: reading a file's bytes, listing a folder's
 * files, converting a path to the encoding the exports take, reading a BMP header and finding the
 * visible Info windows.
 */
#include "ExportsTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QWidget>
#include <QtEndian>

namespace velkor::ui::testing {

QByteArray Contents(const QString& path) {
    QFile file(path);
    // The marker, rather than an empty array, keeps a missing file from comparing equal to an
    // expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList FilesUnder(const QString& dir) {
    QStringList files;
    // Hidden files are listed too, and the result is sorted, so comparisons do not depend on
    // directory order.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

std::string Std(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

BmpHeader ReadBmpHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 54 bytes cover the 14-byte BMP file header and the 40-byte info header. Width sits at offset
    // 18, height at 22 and bits per pixel at 28, all little-endian.
    const QByteArray bytes = file.read(54);
    if (bytes.size() < 54)
        return {};
    return {bytes.left(2), qFromLittleEndian<qint32>(bytes.constData() + 18),
            qFromLittleEndian<qint32>(bytes.constData() + 22),
            qFromLittleEndian<quint16>(bytes.constData() + 28)};
}

QList<QWidget*> OpenInfoWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("Info") && widget->isVisible())
            windows << widget;
    return windows;
}

} // namespace velkor::ui::testing
