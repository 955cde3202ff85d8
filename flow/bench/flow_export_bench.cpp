// Measures the message flow's "Save as SVG" of a large filtered set the way the window runs it,
// offscreen: the peak memory of the log loaded and its chart shown, then the peak after the
// export, and the export's time. Prints "name value" lines.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <vector>

#include "flow/form_flow.h"
#include "log/index/log_index.h"

namespace {

long peakKibibytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Usage: veltrace-flow-export-bench LOG OUTPUT.svg\n");
        return 2;
    }
    const veltrace::LogIndex log = veltrace::LogIndex::load(argv[1]);
    // A filtered list: every message but the first, so the whole set is exported.
    std::vector<std::size_t> kept;
    kept.reserve(log.messageCount());
    for (std::size_t i = 1; i < log.messageCount(); ++i) {
        kept.push_back(i);
    }
    veltrace::MessageSubsetSource rows(std::move(kept));
    TFormFlow window;
    window.setLog(&log);
    window.setRows(&log, &rows);
    window.show();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    const long shown = peakKibibytes();
    QElapsedTimer timer;
    timer.start();
    window.saveSvg(QString::fromLocal8Bit(argv[2]));
    const double seconds = static_cast<double>(timer.elapsed()) / 1e3;
    std::printf("messages %zu\n", rows.rowCount());
    std::printf("peak_shown_mib %.1f\n", static_cast<double>(shown) / 1024);
    std::printf("peak_after_export_mib %.1f\n", static_cast<double>(peakKibibytes()) / 1024);
    std::printf("export_s %.2f\n", seconds);
    std::printf("svg_mib %.1f\n",
                static_cast<double>(QFileInfo(QString::fromLocal8Bit(argv[2])).size()) / 1048576);
    return 0;
}
