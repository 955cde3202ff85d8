#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/growth_tally.h"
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

// Runs a shell command line as another process and waits for it; $0 is the log, $1 the other
// file.
void runOnLog(const QString& log, const QString& command, const QString& other = {}) {
    QProcess shell;
    shell.start("sh", {"-c", command, log, other});
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), 0);
}

// Cancels each load whose progress window opens while cancelling is on.
class LoadCanceller : public QObject {
public:
    LoadCanceller() { qApp->installEventFilter(this); }
    ~LoadCanceller() override { qApp->removeEventFilter(this); }

    bool cancelling = true;
    int cancelled = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "LoadProgress") {
            // A window may be shown more than once; each load is cancelled once.
            if (auto* progress = qobject_cast<QProgressDialog*>(watched);
                progress && cancelling && !progress->wasCanceled()) {
                ++cancelled;
                progress->cancel();
            }
        }
        return false;
    }
};

// The windows started, with the log at path open.
std::unique_ptr<Windows> startWith(const AppFixture& fixture, const QString& path) {
    auto windows = fixture.start();
    windows->formLog->OpenFile(path);
    return windows;
}

int selectedRow(const QListView* list) {
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

}  // namespace

// A log that changes on disk while it is open.
class FollowTest : public QObject {
    Q_OBJECT
private slots:
    void growthFromAnotherProcessIsListed();
    void theNoteOfAGrowthCountsEveryPieceOfIt();
    void piecesCountTogetherWithinABurst();
    void followShowsTheLastMessageUntilTheUserChoosesAnother();
    void aRewrittenLogIsReloaded();
    void aFilteredListTakesEachNewMatchAndKeepsItsChoice();
    void everyChoiceOfTheUserEndsFollowing();
    void aResultLineReachesAMessageThatCameAfterTheLoad();
    void aReloadCanBeCancelledUntilTheUserAsksForIt();
    void aRewriteInSmallPiecesReloadsKeepingTheSelectedMessage();
    void aReloadKeepsTheFilterFollowAndTheSelectedMessage();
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

// An append of 66 messages that the program sees in two pieces is one growth of 66.
void FollowTest::theNoteOfAGrowthCountsEveryPieceOfIt() {
    AppFixture fixture;
    const QString log = fixture.writeLog("a.log", logText({numberedMessage(1)}));
    auto windows = fixture.start();
    windows->formLog->OpenFile(log);
    auto* list = child<QListView>(windows->formLog.get(), "ListBox1");
    auto* status = child<QStatusBar>(windows->formLog.get(), "StatusBar");
    std::string first;
    std::string rest;
    for (int n = 0; n < 66; ++n) {
        char time[16];
        std::snprintf(time, sizeof time, "13:%02d:%02d.000", n / 60, n % 60);
        const std::string text =
            logText({{std::string(" ") + time + "  TE  64  0  1  LAPD  I  x", {"LAPD  x"}}});
        (n < 6 ? first : rest) += text.substr(text.find('\n') + 1);
    }
    appendFromAnotherProcess(log, {QString::fromStdString(first), QString::fromStdString(rest)});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 67, 5000);
    QCOMPARE(status->currentMessage(), QString("+66 messages"));
}

