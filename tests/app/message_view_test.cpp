/*
 * Qt Test cases for the log window's message list and its three detail panes. Each test writes a
 * log through AppFixture, made from layeredMessages() or from repeats and edits of it, starts the
 * windows and opens the log with formLog->OpenFile before acting. The tests drive the list by keys
 * and clicks, and the pane splitter by drag(), which sends raw mouse events to a handle. They also
 * act on the window from outside by emitting the result window's timeKeyChosen and the select
 * window's runStarting. MessageView fetches the list and panes by object name and compares them
 * with kExpected, so a log checked with shows() must follow layeredMessages() row for row, modulo
 * three.
 */
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QtTest>
#include <algorithm>
#include <fstream>

#include "app_test_support.h"

using namespace veltrace::testing;

namespace {

// The three pane texts expected for each message of layeredMessages().
struct PaneTexts {
    QString top;
    QString middle;
    QString bottom;
};

// Indexed by message row modulo three, so row r of a log made of repeated layeredMessages() maps
// to kExpected[r % 3]; an empty bottom text marks a two-layer message, whose bottom pane must be
// hidden.
const PaneTexts kExpected[] = {
    {"LAPD      Q.921 data link (=command)\n  SAPI    | 0",
     "Q.931     DSS1 call control (=ETS 300 102)\n  MsgType | 05 SETUP",
     "USER      user data (=BCD)\n  Digits  | 123"},
    {"LAPD      Q.921 data link (=response)\n  SAPI    | 0",
     "Q.931     DSS1 call control (=ETS 300 102)\n  MsgType | 0D SETUP ACK", ""},
    {"LAPD      Q.921 data link (=command)\n  SAPI    | 1",
     "Q.931     DSS1 call control (=ETS 300 102)\n  MsgType | 01 ALERTING",
     "USER      user data (=IA5)\n  Display | hello"},
};

class MessageView {
public:
    // Looks the list and the three panes up by object name once and keeps the pointers without
    // owning them, so a MessageView is only usable while form's widgets exist.
    explicit MessageView(TFormLog* form)
        : list(child<QListView>(form, "ListBox1")),
          top(child<QPlainTextEdit>(form, "RichEdit1")),
          middle(child<QPlainTextEdit>(form, "RichEdit2")),
          bottom(child<QPlainTextEdit>(form, "RichEdit3")) {}

