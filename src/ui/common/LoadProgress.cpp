#include "ui/common/LoadProgress.h"

#include "ui/common/CoreText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressDialog>

#include <numeric>

#include <sys/stat.h>

namespace velkor::ui {
namespace {

constexpr int kSteps = 1000; // of the bar, for the whole choice

} // namespace

LoadProgress::LoadProgress(QWidget* window, std::chrono::milliseconds showAfter,
                           std::vector<std::uint64_t> sizes)
    : window_(window)
    , showAfter_(showAfter)
    , sizes_(std::move(sizes))
    , sizeInAll_(std::accumulate(sizes_.begin(), sizes_.end(), std::uint64_t{0})) {
    clock_.start();
}

LoadProgress::~LoadProgress() {
    delete dialog_.data();
}

QString LoadProgress::Megabytes(std::uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
}

QString LoadProgress::Text(const QString& fileName, std::uint64_t done, std::uint64_t size, std::size_t index,
                           std::size_t count, std::uint64_t doneInAll, std::uint64_t sizeInAll,
                           const QString& verb) {
    QString text = QStringLiteral("%1 %2: %3 of %4 MB").arg(verb, fileName, Megabytes(done), Megabytes(size));
    if (count > 1) {
        text += QStringLiteral(" (file %1 of %2)\n%3 of %4 MB in all")
                    .arg(QString::number(index + 1), QString::number(count), Megabytes(doneInAll),
                         Megabytes(sizeInAll));
    }
    return text;
}

void LoadProgress::StartFile(std::size_t index, const std::string& path) {
    index_ = index;
    doneBefore_ = std::accumulate(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(index),
                                  std::uint64_t{0});
    const std::size_t slash = path.rfind('/');
    fileName_ = PathText(slash == std::string::npos ? path : path.substr(slash + 1));
}

void LoadProgress::Show() {
    auto* dialog = new QProgressDialog(window_);
    dialog->setObjectName("LoadProgress");
    dialog->setWindowTitle(title_);
    // The main window takes no input while it shows; other windows of the program do.
    dialog->setWindowModality(Qt::WindowModal);
    // A file name is the user's data: shown as it is, never as markup.
    auto* label = new QLabel;
    label->setObjectName("LoadProgressText");
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dialog->setLabel(label);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    dialog->setRange(0, kSteps);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setMinimumDuration(0);
    dialog->setMinimumWidth(360);
    // Cancel and closing the dialog signal canceled(); Esc rejects the dialog.
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [this] { cancelled_ = true; });
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { cancelled_ = true; });
    dialog_ = dialog;
    dialog->show();
    // The pointer over the dialog's button is a pointer again, with the busy sign.
    QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
}

bool LoadProgress::Report(std::uint64_t done) {
    if (!cancelled_ && dialog_.isNull() && clock_.elapsed() >= showAfter_.count())
        Show();
    if (dialog_.isNull()) {
        // Repaints only: a click meanwhile waits until the command is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !cancelled_;
    }
    const std::uint64_t size = index_ < sizes_.size() ? sizes_[index_] : 0;
    const std::uint64_t doneInAll = doneBefore_ + done;
    dialog_->setLabelText(Text(fileName_, done, size, index_, sizes_.size(), doneInAll, sizeInAll_, verb_));
    dialog_->setValue(sizeInAll_ == 0 ? 0
                                      : static_cast<int>(std::min<std::uint64_t>(doneInAll, sizeInAll_) *
                                                         kSteps / sizeInAll_));
    // Everything runs, the dialog's Cancel button and Esc too; the dialog keeps the main
    // window's input away.
    QCoreApplication::processEvents();
    if (dialog_.isNull() || dialog_->wasCanceled())
        cancelled_ = true;
    return !cancelled_;
}

std::vector<std::uint64_t> LoadProgress::RegularFileSizes(const std::vector<std::string>& paths) {
    std::vector<std::uint64_t> sizes;
    sizes.reserve(paths.size());
    for (const std::string& path : paths) {
        struct stat status {};
        const bool regular = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        sizes.push_back(regular ? static_cast<std::uint64_t>(status.st_size) : 0);
    }
    return sizes;
}

} // namespace velkor::ui
