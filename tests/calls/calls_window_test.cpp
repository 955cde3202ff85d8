// The calls window on the sample log and on logs that grow or are replaced: its table, summary
// and exports agree with veltrace-cli calls, and it leads to the calls' messages in the list.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>
#include <fstream>

#include "calls/call_rule_file.h"
#include "calls/call_rules_dialog.h"
#include "calls/call_table_model.h"
#include "calls/form_calls.h"
#include "flow/form_flow.h"
#include "gui/message_filter.h"
#include "tests/app/app_test_support.h"
#include "tests/core/cli_run.h"

using namespace veltrace::testing;

namespace {

// Milliseconds the QTRY waits below allow for counting calls and for a growing log to be read.
constexpr int kCountTimeout = 10000;

// Model column indices of the calls table, only those the tests read.
enum Column { kCall = 0, kFirst = 1, kLast = 2, kAnswerS = 7, kDurationS = 9, kState = 15 };

// Test wrapper over the log form and its calls window, found by the object name FormCalls.
class CallsWindow {
public:
    explicit CallsWindow(TFormLog* form)
        : formLog(form), calls(child<TFormCalls>(form, "FormCalls")) {}

    // Rows exist only after counting ends, so open waits before any cell is read.
    void open() const {
        child<QAction>(formLog, "showCalls")->trigger();
        waitForCount();
    }
    void waitForCount() const {
        // After counting is complete, processEvents lets queued events run before the table is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(calls->counting().complete(), kCountTimeout);
        QApplication::processEvents();
    }
    // Display text of one cell of the calls model.
    QString cell(int row, int column) const {
        return calls->model()->index(row, column).data().toString();
    }
    // The column's texts, row by row.
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 0; row < calls->model()->rowCount(); ++row) {
            texts << cell(row, column);
        }
        return texts;
    }
    QString summary() const { return child<QLabel>(calls, "CallSummary")->text(); }
    // Clicks the centre of the row's Call cell in viewport coordinates, as a user would.
    void clickRow(int row) const {
        QTableView* table = calls->table();
        const QRect cellRect = table->visualRect(calls->model()->index(row, kCall));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
    }
    // The messages the list shows, numbered from 1.
    std::vector<std::size_t> listedMessages() const {
        std::vector<std::size_t> shown;
        // messageAt gives a zero-based message number; adding 1 matches the First and Last
        // columns, so call 2 lists 30 to 46.
        for (std::size_t row = 0; row < formLog->messageFilter().count(); ++row) {
            shown.push_back(formLog->messageFilter().messageAt(row) + 1);
        }
        return shown;
    }

    TFormLog* formLog;
    TFormCalls* calls;
};

// Runs the command-line calls command on the log, with --csv when asked, and returns its standard
// output; any exit status other than 0 ends the test run.
std::string cliCalls(bool csv, const std::string& log) {
    std::vector<std::string> args{"calls"};
    if (csv) {
        args.push_back("--csv");
    }
    args.push_back(log);
    const CliRun run = runCli(VELTRACE_CLI_PATH, args);
    if (run.status != 0) {
        qFatal("veltrace-cli calls failed");
    }
    return run.out;
}

// A Q.931 message of the call with this call reference, at second s after 12:00:00.
TestMessage callMessage(int s, const char* from, const char* message, const char* callRef) {
    // Seconds are padded to two digits, so s = 9 gives 12:00:09.000; the detail line holds the
    // call reference.
    return {QString(" 12:00:%1.000  %2  64  0  1  LAPD  I  Q.931  %3  ok")
                .arg(s, 2, 10, QChar('0'))
                .arg(from)
                .arg(message)
                .toStdString(),
            {"Q.931     DSS1 call control", std::string("  CallRef | ") + callRef}};
}

// Appends in binary mode to the log already open in the window, so the window sees the file grow.
void appendMessages(const QString& log, const std::vector<TestMessage>& messages) {
    std::ofstream out(log.toStdString(), std::ios::app | std::ios::binary);
    const std::string text = logText(messages);
    // Everything up to the first newline of logText's output is skipped, so that line is not
    // written into the log a second time.
    out << text.substr(text.find('\n') + 1);
}

}  // namespace

class CallsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // No test leaves rules of its own for the next one, nor for another program's tests.
    void init() { QFile::remove(callRulesPath()); }
    // Cleanup removes the rules file as well, so none is left after the last test.
    void cleanup() { QFile::remove(callRulesPath()); }
    void showsTheSampleLogsCallsAsTheCliListsThem();
    void sortsAndKeepsTheCallsWhoseRowContainsAText();
    void aChosenCallLeadsToItsMessages();
    void countsOnAsTheLogGrowsAndAgainForAnotherLog();
    void theRulesDialogRefusesAnInvalidExpressionAndKeepsValidRules();
};

// The sample log holds three calls, and the table, the summary and both exports are compared
// against it.
void CallsWindowTest::showsTheSampleLogsCallsAsTheCliListsThem() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    CallsWindow window(windows->formLog.get());
    window.open();
    QVERIFY(window.calls->isVisible());
    QCOMPARE(child<QAction>(window.formLog, "showCalls")->shortcut(),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    // The first and last message numbers of each call, numbered from 1.
    QCOMPARE(window.column(kFirst), QStringList({"6", "30", "52"}));
    QCOMPARE(window.column(kLast), QStringList({"26", "46", "60"}));
    QCOMPARE(window.column(kState), QStringList({"completed", "completed", "rejected"}));
    QCOMPARE(window.cell(0, kAnswerS), QString("7.277"));
    QCOMPARE(window.cell(2, kDurationS), QString("0.804"));
    const QModelIndex rejected = window.calls->model()->index(2, kState);
    // Only the rejected call gets a foreground colour; for the others, the role holds no value.
    QCOMPARE(rejected.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!window.calls->model()->index(0, kState).data(Qt::ForegroundRole).isValid());
    // Two answered calls out of three give 66.7 %; the longest answer time, 7.277 s, is call 1's.
    QCOMPARE(window.summary(),
             QString("3 calls, 2 answered (66.7 %), 2 completed, 1 rejected, 0 cancelled; answer "
                     "time mean 5.451 s, longest 7.277 s; not completed: 17 user busy (1)"));

    // Copy and Export CSV write the shown calls as veltrace-cli calls does.
    child<QPushButton>(window.calls, "CopyCalls")->click();
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(),
             cliCalls(false, VELTRACE_SAMPLE_LOG));
    // writeLog supplies a path in the fixture's folder; saveCsv then writes the export to it.
    const QString csv = fixture.writeLog("calls.csv", "");
    window.calls->saveCsv(csv);
    std::ifstream in(csv.toStdString(), std::ios::binary);
    // The whole file is read byte for byte, so line endings must match the command's output too.
    QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}),
             cliCalls(true, VELTRACE_SAMPLE_LOG));
}

void CallsWindowTest::sortsAndKeepsTheCallsWhoseRowContainsAText() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    CallsWindow window(windows->formLog.get());
    window.open();
    QHeaderView* header = window.calls->table()->horizontalHeader();

    // Ascending by duration puts the rejected call 3 first, with its 0.804 s.
    header->setSortIndicator(kDurationS, Qt::AscendingOrder);
    QCOMPARE(window.column(kCall), QStringList({"3", "1", "2"}));
    header->setSortIndicator(kState, Qt::DescendingOrder);
    QCOMPARE(window.column(kState), QStringList({"rejected", "completed", "completed"}));

    // The chosen call stays chosen while the rows are listed anew.
    window.clickRow(0);
    header->setSortIndicator(kCall, Qt::AscendingOrder);
    QCOMPARE(window.calls->chosenCall(), std::optional<std::size_t>(2));

    // Only call 3's row contains the text; the summary then counts only the kept rows, with "call"
    // in the singular.
    child<QLineEdit>(window.calls, "CallFilter")->setText("BUSY");
    QCOMPARE(window.column(kCall), QStringList({"3"}));
    QVERIFY2(window.summary().startsWith("1 call, 0 answered (0.0 %), 0 completed, 1 rejected"),
             qPrintable(window.summary()));
    QVERIFY(window.summary().endsWith("not completed: 17 user busy (1)"));
    child<QLineEdit>(window.calls, "CallFilter")->clear();
    // Clearing the filter brings back all three calls.
    QCOMPARE(window.calls->model()->rowCount(), 3);
}