    // Gives -1 unless exactly one row is selected, so a cleared or multiple selection fails any
    // comparison with a real row.
    int selectedRow() const {
        const auto rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Whether the panes show message row of layeredMessages(), the bottom pane only with text.
    bool shows(int row) const {
        // For example row 59 of a log with twenty copies of the three messages uses kExpected[2],
        // the ALERTING message.
        const PaneTexts& expected = kExpected[row % 3];
        // The visibility check lets row 1, whose bottom text is empty, pass only while the bottom
        // pane is hidden, and rows 0 and 2 only while it shows.
        return top->toPlainText() == expected.top && middle->toPlainText() == expected.middle &&
               bottom->toPlainText() == expected.bottom &&
               bottom->isVisible() == !expected.bottom.isEmpty();
    }

    QListView* list;
    QPlainTextEdit* top;
    QPlainTextEdit* middle;
    QPlainTextEdit* bottom;
};

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills a table, and its namesake
// runs once per row of it.
class MessageViewTest : public QObject {
    Q_OBJECT
private slots:
    void openShowsRowsAndFirstMessage();
    void keysAndClicksShowTheChosenMessage();
    void bottomPaneComesBackWithItsHeight();
    void timeKeyFromResultWindowSelectsFirstMatch();
    void choosingMessageSelectsResultLineWithoutJumpingBack();
    void changedFileIsReloaded();
    void runStartEmptiesMiddlePane();
    void splitterResizesOnlyItsPaneAndTheMiddle_data();
    void splitterResizesOnlyItsPaneAndTheMiddle();
    void listKeepsItsSelectedRow();
};

namespace {

// A drag of a splitter handle by the mouse, dy pixels down (up when negative).
void drag(QWidget* handle, int dy) {
    // The mouse moves on the screen; the handle moves with it, so the points are fixed first.
    const QPoint from = handle->rect().center();
    const QPoint globalFrom = handle->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // The handle moves in two steps, to half of dy and then all of it (500, then 1000 for dy =
    // 1000); each point is taken from globalFrom and mapped into the handle's current coordinates,
    // which change as the handle follows.
    for (const int step : {dy / 2, dy}) {
        const QPoint global = globalFrom + QPoint(0, step);
        // A move names no button of its own but reports the left one as held, as during a real
        // drag.
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    const QPoint globalTo = globalFrom + QPoint(0, dy);
    // The release names the left button and reports none held any more.
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(globalTo), globalTo,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

}  // namespace

// Each row names a handle, a drag in pixels and the index of the one pane, besides the middle at
// index 2, that may change; drags of 1000 pixels run into the 30-pixel stop.
void MessageViewTest::splitterResizesOnlyItsPaneAndTheMiddle_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("resized");  // index in the splitter: list, top, middle, bottom
    // Splitter3 borders the bottom pane from above, so dragging it up grows that pane; the test
    // negates dy for index 3.
    QTest::newRow("Splitter3 far up") << "Splitter3" << -300 << 3;
    QTest::newRow("Splitter3 down") << "Splitter3" << 100 << 3;
    QTest::newRow("Splitter3 far down") << "Splitter3" << 1000 << 3;
    QTest::newRow("Splitter1 far down") << "Splitter1" << 1000 << 0;
    QTest::newRow("Splitter1 far up") << "Splitter1" << -1000 << 0;
    QTest::newRow("Splitter2 far down") << "Splitter2" << 1000 << 1;
}

void MessageViewTest::splitterResizesOnlyItsPaneAndTheMiddle() {
    QFETCH(QString, handle);
    QFETCH(int, dy);
    QFETCH(int, resized);
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(log);
    auto* panes = child<QSplitter>(form, "PaneSplitter");
    const QList<int> before = panes->sizes();
    QVERIFY(before[3] > 0);  // the first message has three layers

    // The drag goes through mouse events on the named handle rather than setSizes, so the
    // splitter's own limits apply.
    drag(child<QSplitterHandle>(form, handle.toLatin1().constData()), dy);
    const QList<int> after = panes->sizes();
    // Every pane other than the resized one and the middle keeps its exact size.
    for (int i : {0, 1, 3}) {
        if (i != resized) {
            QCOMPARE(after[i], before[i]);
        }
    }
    // The middle pane gives or takes exactly what the resized pane gains or loses.
    QCOMPARE(after[resized] + after[2], before[resized] + before[2]);
    // The drag stops where either pane would go below 30 pixels.
    const int growth = (resized == 3 ? -dy : dy);
    // For example, with the bottom pane at 200 and the middle at 300 before, dy = -300 gives a
    // growth of 300 and clamp(500, 30, 470) = 470, leaving the middle at its 30-pixel floor.
    const int expected = std::clamp(before[resized] + growth, 30, before[resized] + before[2] - 30);
    QCOMPARE(after[resized], expected);
}

// Ctrl+click and Ctrl+Space on the row already selected must leave that row selected and shown
// rather than clearing the selection.
void MessageViewTest::listKeepsItsSelectedRow() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    MessageView view(form);
    form->OpenFile(log);
    QCOMPARE(view.selectedRow(), 0);

    // visualRect is in viewport coordinates, so the click goes to the viewport, not to the list
    // itself.
    const QRect row0 = view.list->visualRect(view.list->model()->index(0, 0));
    QTest::mouseClick(view.list->viewport(), Qt::LeftButton, Qt::ControlModifier, row0.center());
    QCOMPARE(view.selectedRow(), 0);
    QTest::keyClick(view.list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(view.selectedRow(), 0);
    QVERIFY(view.shows(0));

    // Ctrl still moves the selection to another row.
    const QRect row1 = view.list->visualRect(view.list->model()->index(1, 0));
    QTest::mouseClick(view.list->viewport(), Qt::LeftButton, Qt::ControlModifier, row1.center());
    QCOMPARE(view.selectedRow(), 1);
    QVERIFY(view.shows(1));
}

void MessageViewTest::openShowsRowsAndFirstMessage() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    MessageView view(windows->formLog.get());
    windows->formLog->OpenFile(log);

