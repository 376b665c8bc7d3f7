#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace velkor::ui {

// How far an open command has come, for a load long enough to need it. Until showAfter has
// passed, repaints run between the blocks and the user's input waits. From then on a
// window-modal dialog tells the file, its bytes and those of the whole choice, and its
// Cancel button or Esc ends the load where it is; the main window's input stays blocked by
// the dialog meanwhile. Lives for one command.
class LoadProgress {
public:
    // sizes: the chosen files' sizes in load order (0 where unknown).
    LoadProgress(QWidget* window, std::chrono::milliseconds showAfter, std::vector<std::uint64_t> sizes);
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // Another command's words: the dialog's title and the text's first word ("Archiving").
    void SetWording(const QString& title, const QString& verb) {
        title_ = title;
        verb_ = verb;
    }
    // File number index (from 0) starts.
    void StartFile(std::size_t index, const std::string& path);
    // After every block: done bytes of the current file read. False once the user cancelled.
    bool Report(std::uint64_t done);
    // Ends the load at the next block, as Cancel does.
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // The dialog while it shows; nullptr before.
    QProgressDialog* Dialog() const { return dialog_; }

    // "Loading pass.kss: 12.3 of 20.0 MB (file 2 of 3)", and for several files a second line
    // with the bytes of the whole choice.
    static QString Text(const QString& fileName, std::uint64_t done, std::uint64_t size, std::size_t index,
                        std::size_t count, std::uint64_t doneInAll, std::uint64_t sizeInAll,
                        const QString& verb = QStringLiteral("Loading"));
    // Bytes in megabytes (10^6) with one decimal: "12.3".
    static QString Megabytes(std::uint64_t bytes);
    // The sizes of the regular files among paths, as the constructor takes them; 0 for
    // anything else.
    static std::vector<std::uint64_t> RegularFileSizes(const std::vector<std::string>& paths);

private:
    void Show();

    QWidget* window_;
    std::chrono::milliseconds showAfter_;
    std::vector<std::uint64_t> sizes_;
    std::uint64_t sizeInAll_ = 0;
    std::uint64_t doneBefore_ = 0; // bytes of the files before the current one
    std::size_t index_ = 0;
    QString fileName_;
    QString title_ = QStringLiteral("Open KISS File");
    QString verb_ = QStringLiteral("Loading");
    QElapsedTimer clock_;
    QPointer<QProgressDialog> dialog_;
    bool cancelled_ = false;
};

} // namespace velkor::ui
