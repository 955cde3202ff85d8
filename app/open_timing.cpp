#include "app/open_timing.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <ctime>

#include "app/main_window.h"

namespace {

double secondsSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// When the kernel started this process, in seconds since boot; without /proc, now.
double processStartSinceBoot() {
    QFile stat("/proc/self/stat");
    if (!stat.open(QIODevice::ReadOnly)) {
        return secondsSinceBoot();
    }
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks and parentheses itself.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTimeField = 22 - 3;
    if (fields.size() <= kStartTimeField) {
        return secondsSinceBoot();
    }
    return fields[kStartTimeField].toDouble() / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

void watchOpenTimingIfAsked(TFormLog& formLog) {
    if (qEnvironmentVariableIsEmpty("VELTRACE_OPEN_TIMING")) {
        return;
    }
    const double start = processStartSinceBoot();
    QObject::connect(&formLog, &TFormLog::firstMessageShown, &formLog, [&formLog, start] {
        formLog.repaint();
        std::fprintf(stderr, "first message shown after %.0f ms\n",
                     (secondsSinceBoot() - start) * 1000.0);
        QCoreApplication::exit(0);
    });
}
