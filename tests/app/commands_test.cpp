/*
 * Drives the main log window's commands through their actions, keys, menus and dialogs and checks
 * what each one does. Every test builds a fresh AppFixture and starts the windows from it, then
 * finds widgets and actions by object name with child or findChild. A ModalAnswerer is created
 * before any step that opens a modal window, so the step returns, and its recorded boxes or its
 * callback show what was asked. Tests that need a loaded log write one into the fixture and open
 * it before acting. The last test walks the whole menu tree through two recursive helpers in the
 * anonymous namespace.
 */
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/recent_logs.h"
#include "app/window_settings.h"
#include "app_test_support.h"

using namespace veltrace::testing;

// Qt Test runs each private slot as one test function, and a slot ending in _data feeds its rows
// to the test of the same name without that suffix.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void f1ShowsTheHelpText();
    void findDialogGoesBesideTheMiddleOfTheWindow_data();
    void findDialogGoesBesideTheMiddleOfTheWindow();
    void toolbarToggleHidesAndShowsWithItsCheckMark();
    void newAndSaveStayDisabledAndSaveAsAsksForAFile();
    void editActionsFollowTheFocusedPane();
    void hintsGoToToolTipAndStatusBar();
    void exitAndCloseBoxEndTheProgram();
    void sendMailsTheTopPaneLineByLine();
    void aboutAndRunAwkShowTheirDialogsModally();
    void aCommandAddedLaterJoinsItsMenuAndAnswersItsKey();
    void everyMenuAndItemHasAnAccessLetterOfItsOwn();
};

// F1 must raise exactly one information box, and its text must name each listed command's shortcut
// in native text form, so a changed key or a key left out of the help fails with the command's
// name and key in the message.
void CommandsTest::f1ShowsTheHelpText() {
    AppFixture fixture;
    auto windows = fixture.start();
    // Window shortcuts only fire in the active window, so the form is activated before the key
    // click.
    windows->formLog->activateWindow();
    // Created before the key click so that the box F1 opens is recorded instead of blocking the
    // test.
    ModalAnswerer answerer;
    QTest::keyClick(windows->formLog.get(), Qt::Key_F1);
    QCOMPARE(answerer.boxes().size(), std::size_t{1});
    const ShownBox& help = answerer.boxes().front();
    QCOMPARE(help.title, QString("Log File Viewer for K1205 LogFiles"));
    QCOMPARE(help.icon, QMessageBox::Information);
    QVERIFY(help.text.startsWith("This LogViewer displays LogFiles,\n"));
    // The help speaks of this desktop and names each command with the key that runs it.
    QVERIFY2(!help.text.contains("Windows"), qPrintable(help.text));
    for (const char* name : {"FileOpen1", "Find", "FindNext1", "FindPrevious1", "FilterMessages1",
                             "GoTo1", "showFlow", "mnuFollow", "ContextMenu"}) {
        const auto* action = windows->formLog->findChild<QAction*>(name);
        QVERIFY2(action != nullptr, name);
        // An action without a shortcut gives an empty string, which the check below rejects,
        // because contains would accept an empty string.
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        QVERIFY2(!key.isEmpty() && help.text.contains(key), qPrintable(QString(name) + ": " + key));
    }
}

// Each row pairs the window's frame rectangle with the expected frame top-left of the find dialog:
// the window's left plus half its width, and 20 below its top. The first two rows differ only in
// width, 964 and 965, and both expect 29 + 482 = 511, so the half is rounded down. The third row
// gives 100 + 600 / 2 = 400 and 50 + 20 = 70.
void CommandsTest::findDialogGoesBesideTheMiddleOfTheWindow_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("dialog");
    QTest::newRow("designed place") << QRect(29, 0, 964, 733) << QPoint(511, 20);
    QTest::newRow("odd width drops the remainder") << QRect(29, 0, 965, 733) << QPoint(511, 20);
    QTest::newRow("moved window") << QRect(100, 50, 600, 400) << QPoint(400, 70);
}

