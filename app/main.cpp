#include <QApplication>
#include <QStringList>

#include "app/open_timing.h"
#include "app/startup.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const std::unique_ptr<Windows> windows =
        createWindows(QApplication::applicationDirPath() + "/", arguments);
    watchOpenTimingIfAsked(*windows->formLog);
    windows->formLog->show();
    return application.exec();
}
