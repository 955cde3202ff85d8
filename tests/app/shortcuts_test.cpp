// Every shortcut of the main window answers once, whatever the menu bar did before.
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "app_test_support.h"

using namespace veltrace::testing;

namespace {

// The window's own commands that answer to a key, and are enabled with a log open.
QList<QAction*> keyedActions(const TFormLog* form) {
    QList<QAction*> keyed;
    for (QAction* action : form->actions()) {
        // Disabled actions are left out, because their keys would never trigger and would fail the
        // count of one answer.
        if (!action->shortcut().isEmpty() && action->isEnabled()) {
            keyed << action;
        }
    }
    return keyed;
}

// Puts the main window back in front, with every other window of ours closed, a menu that a
// key opened included.
void backToMainWindow(TFormLog* form) {
    // Closing one popup can leave another active, so the loop repeats until none is left.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Menus are left alone here, since the loop above has already closed them.
        if (window != form && window->isVisible() && qobject_cast<QMenu*>(window) == nullptr) {
            window->hide();
        }
    }
    form->activateWindow();
    // Activation reaches the window through the platform after a delay, hence the retrying
    // compare. If it fails it only returns from this helper, so callers check currentTestFailed
    // afterwards.
    QTRY_COMPARE(QApplication::activeWindow(), form);
}

}  // namespace

class ShortcutsTest : public QObject {
    Q_OBJECT
private slots:
    void everyShortcutAnswersOnceAfterAMenuOrAlt();
    void filterLabelLeavesAltFToTheFileMenu();
    void openDialogLeavesNoCompletionOpen();
};

void ShortcutsTest::everyShortcutAnswersOnceAfterAMenuOrAlt() {
    AppFixture fixture;
    ModalAnswerer answerer;
    auto windows = fixture.start({fixture.writeLog("keys.log", logText(layeredMessages()))});
    TFormLog* form = windows->formLog.get();
    // With the progress delay set to an hour, no progress display that waits for it can appear
    // while the keys are pressed.
    form->setProgressDelay(std::chrono::hours(1));
    auto* menuBar = child<QMenuBar>(form, "MainMenu1");
    const QList<QAction*> keyed = keyedActions(form);
    QStringList names;
    for (QAction* action : keyed) {
        names << action->objectName();
    }
    // These commands must be among the keyed ones, so a command that loses its shortcut or is
    // disabled with a log open fails here instead of simply being left out of the loop.
    for (const char* expected : {"FileOpen1", "Helpshow", "Find", "FindNext1", "FindPrevious1",
                                 "FilterMessages1", "GoTo1", "showFlow", "mnuFollow"}) {
        QVERIFY2(names.contains(expected), expected);
    }

    // What came before the keys: nothing, each menu opened by its key or by the mouse and closed
    // with Escape, and Alt tapped alone.
    QList<std::pair<QString, std::function<void()>>> befores{{"nothing", [] {}}};
    for (QAction* menu : menuBar->actions()) {
        // The key is the letter after the ampersand, upper-cased; for "F&ind" that is I. A text
        // with no ampersand gives indexOf -1, so its first letter is used.
        const QChar key = menu->text().at(menu->text().indexOf(u'&') + 1).toUpper();
        befores.append({"Alt+" + QString(key), [form, key] {
                            QTest::keyClick(form, static_cast<char>(key.toLatin1()),
                                            Qt::AltModifier);
                            // The retrying check waits for the menu to open, and Escape then
                            // closes it, leaving the window in the state a user would.
                            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
                            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                        }});
        befores.append({"a click on " + menu->text(), [menuBar, menu] {
                            QTest::mouseClick(menuBar, Qt::LeftButton, {},
                                              menuBar->actionGeometry(menu).center());
                            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
                            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                        }});
    }
    // Alt pressed and released alone can move keyboard attention to the menu bar; the shortcuts
    // must still answer after it.
    befores.append({"a lone Alt", [form] { QTest::keyClick(form, Qt::Key_Alt); }});

    // Every preparation is paired with every keyed action, and the window is put back in front
    // before each pair, so one case leaves nothing behind for the next.
    for (const auto& [before, prepare] : befores) {
        for (QAction* action : keyed) {
            backToMainWindow(form);
            // A failed check inside backToMainWindow only ends that helper, so the failure is
            // caught here and the loops stop.
            if (QTest::currentTestFailed()) {
                return;
            }
            prepare();
            // Each preparation must leave no popup open, or the keys below would go to a menu and
            // not to the window.
            QVERIFY2(QApplication::activePopupWidget() == nullptr, qPrintable(before));
            QSignalSpy answered(action, &QAction::triggered);
            // The keys go to whatever has focus after the preparation, as a user's keys would; the
            // form is used when nothing has focus.
            QWidget* focus =
                QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form;
            QTest::keySequence(focus, action->shortcut());
            // Exactly one answer is required: zero means the key was lost, and more than one means
            // it was delivered twice.
            QVERIFY2(answered.count() == 1,
                     qPrintable(QString("%1 after %2 answered %3 times")
                                    .arg(action->shortcut().toString(), before)
                                    .arg(answered.count())));
        }
    }
}