void CommandsTest::findDialogGoesBesideTheMiddleOfTheWindow() {
    QFETCH(QRect, window);
    QFETCH(QPoint, dialog);
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    // setGeometry sets the client area, so the platform's frame margins are removed first to make
    // frameGeometry equal the row's rectangle, and QTRY waits until the window system has applied
    // it.
    const QMargins frame = form->windowHandle()->frameMargins();
    form->setGeometry(window.marginsRemoved(frame));
    QTRY_COMPARE(form->frameGeometry(), window);

    auto* find = child<QAction>(form, "Find");
    find->trigger();
    auto* findDialog = child<QDialog>(form, "FindDialog1");
    QVERIFY(findDialog->isVisible());
    // The find dialog is modeless, so these triggers return without any modal answering.
    QVERIFY(!findDialog->isModal());
    QTRY_COMPARE(findDialog->frameGeometry().topLeft(), dialog);

    // Already open, it is moved back to that place.
    findDialog->move(dialog + QPoint(50, 50));
    find->trigger();
    QTRY_COMPARE(findDialog->frameGeometry().topLeft(), dialog);
}

// Hiding the toolbar must also move the content below it up by the toolbar's height, so the
// heading label's position within the form is compared before, during and after.
void CommandsTest::toolbarToggleHidesAndShowsWithItsCheckMark() {
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    auto* toolbar = child<QToolBar>(form, "ToolBar1");
    auto* item = child<QAction>(form, "mnuToolBarVisible");
    auto* heading = child<QWidget>(form, "Label1");
    // Measured while the toolbar is still shown, as the base for both later comparisons.
    const int headingTop = heading->mapTo(form, QPoint(0, 0)).y();

    item->trigger();
    QVERIFY(!toolbar->isVisible());
    QVERIFY(!item->isChecked());
    QTRY_COMPARE(heading->mapTo(form, QPoint(0, 0)).y(), headingTop - toolbar->height());
    item->trigger();
    QVERIFY(toolbar->isVisible());
    QVERIFY(item->isChecked());
    QTRY_COMPARE(heading->mapTo(form, QPoint(0, 0)).y(), headingTop);
}

// Ctrl+N and Ctrl+S must run nothing, because New and Save and the menu item and toolbar button
// tied to them are disabled. Save As stays enabled and only opens the save dialog, which is
// rejected here, so no file appears in the program folder, no message box shows and the title
// still names the opened log.
void CommandsTest::newAndSaveStayDisabledAndSaveAsAsksForAFile() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(log);
    form->activateWindow();
    auto* newAction = child<QAction>(form, "FileNew1");
    auto* save = child<QAction>(form, "FileSave1");
    QSignalSpy newRan(newAction, &QAction::triggered);
    QSignalSpy saveRan(save, &QAction::triggered);
    QString asked;
    // Each modal window that opens has its name stored in asked and is rejected, so a later modal
    // would overwrite the name; the comparison below expects the last one to be the save dialog.
    ModalAnswerer answerer([&asked](QWidget* modal) {
        asked = modal->objectName();
        static_cast<QDialog*>(modal)->reject();
    });
    QTest::keyClick(form, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    // The sum checks both spies at once: either shortcut firing makes it non-zero.
    QCOMPARE(newRan.count() + saveRan.count(), 0);
    QVERIFY(!newAction->isEnabled() && !save->isEnabled());
    QVERIFY(!child<QAction>(form, "FileNewItem")->isEnabled());
    QVERIFY(!child<QToolButton>(form, "ToolButton2")->isEnabled());

    auto* saveAsItem = child<QAction>(form, "FileSaveAsItem");
    QVERIFY(saveAsItem->isEnabled());
    // Listed before the trigger so that the listing after it shows that rejecting the dialog wrote
    // nothing.
    const QStringList files = QDir(fixture.programFolder()).entryList(QDir::Files);
    saveAsItem->trigger();
    QCOMPARE(asked, QString("SaveDialog1"));
    QCOMPARE(QDir(fixture.programFolder()).entryList(QDir::Files), files);
    QVERIFY(answerer.boxes().empty());
    QCOMPARE(form->windowTitle(), QString("Veltrace for K1205 - a.log"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Cut, Copy and Paste follow what the focused widget can do. The list offers only Copy; the filter
// field and the top pane offer Cut and Copy only with a selection, and Paste only while the
// clipboard holds text. RichEdit2 offers none of the three while it has no selection and the
// clipboard holds no text.
void CommandsTest::editActionsFollowTheFocusedPane() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(log);
    form->activateWindow();
    auto* cut = child<QAction>(form, "EditCut1");
    auto* copy = child<QAction>(form, "EditCopy1");
    auto* paste = child<QAction>(form, "EditPaste1");
    // Returns the three enabled states in the order cut, copy, paste, for comparison with a
    // literal list.
    auto enabled = [&] {
        return QList<bool>{cut->isEnabled(), copy->isEnabled(), paste->isEnabled()};
    };
    // Text is on the clipboard from the start, so Paste depends only on the focused widget until
    // the picture replaces it.
    QApplication::clipboard()->setText("on the clipboard");

    // The message list's own Ctrl+C copies its current row: Copy does the same.
    auto* list = child<QListView>(form, "ListBox1");
    list->setFocus();
    QCOMPARE(enabled(), QList<bool>({false, true, false}));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), list->currentIndex().data().toString());

    // So does the filter's field, and it takes Cut and Paste too.
    child<QAction>(form, "FilterMessages1")->trigger();
    auto* field = child<QLineEdit>(form, "FilterText");
    QTRY_VERIFY(field->hasFocus());
    field->setText("from:TE");
    QCOMPARE(enabled(), QList<bool>({false, false, true}));
    field->selectAll();
    QCOMPARE(enabled(), QList<bool>({true, true, true}));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("from:TE"));
    // Put back so that the top pane's Copy is seen to change the clipboard, rather than leaving
    // the field's text there.
    QApplication::clipboard()->setText("on the clipboard");

    auto* top = child<QPlainTextEdit>(form, "RichEdit1");
    top->setFocus();
    QCOMPARE(enabled(), QList<bool>({false, false, true}));
    top->selectAll();
    QCOMPARE(enabled(), QList<bool>({true, true, true}));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), top->toPlainText());
    const QString before = top->toPlainText();
    // A Cut of the whole selected text followed by Paste must restore the text exactly.
    cut->trigger();
    paste->trigger();
    QCOMPARE(top->toPlainText(), before);

    // Something on the clipboard that is no text.
    auto* picture = new QMimeData;
    picture->setData("image/png", "not text");
    QApplication::clipboard()->setMimeData(picture);
    // Focus is still in the top pane with all its text selected, so Cut and Copy stay enabled
    // while Paste goes off.
    QCOMPARE(enabled(), QList<bool>({true, true, false}));
    child<QPlainTextEdit>(form, "RichEdit2")->setFocus();
    QCOMPARE(enabled(), QList<bool>({false, false, false}));
}

