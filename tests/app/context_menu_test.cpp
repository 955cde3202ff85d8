// The right-click menus of the list and the panes filter on, exclude and find the value pointed
// at, as the command line's query finds it; the keyboard opens the same menus.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QtTest>

#include "app/message_list_model.h"
#include "app_test_support.h"
#include "gui/message_filter.h"
#include "log/row/summary_row.h"
#include "tests/core/midnight_log.h"

using namespace veltrace::testing;

namespace {

// Runs the command-line program's find command with the query on the log and returns its standard
// output, the matching message numbers one per line. If the program is still running after 60
// seconds, the output read so far is returned; if it never starts, the result is empty.
QString cliFinds(const QString& query, const QString& log = VELTRACE_SAMPLE_LOG) {
    QProcess cli;
    cli.start(VELTRACE_CLI_PATH, {"find", "--query", log, query});
    cli.waitForFinished(60000);
    return QString::fromLatin1(cli.readAllStandardOutput());
}

// Opens one log in fresh windows and keeps pointers to the form, the message list and the filter
// field. Members are initialized in declaration order, so fixture and answerer come first, then
// path (which may write into the fixture), then windows (started from path), then the widgets
// found in them.
struct SampleFixture {
    // With logText, the log is that text; else the sample log.
    explicit SampleFixture(const std::string& logText = {})
        : path(logText.empty() ? QString(VELTRACE_SAMPLE_LOG)
                               : fixture.writeLog("log.txt", logText)),
          windows(fixture.start({path})),
          form(windows->formLog.get()),
          list(child<QListView>(form, "ListBox1")),
          filterText(child<QLineEdit>(form, "FilterText")) {
        form->setProgressDelay(std::chrono::hours(1));
    }

    // The numbers, from 1, of the messages the list shows, one a line as the command line
    // prints them.
    QString shownNumbers() const {
        QString numbers;
        // Turns each shown row's message index, counted from 0, into the number the command line
        // prints, counted from 1: index 5 in row 0 gives "6\n".
        for (std::size_t row = 0; row < form->messageFilter().count(); ++row) {
            numbers += QString::number(form->messageFilter().messageAt(row) + 1) + '\n';
        }
        return numbers;
    }

    QModelIndex rowOf(std::size_t shownNumber) const {
        // rowOf gives no value when the filter hides the message, and an invalid index comes back
        // then.
        const auto row = form->messageFilter().rowOf(shownNumber - 1);
        return row ? list->model()->index(static_cast<int>(*row), 0) : QModelIndex();
    }

    // Right-clicks the middle of the field's cell in the row of the message.
    void rightClick(std::size_t shownNumber, veltrace::RowField field) const {
        const QRect row = list->visualRect(rowOf(shownNumber));
        // The mean width of one character in the list's font, found from kRowWidth characters; a
        // field's start is then its column times this width.
        const double characterWidth =
            QFontMetricsF(list->font()).horizontalAdvance(QString(veltrace::kRowWidth, u'x')) /
            veltrace::kRowWidth;
        // The focus frame's horizontal margin plus one pixel is taken as the offset of the text
        // from the row's left edge.
        const int margin =
            list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const auto& layout = veltrace::rowField(field);
        // Half a character into the field's first column lands inside its cell: with a character
        // width of 8 and column 10, the point is 8 × 10.5 = 84 pixels from the text's start.
        const QPoint at(
            row.left() + margin + static_cast<int>(characterWidth * (layout.column + 0.5)),
            row.center().y());
        // Sent to the viewport, which takes the list's mouse events, together with the global
        // position the menu opens at.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
    }

