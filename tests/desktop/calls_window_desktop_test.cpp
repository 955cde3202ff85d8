// The calls window on a real desktop: X with the openbox window manager, where the frame and the
// place are the window manager's.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

#include "app/startup.h"
#include "calls/call_counting.h"
#include "calls/call_rule_file.h"
#include "calls/form_calls.h"

class CallsWindowDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        QFile::remove(callRulesPath());
        QVERIFY(program_.isValid());
        QDir(program_.path()).mkpath("awk");
    }

    // Run on a screen of 1600x1000: the window and every column of the sample log's calls fit.
    void callsWindowShowsEveryColumnOnTheScreen() {
        auto windows = createWindows(program_.path() + "/", {VELTRACE_SAMPLE_LOG});
        TFormLog* main = windows->formLog.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* calls = main->findChild<TFormCalls*>("FormCalls");
        QVERIFY(calls != nullptr);
        main->findChild<QAction*>("showCalls")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(calls));
        QTRY_VERIFY(calls->counting().complete());
        calls->table()->selectRow(1);
        QTest::qWait(500);
        const QRect screen = calls->screen()->availableGeometry();
        QVERIFY(screen.contains(calls->frameGeometry()));
        QHeaderView* header = calls->table()->horizontalHeader();
        QVERIFY2(
            header->length() <= calls->table()->viewport()->width(),
            qPrintable(
                QString("%1 > %2").arg(header->length()).arg(calls->table()->viewport()->width())));
        // A picture of the window when VELTRACE_SCREENSHOT names a file.
        const QString path = qEnvironmentVariable("VELTRACE_SCREENSHOT");
        if (!path.isEmpty()) {
            calls->grab().save(path + "-calls-window.png");
            calls->screen()->grabWindow(0).save(path + "-calls.png");
        }
    }

private:
    QTemporaryDir program_;
};

QTEST_MAIN(CallsWindowDesktopTest)
#include "calls_window_desktop_test.moc"
