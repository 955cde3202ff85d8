/*
 * Checks the program's windows as they start: made hidden, the script dialog made before the
 * result window, and the result window tied to the main window. It also covers the empty start
 * without a file, the designed sizes, fonts and colours, the toolbar pictures, the menu items
 * bound to their actions and the tab order. Tests that only need the built windows call
 * createWindows; tests that show or drive them go through the fixture's start. Widgets are looked
 * up by object name throughout, so those names are part of what is tested.
 */
#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include "app_test_support.h"
#include "tests/about/scoped_env.h"

using namespace veltrace::testing;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void windowsAreMadeHidden();
    void scriptDialogIsMadeBeforeTheResultWindow();
    void resultWindowStaysAboveTheMainWindowOnly();
    void startsWithNoFile();
    void layoutHasItsDesignedSizesAndColours();
    void headingStandsOverTheRowColumns();
    void everyPictureIsDrawn();
    void menuItemsShowTheirActions();
    void tabMovesThroughPanesThenList();
};

void StartupTest::windowsAreMadeHidden() {
    AppFixture fixture;
    // createWindows is given the program folder and an empty list. All three windows must exist
    // under these object names and none may be visible yet.
    auto windows = createWindows(fixture.programFolder(), {});
    QCOMPARE(windows->formLog->objectName(), QString("FormLog"));
    QCOMPARE(windows->formAwkSelect->objectName(), QString("FormAwkSelect"));
    QCOMPARE(windows->formAwkResult->objectName(), QString("FormAwkResult"));
    QVERIFY(!windows->formLog->isVisible());
    QVERIFY(!windows->formAwkSelect->isVisible());
    QVERIFY(!windows->formAwkResult->isVisible());
}

void StartupTest::scriptDialogIsMadeBeforeTheResultWindow() {
    // A script folder that cannot be made is reported while the dialog is being made: the
    // result window does not exist yet then. Without "awk/" beside it the program keeps its
    // scripts below the data home, where a file stands in the way here.
    AppFixture fixture;
    QDir(fixture.programFolder() + "awk").removeRecursively();
    // A plain file named "data" is made and set below as the data home, so no script folder can be
    // created under it.
    QFile blocker(fixture.programFolder() + "data");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const veltrace::testing::ScopedEnv dataHome("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
    bool resultWindowExisted = true;
    bool reported = false;
    // The timer repeats every millisecond and keeps firing inside a modal box's own event loop.
    // That lets it see the error report while createWindows is still running.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only the first error report is examined. It records whether any top-level widget is the
        // result window at that moment, and the |= keeps any match.
        if (modal != nullptr && modal->objectName() == "ErrorReport" && !reported) {
            reported = true;
            resultWindowExisted = false;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                resultWindowExisted |= window->objectName() == "FormAwkResult";
            }
        }
        // Every modal is closed as soon as it is seen, so createWindows never waits on a box.
        if (modal != nullptr) {
            modal->close();
        }
    });
    probe.start(1);
    auto windows = createWindows(fixture.programFolder(), {});
    QVERIFY(reported);
    QVERIFY(!resultWindowExisted);
    // The result window is still made after the report, so the failing folder does not stop
    // startup.
    QVERIFY(windows->formAwkResult != nullptr);
}

void StartupTest::resultWindowStaysAboveTheMainWindowOnly() {
    AppFixture fixture;
    ModalAnswerer answerer;  // no run has written an output yet: its absence is reported
    auto windows = fixture.start();
    TFormAwkResult* result = windows->formAwkResult.get();
    result->show();
    QVERIFY(QTest::qWaitForWindowExposed(result));
    // Kept above the main window by the window manager, but above no other program and
    // below every dialog and message box of ours, which open above it.
    QVERIFY(!result->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The transient parent is what ties the result window to the main window for the window
    // manager, without the stays-on-top flag.
    QCOMPARE(result->windowHandle()->transientParent(), windows->formLog->windowHandle());
    QCOMPARE(result->windowType(), Qt::Window);
    // Placed and sized by its outer frame, as the main window is.
    QCOMPARE(result->frameGeometry(), QRect(192, 107, 696, 480));
}

void StartupTest::startsWithNoFile() {
    AppFixture fixture;
    ModalAnswerer answerer;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    // The short wait gives any box queued at startup a chance to appear before none is asserted.
    QTest::qWait(50);

    QVERIFY(answerer.boxes().empty());
    QCOMPARE(form->windowTitle(), QString("Veltrace for K1205"));
    QCOMPARE(form->frameGeometry(), QRect(29, 0, 964, 733));
    QCOMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), 0);
    for (const char* name : {"RichEdit1", "RichEdit2", "RichEdit3"}) {
        auto* pane = child<QPlainTextEdit>(form, name);
        QVERIFY2(pane->isVisible() && pane->toPlainText().isEmpty(), name);
    }
    QVERIFY(child<QToolBar>(form, "ToolBar1")->isVisible());
    QVERIFY(child<QAction>(form, "mnuToolBarVisible")->isChecked());
    // With no file open, New, Save and Save As must be disabled.
    QVERIFY(!child<QAction>(form, "FileNew1")->isEnabled());
    QVERIFY(!child<QAction>(form, "FileSave1")->isEnabled());
    QVERIFY(!child<QAction>(form, "FileSaveAs1")->isEnabled());
}