    AppFixture fixture;
    ModalAnswerer answerer;
    QString path;
    std::unique_ptr<Windows> windows;
    TFormLog* form;
    QListView* list;
    QLineEdit* filterText;
};

// The menu of this name that is open.
QMenu* openMenu(const char* name) {
    // Only an active popup with this object name counts, so another menu, or none, gives null and
    // QTRY retries.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->objectName() == name ? menu : nullptr;
}

// Separators are left out, so the captions compare with a plain list.
QStringList captions(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

// Chooses the entry of an open menu as a click does: the menus close, then the entry runs.
bool choose(QMenu* menu, const QString& caption) {
    for (QAction* action : menu->actions()) {
        if (action->text() == caption) {
            // Every open popup, submenus included, is closed before the action runs, in the order
            // a click would close them.
            while (QWidget* open = QApplication::activePopupWidget()) {
                open->close();
            }
            action->trigger();
            return true;
        }
    }
    // No entry had this exact caption; callers then print the captions that were there.
    return false;
}

}  // namespace

class ContextMenuTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the application settings before each test so that nothing one test saves reaches the
    // next.
    void init() { QSettings().clear(); }
    void rowCellsNarrowTheFilterAsTheCommandLineFinds();
    void timeEntriesAndTimeTermsFollowTheLogOverMidnight();
    void rowMenuFindsCopiesAndOffersTheWindowsCommands();
    void paneSelectionFiltersOnItsFirstLine();
    void keysOpenTheMenuOfTheFocus();
};

// Each step right-clicks one field of one message and chooses an entry. The filter text must gain
// exactly one term, the query radio button must be selected, and the shown messages must equal
// what the command line finds for the whole query.
void ContextMenuTest::rowCellsNarrowTheFilterAsTheCommandLineFinds() {
    SampleFixture f;
    QTRY_VERIFY(f.list->model()->rowCount() > 60);
    using veltrace::RowField;
    // Each step narrows what the steps before it left.
    const struct Step {
        std::size_t message;
        RowField field;
        const char* entry;
        const char* query;
    } steps[] = {
        {2, RowField::From, "Filter on From = TE", "from:TE"},
        {26, RowField::Message3, "Exclude 3.Message = RELEASE COMPLETE",
         "from:TE -m3:\"RELEASE COMPLETE\""},
        {6, RowField::Time, "Filter from this time on",
         "from:TE -m3:\"RELEASE COMPLETE\" time:12:03:44.125.."},
        {22, RowField::Time, "Filter up to this time",
         "from:TE -m3:\"RELEASE COMPLETE\" time:12:03:44.125.. time:..12:04:31.006"},
        {6, RowField::Message3, "Exclude 3.Message = SETUP",
         "from:TE -m3:\"RELEASE COMPLETE\" time:12:03:44.125.. time:..12:04:31.006 -m3:SETUP"},
    };
    // The full list, so each step can be seen to show something other than everything.
    const QString all = f.shownNumbers();
    for (const Step& step : steps) {
        // Row 0 is made current first, so the check below shows that the right-click itself moved
        // the current row.
        f.list->setCurrentIndex(f.list->model()->index(0, 0));
        f.rightClick(step.message, step.field);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
        // The row clicked is selected before its menu opens.
        QCOMPARE(f.list->currentIndex(), f.rowOf(step.message));
        QVERIFY2(choose(menu, step.entry), qPrintable(captions(menu).join(" | ")));
        QCOMPARE(f.filterText->text(), step.query);
        QVERIFY(child<QRadioButton>(f.form, "FilterQuery")->isChecked());
        const QString expected = cliFinds(step.query);
        // A non-empty result that differs from the full list shows the step really filtered.
        QVERIFY(!expected.isEmpty() && expected != all);
        QCOMPARE(f.shownNumbers(), expected);
    }
}

// On a log that passes midnight the time entries name the day, and every time term shows what
// the command line finds.
void ContextMenuTest::timeEntriesAndTimeTermsFollowTheLogOverMidnight() {
    // The log passes midnight, so its times carry a day number, as in 1/23:59:31.006.
    SampleFixture f(midnightLog(VELTRACE_SAMPLE_LOG));
    QTRY_VERIFY(f.list->model()->rowCount() > 60);
    // The second step narrows the first: the 45 messages from 1/23:59:31.006 on drop to 26 once
    // the upper bound 2/00:01:18.584 is added.
    const struct Step {
        std::size_t message;
        const char* entry;
        const char* query;
        std::size_t shown;
    } steps[] = {
        {22, "Filter from this time on", "time:1/23:59:31.006..", 45},
        {47, "Filter up to this time", "time:1/23:59:31.006.. time:..2/00:01:18.584", 26},
    };
    for (const Step& step : steps) {
        f.rightClick(step.message, veltrace::RowField::Time);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
        QVERIFY2(choose(menu, step.entry), qPrintable(captions(menu).join(" | ")));
        QCOMPARE(f.filterText->text(), step.query);
        QCOMPARE(f.shownNumbers(), cliFinds(step.query, f.path));
        QCOMPARE(f.form->messageFilter().count(), step.shown);
    }
    // Each range query is typed into the field and applied with Return; its count is checked only
    // when the range gives one above zero.
    for (const MidnightRange& range : kMidnightRanges) {
        f.filterText->setText(range.query);
        QTest::keyClick(f.filterText, Qt::Key_Return);
        QCOMPARE(f.shownNumbers(), cliFinds(range.query, f.path));
        if (range.count > 0) {
            QCOMPARE(f.form->messageFilter().count(), range.count);
        }
    }
}

