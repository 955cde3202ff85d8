// The windows on a real desktop: X with the openbox window manager, where frames, stacking
// and the screen's size are the window manager's, not the test's.
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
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

    // The list made taller with the mouse while a message of two layers is shown: the bottom
    // pane comes back at its height with the next message of three.
    void bottomPaneKeepsItsHeightAfterADrag() {
        QFile log(program_.path() + "/calls.log");
        QVERIFY(log.open(QIODevice::WriteOnly));
        const char* layers[] = {"LAPD      Q.921 data link (=command)",
                                "Q.931     DSS1 call control (=ETS 300 102)",
                                "USER      user data (=BCD)"};
        log.write("K1205 test log\n");
        for (int message = 0; message < 4; ++message) {
            log.write("=BITM=== Record\n          Frame\n");
            log.write(QString(" 12:00:00.00%1  TE  64  0  1  LAPD  I  Q.931  %2  x\n")
                          .arg(message)
                          .arg(message == 1 ? "SETUP" : "INFO")
                          .toLatin1());
            for (int layer = 0; layer < (message == 1 ? 3 : 2); ++layer) {
                log.write(layers[layer]);
                log.write("\n  Field   | 01\n");
            }
            log.write("\n");
        }
        log.close();
        auto windows = createWindows(program_.path() + "/", {log.fileName()});
        TFormLog* main = windows->formLog.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* list = main->findChild<QListView*>("ListBox1");
        QTRY_COMPARE(list->model()->rowCount(), 4);
        auto* splitter = main->findChild<QSplitter*>("PaneSplitter");
        auto* bottom = main->findChild<QWidget*>("RichEdit3");
        QVERIFY(bottom->isHidden());

        QWidget* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, 100));
        QTest::qWait(200);
        QVERIFY(splitter->sizes()[0] > 164);
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::qWait(300);
        screenshot("-after-splitter-drag");
        QVERIFY(bottom->isVisible());
        QCOMPARE(bottom->height(), 272);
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
        const QRect screen = main->screen()->geometry();
        for (QWidget* window :
             {static_cast<QWidget*>(main), static_cast<QWidget*>(windows->formAwkResult.get())}) {
            // The window manager places and frames a window some time after it is exposed; on a
            // busy machine that can take longer than a fixed wait.
            QTRY_VERIFY2(
                screen.contains(window->frameGeometry()),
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
