#include "app/startup.h"

#include <QDir>

std::unique_ptr<Windows> createWindows(const QString& programFolder, const QStringList& arguments) {
    // The script dialog makes the program's folder the current one: a relative name on the
    // command line belongs to the folder the program was started from.
    const QString startFolder = QDir::currentPath();
    auto windows = std::make_unique<Windows>();
    windows->formLog = std::make_unique<TFormLog>();
    windows->formLog->setCommandLine(arguments, startFolder);
    // The dialog needs its result window, which shows nothing while it is being made.
    windows->formAwkResult = std::make_unique<TFormAwkResult>();
    windows->formAwkSelect = std::make_unique<TFormAwkSelect>(
        programFolder, windows->formAwkResult.get(), windows->formLog.get());
    windows->formLog->setScriptWindows(windows->formAwkSelect.get(), windows->formAwkResult.get());
    return windows;
}
