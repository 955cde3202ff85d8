// How long the overview strip takes to take in a long list and to repaint it.
// veltrace-overview-paint [ROWS [HEIGHT]]: prints the rebuild and the mean repaint time.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "overview/overview_strip.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without arguments, 600000 rows and a strip 600 pixels high.
    const std::size_t rows = argc > 1 ? std::stoul(argv[1]) : 600000;
    const int height = argc > 2 ? std::stoi(argv[2]) : 600;
    OverviewStrip strip;
    strip.resize(OverviewStrip::kWidth, height);

    // Every 37th row matches, so 600000 rows give 16217 matches, from row 0 to row 599992.
    std::vector<std::size_t> matches;
    for (std::size_t row = 0; row < rows; row += 37) {
        matches.push_back(row);
    }
    QElapsedTimer timer;
    timer.start();
    strip.setRows(rows, matches);
    const double matchesMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // The colour rebuild is timed on its own; restart resets the clock.
    timer.restart();
    using Tick = veltrace::OverviewBuckets::RowTick;
    // Rows whose number ends in 000, 001 or 002 per thousand get a dark red tick, so 600000 rows
    // give 1800 coloured rows.
    strip.setRowColour([](std::size_t row) -> std::optional<Tick> {
        return row % 1000 < 3 ? std::optional<Tick>(Tick{0xc00000, 0}) : std::nullopt;
    });
    const double coloursMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    constexpr int kPaints = 50;
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    timer.restart();
    // Each paint moves the 40 visible rows on by 1000 and selects their middle row, then renders
    // into an offscreen image of the strip's size.
    for (int i = 0; i < kPaints; ++i) {
        strip.setVisibleRows(static_cast<std::size_t>(i) * 1000,
                             static_cast<std::size_t>(i) * 1000 + 40);
        strip.setSelectedRow(static_cast<std::size_t>(i) * 1000 + 20);
        strip.render(&image);
    }
    // The mean of one paint: the nanoseconds of all 50 paints, in milliseconds, divided by 50.
    const double paintMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / kPaints;
    std::printf(
        "rows %zu, height %d: rebuild with matches %.2f ms, with colours %.2f ms, "
        "repaint %.3f ms\n",
        rows, height, matchesMs, coloursMs, paintMs);
    return 0;
}
