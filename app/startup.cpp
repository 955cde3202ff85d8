#include "app/startup.h"

#include <QDir>

#include "gui/stay_above.h"

std::unique_ptr<Windows> createWindows(const QString& programFolder, const QStringList& arguments) {
    // The script dialog makes the program's folder the current one: a relative name on the
    // command line belongs to the folder the program was started from.
    const QString startFolder = QDir::currentPath();
    auto windows = std::make_unique<Windows>();
    windows->formLog = std::make_unique<TFormLog>();
    windows->formLog->setCommandLine(arguments, startFolder);
    windows->formAwkSelect =
        std::make_unique<TFormAwkSelect>(programFolder, nullptr, windows->formLog.get());
    // A window of the main window's: the window manager keeps it above the main window, while
    // the dialogs and message boxes of the program open above it, and it covers no other
    // program.
    windows->formAwkResult = std::make_unique<TFormAwkResult>(windows->formLog.get());
    veltrace::stayAbove(windows->formAwkResult.get(), windows->formLog.get());
    windows->formAwkSelect->setResultWindow(windows->formAwkResult.get());
    windows->formLog->setScriptWindows(windows->formAwkSelect.get(), windows->formAwkResult.get());
    return windows;
}