    const QAbstractItemModel* rows = view.list->model();
    QCOMPARE(rows->rowCount(), 3);
    const QString row1 = rows->index(1, 0).data().toString();
    // The full row text has a fixed length; only its leading columns are compared literally.
    QCOMPARE(row1.size(), 131);
    QVERIFY(row1.startsWith("12:00:00.002      NT        64  LAPD       RR "));
    QCOMPARE(view.selectedRow(), 0);
    QVERIFY(view.shows(0));
    // Opening leaves the keyboard focus on the list, so arrow keys act without a click first.
    QCOMPARE(QApplication::focusWidget(), view.list);
}

void MessageViewTest::keysAndClicksShowTheChosenMessage() {
    AppFixture fixture;
    const std::vector<TestMessage> three = layeredMessages();
    std::vector<TestMessage> messages;
    // Sixty messages give PageDown and End room to move, with row r still showing kExpected[r %
    // 3].
    for (int i = 0; i < 20; ++i) {
        messages.insert(messages.end(), three.begin(), three.end());
    }
    const QString log = fixture.writeLog("a.log", logText(messages));
    auto windows = fixture.start();
    MessageView view(windows->formLog.get());
    windows->formLog->OpenFile(log);
    view.list->setFocus();

    QTest::keyClick(view.list, Qt::Key_Down);
    QCOMPARE(view.selectedRow(), 1);
    QVERIFY(view.shows(1));
    QTest::keyClick(view.list, Qt::Key_PageDown);
    // How far PageDown goes depends on the viewport height, so only the direction is checked.
    QVERIFY(view.selectedRow() > 1);
    QVERIFY(view.shows(view.selectedRow()));
    QTest::keyClick(view.list, Qt::Key_End);
    // End reaches the last of the 3 × 20 rows, 59.
    QCOMPARE(view.selectedRow(), 59);
    QVERIFY(view.shows(59));
    QTest::keyClick(view.list, Qt::Key_Up);
    QVERIFY(view.shows(58));

    // After End the list is scrolled to its bottom; row 2's rect must lie in the viewport for the
    // click to hit it.
    view.list->scrollToTop();
    const QRect row2 = view.list->visualRect(view.list->model()->index(2, 0));
    QTest::mouseClick(view.list->viewport(), Qt::LeftButton, {}, row2.center());
    QCOMPARE(view.selectedRow(), 2);
    QVERIFY(view.shows(2));
}

void MessageViewTest::bottomPaneComesBackWithItsHeight() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    MessageView view(form);
    form->OpenFile(log);
    auto* splitter3 = child<QSplitterHandle>(form, "Splitter3");
    auto* panes = child<QSplitter>(form, "PaneSplitter");
    QList<int> sizes = panes->sizes();
    // The bottom pane is set to 150 pixels and the middle absorbs the difference, keeping the
    // total; with a bottom of 250 the middle would gain 100.
    sizes[2] += sizes[3] - 150;
    sizes[3] = 150;
    panes->setSizes(sizes);
    QTRY_COMPARE(view.bottom->height(), 150);

    // Message 1 has no third layer, so the bottom pane and the handle above it go hidden.
    QTest::keyClick(view.list, Qt::Key_Down);
    QVERIFY(view.shows(1));
    QVERIFY(!view.bottom->isVisible());
    QVERIFY(!splitter3->isVisible());
    // The middle pane takes the room.
    QTRY_COMPARE(view.middle->geometry().bottom(), panes->height() - 1);

