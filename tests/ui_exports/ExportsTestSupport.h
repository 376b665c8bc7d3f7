#pragma once

#include "ui/common/ProcessLauncher.h"

#include <QFile>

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
    bool Start(const QString& program, const QStringList& arguments, Finished finished) override {
        programs << program;
        lastArguments = arguments;
        lastFinished = std::move(finished);
        return true;
    }
    // Ends the last program started, as the converter would: writing its PNG when it succeeds.
    void Finish(int exitCode, const QString& output = {}) {
        if (exitCode == 0 && !output.isEmpty()) {
            QFile png(output);
            if (png.open(QIODevice::WriteOnly))
                png.write("png");
        }
        if (lastFinished)
            lastFinished(exitCode, false);
    }
    QStringList programs;
    QStringList lastArguments;
    Finished lastFinished;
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
