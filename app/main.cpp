#include <QApplication>
#include <QStringList>

#include "app/environment.h"
#include "app/open_timing.h"
#include "app/recent_logs.h"
#include "app/startup.h"
#include "app/window_settings.h"

int main(int argc, char** argv) {
    // Every word after the program path is part of the log's name, also one that Qt would take
    // as an option of its own ("-reverse", "-style X", ...): Qt sees the program path only.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    ignoreRelativeXdgFolders();
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, argv);
    // The settings live in ~/.config/veltrace/veltrace.conf; the desktop finds the menu entry
    // and icon by the application id.
    QApplication::setOrganizationName("veltrace");
    QApplication::setOrganizationDomain("example.org");
    QApplication::setApplicationName("veltrace");
    QApplication::setDesktopFileName("org.example.Veltrace");
    const std::unique_ptr<Windows> windows =
        createWindows(QApplication::applicationDirPath() + "/", arguments);
    new RecentLogs(*windows->formLog);
    new WindowSettings(*windows);
    watchOpenTimingIfAsked(*windows->formLog);
    windows->formLog->show();
    return application.exec();
}
