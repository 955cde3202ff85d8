// The windows on a real desktop: X with the openbox window manager, where frames, stacking
// and the screen's size are the window manager's, not the test's.
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "app/startup.h"

namespace {

// The top-level windows bottom to top, as the window manager stacks them.
QList<WId> stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished();
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    for (const QString& id : text.section('#', 1).split(',', Qt::SkipEmptyParts)) {
        ids << id.trimmed().toULongLong(nullptr, 16);
    }
    return ids;
}

QString windowState(WId id) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(id), "_NET_WM_STATE"});
    xprop.waitForFinished();
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

// A screenshot of the whole screen when VELTRACE_SCREENSHOT names a file.
void screenshot(const char* suffix) {
    const QString path = qEnvironmentVariable("VELTRACE_SCREENSHOT");
    if (!path.isEmpty()) {
        // The root window, as "import -window root" takes it, without needing ImageMagick.
        QGuiApplication::primaryScreen()->grabWindow(0).save(path + suffix + ".png");
    }
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(program_.isValid());
        QDir(program_.path()).mkpath("awk");
        QFile script(program_.path() + "/awk/calls.awk");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("{ print }\n");
    }

    void inputBoxOpensAboveTheShownResultWindow() {
        auto windows = createWindows(program_.path() + "/", {});
        giveOutput(*windows);
        TFormLog* main = windows->formLog.get();
        TFormAwkResult* result = windows->formAwkResult.get();
        TFormAwkSelect* dialog = windows->formAwkSelect.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        result->show();
        QVERIFY(QTest::qWaitForWindowExposed(result));
        QTest::qWait(300);
        QVERIFY(!windowState(result->winId()).contains("_NET_WM_STATE_ABOVE"));

        QList<WId> order;
        WId input = 0;
        WId dialogId = 0;
        bool answered = false;
        // The dialog and its input box are modal: they are looked at from the event loop.
        QTimer::singleShot(300, dialog, [&] {
            QTimer::singleShot(500, dialog, [&] {
                if (auto* box = dialog->findChild<QInputDialog*>("NewScriptName")) {
                    input = box->winId();
                    dialogId = dialog->winId();
                    order = stacking();
                    screenshot("-input-over-result");
                    box->reject();
                }
                answered = true;
                dialog->reject();
            });
            dialog->findChild<QPushButton*>("btnNewAwk")->click();
        });
        dialog->exec();
        QVERIFY(answered);
        QVERIFY(input != 0);
        const auto at = [&](WId id) { return order.indexOf(id); };
        QVERIFY2(at(main->winId()) >= 0 && at(result->winId()) >= 0 && at(input) >= 0,
                 qPrintable(QString::number(order.size())));
        // The result window stays above the main window, and the input box opens above both.
        QVERIFY(at(result->winId()) > at(main->winId()));
        QVERIFY(at(input) > at(result->winId()));
        QVERIFY(at(dialogId) > at(result->winId()));
    }

    // Find and Go to, opened while the result window is shown, stay above it when the user
    // goes back to the main window; the result window keeps its designed outer size.
    void dialogsStayAboveTheShownResultWindow() {
        auto windows = createWindows(program_.path() + "/", {});
        giveOutput(*windows);
        TFormLog* main = windows->formLog.get();
        TFormAwkResult* result = windows->formAwkResult.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        result->show();
        QVERIFY(QTest::qWaitForWindowExposed(result));
        QTest::qWait(300);
        QCOMPARE(result->frameGeometry(), QRect(192, 107, 696, 480));

        main->findChild<QAction*>("Find")->trigger();
        auto* find = main->findChild<QDialog*>("FindDialog1");
        QVERIFY(QTest::qWaitForWindowExposed(find));
        QTest::qWait(300);
        // The user clicks into the main window: it becomes the active one.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::qWait(500);
        QList<WId> order = stacking();
        screenshot("-find-beside-result");
        QVERIFY2(order.indexOf(result->winId()) > order.indexOf(main->winId()),
                 "the result window stays above the main window");
        QVERIFY2(order.indexOf(find->winId()) > order.indexOf(result->winId()),
                 "the find dialog stays above the result window");

        WId goTo = 0;
        QTimer::singleShot(500, main, [&] {
            if (auto* box = main->findChild<QInputDialog*>("GoToBox")) {
                goTo = box->winId();
                order = stacking();
                box->reject();
            }
        });
        main->findChild<QAction*>("GoTo1")->trigger();
        QVERIFY(goTo != 0);
        QVERIFY2(order.indexOf(goTo) > order.indexOf(result->winId()),
                 "the Go to box opens above the result window");
    }

    // Run with QT_SCALE_FACTOR=1.5 on a screen too small for the designed sizes.
    void windowsStayOnTheScreen() {
        auto windows = createWindows(program_.path() + "/", {});
        giveOutput(*windows);
        TFormLog* main = windows->formLog.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        windows->formAwkResult->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows->formAwkResult.get()));
        QTest::qWait(500);
        const QRect screen = main->screen()->geometry();
        for (QWidget* window :
             {static_cast<QWidget*>(main), static_cast<QWidget*>(windows->formAwkResult.get())}) {
            QVERIFY2(screen.contains(window->frameGeometry()),
                     qPrintable(window->objectName() + QString(" %1,%2 %3x%4 on %5x%6")
                                                           .arg(window->frameGeometry().x())
                                                           .arg(window->frameGeometry().y())
                                                           .arg(window->frameGeometry().width())
                                                           .arg(window->frameGeometry().height())
                                                           .arg(screen.width())
                                                           .arg(screen.height())));
        }
        auto* status = main->findChild<QStatusBar*>("StatusBar");
        QVERIFY(screen.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));
        windows->formAwkResult->hide();
        QTest::qWait(300);
        screenshot("-scaled-main-window");
    }

private:
    // The output of a run, for the result window to show.
    void giveOutput(const Windows& windows) const {
        const QString output = program_.path() + "/output.txt";
        QFile file(output);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("10:00:00.100 TE  SABME\n10:00:00.250 NT  UA\n");
        windows.formAwkSelect->findChild<QLabel*>("Label2")->setText(output);
    }

    QTemporaryDir program_;
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
