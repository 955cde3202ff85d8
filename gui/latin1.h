#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/search_text.h"

// Files are bytes: they are shown as Latin-1, so that every byte comes back unchanged.
namespace veltrace {

inline QString fromLatin1(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

// A text typed to be looked for in a log, as the log's bytes. A character beyond Latin-1
// could match no line, and toLatin1 would turn it into a "?" that matches one: it is refused.
inline std::string searchTextToLatin1(const QString& text) {
    for (const QChar character : text) {
        if (character.unicode() > 0xFF) {
            throw Error(
                unsearchableCharacterText(text.toStdString(), QString(character).toStdString()));
        }
    }
    return toLatin1(text);
}

// A path as the file system takes it.
inline std::string toFilePath(const QString& path) {
    return path.toLocal8Bit().toStdString();
}
inline QString fromFilePath(std::string_view path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace veltrace
