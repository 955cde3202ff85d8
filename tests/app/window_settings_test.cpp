/*
 * Checks that the log window and its companion windows come back where they were left across
 * starts, and that the recent-logs menu orders, limits, opens and prunes its entries. Each test
 * starts from cleared QSettings with QStandardPaths test mode on. A RememberingStart builds the
 * windows, attaches RecentLogs and WindowSettings, and shows the log window. A test then changes
 * sizes, places, folders or chosen files and closes the log window inside a scope. A second
 * RememberingStart on the same fixture must then show the same state, or the designed layout on a
 * first start or after reset.
 */
#include <QAction>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QtTest>

#include "app/recent_logs.h"
#include "app/window_settings.h"
#include "app_test_support.h"
#include "flow/form_flow.h"
#include "statistics/form_statistics.h"

using namespace veltrace::testing;

namespace {

// The start-up of the real program: the windows, their memory, then the main window shown.
struct RememberingStart {
    // Members are built in declaration order: the windows first, because RecentLogs needs the log
    // form and WindowSettings needs all windows.
    explicit RememberingStart(const AppFixture& fixture)
        : windows(createWindows(fixture.programFolder(), {})),
          recent(new RecentLogs(*windows->formLog)),
          settings(new WindowSettings(*windows)) {
        // Showing the form and running events lets the layout settle, so geometry and splitter
        // sizes are final before a test reads them.
        windows->formLog->show();
        QApplication::processEvents();
    }
    // One entry per pane of PaneSplitter, top to bottom.
    QList<int> paneHeights() const {
        return child<QSplitter>(windows->formLog.get(), "PaneSplitter")->sizes();
    }
    std::unique_ptr<Windows> windows;
    RecentLogs* recent;
    WindowSettings* settings;
};

// Captions of the recent-logs menu in menu order; hidden actions are left out, so only the entries
// a user sees are listed.
QStringList recentItems(const TFormLog* form) {
    QStringList captions;
    for (QAction* item : child<QMenu>(form, "mnuRecentLogs")->actions()) {
        if (item->isVisible()) {
            captions << item->text();
        }
    }
    return captions;
}

}  // namespace

class WindowSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode is switched on once, before any test builds a window.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Every test begins with no remembered state; the first-start and recent-list checks depend on
    // this.
    void init() { QSettings().clear(); }

    void firstStartShowsTheDesignedLayout();
    void windowsComeBackAsTheyWereLeft();
    void resetReturnsToTheDesignedLayout();
    void placeOffEveryScreenComesBackOnOne();
    void windowComesBackAsItWasLeft_data();
    void windowComesBackAsItWasLeft();
    void recentListRule_data();
    void recentListRule();
    void recentLogsAreListedNewestFirstAndOpened();
    void missingRecentLogIsReportedAndLeavesTheList();
};

void WindowSettingsTest::firstStartShowsTheDesignedLayout() {
    AppFixture fixture;
    RememberingStart start(fixture);
    TFormLog* form = start.windows->formLog.get();
    QCOMPARE(form->frameGeometry(), QRect(29, 0, 964, 733));
    QCOMPARE(start.paneHeights().mid(0, 2), QList<int>({164, 32}));
    QCOMPARE(child<QPlainTextEdit>(form, "RichEdit3")->height(), 272);
    QVERIFY(child<QToolBar>(form, "ToolBar1")->isVisible());
    QCOMPARE(start.windows->formAwkResult->geometry().topLeft(), QPoint(192, 107));
    QCOMPARE(start.windows->formAwkResult->size(), QSize(696, 480));
    // With settings cleared there is no recent log, so the menu is disabled.
    QVERIFY(!child<QMenu>(form, "mnuRecentLogs")->isEnabled());
}