void FollowTest::piecesCountTogetherWithinABurst() {
    using namespace std::chrono_literals;
    const GrowthTally::Clock::time_point start;
    GrowthTally tally;
    QCOMPARE(tally.add(6, start), std::size_t{6});
    QCOMPARE(tally.add(60, start + 1s), std::size_t{66});
    // A growth long after the last one is news of its own.
    QCOMPARE(tally.add(2, start + 1min), std::size_t{2});
    // So is one after another note took the place of the growth's.
    tally.noteReplaced();
    QCOMPARE(tally.add(3, start + 1min + 1s), std::size_t{3});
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

void FollowTest::aFilteredListTakesEachNewMatchAndKeepsItsChoice() {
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
    // A phrase of the query, which follows the growth as a plain text does.
    filterText->setText("\"SAPI    | 2\"");
    QTest::keyClick(filterText, Qt::Key_Return);
    QCOMPARE(position->text(), QString("message 2 of 3, 1 shown"));

    // Of the new messages the match is listed at the end; the choice stays.
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(4) + messageText(2))});
    QTRY_COMPARE_WITH_TIMEOUT(position->text(), QString("message 2 of 5, 2 shown"), 5000);
    QCOMPARE(list->model()->rowCount(), 2);
    QVERIFY(list->model()->index(1, 0).data().toString().startsWith("12:00:02.000"));
    QCOMPARE(form->messageFilter().messageAt(1), 4u);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 0);
    QVERIFY(top->toPlainText().contains("SAPI    | 2"));
    QTRY_COMPARE(flow->chartRows()->rowCount(), 2u);
    QTRY_COMPARE(flow->chart()->currentRow(), std::optional<std::size_t>(0));

    // A message that comes in pieces is matched once it is whole.
    const std::string third = messageText(2);
    const std::size_t cut = third.find("SAPI");
    appendFromAnotherProcess(log, {QString::fromStdString(third.substr(0, cut)),
                                   QString::fromStdString(third.substr(cut))});
    QTRY_COMPARE_WITH_TIMEOUT(position->text(), QString("message 2 of 6, 3 shown"), 5000);
    QCOMPARE(form->messageFilter().messageAt(2), 5u);

    // Without a filter the next messages end the list, after the choice, which stays.
    QTest::keyClick(filterText, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(list->model()->rowCount(), 6);
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(6))});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 7, 5000);
    QVERIFY(list->model()->index(6, 0).data().toString().startsWith("12:00:06.000"));
    QCOMPARE(list->selectionModel()->selectedRows().first().row(), 1);
    QCOMPARE(position->text(), QString("message 2 of 7"));
    QCOMPARE(flow->chartRows()->rowCount(), 7u);
    QTRY_COMPARE(flow->chart()->currentRow(), std::optional<std::size_t>(1));
}

// Find Next, Go to, the flow chart, a result line and opening a log each end following, and the
// toggle shows it; following with a filter set selects the newest shown message in its row.
void FollowTest::everyChoiceOfTheUserEndsFollowing() {
    AppFixture fixture;
    const QString log = fixture.writeLog(
        "a.log", logText({numberedMessage(1), numberedMessage(2), numberedMessage(3)}));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    ModalAnswerer answerer{[](QWidget* modal) {
        if (auto* box = qobject_cast<QInputDialog*>(modal)) {
            box->setTextValue("#1");
            box->accept();
        }
    }};
    form->OpenFile(log);
    auto* list = child<QListView>(form, "ListBox1");
    auto* follow = child<QAction>(form, "mnuFollow");
    child<QLineEdit>(child<QDialog>(form, "FindDialog1"), "FindText")->setText("SAPI    | 1");
    const std::pair<const char*, std::function<void()>> choices[] = {
        {"Find next", [&] { child<QAction>(form, "FindNext1")->trigger(); }},
        {"Go to", [&] { child<QAction>(form, "GoTo1")->trigger(); }},
        {"flow chart", [&] { emit child<TFormFlow>(form, "FormFlow")->messageChosen(0); }},
        {"result line", [&] { emit windows->formAwkResult->timeKeyChosen("12:00:01.000"); }},
        // What File > Recent logs and Open do.
        {"opening a log", [&] { form->OpenFile(log); }},
    };
    int next = 4;
    for (const auto& [name, choose] : choices) {
        follow->setChecked(true);
        QCOMPARE(selectedRow(list), list->model()->rowCount() - 1);
        choose();
        QVERIFY2(!follow->isChecked(), name);
        QCOMPARE(selectedRow(list), 0);
        appendFromAnotherProcess(log, {QString::fromStdString(messageText(next))});
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), next, 5000);
        QVERIFY2(selectedRow(list) == 0, name);
        ++next;
    }

    auto* filterText = child<QLineEdit>(form, "FilterText");
    child<QAction>(form, "FilterMessages1")->trigger();
    filterText->setText("\"SAPI    | 2\"");
    QTest::keyClick(filterText, Qt::Key_Return);
    QCOMPARE(list->model()->rowCount(), 1);
    follow->setChecked(true);
    appendFromAnotherProcess(
        log, {QString::fromStdString(messageText(3) + messageText(2) + messageText(4))});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 2, 5000);
    QTRY_COMPARE(selectedRow(list), 1);
    QCOMPARE(form->messageFilter().messageAt(1), static_cast<std::size_t>(next));
    QVERIFY(child<QPlainTextEdit>(form, "RichEdit1")->toPlainText().contains("SAPI    | 2"));
    QVERIFY(follow->isChecked());
}

