#include <QAction>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app_test_support.h"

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
    QCOMPARE(status->currentMessage(), QString("+1 messages"));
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

QTEST_MAIN(FollowTest)
#include "follow_test.moc"