// A hint is split at "|" into a tooltip part and a status-bar part. The status bar shows the long
// part while the pointer is over a toolbar button, a menu title or an item of an open menu.
void CommandsTest::hintsGoToToolTipAndStatusBar() {
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    auto* statusBar = child<QStatusBar>(form, "StatusBar");

    auto* openButton = child<QToolButton>(form, "ToolButton1");
    QCOMPARE(openButton->toolTip(), QString("Open"));
    QTest::mouseMove(openButton);
    QTRY_COMPARE(statusBar->currentMessage(), QString("Open a K1205 LogFile in ASCII format"));

    // A hint without "|" serves as both parts.
    QCOMPARE(child<QToolButton>(form, "ToolButton11")->toolTip(), QString("run AWK script"));

    auto* menuBar = child<QMenuBar>(form, "MainMenu1");
    auto* fileMenu = child<QMenu>(form, "File1");
    const QRect fileTitle = menuBar->actionGeometry(fileMenu->menuAction());
    // A synthetic mouse move at the File title's center, sent straight to the menu bar, puts the
    // pointer over the title without a real cursor.
    QMouseEvent overTitle(QEvent::MouseMove, fileTitle.center(),
                          menuBar->mapToGlobal(fileTitle.center()), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QApplication::sendEvent(menuBar, &overTitle);
    QCOMPARE(statusBar->currentMessage(), QString("Dateibefehle"));

    // Menu items as the mouse goes over them in the open menu.
    menuBar->setActiveAction(fileMenu->menuAction());
    QTRY_VERIFY(fileMenu->isVisible());
    fileMenu->setActiveAction(child<QAction>(form, "FileExitItem"));
    QCOMPARE(statusBar->currentMessage(), QString("Das Programm beenden"));
    auto* helpMenu = child<QMenu>(form, "Help1");
    menuBar->setActiveAction(helpMenu->menuAction());
    QTRY_VERIFY(helpMenu->isVisible());
    helpMenu->setActiveAction(child<QAction>(form, "Help2"));
    // Help2 has no hint, so moving onto it must clear the status bar instead of keeping the
    // previous item's text.
    QCOMPARE(statusBar->currentMessage(), QString());
    // Closed so that the popup does not stay open after the test.
    helpMenu->close();
}

// Runs twice, once through the Exit command and once through the window's close box, each time
// with the AWK result window and the find dialog open. The application's event loop must end with
// code 0, and both windows must end hidden.
void CommandsTest::exitAndCloseBoxEndTheProgram() {
    for (const bool closeBox : {false, true}) {
        AppFixture fixture;
        auto windows = fixture.start();
        TFormLog* form = windows->formLog.get();
        ModalAnswerer answerer;
        windows->formAwkResult->show();
        child<QAction>(form, "Find")->trigger();
        // The program's own event loop must end by itself; the second timer only keeps a
        // failing test from waiting for ever.
        QTimer::singleShot(0, form, [form, closeBox] {
            if (closeBox) {
                form->close();
            } else {
                child<QAction>(form, "FileExit1")->trigger();
            }
        });
        // Code 1 makes the comparison below fail if closing has not ended the loop within five
        // seconds.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        // exec returns only when the application quits, so the zero-delay timer runs inside this
        // loop.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!form->isVisible());
        QVERIFY(!windows->formAwkResult->isVisible());
    }
}

// A shell script named xdg-email, put first on PATH, writes the number of its arguments and then
// each argument on a line of its own into body.txt, so the call the Send command makes can be read
// back.
void CommandsTest::sendMailsTheTopPaneLineByLine() {
    // A stand-in mail program first on PATH writes down the body it was handed.
    AppFixture fixture;
    const QString bin = fixture.programFolder() + "stand-in";
    QDir().mkpath(bin);
    const QString record = fixture.programFolder() + "body.txt";
    QFile script(bin + "/xdg-email");
    QVERIFY(script.open(QIODevice::WriteOnly));
    // printf '%s\n' prints the count and then each argument on its own line, so a body ending in
    // LF shows as an empty line. In the expected "2\n--body\n…| 0\n\n", 2 is the count, --body the
    // first argument and the final blank line the body's own LF.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.toUtf8() + "'\n");
    script.close();
    // The owner execute bit lets the shell run the script by name.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Putting the folder in front makes this script the first xdg-email found.
    qputenv("PATH", (bin + ":" + qgetenv("PATH")).toUtf8());

    auto sentArguments = [&record] {
        QFile sent(record);
        // If the script never ran, the record is missing and the comparison shows this text
        // instead of an empty array.
        return sent.open(QIODevice::ReadOnly) ? sent.readAll() : QByteArray("nothing sent");
    };
    auto windows = fixture.start();
    ModalAnswerer answerer;

    // No log open: an empty top pane opens a new mail without a body.
    child<QAction>(windows->formLog.get(), "FileSend1")->trigger();
    QCOMPARE(sentArguments(), QByteArray("0\n"));

    // A message of three layers: only the top pane's lines, each ended by LF.
    windows->formLog->OpenFile(fixture.writeLog("a.log", logText(layeredMessages())));
    child<QAction>(windows->formLog.get(), "FileSend1")->trigger();
    QCOMPARE(sentArguments(),
             QByteArray("2\n--body\nLAPD      Q.921 data link (=command)\n  SAPI    | 0\n\n"));
    // Neither send may raise a message box.
    QVERIFY(answerer.boxes().empty());
}

// About opens one modal dialog and Run AWK opens one each time it is triggered; the callback
// records each modal's class name and rejects it so that the next trigger can run.
void CommandsTest::aboutAndRunAwkShowTheirDialogsModally() {
    AppFixture fixture;
    auto windows = fixture.start();
    QStringList shown;
    ModalAnswerer answerer([&shown](QWidget* modal) {
        shown << modal->metaObject()->className();
        qobject_cast<QDialog*>(modal)->reject();
    });
    child<QAction>(windows->formLog.get(), "HelpAbout1")->trigger();
    child<QAction>(windows->formLog.get(), "runAwk")->trigger();
    child<QAction>(windows->formLog.get(), "runAwk")->trigger();
    QCOMPARE(shown, QStringList({"TAboutbox", "TFormAwkSelect", "TFormAwkSelect"}));
}

// A command added at run time through commands().add must be found by its name and carry its
// category as a property. Its hint is split at "|" into tooltip and status tip, and it gets an
// item at the end of the named menu whose text shows the shortcut after a tab. The key and the
// item each run the handler once, and disabling the command disables the item.
void CommandsTest::aCommandAddedLaterJoinsItsMenuAndAnswersItsKey() {
    AppFixture fixture;
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    int runs = 0;
    QAction* added = form->commands().add({.name = "laterCommand",
                                           .category = "Options",
                                           .caption = "Later",
                                           .hint = "Later|A command added after the window",
                                           .shortcut = QKeySequence(Qt::CTRL | Qt::Key_K),
                                           .handler = [&runs] { ++runs; },
                                           .menu = {"mnuOptions", "laterItem", "&Later"}});
    QCOMPARE(form->commands().action("laterCommand"), added);
    QCOMPARE(added->property("category").toString(), QString("Options"));
    QCOMPARE(added->toolTip(), QString("Later"));
    QCOMPARE(added->statusTip(), QString("A command added after the window"));

    auto* options = child<QMenu>(form, "mnuOptions");
    QAction* item = options->actions().constLast();
    QCOMPARE(item->objectName(), QString("laterItem"));
    QCOMPARE(item->text(), "&Later\t" + added->shortcut().toString(QKeySequence::NativeText));
    // The item has no shortcut of its own, so Ctrl+K has a single owner and runs the handler once.
    QVERIFY(item->shortcut().isEmpty());

    form->activateWindow();
    // Window shortcuts only fire in the active window, so the test waits for activation before the
    // key click.
    QTRY_COMPARE(QApplication::activeWindow(), form);
    QTest::keyClick(form, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(runs, 1);
    item->trigger();
    QCOMPARE(runs, 2);
    added->setEnabled(false);
    QVERIFY(!item->isEnabled());
}

namespace {

// The letter after the single "&" of a caption ("&&" is a plain "&"), in upper case; none: 0.
QChar accessLetter(const QString& caption) {
    // Only the part before a tab counts, so the shortcut text shown after it never supplies a
    // letter.
    const QString text = caption.section(u'\t', 0, 0);
    // The bound i + 1 < size keeps a trailing "&" from being read past the end; such a caption has
    // no letter.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                return text[i + 1].toUpper();
            }
            // Skips the second "&" of "&&", so it is not taken as a marker: in "A&&B&c" the pair
            // is skipped and the letter is C.
            ++i;
        }
    }
    // A default QChar is null, which checkAccessLetters reports as no access letter.
    return {};
}

