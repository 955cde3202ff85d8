#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// Files are bytes: they are shown as Latin-1, so that every byte comes back unchanged.
namespace veltrace {

inline QString fromLatin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

// A path as the file system takes it.
inline std::string toFilePath(const QString& path) {
    return path.toLocal8Bit().toStdString();
}
inline QString fromFilePath(std::string_view path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace veltrace
