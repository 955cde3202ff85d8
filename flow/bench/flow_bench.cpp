// Times the message flow against the message list on one log, offscreen: opening each on the
// log, jumping to its end, and the painted scroll steps of the chart. Prints "name value" lines
// in milliseconds; bench/run makes table rows of them.
#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QListView>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/message_list_model.h"
#include "flow/flow_chart_view.h"
#include "flow/flow_row_source.h"
#include "flow/lane_set.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"

namespace {

constexpr QSize kWindowSize(760, 640);
constexpr int kRepeats = 7;
constexpr int kScrollSteps = 400;

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The wall time of work; its CPU time is added to cpu when given.
double milliseconds(const std::function<void()>& work, double* cpu = nullptr) {
    const double cpuStart = threadCpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    work();
    const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (cpu != nullptr) {
        *cpu = threadCpuMilliseconds() - cpuStart;
    }
    return wall;
}

// Counts the paints of a widget, so that a timing is known to include one.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Shows widget and waits until it is on the (offscreen) screen.
void showExposed(QWidget& widget) {
    widget.show();
    QElapsedTimer waited;
    waited.start();
    while ((widget.windowHandle() == nullptr || !widget.windowHandle()->isExposed()) &&
           waited.elapsed() < 5000) {
        QApplication::processEvents();
    }
    QApplication::processEvents();
}

// Times work, which must paint viewport.
double paintedMilliseconds(QWidget* viewport, const std::function<void()>& work,
                           double* cpu = nullptr) {
    PaintCounter counter(viewport);
    const double time = milliseconds(work, cpu);
    if (counter.paints == 0) {
        std::fprintf(stderr, "veltrace-flow-bench: a timing without a paint\n");
        std::exit(1);
    }
    return time;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double open;
    double end;
};

// A fresh list over the log, shown and painted; then its last row shown and painted. Each step
// runs the events it posts, as the event loop would before the next paint.
Timing timeList(const veltrace::LogIndex& log) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    QListView view;
    view.setFont(font);
    view.setUniformItemSizes(true);
    view.resize(kWindowSize);
    MessageFilter filter;
    MessageListModel model(&filter);
    model.setRowSize(QSize(QFontMetrics(font).horizontalAdvance(QString(131, u' ')) + 4, 15));
    view.setModel(&model);
    showExposed(view);
    Timing timing{};
    timing.open = paintedMilliseconds(view.viewport(), [&] {
        model.setLog(&log);
        filter.reset(log.messageCount());
        QApplication::processEvents();
        view.viewport()->repaint();
    });
    timing.end = paintedMilliseconds(view.viewport(), [&] {
        view.scrollToBottom();
        QApplication::processEvents();
        view.viewport()->repaint();
    });
    return timing;
}

Timing timeChart(const veltrace::LogIndex& log, std::vector<double>* scrollSteps,
                 std::vector<double>* scrollCpu) {
    FlowChartView view;
    view.resize(kWindowSize);
    veltrace::AllMessagesSource rows(&log);
    veltrace::LaneSet lanes;
    showExposed(view);
    Timing timing{};
    timing.open = paintedMilliseconds(view.viewport(), [&] {
        view.setChart(&log, &rows, &lanes);
        QApplication::processEvents();
        view.viewport()->repaint();
    });
    timing.end = paintedMilliseconds(view.viewport(), [&] {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QApplication::processEvents();
        view.viewport()->repaint();
    });
    if (scrollSteps != nullptr) {
        const int middle = view.verticalScrollBar()->maximum() / 2;
        view.verticalScrollBar()->setValue(middle);
        view.viewport()->repaint();
        for (int step = 1; step <= kScrollSteps; ++step) {
            double cpu = 0;
            scrollSteps->push_back(paintedMilliseconds(
                view.viewport(),
                [&] {
                    view.verticalScrollBar()->setValue(middle + step);
                    view.viewport()->repaint();
                },
                &cpu));
            scrollCpu->push_back(cpu);
        }
    }
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: veltrace-flow-bench LOG\n");
        return 2;
    }
    const veltrace::LogIndex log = veltrace::LogIndex::load(argv[1]);
    std::vector<double> listOpen, listEnd, chartOpen, chartEnd, steps, stepsCpu;
    for (int i = 0; i < kRepeats; ++i) {
        // Taking turns, so that a slow spell of the machine hits both alike.
        const Timing list = timeList(log);
        const Timing chart =
            timeChart(log, i == 0 ? &steps : nullptr, i == 0 ? &stepsCpu : nullptr);
        listOpen.push_back(list.open);
        listEnd.push_back(list.end);
        chartOpen.push_back(chart.open);
        chartEnd.push_back(chart.end);
    }
    std::sort(steps.begin(), steps.end());
    std::sort(stepsCpu.begin(), stepsCpu.end());
    std::printf("messages %zu\n", log.messageCount());
    std::printf("list_open %.3f\nchart_open %.3f\n", median(listOpen), median(chartOpen));
    std::printf("list_end %.3f\nchart_end %.3f\n", median(listEnd), median(chartEnd));
    std::printf("scroll_median %.3f\nscroll_p95 %.3f\nscroll_max %.3f\n", median(steps),
                steps[steps.size() * 95 / 100], steps.back());
    std::printf("scroll_cpu_p95 %.3f\nscroll_cpu_max %.3f\n", stepsCpu[stepsCpu.size() * 95 / 100],
                stepsCpu.back());
    return 0;
}