void StartupTest::layoutHasItsDesignedSizesAndColours() {
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();

    QCOMPARE(child<QToolBar>(form, "ToolBar1")->height(), 30);
    // Pictures only, in 23 pixels wide buttons from 5 pixels off the left edge, gaps of 8.
    auto* firstButton = child<QToolButton>(form, "ToolButton9");
    QCOMPARE(firstButton->mapTo(form, QPoint(0, 0)).x(), 5);
    QCOMPARE(firstButton->width(), 23);
    QCOMPARE(firstButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // ToolButton1 sits right after the first button with no gap. ToolButton7 comes after three
    // buttons and one gap: 3 * 23 + 8 = 77 pixels to the right of the first.
    QCOMPARE(child<QToolButton>(form, "ToolButton1")->x(), firstButton->x() + 23);
    QCOMPARE(child<QToolButton>(form, "ToolButton7")->x(), firstButton->x() + 3 * 23 + 8);
    QCOMPARE(child<QLabel>(form, "Label1")->height(), 15);
    QCOMPARE(child<QStatusBar>(form, "StatusBar")->height(), 19);
    auto* list = child<QListView>(form, "ListBox1");
    auto* top = child<QPlainTextEdit>(form, "RichEdit1");
    auto* bottom = child<QPlainTextEdit>(form, "RichEdit3");
    QCOMPARE(list->height(), 164);
    QCOMPARE(top->height(), 32);
    QCOMPARE(bottom->height(), 272);

    // Growing the window grows the middle pane only.
    auto* middle = child<QPlainTextEdit>(form, "RichEdit2");
    const int middleBefore = middle->height();
    // Layouts settle later, hence the retrying compare. Since the list and the other two panes
    // keep their heights, all 100 added pixels must go to the middle pane.
    form->resize(form->width(), form->height() + 100);
    QTRY_COMPARE(middle->height(), middleBefore + 100);
    QCOMPARE(list->height(), 164);
    QCOMPARE(top->height(), 32);
    QCOMPARE(bottom->height(), 272);

    const struct {
        const char* name;
        QColor colour;
    } handles[] = {{"Splitter1", QColor(0, 128, 128)},
                   {"Splitter2", QColor(0, 128, 0)},
                   {"Splitter3", QColor(128, 128, 0)}};
    for (const auto& handle : handles) {
        auto* splitter = child<QSplitterHandle>(form, handle.name);
        QCOMPARE(splitter->height(), 12);
        // grab renders the handle as it is painted, so this checks the colour actually drawn and
        // not just a setting.
        const QImage drawn = splitter->grab().toImage();
        QCOMPARE(drawn.pixelColor(1, 1), handle.colour);
    }
    // Splitter1 lies between the list and the top pane, Splitter3 above the bottom pane.
    QCOMPARE(child<QSplitterHandle>(form, "Splitter1")->geometry().bottom() + 1, top->y());
    QCOMPARE(child<QSplitterHandle>(form, "Splitter3")->geometry().bottom() + 1, bottom->y());

    auto* heading = child<QLabel>(form, "Label1");
    const QImage headingDrawn = heading->grab().toImage();
    // The grey comes from the drawn heading and the white text from its palette.
    QCOMPARE(headingDrawn.pixelColor(0, 0), QColor(128, 128, 128));
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(heading->text(), QString(" Time              From     TEI 2.Protocol 2.Message  "
                                      "3.Protocol 3.Message  4.Protocol 4.Message  5.Protocol "
                                      "5.Message"));
    // i and W have the same width only in a fixed-pitch font. All five widgets must use the
    // heading's 12 pixel font, so that characters line up in columns across them.
    for (QWidget* fixedText : std::initializer_list<QWidget*>{heading, list, top, middle, bottom}) {
        const QFontMetrics metrics(fixedText->font());
        QCOMPARE(metrics.horizontalAdvance("i"), metrics.horizontalAdvance("W"));
        QCOMPARE(fixedText->font(), heading->font());
        QCOMPARE(fixedText->font().pixelSize(), 12);
    }
}

void StartupTest::headingStandsOverTheRowColumns() {
    // A row whose column 1 holds a "T", the letter the heading has there: drawn in the same
    // font, both must start at the same x.
    AppFixture fixture;
    const QString log = fixture.writeLog(
        "t.log", logText({{"x Time  A  x", {}}, {"x Time  B  x", {}}, {"x Time  C  x", {}}}));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(log);
    auto* heading = child<QLabel>(form, "Label1");
    auto* list = child<QListView>(form, "ListBox1");

    // Scans the area column by column from the left and returns, in form coordinates, the first x
    // with a pixel that differs from the area's top-left colour, or -1 if there is none.
    auto firstInkX = [form](QWidget* widget, QRect area) {
        const QImage image = widget->grab().toImage();
        // The area's top line holds no text; its right end may lie outside what is drawn.
        const QColor background = image.pixelColor(area.topLeft());
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (image.pixelColor(x, y) != background) {
                    return widget->mapTo(form, QPoint(x, 0)).x();
                }
            }
        }
        return -1;
    };
    // The second row is measured. Its rectangle's height must match the heading's 15 pixels
    // checked in the layout test.
    const QRect rowArea = list->visualRect(list->model()->index(1, 0));
    const int rowInk = firstInkX(list->viewport(), rowArea);
    QVERIFY(rowInk > 0);
    // Both results are in form coordinates, so equal values mean the heading's T stands exactly
    // above the row's T.
    QCOMPARE(firstInkX(heading, heading->rect()), rowInk);
    QCOMPARE(rowArea.height(), 15);

    // Scrolled sideways, the heading goes along.
    form->resize(400, form->height());
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
    // Scrolling by 3 moves the row's ink 3 pixels left, and the heading's ink must move by the
    // same amount.
    list->horizontalScrollBar()->setValue(3);
    const QRect scrolledRow = list->visualRect(list->model()->index(1, 0));
    const int scrolledInk =
        firstInkX(list->viewport(), scrolledRow.intersected(list->viewport()->rect()));
    QCOMPARE(scrolledInk, rowInk - 3);
    QCOMPARE(firstInkX(heading, heading->rect()), scrolledInk);
}

