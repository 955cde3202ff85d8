#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app_test_support.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"
#include "gui/message_filter.h"

using namespace veltrace::testing;

namespace {

TestMessage numberedMessage(int n) {
    return {" 12:00:0" + std::to_string(n) + ".000  TE  64  0  1  LAPD  I  x",
            {"LAPD      Q.921 data link (=command)", "  SAPI    | " + std::to_string(n)}};
}

// The log text of a message, as logText writes it, without the header line.
std::string messageText(int n) {
    const std::string text = logText({numberedMessage(n)});
    return text.substr(text.find('\n') + 1);
}

// Appends text to the file from another process, in the pieces given, while the test's event
// loop runs.
void appendFromAnotherProcess(const QString& path, const QStringList& pieces) {
    QString script;
    for (const QString& piece : pieces) {
        script += "printf '%s' '" + piece + "' >> \"$0\"; sleep 0.2; ";
    }
    QProcess::startDetached("sh", {"-c", script, path});
}

}  // namespace

// A log that changes on disk while it is open.
class FollowTest : public QObject {
    Q_OBJECT
private slots:
    void growthFromAnotherProcessIsListed();
    void followShowsTheLastMessageUntilTheUserChoosesAnother();
    void aRewrittenLogIsReloaded();
    void aFilteredListKeepsItsRowsAndChoiceWhileTheLogGrows();
};

void FollowTest::growthFromAnotherProcessIsListed() {
    AppFixture fixture;
    const QString log =
        fixture.writeLog("a.log", logText({numberedMessage(1), numberedMessage(2)}));
    auto windows = fixture.start();
    windows->formLog->OpenFile(log);
    auto* list = child<QListView>(windows->formLog.get(), "ListBox1");
    auto* status = child<QStatusBar>(windows->formLog.get(), "StatusBar");
    auto* top = child<QPlainTextEdit>(windows->formLog.get(), "RichEdit1");

    // The third message arrives in two pieces, the second half of a line after the first.
    const std::string third = messageText(3);
    const std::size_t cut = third.find("0  1  LAPD");
    appendFromAnotherProcess(log, {QString::fromStdString(third.substr(0, cut)),
                                   QString::fromStdString(third.substr(cut))});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        list->model()->index(2, 0).data().toString().startsWith("12:00:03.000      TE"), 5000);
    QCOMPARE(status->currentMessage(), QString("+1 message"));
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 0);
    QVERIFY(top->toPlainText().contains("SAPI    | 1"));
}

void FollowTest::followShowsTheLastMessageUntilTheUserChoosesAnother() {
    AppFixture fixture;
    const QString log =
        fixture.writeLog("a.log", logText({numberedMessage(1), numberedMessage(2)}));
    auto windows = fixture.start();
    windows->formLog->OpenFile(log);
    auto* list = child<QListView>(windows->formLog.get(), "ListBox1");
    auto* top = child<QPlainTextEdit>(windows->formLog.get(), "RichEdit1");
    auto* follow = windows->formLog->findChild<QAction*>("mnuFollow");
    QVERIFY(follow != nullptr);
    QVERIFY(!follow->isChecked());
    QCOMPARE(follow->shortcut(), QKeySequence("Ctrl+T"));

    follow->trigger();
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(3))});
    QTRY_COMPARE_WITH_TIMEOUT(list->selectionModel()->selectedRows().first().row(), 2, 5000);
    QVERIFY(top->toPlainText().contains("SAPI    | 3"));

    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY(!follow->isChecked());
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(4))});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 4, 5000);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
}

void FollowTest::aRewrittenLogIsReloaded() {
    AppFixture fixture;
    const QString log = fixture.writeLog(
        "a.log", logText({numberedMessage(1), numberedMessage(2), numberedMessage(3)}));
    auto windows = fixture.start();
    windows->formLog->OpenFile(log);
    auto* list = child<QListView>(windows->formLog.get(), "ListBox1");
    auto* status = child<QStatusBar>(windows->formLog.get(), "StatusBar");
    QTest::keyClick(list, Qt::Key_Down);

    // Another log takes the place of the open one.
    const QString other =
        fixture.writeLog("b.log", logText({numberedMessage(7), numberedMessage(8)}));
    std::filesystem::rename(other.toStdString(), log.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(),
                              QString("The log changed on disk and was reloaded"), 5000);
    QCOMPARE(list->model()->rowCount(), 2);
    QVERIFY(list->model()->index(1, 0).data().toString().startsWith("12:00:08.000"));
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
}

void FollowTest::aFilteredListKeepsItsRowsAndChoiceWhileTheLogGrows() {
    AppFixture fixture;
    const QString log = fixture.writeLog(
        "a.log", logText({numberedMessage(1), numberedMessage(2), numberedMessage(3)}));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->OpenFile(log);
    auto* list = child<QListView>(form, "ListBox1");
    auto* top = child<QPlainTextEdit>(form, "RichEdit1");
    auto* position = child<QLabel>(form, "MessagePosition");
    auto* filterText = child<QLineEdit>(form, "FilterText");
    auto* flow = child<TFormFlow>(form, "FormFlow");
    child<QAction>(form, "showFlow")->trigger();
    child<QAction>(form, "FilterMessages1")->trigger();
    filterText->setText("SAPI    | 2");
    QTest::keyClick(filterText, Qt::Key_Return);
    QCOMPARE(position->text(), QString("message 2 of 3, 1 shown"));

    // The new messages, one of them a match, leave the filtered rows and the choice alone.
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(4) + messageText(2))});
    QTRY_COMPARE_WITH_TIMEOUT(position->text(), QString("message 2 of 5, 1 shown"), 5000);
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(list->model()->index(0, 0).data().toString().startsWith("12:00:02.000"));
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 0);
    QVERIFY(top->toPlainText().contains("SAPI    | 2"));
    QCOMPARE(flow->chartRows()->rowCount(), 1u);
    QTRY_COMPARE(flow->chart()->currentRow(), std::optional<std::size_t>(0));
    // Set again, the filter finds the new match at the end.
    QTest::keyClick(filterText, Qt::Key_Return);
    QCOMPARE(list->model()->rowCount(), 2);
    QVERIFY(list->model()->index(1, 0).data().toString().startsWith("12:00:02.000"));
    QCOMPARE(form->messageFilter().messageAt(1), 4u);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 0);

    // Without a filter the next messages end the list, after the choice, which stays.
    QTest::keyClick(filterText, Qt::Key_Escape);
    QCOMPARE(list->model()->rowCount(), 5);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(6))});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 6, 5000);
    QVERIFY(list->model()->index(5, 0).data().toString().startsWith("12:00:06.000"));
    QVERIFY(list->model()->index(4, 0).data().toString().startsWith("12:00:02.000"));
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
    QCOMPARE(position->text(), QString("message 2 of 6"));
    QCOMPARE(flow->chartRows()->rowCount(), 6u);
    QTRY_COMPARE(flow->chart()->currentRow(), std::optional<std::size_t>(1));
}

QTEST_MAIN(FollowTest)
#include "follow_test.moc"