// Checks the row menu's entries and their order for a value containing a blank, that Find hands a
// quoted query to the find dialog with query mode on, that Copy copies the whole row text, and
// that Mark toggles only the row the menu was opened on.
void ContextMenuTest::rowMenuFindsCopiesAndOffersTheWindowsCommands() {
    SampleFixture f;
    QTRY_VERIFY(f.list->model()->rowCount() > 60);
    // A value with a blank is one phrase of the query.
    f.rightClick(8, veltrace::RowField::Message3);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
    QCOMPARE(captions(menu),
             QStringList({"Filter on 3.Message = CALL PROCEEDING",
                          "Exclude 3.Message = CALL PROCEEDING", "Find 3.Message = CALL PROCEEDING",
                          "Filter on this call", "Copy", "Copy message", "Mark message",
                          "Set time reference", "Show in message flow"}));
    QVERIFY(choose(menu, "Find 3.Message = CALL PROCEEDING"));
    auto* find = child<QDialog>(f.form, "FindDialog1");
    QVERIFY(find->isVisible());
    QCOMPARE(child<QLineEdit>(find, "FindText")->text(), "m3:\"CALL PROCEEDING\"");
    QVERIFY(child<QCheckBox>(find, "Query")->isChecked());
    find->hide();

    f.rightClick(30, veltrace::RowField::Tei);
    QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
    QVERIFY(choose(menu, "Copy"));
    QCOMPARE(QApplication::clipboard()->text(), f.rowOf(30).data().toString());
    QVERIFY2(QApplication::clipboard()->text().startsWith("12:05:02.318      NT        127 LAPD"),
             qPrintable(QApplication::clipboard()->text()));

    // The window's commands act on the row the menu was opened on.
    f.rightClick(12, veltrace::RowField::From);
    QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
    QVERIFY(choose(menu, "Mark message"));
    QVERIFY(f.rowOf(12).data(MessageListModel::kMarkedRole).toBool());
    // Row 30, right-clicked before, stays unmarked.
    QVERIFY(!f.rowOf(30).data(MessageListModel::kMarkedRole).toBool());
    f.rightClick(12, veltrace::RowField::From);
    QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
    // A second Mark on the same row clears it again.
    QVERIFY(choose(menu, "Mark message"));
    QVERIFY(!f.rowOf(12).data(MessageListModel::kMarkedRole).toBool());
}