void WindowSettingsTest::windowsComeBackAsTheyWereLeft() {
    AppFixture fixture;
    // Two empty scripts in the program's awk folder give the script selector a choice to remember.
    for (const char* name : {"a.awk", "b.awk"}) {
        QFile script(fixture.programFolder() + "awk/" + name);
        QVERIFY(script.open(QIODevice::WriteOnly));
    }
    // The folder of x.log is the one the open dialog must start in after the restart.
    const QString logFolder = QFileInfo(fixture.writeLog("x.log", "")).path();
    // Shown without a run, the result window reports its missing output file.
    ModalAnswerer answerer;
    // The heights are read back after the splitter applied them, because the splitter may not keep
    // the requested 100, 60, 80 and 140 exactly.
    QList<int> heights;
    {
        // The inner scope destroys this start before the second is built, so the second start sees
        // only what the first left behind.
        RememberingStart start(fixture);
        TFormLog* form = start.windows->formLog.get();
        form->setGeometry(40, 30, 700, 500);
        auto* splitter = child<QSplitter>(form, "PaneSplitter");
        // Triggering the checked action hides the toolbar; the second start must show it hidden
        // and unchecked.
        child<QAction>(form, "mnuToolBarVisible")->trigger();
        splitter->setSizes({100, 60, 80, 140});
        QApplication::processEvents();
        heights = start.paneHeights();
        start.windows->formAwkResult->show();
        start.windows->formAwkResult->setGeometry(300, 200, 400, 300);
        start.windows->formAwkResult->setSaveFolder("/tmp");
        auto* open = child<QFileDialog>(form, "OpenDialog");
        // Emitting fileSelected acts as if the user picked x.log in the open dialog.
        emit open->fileSelected(logFolder + "/x.log");
        start.windows->formAwkSelect->selectScript("b.awk");
        QApplication::processEvents();
        // The log window is closed before the scope ends, as a user would leave the program.
        form->close();
    }
    RememberingStart again(fixture);
    TFormLog* form = again.windows->formLog.get();
    QCOMPARE(form->geometry(), QRect(40, 30, 700, 500));
    QCOMPARE(again.paneHeights(), heights);
    QVERIFY(!child<QToolBar>(form, "ToolBar1")->isVisible());
    QVERIFY(!child<QAction>(form, "mnuToolBarVisible")->isChecked());
    // The result window is shown first, and QTRY_COMPARE waits until its remembered geometry has
    // been applied.
    again.windows->formAwkResult->show();
    QTRY_COMPARE(again.windows->formAwkResult->geometry(), QRect(300, 200, 400, 300));
    QCOMPARE(again.windows->formAwkResult->saveFolder(), QString("/tmp"));
    QCOMPARE(child<QFileDialog>(form, "OpenDialog")->directory().absolutePath(), logFolder);
    QCOMPARE(again.windows->formAwkSelect->selectedScript(), QString("b.awk"));
}

// The expected values are those of the first-start test, so reset must undo every change made
// below.
void WindowSettingsTest::resetReturnsToTheDesignedLayout() {
    AppFixture fixture;
    RememberingStart start(fixture);
    TFormLog* form = start.windows->formLog.get();
    form->setGeometry(40, 30, 700, 500);
    child<QSplitter>(form, "PaneSplitter")->setSizes({100, 60, 80, 140});
    child<QAction>(form, "mnuToolBarVisible")->trigger();
    // Reset must also move the result window back to its designed top-left corner.
    start.windows->formAwkResult->move(300, 200);

    // The first two comparisons below use QTRY because the reset layout settles only after events
    // run.
    child<QAction>(form, "mnuResetLayout")->trigger();
    QTRY_COMPARE(form->frameGeometry(), QRect(29, 0, 964, 733));
    QTRY_COMPARE(start.paneHeights().mid(0, 2), QList<int>({164, 32}));
    QCOMPARE(child<QPlainTextEdit>(form, "RichEdit3")->height(), 272);
    QVERIFY(child<QToolBar>(form, "ToolBar1")->isVisible());
    QVERIFY(child<QAction>(form, "mnuToolBarVisible")->isChecked());
    QCOMPARE(start.windows->formAwkResult->geometry().topLeft(), QPoint(192, 107));
}

void WindowSettingsTest::placeOffEveryScreenComesBackOnOne() {
    AppFixture fixture;
    {
        RememberingStart start(fixture);
        // This place lies far beyond common screens; the restart must bring the frame back onto
        // the primary screen's available area.
        start.windows->formLog->setGeometry(6000, 5000, 600, 400);
        QApplication::processEvents();
        start.windows->formLog->close();
    }
    RememberingStart again(fixture);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // On failure the message shows the window's restored x and y.
    QVERIFY2(
        available.intersects(again.windows->formLog->frameGeometry()),
        qPrintable(
            QString("%1,%2").arg(again.windows->formLog->x()).arg(again.windows->formLog->y())));
}

// Each row names the action that shows a window and that window's object name.
void WindowSettingsTest::windowComesBackAsItWasLeft_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("message flow") << "showFlow"
                                  << "FormFlow";
    QTest::newRow("statistics") << "showStatistics"
                                << "FormStatistics";
}

