#pragma once

#include <QString>

namespace veltrace {

// The folder a save dialog opens in: lastFolder, the last one saved into, while it is a folder;
// else the folder of the open log at logPath; else the home folder. Never the program's folder,
// where an installed program's user cannot write.
QString saveStartFolder(const QString& lastFolder, const QString& logPath);

}  // namespace veltrace
