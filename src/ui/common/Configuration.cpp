#include "ui/common/Configuration.h"

#include "archive/ArchiveName.h"
#include "ui/common/CoreText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor::ui {
namespace {

// Blanks only: a tab character stays part of a key or value.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.mid(first, last - first);
}

QString KindOfFile(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

// Why a file of this status is no configuration file; empty when it may be read.
QString Refusal(const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is %1, not a plain file").arg(KindOfFile(status.st_mode));
    if (status.st_size > Configuration::kMaxFileSize)
        return QStringLiteral("larger than 64 KB");
    return {};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The file's bytes, or nullopt with the reason in why. A missing file gives an empty reason.
std::optional<QByteArray> ReadSmallFile(const std::string& path, QString& why) {
    struct stat status {};
    // Looked at before it is opened: opening a FIFO for reading would wait for a writer.
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (why = Refusal(status); !why.isEmpty())
        return std::nullopt;
    // Should the name have been swapped since the look, the open does not wait, and what
    // was opened is looked at again.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0) {
        why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (why = Refusal(status); !why.isEmpty())
        return std::nullopt;
    // One byte more than allowed tells a file that grew since.
    QByteArray content(static_cast<qsizetype>(Configuration::kMaxFileSize) + 1, '\0');
    qsizetype size = 0;
    while (size < content.size()) {
        const ssize_t got =
            ::read(file.Get(), content.data() + size, static_cast<std::size_t>(content.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (got == 0)
            break;
        size += got;
    }
    if (size > Configuration::kMaxFileSize) {
        why = QStringLiteral("larger than 64 KB");
        return std::nullopt;
    }
    content.resize(size);
    return content;
}

// The ARCHIVE value as a file's path: no shell expands "~" for conf.ini. A database server's
// URI is taken as it stands.
QString ArchiveFile(const QString& value, const QString& programFolder) {
    if (value.isEmpty() || IsServerArchiveName(PathBytes(value)))
        return value;
    QString path = value;
    if (path == "~" || path.startsWith("~/"))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path))
        path = QDir(programFolder).filePath(path);
    return QDir::cleanPath(path);
}

} // namespace

Configuration Configuration::Defaults(const QString& programFolder) {
    Configuration configuration;
    configuration.programFolder_ = programFolder;
    // An installed program's folder (/usr/bin) is no place for pictures: the user's pictures
    // folder takes over whenever the program's own cannot be written.
    QString folder = programFolder;
    if (!QFileInfo(programFolder).isDir() || !QFileInfo(programFolder).isWritable()) {
        folder =
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/velkor24");
        configuration.createImageDirectory = true;
    }
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    configuration.imageDirectory = folder;
    return configuration;
}

Configuration Configuration::ReadConfiguration(const QString& programFolder) {
    Configuration configuration = Defaults(programFolder);
    QString why;
    const std::optional<QByteArray> content =
        ReadSmallFile(PathBytes(QDir(programFolder).filePath(kFileName)), why);
    if (!content) {
        if (!why.isEmpty())
            configuration.ignoredBecause =
                QString::fromLatin1(kFileName) + QStringLiteral(" ignored: ") + why;
        return configuration;
    }
    const QString text = QString::fromUtf8(*content);
    static const QRegularExpression lineEnd("\r\n|\r|\n");
    for (const QString& line : text.split(lineEnd))
        configuration.ApplyLine(line);
    return configuration;
}

void Configuration::ApplyLine(const QString& line) {
    if (line.isEmpty() || line.startsWith('#'))
        return;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return;
    const QString key = TrimBlanks(line.left(equals));
    const QString value = TrimBlanks(line.mid(equals + 1));
    if (key.compare("IMAGE_PATH", Qt::CaseInsensitive) == 0) {
        imageDirectory = value;
        createImageDirectory = false; // the user's folder is taken as it stands
    } else if (key.compare("SCREENSHOT", Qt::CaseInsensitive) == 0) {
        screenshotShown = value.compare("YES", Qt::CaseInsensitive) == 0;
    } else if (key.compare("ARCHIVE", Qt::CaseInsensitive) == 0) {
        archivePath = ArchiveFile(value, programFolder_);
    } else if (key.compare("ARCHIVE_ON_OPEN", Qt::CaseInsensitive) == 0) {
        archiveOnOpen = value.compare("YES", Qt::CaseInsensitive) == 0;
    }
}

} // namespace velkor::ui