void WindowSettingsTest::windowComesBackAsItWasLeft() {
    QFETCH(QString, command);
    QFETCH(QString, window);
    // Each window keeps the folder its save dialog opens in.
    const auto saveFolder = [&window](TFormLog* form) {
        if (auto* flow = form->findChild<TFormFlow*>(window)) {
            return flow->saveFolder();
        }
        return child<TFormStatistics>(form, qPrintable(window))->saveFolder();
    };
    AppFixture fixture;
    const QRect place(250, 120, 500, 360);
    {
        RememberingStart start(fixture);
        child<QAction>(start.windows->formLog.get(), qPrintable(command))->trigger();
        auto* shown = child<QWidget>(start.windows->formLog.get(), qPrintable(window));
        QVERIFY(shown->isVisible());
        shown->setGeometry(place);
        // The two window types have no shared base shown here, so each is cast on its own to set
        // the folder.
        if (auto* flow = qobject_cast<TFormFlow*>(shown)) {
            flow->setSaveFolder("/tmp");
        } else {
            qobject_cast<TFormStatistics*>(shown)->setSaveFolder("/tmp");
        }
        QApplication::processEvents();
        start.windows->formLog->close();
    }
    RememberingStart again(fixture);
    // The folder is checked before the window is shown again, so it must come from the settings
    // read at start.
    QCOMPARE(saveFolder(again.windows->formLog.get()), QString("/tmp"));
    child<QAction>(again.windows->formLog.get(), qPrintable(command))->trigger();
    // QTRY_COMPARE waits until the shown window has been moved to its remembered place.
    QTRY_COMPARE(child<QWidget>(again.windows->formLog.get(), qPrintable(window))->geometry(),
                 place);
}

// The rule pinned down by the rows: the opened path goes first, an earlier copy of it is removed,
// and at most eight remain. In "eight at most", /9 comes first, /1 to /7 follow, and /8 drops off.
void WindowSettingsTest::recentListRule_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << QStringList() << "/a" << QStringList({"/a"});
    QTest::newRow("newest first") << QStringList({"/a", "/b"}) << "/c"
                                  << QStringList({"/c", "/a", "/b"});
    QTest::newRow("again moves up")
        << QStringList({"/a", "/b", "/c"}) << "/c" << QStringList({"/c", "/a", "/b"});
    QTest::newRow("eight at most")
        << QStringList({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}) << "/9"
        << QStringList({"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"});
}

void WindowSettingsTest::recentListRule() {
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    // withRecentLog is checked on its own, without any window.
    QCOMPARE(withRecentLog(before, opened), after);
}

// Opening first, second, then first again must leave first on top, and only one entry per path.
void WindowSettingsTest::recentLogsAreListedNewestFirstAndOpened() {
    AppFixture fixture;
    const std::string log = logText(layeredMessages());
    const QString first = fixture.writeLog("first.log", log);
    // The ampersand in this name checks that menu captions show it literally and not as a mnemonic
    // mark.
    const QString second = fixture.writeLog("a & b.log", log);
    {
        RememberingStart start(fixture);
        start.windows->formLog->OpenFile(first);
        start.windows->formLog->OpenFile(second);
        start.windows->formLog->OpenFile(first);
        QCOMPARE(start.recent->logs(), QStringList({first, second}));
    }
    RememberingStart again(fixture);
    TFormLog* form = again.windows->formLog.get();
    QCOMPARE(recentItems(form),
             QStringList({"&1 " + first, "&2 " + QString(second).replace("&", "&&")}));
    QCOMPARE(child<QAction>(form, "RecentLog2")->shortcut(), QKeySequence("Ctrl+2"));
    // Ctrl+2 opens the second entry; the title then names it, and it moves to the top of the list.
    QTest::keyClick(form, Qt::Key_2, Qt::ControlModifier);
    QTRY_COMPARE(form->windowTitle(), QString("Veltrace for K1205 - a & b.log"));
    QCOMPARE(again.recent->logs(), QStringList({second, first}));
}

// After kept and then gone are opened, gone is the newest entry, which RecentLog1 opens.
void WindowSettingsTest::missingRecentLogIsReportedAndLeavesTheList() {
    AppFixture fixture;
    const QString kept = fixture.writeLog("kept.log", logText(layeredMessages()));
    const QString gone = fixture.writeLog("gone.log", logText(layeredMessages()));
    RememberingStart start(fixture);
    TFormLog* form = start.windows->formLog.get();
    form->OpenFile(kept);
    form->OpenFile(gone);
    QVERIFY(QFile::remove(gone));

    // The answerer closes the message box and records it, so triggering the entry does not block
    // the test.
    ModalAnswerer answerer;
    child<QAction>(form, "RecentLog1")->trigger();
    // Exactly one box must appear, telling which file was not found under the program's title.
    QTRY_COMPARE(answerer.boxes().size(), std::size_t(1));
    QCOMPARE(answerer.boxes()[0].text, "File not found: " + gone);
    QCOMPARE(answerer.boxes()[0].title, QString("Veltrace for K1205"));
    // The missing file leaves both the stored list and the menu, and kept becomes entry 1.
    QCOMPARE(start.recent->logs(), QStringList({kept}));
    QCOMPARE(recentItems(form), QStringList({"&1 " + kept}));
}

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
