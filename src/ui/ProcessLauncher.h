#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace velkor::ui {

// Starts an outside program without waiting for it. A seam: tests record the call instead.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The arguments go to the program one by one, never through a shell. False when the
    // program could not be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

class QtProcessLauncher : public ProcessLauncher {
public:
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

} // namespace velkor::ui