void CallsWindowTest::aChosenCallLeadsToItsMessages() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    CallsWindow window(windows->formLog.get());
    window.open();

    // Choosing call 2 selects a message in the list whose value is 29, which, counted from zero,
    // is message 30, the call's first.
    window.clickRow(1);
    QTRY_VERIFY(window.formLog->selectedMessage() &&
                window.formLog->selectedMessage()->value == 29);

    // The button fills the filter field with a call query and switches the filter to query mode.
    child<QPushButton>(window.calls, "ShowCallMessages")->click();
    QApplication::processEvents();
    QCOMPARE(child<QLineEdit>(window.formLog, "FilterText")->text(), QString("call:2"));
    QVERIFY(child<QRadioButton>(window.formLog, "FilterQuery")->isChecked());
    const std::vector<std::size_t> listed = window.listedMessages();
    // The number of listed messages must equal the call's message count in column 3.
    QCOMPARE(QString::number(listed.size()), window.cell(1, 3));
    QCOMPARE(listed.front(), std::size_t{30});
    QCOMPARE(listed.back(), std::size_t{46});

    // Message flow shows the call's messages alone, though the list showed another call's.
    window.clickRow(2);
    child<QPushButton>(window.calls, "ShowCallFlow")->click();
    QApplication::processEvents();
    QCOMPARE(child<QLineEdit>(window.formLog, "FilterText")->text(), QString("call:3"));
    QVERIFY(child<TFormFlow>(window.formLog, "FormFlow")->isVisible());
    QCOMPARE(window.listedMessages().front(), std::size_t{52});
    QCOMPARE(window.listedMessages().back(), std::size_t{60});

    // A row of a call offers to filter on it; a row of no call does not.
    // Escape leaves the filter field; a second, in the list, clears the filter.
    auto* list = child<QListView>(window.formLog, "ListBox1");
    // The first Escape leaves the filter field; the second, sent to the list, clears the filter,
    // so all messages are listed for the menu checks.
    QTest::keyClick(child<QLineEdit>(window.formLog, "FilterText"), Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    // Sends a context-menu event at the row's centre and returns the popup that opens, with its
    // call-filter entry or null when it has none.
    const auto menuOfRow = [&](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* entry = menu == nullptr ? nullptr : menu->findChild<QAction*>("RowFilterCall");
        return std::pair(menu, entry);
    };
    // Row 1 is message 2, before call 1's first message 6, so it belongs to no call.
    auto [menuOfNoCall, none] = menuOfRow(1);
    QVERIFY(menuOfNoCall != nullptr);
    QVERIFY(none == nullptr);
    menuOfNoCall->close();
    // Row 29 is message 30, the first message of call 2.
    auto [menu, filterOnCall] = menuOfRow(29);
    QVERIFY(filterOnCall != nullptr);
    QCOMPARE(filterOnCall->text(), QString("Filter on this call"));
    // The popup is closed first; the entry is triggered afterwards, as if it had been chosen from
    // the menu.
    menu->close();
    filterOnCall->trigger();
    QApplication::processEvents();
    QCOMPARE(child<QLineEdit>(window.formLog, "FilterText")->text(), QString("call:2"));
}

