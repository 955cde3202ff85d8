// Times a script run the way the user makes it: "Run Awk" in the script dialog, the wait for
// gawk, the result window loading the output; then the result window at that size: reloading
// it, finding a message's time in it, scrolling through it and saving it.
//
//   veltrace-script-run-bench SCRIPT LOG
//
// Prints one "name value" line per measurement, times in seconds.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

#include "scripting/result_lines_model.h"
#include "scripting/result_saving.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"

namespace {

double seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

void print(const char* name, double value) {
    std::printf("%s %.6f\n", name, value);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: veltrace-script-run-bench SCRIPT LOG\n");
        return 2;
    }
    QTemporaryDir program;
    const QString programFolder = program.path() + "/";
    if (!QDir().mkpath(programFolder + "awk") ||
        !QFile::copy(QString::fromLocal8Bit(argv[1]), programFolder + "awk/bench.awk")) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }

    TFormAwkResult result;
    TFormAwkSelect dialog(programFolder, &result);
    dialog.setLogPath(QString::fromLocal8Bit(argv[2]));
    dialog.show();

    QElapsedTimer clock;
    clock.start();
    dialog.findChild<QPushButton*>("btnRunAwk")->click();
    print("run_and_load", seconds(clock));

    auto* list = result.findChild<QListView*>("ListBox1");
    const int lines = list->model()->rowCount();
    std::printf("result_lines %d\n", lines);
    if (lines == 0) {
        return 1;
    }

    result.hide();
    clock.restart();
    result.show();
    print("load", seconds(clock));

    // The slowest link from a message: a time that only the last line carries, and one that no
    // line carries.
    const QByteArray lastKey =
        list->model()->index(lines - 1, 0).data().toString().section(' ', 0, 0).toLatin1();
    constexpr int kLinks = 20;
    clock.restart();
    for (int i = 0; i < kLinks; ++i) {
        result.selectLineCarryingKey(lastKey);
    }
    print("link_to_last_line", seconds(clock) / kLinks);
    clock.restart();
    for (int i = 0; i < kLinks; ++i) {
        result.selectLineCarryingKey("99:99:99.999");
    }
    print("link_missing", seconds(clock) / kLinks);

    // Scrolling: jumps across the whole list, each painted (grab() paints even without a screen).
    QScrollBar* bar = list->verticalScrollBar();
    constexpr int kSteps = 200;
    clock.restart();
    for (int step = 0; step <= kSteps; ++step) {
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / kSteps));
        list->viewport()->grab();
    }
    print("scroll_step", seconds(clock) / (kSteps + 1));

    const QString saved = program.path() + "/saved.txt";
    clock.restart();
    const SaveOutcome outcome =
        saveResultText(*static_cast<const ResultLinesModel*>(list->model())->text(), saved,
                       [](std::size_t) { return true; });
    print("save", seconds(clock));
    QFile::remove(saved);
    return outcome == SaveOutcome::Saved ? 0 : 1;
}