void ShortcutsTest::filterLabelLeavesAltFToTheFileMenu() {
    AppFixture fixture;
    auto windows = fixture.start({fixture.writeLog("keys.log", logText(layeredMessages()))});
    TFormLog* form = windows->formLog.get();
    backToMainWindow(form);
    // Triggering the filter command shows the filter bar, which holds the label to be checked.
    child<QAction>(form, "FilterMessages1")->trigger();
    QLabel* label = nullptr;
    // The label with a buddy is the one whose mnemonic has a target; if several have one, the last
    // is kept.
    for (auto* candidate : child<QWidget>(form, "FilterBar")->findChildren<QLabel*>()) {
        if (candidate->buddy() != nullptr) {
            label = candidate;
        }
    }
    QVERIFY(label != nullptr);
    // The label must not claim Alt+F. The check ignores case, so "&f" would fail as well.
    QVERIFY(!label->text().contains("&F", Qt::CaseInsensitive));

    // Alt+F must still open the File menu with the filter bar shown, and the bar must stay visible
    // after Escape.
    QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), child<QMenu>(form, "File1"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QVERIFY(child<QWidget>(form, "FilterBar")->isVisible());
}

void ShortcutsTest::openDialogLeavesNoCompletionOpen() {
    AppFixture fixture;
    const QString first = fixture.writeLog("calls-a.log", logText(layeredMessages()));
    fixture.writeLog("calls-b.log", logText(layeredMessages()));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    backToMainWindow(form);
    bool typed = false;
    bool completionShown = false;
    // The answerer passes each modal widget it sees to this callback; the typed flag makes it act
    // on the first file dialog only.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || typed) {
            return;
        }
        typed = true;
        // The dialog is pointed at the folder that holds both logs, so "calls-" matches two names
        // and a completion list can appear.
        dialog->setDirectory(QFileInfo(first).path());
        auto* name = child<QLineEdit>(dialog, "fileNameEdit");
        name->setFocus();
        // The folder is read in the background before names can be completed.
        QTest::qWait(500);
        // The pauses give the dialog time to read the folder and to show its completions after
        // each burst of typing.
        QTest::keyClicks(name, "calls");
        QTest::qWait(500);
        QTest::keyClicks(name, "-");
        QTest::qWait(300);
        // If any of the dialog's completers shows its popup, completion counts as shown. The check
        // at the end needs that popup to have opened.
        for (const QCompleter* completer : dialog->findChildren<QCompleter*>()) {
            completionShown = completionShown || completer->popup()->isVisible();
        }
        // The full path replaces what was typed, and Return accepts the dialog, which opens
        // calls-a.log.
        name->setText(first);
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Ctrl+O opens the dialog, and the callback runs while the dialog is open. The checks below
    // need the flags it sets and the file it opened.
    QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(typed);
    QVERIFY(completionShown);
    // The title naming calls-a.log shows that Return opened the chosen file.
    QCOMPARE(windows->formLog->windowTitle(), QString("Veltrace for K1205 - calls-a.log"));
    // The dialog still exists as the form's child "OpenDialog" after closing, and none of its
    // completion popups may remain visible.
    for (const QCompleter* completer :
         child<QFileDialog>(form, "OpenDialog")->findChildren<QCompleter*>()) {
        QVERIFY(!completer->popup()->isVisible());
    }
}

QTEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
