#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace velkor::ui {

// The core keeps texts as single bytes (a recording's bytes, captions, value texts) and
// paths as the file system's bytes; the window shows QStrings. These are the only two
// crossings, in both directions.

inline QString Latin1Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string SingleByteText(const QString& text) {
    return text.toLatin1().toStdString();
}

inline QString PathText(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

inline std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace velkor::ui
