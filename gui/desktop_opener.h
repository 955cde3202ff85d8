#pragma once

#include <QString>

class QWidget;

namespace veltrace {

// Opens a file or folder with the desktop's program for it ("xdg-open PATH") without waiting
// for that program. When the opener cannot start or reports a failure, a warning owned by
// parent names what could not be opened and shows the opener's own error output.
void openWithDesktop(const QString& path, QWidget* parent);

}  // namespace veltrace