    QTest::keyClick(view.list, Qt::Key_Down);
    QVERIFY(view.shows(2));
    // Message 2 has a bottom layer again, and the pane returns at the 150 pixels set earlier
    // rather than at a new share.
    QTRY_COMPARE(view.bottom->height(), 150);
    QVERIFY(splitter3->isVisible());
    // Middle pane, handle and bottom pane must touch with no gap between them.
    QCOMPARE(splitter3->geometry().bottom() + 1, view.bottom->y());
    QCOMPARE(view.middle->geometry().bottom() + 1, splitter3->y());
}

void MessageViewTest::timeKeyFromResultWindowSelectsFirstMatch() {
    AppFixture fixture;
    std::vector<TestMessage> messages = layeredMessages();
    // Row 3 repeats row 2's message and so its time; a key must pick the earlier row.
    messages.push_back(messages[2]);  // the same time as row 2
    const QString log = fixture.writeLog("a.log", logText(messages));
    auto windows = fixture.start();
    MessageView view(windows->formLog.get());
    windows->formLog->OpenFile(log);

    emit windows->formAwkResult->timeKeyChosen("12:00:00.003");
    QCOMPARE(view.selectedRow(), 2);
    QVERIFY(view.shows(2));
    emit windows->formAwkResult->timeKeyChosen("12:00:00.002");
    QCOMPARE(view.selectedRow(), 1);
    QVERIFY(view.shows(1));
    // A time present in no row leaves the selection where it was.
    emit windows->formAwkResult->timeKeyChosen("12:00:09.999");
    QCOMPARE(view.selectedRow(), 1);
    QVERIFY(view.shows(1));

    // A new log brings its own keys.
    const QString other = fixture.writeLog("b.log", logText({messages[2], messages[0]}));
    windows->formLog->OpenFile(other);
    emit windows->formAwkResult->timeKeyChosen("12:00:00.001");
    QCOMPARE(view.selectedRow(), 1);
}

void MessageViewTest::choosingMessageSelectsResultLineWithoutJumpingBack() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    const QString output =
        fixture.writeLog("out.txt", "12:00:00.003 ALERTING\n12:00:00.002 RR\n12:00:00.001 SETUP\n");
    auto windows = fixture.start();
    MessageView view(windows->formLog.get());
    windows->formLog->OpenFile(log);
    // The label names the output file that the result window lists once shown.
    child<QLabel>(windows->formAwkSelect.get(), "Label2")->setText(output);
    // The answerer collects message boxes; none may come up in this test.
    ModalAnswerer answerer;
    windows->formAwkResult->show();
    auto* results = child<QListView>(windows->formAwkResult.get(), "ListBox1");
    QTRY_COMPARE(results->model()->rowCount(), 3);
    // Same rule as MessageView::selectedRow, applied to the result list.
    auto selectedResult = [results] {
        const auto rows = results->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    };

    QTest::keyClick(view.list, Qt::Key_Down);
    QCOMPARE(selectedResult(), 1);
    QTest::keyClick(view.list, Qt::Key_Down);
    QCOMPARE(selectedResult(), 0);

    // A message chosen from the result window searches nothing back there.
    emit windows->formAwkResult->timeKeyChosen("12:00:00.001");
    QCOMPARE(view.selectedRow(), 0);
    QCOMPARE(selectedResult(), 0);

    // Hidden, the result window is left alone.
    windows->formAwkResult->hide();
    QTest::keyClick(view.list, Qt::Key_Down);
    QVERIFY(view.shows(1));
    QCOMPARE(selectedResult(), 0);
    QVERIFY(answerer.boxes().empty());
}

// A message whose bytes changed on disk is not shown from them and reported as an error: the
// log is read again, as it is now.
void MessageViewTest::changedFileIsReloaded() {
    AppFixture fixture;
    const std::string text = logText(layeredMessages());
    const QString log = fixture.writeLog("a.log", text);
    auto windows = fixture.start();
    MessageView view(windows->formLog.get());
    windows->formLog->OpenFile(log);

    const std::string firstTwo = logText({layeredMessages()[0], layeredMessages()[1]});
    // The log is cut to its first two messages while the list still holds three rows.
    std::ofstream(log.toStdString(), std::ios::binary) << firstTwo;
    ModalAnswerer answerer;
    // Moving to row 1 makes the window read that message again, and it finds the file changed.
    QTest::keyClick(view.list, Qt::Key_Down);
    QTRY_COMPARE(child<QStatusBar>(windows->formLog.get(), "StatusBar")->currentMessage(),
                 QString("The log changed on disk and was reloaded"));
    QCOMPARE(view.list->model()->rowCount(), 2);
    // Row 1 of the reloaded log is what the panes show.
    QVERIFY(view.shows(1));
    QVERIFY(answerer.boxes().empty());
    // The change is reported only in the status bar; no box appears and the window stays open.
    QVERIFY(windows->formLog->isVisible());
}

void MessageViewTest::runStartEmptiesMiddlePane() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    MessageView view(windows->formLog.get());
    windows->formLog->OpenFile(log);
    // A starting script run empties only the middle pane; message 0's top and bottom texts stay.
    emit windows->formAwkSelect->runStarting();
    QVERIFY(view.middle->toPlainText().isEmpty());
    QCOMPARE(view.top->toPlainText(), kExpected[0].top);
    QCOMPARE(view.bottom->toPlainText(), kExpected[0].bottom);
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(MessageViewTest)
#include "message_view_test.moc"
