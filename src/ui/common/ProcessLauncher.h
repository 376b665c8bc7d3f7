#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace velkor::ui {

// Starts an outside program without waiting for it, and tells how it ended. A seam: tests
// record the call and end it themselves.
class ProcessLauncher {
public:
    // How the program ended: its exit code, or that it crashed or was killed.
    using Finished = std::function<void(int exitCode, bool crashed)>;

    virtual ~ProcessLauncher() = default;
    // The arguments go to the program one by one, never through a shell. False when the
    // program could not be started; otherwise finished is called once it has ended.
    virtual bool Start(const QString& program, const QStringList& arguments, Finished finished) = 0;
};

class QtProcessLauncher : public ProcessLauncher {
public:
    bool Start(const QString& program, const QStringList& arguments, Finished finished) override {
        auto* process = new QProcess(QCoreApplication::instance());
        QObject::connect(process, &QProcess::finished, process,
                         [process, finished](int exitCode, QProcess::ExitStatus status) {
                             finished(exitCode, status == QProcess::CrashExit);
                             process->deleteLater();
                         });
        process->start(program, arguments);
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        return true;
    }
};

} // namespace velkor::ui