// Every shown item of menu (the titles of a menu bar) has a letter, and none shares its letter
// with another of the same menu.
void checkAccessLetters(const QString& where, const QList<QAction*>& items) {
    // Maps each letter used at this level to the caption that took it, for the failure message.
    // Each submenu gets its own map through recursion, so a letter may appear again one level
    // down.
    QHash<QChar, QString> taken;
    for (QAction* item : items) {
        // Separators and hidden items cannot be chosen by letter, so they neither need nor take
        // one.
        if (item->isSeparator() || !item->isVisible()) {
            continue;
        }
        // A path of captions from the menu bar down, naming the failing item.
        const QString name = where + " › " + item->text();
        const QChar letter = accessLetter(item->text());
        // QVERIFY2 returns from this helper only, so a failure deep in the menus is recorded while
        // the test function itself carries on.
        QVERIFY2(!letter.isNull(), qPrintable(name + " has no access letter"));
        QVERIFY2(!taken.contains(letter),
                 qPrintable(name + " shares its letter with " + taken.value(letter)));
        taken.insert(letter, item->text());
        if (QMenu* submenu = item->menu()) {
            checkAccessLetters(name, submenu->actions());
        }
    }
}

}  // namespace

// Built as at start-up, with every menu and item that the program's parts add.
void CommandsTest::everyMenuAndItemHasAnAccessLetterOfItsOwn() {
    AppFixture fixture;
    auto windows = fixture.start();
    // Built as the program builds them at start-up, so their menus and items are checked along
    // with the rest.
    new RecentLogs(*windows->formLog);
    new WindowSettings(*windows);
    const QList<QAction*> menus = child<QMenuBar>(windows->formLog.get(), "MainMenu1")->actions();
    // At least five titles, so an empty or half-built menu bar cannot pass the check with nothing
    // to check.
    QVERIFY(menus.size() >= 5);
    checkAccessLetters("menu bar", menus);
}

// QTEST_MAIN supplies main, which creates the application and runs every slot of CommandsTest; the
// moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