// The link from a result line knows the messages that came after the log was loaded.
void FollowTest::aResultLineReachesAMessageThatCameAfterTheLoad() {
    AppFixture fixture;
    const QString log =
        fixture.writeLog("a.log", logText({numberedMessage(1), numberedMessage(2)}));
    const auto windows = startWith(fixture, log);
    auto* list = child<QListView>(windows->formLog.get(), "ListBox1");
    emit windows->formAwkResult->timeKeyChosen("12:00:02.000");
    QCOMPARE(selectedRow(list), 1);

    appendFromAnotherProcess(log, {QString::fromStdString(messageText(9))});
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), 3, 5000);
    emit windows->formAwkResult->timeKeyChosen("12:00:09.000");
    QCOMPARE(selectedRow(list), 2);
    emit windows->formAwkResult->timeKeyChosen("12:00:01.000");
    QCOMPARE(selectedRow(list), 0);
}

// A cancelled reload keeps what is shown and says so; no reload starts by itself until the file
// changes again, and File > Reload (F5) reloads at once.
void FollowTest::aReloadCanBeCancelledUntilTheUserAsksForIt() {
    AppFixture fixture;
    const QString log = fixture.writeLog(
        "a.log", logText({numberedMessage(1), numberedMessage(2), numberedMessage(3)}));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    form->setProgressDelay(std::chrono::milliseconds(0));
    LoadCanceller canceller;
    canceller.cancelling = false;
    form->OpenFile(log);
    canceller.cancelling = true;
    auto* list = child<QListView>(form, "ListBox1");
    auto* status = child<QStatusBar>(form, "StatusBar");
    auto* reload = child<QAction>(form, "FileReload1");
    QCOMPARE(reload->text(), QString("Reload"));
    QCOMPARE(reload->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(child<QAction>(form, "FileReloadItem")->text(), QString("&Reload\tF5"));
    QTest::keyClick(list, Qt::Key_Down);

    std::filesystem::rename(
        fixture.writeLog("b.log", logText({numberedMessage(7), numberedMessage(8)})).toStdString(),
        log.toStdString());
    const QString declined("The log changed on disk; showing the earlier version. Reload with F5.");
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), declined, 5000);
    QTest::qWait(2500);
    QCOMPARE(canceller.cancelled, 1);
    QCOMPARE(status->currentMessage(), declined);
    QCOMPARE(list->model()->rowCount(), 3);
    QVERIFY(list->model()->index(0, 0).data().toString().startsWith("12:00:01.000"));
    QCOMPARE(selectedRow(list), 1);

    canceller.cancelling = false;
    reload->trigger();
    QCOMPARE(status->currentMessage(), QString("The log changed on disk and was reloaded"));
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(selectedRow(list), 1);

    // Declined again, then the file changes once more: that change is loaded by itself.
    canceller.cancelling = true;
    std::filesystem::rename(fixture.writeLog("c.log", logText({numberedMessage(5)})).toStdString(),
                            log.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(status->currentMessage(), declined, 5000);
    canceller.cancelling = false;
    appendFromAnotherProcess(log, {QString::fromStdString(messageText(6))});
    QTRY_VERIFY_WITH_TIMEOUT(
        list->model()->index(0, 0).data().toString().startsWith("12:00:05.000"), 5000);
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(canceller.cancelled, 2);
}

// Another log written over the open one in pieces of 512 bytes, as dd does with conv=notrunc:
// the viewer reloads as the pieces come, never reports an error, keeps the selected message
// number and ends with the new log.
void FollowTest::aRewriteInSmallPiecesReloadsKeepingTheSelectedMessage() {
    AppFixture fixture;
    std::vector<TestMessage> before;
    std::vector<TestMessage> after;
    for (int k = 0; k < 30000; ++k) {
        before.push_back(numberedMessage(k % 10));
        after.push_back(numberedMessage((k + 5) % 10));
    }
    after.push_back(numberedMessage(9));
    const QString log = fixture.writeLog("a.log", logText(before));
    const QString newer = fixture.writeLog("new.log", logText(after));
    auto windows = fixture.start();
    TFormLog* form = windows->formLog.get();
    ModalAnswerer answerer;
    form->OpenFile(log);
    auto* list = child<QListView>(form, "ListBox1");
    list->setCurrentIndex(list->model()->index(6, 0));
    QCOMPARE(selectedRow(list), 6);

    QProcess dd;
    dd.start("sh", {"-c", "dd if=\"$1\" of=\"$0\" bs=512 conv=notrunc status=none", log, newer});
    QTRY_VERIFY_WITH_TIMEOUT(dd.state() == QProcess::NotRunning, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), static_cast<int>(after.size()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        child<QPlainTextEdit>(form, "RichEdit1")->toPlainText().contains("SAPI    | 1"), 5000);
    QCOMPARE(selectedRow(list), 6);
    QVERIFY(list->model()->index(0, 0).data().toString().startsWith("12:00:05.000"));
    for (const ShownBox& box : answerer.boxes()) {
        QFAIL(qPrintable("a box was shown: " + box.text));
    }
}

