// The message flow window on a real desktop: X with the openbox window manager, where the
// frame and the place are the window manager's.
#include <QAction>
#include <QDir>
#include <QListView>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

#include "app/startup.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"

namespace {

// A picture of the whole screen when VELTRACE_SCREENSHOT names a file.
void screenshot(QScreen* screen, const char* suffix) {
    const QString path = qEnvironmentVariable("VELTRACE_SCREENSHOT");
    if (!path.isEmpty()) {
        screen->grabWindow(0).save(path + suffix + ".png");
    }
}

QString describe(const QRect& frame, const QRect& screen) {
    return QString("%1,%2 %3x%4 on %5x%6")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(screen.width())
        .arg(screen.height());
}

}  // namespace

class FlowWindowDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        QVERIFY(program_.isValid());
        QDir(program_.path()).mkpath("awk");
    }

    // Run on a screen of 1600x1000.
    void flowWindowOpensWhollyOnTheScreen() {
        auto windows = createWindows(program_.path() + "/", {VELTRACE_SAMPLE_LOG});
        TFormLog* main = windows->formLog.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* flow = main->findChild<TFormFlow*>("FormFlow");
        QVERIFY(flow != nullptr);
        main->findChild<QAction*>("showFlow")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(flow));
        QTest::qWait(500);
        const QRect screen = flow->screen()->availableGeometry();
        QVERIFY2(screen.contains(flow->frameGeometry()),
                 qPrintable(describe(flow->frameGeometry(), screen)));
        // Every lane of the sample log's two parties is in the window, the margins included.
        const FlowChartView* chart = flow->chart();
        QVERIFY2(
            chart->geometry().width(flow->lanes().lanes().size()) <= chart->viewport()->width(),
            qPrintable(QString::number(chart->viewport()->width())));
        screenshot(flow->screen(), "-flow");

        // A call's layer 3 ladder with one of its messages chosen in the list.
        flow->findChild<QAction*>("mnuHideLayer2")->setChecked(true);
        auto* list = main->findChild<QListView*>("ListBox1");
        list->setCurrentIndex(list->model()->index(29, 0));
        QTest::qWait(500);
        QCOMPARE(chart->currentRow().has_value(), true);
        const QString path = qEnvironmentVariable("VELTRACE_SCREENSHOT");
        if (!path.isEmpty()) {
            flow->grab().save(path + "-flow-window.png");
        }

        flow->findChild<QAction*>("mnuTeiLanes")->setChecked(true);
        QTest::qWait(500);
        screenshot(flow->screen(), "-flow-tei-lanes");
    }

private:
    QTemporaryDir program_;
};

QTEST_MAIN(FlowWindowDesktopTest)
#include "flow_window_desktop_test.moc"
