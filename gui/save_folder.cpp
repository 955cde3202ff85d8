/*
 * Tries lastFolder, then the log's folder, then the home folder, taking each only if it is a
 * directory right now, so a folder that was removed falls through to the next.
 */
#include "gui/save_folder.h"

#include <QDir>
#include <QFileInfo>

namespace veltrace {

QString saveStartFolder(const QString& lastFolder, const QString& logPath) {
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) {
        return lastFolder;
    }
    if (!logPath.isEmpty()) {
        const QString logFolder = QFileInfo(logPath).absolutePath();
        if (QFileInfo(logFolder).isDir()) {
            return logFolder;
        }
    }
    return QDir::homePath();
}

}  // namespace veltrace
