/*
 * Checks through the main window how a message line far past the display limit is cut and
 * labelled, and that the copied text matches what is shown. It also checks that opening a
 * rewritten log at the same path replaces the list's rows with the new ones.
 */
#include <QClipboard>
#include <QListView>
#include <QPlainTextEdit>
#include <QtTest>

#include "app_test_support.h"

using namespace veltrace::testing;

// What the list and the panes show of logs with very long lines, and of a log loaded anew.
class LongLinesTest : public QObject {
    Q_OBJECT
private slots:
    void cutLineShowsItsLengthAndCopiesAsShown();
    void rowsOfANewLoadReplaceTheKeptOnes();
};

void LongLinesTest::cutLineShowsItsLengthAndCopiesAsShown() {
    AppFixture fixture;
    // A 10-character prefix plus 150,000 characters gives the 150,010 that the cut notice reports.
    const std::string longLine = "LAPD      " + std::string(150000, 'x');
    const QString log = fixture.writeLog(
        "long.log",
        logText({{" 12:00:00.001  TE  64  0  1  LAPD  x", {longLine, "  SAPI    | 0"}}}));
    auto windows = fixture.start();
    windows->formLog->OpenFile(log);
    auto* top = child<QPlainTextEdit>(windows->formLog.get(), "RichEdit1");
    // The expected text keeps the first 100,000 characters, then an ellipsis and the full length,
    // then the next line unchanged.
    const QString shown = QString::fromStdString(longLine.substr(0, 100000)) +
                          QString::fromUtf8("\u2026 [line cut: 150,010 characters]\n  SAPI    | 0");
    QCOMPARE(top->toPlainText(), shown);

    top->selectAll();
    top->copy();
    // The clipboard gets the text as shown, notice included, not the full line.
    QCOMPARE(QApplication::clipboard()->text(), shown);
}

void LongLinesTest::rowsOfANewLoadReplaceTheKeptOnes() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText(layeredMessages()));
    auto windows = fixture.start();
    windows->formLog->OpenFile(log);
    auto* list = child<QListView>(windows->formLog.get(), "ListBox1");
    const QString before = list->model()->index(1, 0).data().toString();
    QVERIFY(before.startsWith("12:00:00.002"));

    auto messages = layeredMessages();
    // Only the second message's time changes, so a row kept from the first load would still start
    // with 12:00:00.002.
    messages[1].summary = " 13:30:00.000  TE  64  0  1  LAPD  I  x";
    fixture.writeLog("a.log", logText(messages));
    // Opening the same path again must show the rewritten time in the list's second row.
    windows->formLog->OpenFile(log);
    QVERIFY(list->model()->index(1, 0).data().toString().startsWith("13:30:00.000"));
}

QTEST_MAIN(LongLinesTest)
#include "long_lines_test.moc"
