#include <QApplication>
#include <QStringList>

#include "app/open_timing.h"
#include "app/recent_logs.h"
#include "app/startup.h"
#include "app/window_settings.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The settings live in ~/.config/veltrace/veltrace.conf; the desktop finds the menu entry
    // and icon by the application id.
    QApplication::setOrganizationName("veltrace");
    QApplication::setOrganizationDomain("example.org");
    QApplication::setApplicationName("veltrace");
    QApplication::setDesktopFileName("org.example.Veltrace");
    const QStringList arguments = QApplication::arguments().mid(1);
    const std::unique_ptr<Windows> windows =
        createWindows(QApplication::applicationDirPath() + "/", arguments);
    new RecentLogs(*windows->formLog);
    new WindowSettings(*windows);
    watchOpenTimingIfAsked(*windows->formLog);
    windows->formLog->show();
    return application.exec();
}