// Each case clears the filter, moves through the rows until a pane shows the phrase, selects from
// the phrase down into the next line and opens that pane's menu. The caption is shortened with
// "…", while the query holds the whole rest of the first line, and the result must match the
// command line.
void ContextMenuTest::paneSelectionFiltersOnItsFirstLine() {
    SampleFixture f;
    QTRY_VERIFY(f.list->model()->rowCount() > 60);
    const QString phrase = "value 5, flag 1";
    // The selection's first line is the phrase; what follows on further lines is left out.
    const struct Case {
        QString entry;
        QString query;
    } cases[] = {
        {QString("Filter messages containing \"%1 (=message from the dest…\"").arg(phrase),
         "\"value 5, flag 1 (=message from the destination side)\""},
        {QString("Exclude messages containing \"%1 (=message from the dest…\"").arg(phrase),
         "-\"value 5, flag 1 (=message from the destination side)\""},
    };
    for (const Case& c : cases) {
        // Opening the filter, then Escape in the field and in the list, clears the previous case's
        // filter; the row count check waits for every row to come back.
        child<QAction>(f.form, "FilterMessages1")->trigger();
        QTest::keyClick(f.filterText, Qt::Key_Escape);
        QTest::keyClick(f.list, Qt::Key_Escape);
        QTRY_VERIFY(f.list->model()->rowCount() > 60);
        QPlainTextEdit* pane = nullptr;
        // Stops at the first row whose message shows the phrase in any of the three panes.
        for (int row = 0; row < f.list->model()->rowCount() && pane == nullptr; ++row) {
            f.list->setCurrentIndex(f.list->model()->index(row, 0));
            for (const char* name : {"RichEdit1", "RichEdit2", "RichEdit3"}) {
                if (child<QPlainTextEdit>(f.form, name)->toPlainText().contains(phrase)) {
                    pane = child<QPlainTextEdit>(f.form, name);
                }
            }
        }
        QVERIFY(pane != nullptr);
        QTextCursor selection = pane->document()->find(phrase);
        // Moving down with the anchor kept extends the selection into the next line, which the
        // entry must leave out.
        selection.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);
        const QPoint at = pane->cursorRect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane->viewport(), &event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = openMenu("PaneContextMenu")) != nullptr);
        // The pane's own entries stay below the new ones.
        QVERIFY(menu->findChild<QAction*>("edit-copy") != nullptr);
        QVERIFY(menu->findChild<QAction*>("select-all") != nullptr);
        QVERIFY2(choose(menu, c.entry), qPrintable(captions(menu).join(" | ")));
        QCOMPARE(f.filterText->text(), c.query);
        const QString expected = cliFinds(c.query);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(f.shownNumbers(), expected);
    }
}

// Shift+F10 and the Menu key each open the context menu of the focused widget, the list or the top
// pane. After each key every popup must close and the filter is cleared again, as in the pane
// test.
void ContextMenuTest::keysOpenTheMenuOfTheFocus() {
    SampleFixture f;
    QTRY_VERIFY(f.list->model()->rowCount() > 60);
    auto* pane = child<QPlainTextEdit>(f.form, "RichEdit1");
    const struct Key {
        QKeySequence key;
        const char* widget;
    } keys[] = {
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), "ListBox1"},
        {QKeySequence(Qt::Key_Menu), "ListBox1"},
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), "RichEdit1"},
        {QKeySequence(Qt::Key_Menu), "RichEdit1"},
    };
    for (const Key& key : keys) {
        f.form->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), f.form);
        // Row 6 as current row and "LAPD" selected in the top pane give both menus a known value
        // to offer.
        f.list->setCurrentIndex(f.rowOf(6));
        QTextCursor selection = pane->document()->find("LAPD");
        pane->setTextCursor(selection);
        auto* focus = child<QWidget>(f.form, key.widget);
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
        QTest::keySequence(focus, key.key);
        QMenu* menu = nullptr;
        if (focus == f.list) {
            // Without a pointer the row's fields each offer their entries in a submenu.
            QTRY_VERIFY((menu = openMenu("RowContextMenu")) != nullptr);
            QVERIFY(captions(menu).contains("3.Message = SETUP"));
            QMenu* fromMenu = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == "From = TE") {
                    fromMenu = action->menu();
                }
            }
            QVERIFY(fromMenu != nullptr);
            QCOMPARE(captions(fromMenu),
                     QStringList({"Filter on From = TE", "Exclude From = TE", "Find From = TE"}));
            QVERIFY(choose(fromMenu, "Filter on From = TE"));
            QCOMPARE(f.filterText->text(), "from:TE");
        } else {
            QTRY_VERIFY((menu = openMenu("PaneContextMenu")) != nullptr);
            QVERIFY(captions(menu).contains("Filter messages containing \"LAPD\""));
            // Closed without choosing, so the filter stays as it was.
            menu->hide();
        }
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        child<QAction>(f.form, "FilterMessages1")->trigger();
        QTest::keyClick(f.filterText, Qt::Key_Escape);
        QTest::keyClick(f.list, Qt::Key_Escape);
    }
}

// QTEST_MAIN supplies main for ContextMenuTest, and the moc include is needed for the Q_OBJECT
// class declared in this file.
QTEST_MAIN(ContextMenuTest)
#include "context_menu_test.moc"
