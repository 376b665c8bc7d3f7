#pragma once

#include "ui/ProcessLauncher.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace velkor::ui::testing {

// Records what the snapshot asks to start instead of starting it.
class RecordingLauncher : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        programs << program;
        lastArguments = arguments;
        return true;
    }
    QStringList programs;
    QStringList lastArguments;
};

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray Contents(const QString& path);

// Every file under dir, as paths relative to it, sorted.
QStringList FilesUnder(const QString& dir);

// A path as the exports take it: in the file system's encoding.
std::string Std(const QString& path);

// The fields of a picture's BMP header that say what it holds; all empty when the file has
// no whole header.
struct BmpHeader {
    QByteArray magic;
    qint32 width = 0, height = 0;
    quint16 bitsPerPixel = 0;
};
BmpHeader ReadBmpHeader(const QString& path);

// The Info windows on the screen now.
QList<QWidget*> OpenInfoWindows();

} // namespace velkor::ui::testing