// A reload keeps the filter (applied to the new text), Follow, and the selected message number,
// or the last message when that number is gone; the position is always named. A deleted log
// stays, and the status bar says it is gone.
void FollowTest::aReloadKeepsTheFilterFollowAndTheSelectedMessage() {
    const std::vector<TestMessage> five = {numberedMessage(1), numberedMessage(2),
                                           numberedMessage(3), numberedMessage(2),
                                           numberedMessage(5)};
    enum class Setting { Filter, Follow, LastSelected, Deleted };
    for (const Setting setting :
         {Setting::Filter, Setting::Follow, Setting::LastSelected, Setting::Deleted}) {
        const QString name = QString::number(static_cast<int>(setting));
        AppFixture fixture;
        const QString log = fixture.writeLog("a.log", logText(five));
        const QString shorter = fixture.writeLog(
            "b.log", logText({numberedMessage(2), numberedMessage(2), numberedMessage(3)}));
        auto windows = fixture.start();
        TFormLog* form = windows->formLog.get();
        ModalAnswerer answerer;
        form->OpenFile(log);
        auto* list = child<QListView>(form, "ListBox1");
        auto* status = child<QStatusBar>(form, "StatusBar");
        auto* position = child<QLabel>(form, "MessagePosition");
        auto* follow = child<QAction>(form, "mnuFollow");
        switch (setting) {
            case Setting::Filter: {
                list->setCurrentIndex(list->model()->index(3, 0));
                child<QAction>(form, "FilterMessages1")->trigger();
                auto* filterText = child<QLineEdit>(form, "FilterText");
                filterText->setText("\"SAPI    | 2\"");
                QTest::keyClick(filterText, Qt::Key_Return);
                QCOMPARE(position->text(), QString("message 4 of 5, 2 shown"));
                // Cut short to its first four messages.
                runOnLog(log, QString("truncate -s %1 \"$0\"")
                                  .arg(logText({five.begin(), five.begin() + 4}).size()));
                QTRY_COMPARE_WITH_TIMEOUT(position->text(), QString("message 4 of 4, 2 shown"),
                                          5000);
                QVERIFY(child<QWidget>(form, "FilterBar")->isVisible());
                QCOMPARE(selectedRow(list), 1);
                break;
            }
            case Setting::Follow:
                follow->setChecked(true);
                // Cut to nothing, then written anew in place.
                runOnLog(log, "truncate -s 0 \"$0\" && sleep 0.3 && cat \"$1\" >> \"$0\"", shorter);
                break;
            case Setting::LastSelected:
                list->setCurrentIndex(list->model()->index(4, 0));
                std::filesystem::rename(shorter.toStdString(), log.toStdString());
                break;
            case Setting::Deleted:
                std::filesystem::remove(log.toStdString());
                QTRY_COMPARE_WITH_TIMEOUT(
                    status->currentMessage(),
                    QString("The log was deleted on disk; showing what was read"), 5000);
                QCOMPARE(list->model()->rowCount(), 5);
                continue;
        }
        if (setting != Setting::Filter) {
            QTRY_COMPARE_WITH_TIMEOUT(position->text(), QString("message 3 of 3"), 5000);
            QCOMPARE(selectedRow(list), 2);
            QCOMPARE(follow->isChecked(), setting == Setting::Follow);
        }
        QCOMPARE(status->currentMessage(), QString("The log changed on disk and was reloaded"));
        QVERIFY2(answerer.boxes().empty(), qPrintable(name));
    }
}

QTEST_MAIN(FollowTest)
#include "follow_test.moc"
