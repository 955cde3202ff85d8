#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "app/environment.h"
#include "app/open_timing.h"
#include "app/program_options.h"
#include "app/recent_logs.h"
#include "app/startup.h"
#include "app/window_settings.h"

int main(int argc, char** argv) {
    // --help and --version answer on the terminal before any window or display is needed.
    const ProgramRequest request = programRequest(std::vector<std::string>(argv + 1, argv + argc));
    if (request.kind != ProgramRequest::Kind::OpenWindow) {
        const ProgramAnswer answer = programAnswer(request);
        std::fputs(answer.text.c_str(), answer.toStandardError ? stderr : stdout);
        return answer.exitStatus;
    }
    // Every word after the program path is part of the log's name, also one that Qt would take
    // as an option of its own ("-reverse", "-style X", ...): Qt sees the program path only.
    QStringList arguments;
    for (const std::string& word : request.words) {
        arguments << QString::fromLocal8Bit(word);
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