void CallsWindowTest::countsOnAsTheLogGrowsAndAgainForAnotherLog() {
    AppFixture fixture;
    // SETUP and ALERTING start a single call that is still ringing.
    const QString log =
        fixture.writeLog("growing.log", logText({callMessage(1, "TE", "SETUP", "01 01"),
                                                 callMessage(2, "NT", "ALERTING", "01 81")}));
    auto windows = fixture.start({log});
    CallsWindow window(windows->formLog.get());
    window.open();
    QCOMPARE(window.column(kState), QStringList({"ringing"}));
    // Filtering on call 1 before the log grows checks that the filter follows new messages.
    filterAsTheUser(window.formLog, "call:1", "FilterQuery");
    QCOMPARE(window.listedMessages(), (std::vector<std::size_t>{1, 2}));

    // Call 1 is answered, cleared and released; then two SETUPs start two more calls, one reusing
    // call 1's reference.
    appendMessages(
        log, {callMessage(3, "NT", "CONNECT", "01 81"), callMessage(9, "TE", "DISCONNECT", "01 01"),
              callMessage(10, "NT", "RELEASE", "01 81"),
              callMessage(11, "TE", "RELEASE COMPLETE", "01 01"),
              callMessage(12, "NT", "SETUP", "01 01"), callMessage(13, "NT", "SETUP", "01 07")});
    QTRY_COMPARE_WITH_TIMEOUT(window.calls->model()->rowCount(), 3, kCountTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(window.column(kState), QStringList({"completed", "setup", "setup"}),
                              kCountTimeout);
    // Call 1 runs from second 1 to second 11, which gives 10.000.
    QCOMPARE(window.cell(0, kDurationS), QString("10.000"));
    // The filter on the first call takes in its new messages and not those of the next call.
    QTRY_COMPARE_WITH_TIMEOUT(window.listedMessages(), (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}),
                              kCountTimeout);

    // Opening another log must start a fresh count that replaces the grown log's calls.
    window.formLog->OpenFile(VELTRACE_SAMPLE_LOG);
    window.waitForCount();
    QCOMPARE(window.column(kFirst), QStringList({"6", "30", "52"}));
}

void CallsWindowTest::theRulesDialogRefusesAnInvalidExpressionAndKeepsValidRules() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    CallsWindow window(windows->formLog.get());
    window.open();

    QString refusal;
    bool refusedStayedOpen = false;
    // Runs for each modal that opens and ignores any that is not the rules dialog.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* dialog = qobject_cast<TCallRulesDialog*>(modal);
        if (dialog == nullptr) {
            return;
        }
        auto* key = child<QLineEdit>(dialog, "KeyExpression");
        auto* ok = child<QDialogButtonBox>(dialog, "RulesButtons")->button(QDialogButtonBox::Ok);
        // The refusal text is set only on the first pass, so the rules dialog is driven once even
        // if it opens again.
        if (refusal.isEmpty()) {
            // The unclosed bracket makes the key expression invalid, so OK must show a fault and
            // keep the dialog open.
            key->setText("CallRef (");
            ok->click();
            refusal = child<QLabel>(dialog, "RulesFault")->text();
            // While refused, no rules file may have been written.
            refusedStayedOpen = dialog->isVisible() && !QFile::exists(callRulesPath());
            // Reset brings the defaults back; a start name that no message has is kept.
            child<QPushButton>(dialog, "ResetRules")->click();
            child<QLineEdit>(dialog, "StartNames")->setText("SETUP X");
            ok->click();
        }
    });
    child<QAction>(window.formLog, "CallRules")->trigger();
    QVERIFY2(refusal.contains("key"), qPrintable(refusal));
    QVERIFY(refusedStayedOpen);
    // Accepting new rules starts a new count, which is awaited before reading.
    window.waitForCount();
    // Without start messages every call began before the log.
    QCOMPARE(window.column(kState), QStringList({"unknown", "unknown", "unknown"}));
    // Calls in the unknown state are drawn gray.
    QCOMPARE(window.calls->model()->index(0, kState).data(Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::gray));
    // The file keeps the changed start names and the default key expression restored by Reset.
    QCOMPARE(loadCallRules().startNames, std::vector<std::string>{"SETUP X"});
    QCOMPARE(loadCallRules().keyExpression, veltrace::CallRules().keyExpression);

    // The next run takes the rules kept.
    windows.reset();
    auto again = fixture.start({VELTRACE_SAMPLE_LOG});
    CallsWindow next(again->formLog.get());
    next.open();
    QCOMPARE(next.column(kState), QStringList({"unknown", "unknown", "unknown"}));
}

QTEST_MAIN(CallsWindowTest)
#include "calls_window_test.moc"