void StartupTest::everyPictureIsDrawn() {
    AppFixture fixture;
    auto windows = createWindows(fixture.programFolder(), {});
    TFormLog* form = windows->formLog.get();
    QVERIFY(!form->windowIcon().isNull());
    for (const char* name : {"FileNew1", "FileOpen1", "FileSave1", "FileSend1", "EditCut1",
                             "EditCopy1", "EditPaste1", "runAwk", "Find"}) {
        // Each icon is rendered at 16 x 16. More than 30 pixels with any opacity shows that a real
        // picture was drawn, not an empty or nearly empty image.
        const QImage drawn = child<QAction>(form, name)->icon().pixmap(16, 16).toImage();
        QVERIFY2(!drawn.isNull(), name);
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                inked += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
            }
        }
        QVERIFY2(inked > 30, name);
    }
}

void StartupTest::menuItemsShowTheirActions() {
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    QStringList menus;
    for (QAction* menu : child<QMenuBar>(form, "MainMenu1")->actions()) {
        menus << menu->text();
    }
    QCOMPARE(menus, QStringList({"&File", "&Edit", "F&ind", "&Options", "&Help"}));

    // Four items have captions of their own; every item shows its action's shortcut, picture,
    // hint and enabled state.
    const struct {
        const char* item;
        const char* action;
        const char* caption;
    } items[] = {{"FileSendItem", "FileSend1", "Sen&d"}, {"CutItem", "EditCut1", "Cu&t"},
                 {"CopyItem", "EditCopy1", "&Copy"},     {"PasteItem", "EditPaste1", "&Paste"},
                 {"FileNewItem", "FileNew1", "&New"},    {"Awk1", "runAwk", "run &Awk"}};
    for (const auto& expected : items) {
        auto* item = child<QAction>(form, expected.item);
        auto* action = child<QAction>(form, expected.action);
        // The item names the shortcut after a tab; the action alone answers to it.
        QCOMPARE(item->text().section(u'\t', 0, 0), QString(expected.caption));
        QCOMPARE(item->text().section(u'\t', 1),
                 action->shortcut().toString(QKeySequence::NativeText));
        // The item has no shortcut of its own, so one key press cannot trigger both the item and
        // the action.
        QVERIFY(item->shortcut().isEmpty());
        QCOMPARE(item->statusTip(), action->statusTip());
        QCOMPARE(item->isEnabled(), action->isEnabled());
        // A null icon has cache key 0. The item and its action must both have a picture or both
        // lack one.
        QCOMPARE(item->icon().cacheKey() == 0, action->icon().cacheKey() == 0);
    }
    // The action keeps its own text, which differs from the item's caption "Sen&d".
    QCOMPARE(child<QAction>(form, "FileSend1")->text(), QString("Sen&den"));

    // An item follows its action's enabled state and runs it.
    auto* find = child<QAction>(form, "Find");
    auto* findItem = child<QAction>(form, "mnuFindStr");
    // Disabling the action must disable the item at once, without waiting for the event loop.
    find->setEnabled(false);
    QVERIFY(!findItem->isEnabled());
    find->setEnabled(true);
    QSignalSpy ran(find, &QAction::triggered);
    // Triggering the item must run the action exactly once, and the action opens the find dialog.
    findItem->trigger();
    QCOMPARE(ran.count(), 1);
    QVERIFY(form->findChild<QDialog*>("FindDialog1")->isVisible());
}

void StartupTest::tabMovesThroughPanesThenList() {
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->activateWindow();
    // Focus starts in the top pane. Each Tab goes to whatever has focus, so the order checked is
    // the middle pane, the bottom pane and then the list.
    child<QPlainTextEdit>(form, "RichEdit1")->setFocus();
    for (const char* next : {"RichEdit2", "RichEdit3", "ListBox1"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(next));
    }
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
