#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>

#include "app/find_dialog.h"
#include "app_test_support.h"
#include "gui/message_filter.h"
#include "scripting/result_window.h"

using namespace veltrace::testing;

namespace {

// Where the window stands after a search: the selected row, the message shown, and the text
// selected in each pane.
struct Place {
    int row;
    QString position;
    QString top;
    QString middle;
    QString bottom;

    bool operator==(const Place&) const = default;
};

QString describe(const Place& place) {
    return QString("row %1, \"%2\", selected \"%3\" \"%4\" \"%5\"")
        .arg(place.row)
        .arg(place.position, place.top, place.middle, place.bottom);
}

class FindFixture {
public:
    explicit FindFixture(const std::vector<TestMessage>& messages = layeredMessages())
        : windows(fixture.start({fixture.writeLog("find.log", logText(messages))})),
          form(windows->formLog.get()),
          list(child<QListView>(form, "ListBox1")) {
        QTRY_VERIFY(list->model()->rowCount() == static_cast<int>(messages.size()));
        form->setProgressDelay(std::chrono::hours(1));
    }

    Place place() const {
        const auto rows = list->selectionModel()->selectedRows();
        auto selected = [this](const char* pane) {
            return child<QPlainTextEdit>(form, pane)->textCursor().selectedText();
        };
        return {rows.size() == 1 ? rows.first().row() : -1,
                child<QLabel>(form, "MessagePosition")->text(), selected("RichEdit1"),
                selected("RichEdit2"), selected("RichEdit3")};
    }
    QString status() const { return child<QStatusBar>(form, "StatusBar")->currentMessage(); }

    void setFindText(const QString& text, bool regex = false, bool matchCase = true) {
        child<QAction>(form, "Find")->trigger();
        auto* dialog = child<QDialog>(form, "FindDialog1");
        child<QLineEdit>(dialog, "FindText")->setText(text);
        child<QCheckBox>(dialog, "RegularExpression")->setChecked(regex);
        child<QCheckBox>(dialog, "MatchCase")->setChecked(matchCase);
    }
    void findNextButton() {
        child<QPushButton>(child<QDialog>(form, "FindDialog1"), "FindNextButton")->click();
    }
    // Filters the list with text in the mode named by the bar's option.
    void filter(const QString& text, const char* mode = "FilterPlainText") {
        child<QRadioButton>(form, mode)->setChecked(true);
        child<QAction>(form, "FilterMessages1")->trigger();
        auto* field = child<QLineEdit>(form, "FilterText");
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Go to with the text typed into its box.
    void goTo(const QString& text) {
        typed_ = text;
        child<QAction>(form, "GoTo1")->trigger();
    }

    AppFixture fixture;
    // Confirms message boxes and types into the Go to box.
    ModalAnswerer answerer{[this](QWidget* modal) {
        if (auto* box = qobject_cast<QInputDialog*>(modal)) {
            box->setTextValue(typed_);
            box->accept();
        }
    }};
    QString typed_;
    std::unique_ptr<Windows> windows;
    TFormLog* form;
    QListView* list;
};

}  // namespace

class FindTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with the modes of a new user.
    void init() { QSettings().clear(); }
    void findNextVisitsEveryMatchInOrderAndWrapsOnce();
    void findReportsNoMatchAndInvalidExpressions();
    void findWithAQueryGoesFromMessageToMessage();
    void findOffersWhatWasLookedForWithItsMode();
    void findChecksAQueryAsItIsTypedAndKeepsItsMode();
    void filterShowsOnlyMatchingMessagesAndKeepsTheChoice();
    void goToTakesATimePrefixOrAMessageNumber();
    void aRowGoneToStandsInTheMiddleThird();
    void aResultLineOfAFilteredOutMessageShowsItOutsideTheList();
    void findReachesAMatchBeyondTheShownPartOfALine();
    void everySearchShowsItsProgressAndCanBeCancelled();
    void aLineThatNeedsTooMuchWorkIsNamed();
};

void FindTest::findNextVisitsEveryMatchInOrderAndWrapsOnce() {
    FindFixture f;
    const QString first = "message 1 of 3";
    // F3 before anything was looked for opens the dialog.
    child<QAction>(f.form, "FindNext1")->trigger();
    QVERIFY(child<QDialog>(f.form, "FindDialog1")->isVisible());
    QCOMPARE(f.place(), (Place{0, first, "", "", ""}));
    f.setFindText("SETUP");
    QCOMPARE(child<QDialog>(f.form, "FindDialog1")->focusWidget(),
             child<QLineEdit>(f.form, "FindText"));
    // The summary line of the selected message first, then its middle pane, then the next
    // message's middle pane, then round to the start again.
    const Place steps[] = {
        {0, first, "", "", ""},
        {0, first, "", "SETUP", ""},
        {1, "message 2 of 3", "", "SETUP", ""},
        {0, first, "", "", ""},
    };
    for (const Place& expected : steps) {
        f.findNextButton();
        QVERIFY2(f.place() == expected, qPrintable(describe(f.place())));
    }
    QVERIFY(f.status().contains("Passed the end of the log"));

    // F3 goes on without the dialog, Shift+F3 goes back.
    child<QAction>(f.form, "FindNext1")->trigger();
    QCOMPARE(f.place(), (Place{0, first, "", "SETUP", ""}));
    QVERIFY(f.status().isEmpty());
    child<QAction>(f.form, "FindPrevious1")->trigger();
    QCOMPARE(f.place(), (Place{0, first, "", "", ""}));
    child<QAction>(f.form, "FindPrevious1")->trigger();
    QCOMPARE(f.place(), (Place{1, "message 2 of 3", "", "SETUP", ""}));
    QVERIFY(f.status().contains("Passed the start of the log"));

    // An expression without "Match case" selects what it matched in the pane.
    f.setFindText("h[aeiou]l+o$", true, false);
    f.findNextButton();
    QCOMPARE(f.place(), (Place{2, "message 3 of 3", "", "", "hello"}));
    QVERIFY(child<QDialog>(f.form, "FindDialog1")->isVisible());
    QCOMPARE(child<QAction>(f.form, "Find")->shortcut(), QKeySequence("Ctrl+F"));
}

void FindTest::findReportsNoMatchAndInvalidExpressions() {
    FindFixture f;
    const auto& answerer = f.answerer;
    f.setFindText("closing");  // only in lines no pane shows
    f.findNextButton();
    f.setFindText("a(", true);
    f.findNextButton();
    QCOMPARE(answerer.boxes().size(), std::size_t{2});
    QCOMPARE(answerer.boxes()[0].text, QString("Cannot find \"closing\"."));
    QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Information);
    QCOMPARE(answerer.boxes()[1].text,
             QString("Invalid regular expression: missing closing parenthesis at offset 2."));
    QCOMPARE(f.place().row, 0);
}

void FindTest::findWithAQueryGoesFromMessageToMessage() {
    FindFixture f;
    const QString first = "message 1 of 3";
    auto query = [&f](const QString& text) {
        f.setFindText(text);
        child<QCheckBox>(f.form, "Query")->setChecked(true);
    };
    // Both words, on different lines of the third message; its text term is marked.
    query("from:NT hello");
    f.findNextButton();
    QCOMPARE(f.place(), (Place{2, "message 3 of 3", "", "", "hello"}));
    child<QAction>(f.form, "FindNext1")->trigger();
    QCOMPARE(f.place(), (Place{2, "message 3 of 3", "", "", "hello"}));
    QVERIFY(f.status().contains("Passed the end of the log"));

    // Without a text term only the row is chosen; going up wraps from the start to the end.
    query("msg:SETUP OR msg:ALERTING");
    child<QAction>(f.form, "FindPrevious1")->trigger();
    QCOMPARE(f.place(), (Place{0, first, "", "", ""}));
    QVERIFY(f.status().isEmpty());
    child<QAction>(f.form, "FindPrevious1")->trigger();
    QCOMPARE(f.place(), (Place{2, "message 3 of 3", "", "", ""}));
    QVERIFY(f.status().contains("Passed the start of the log"));

    // Only the messages the filter shows count.
    f.filter("SAPI    | 0");
    const Place filtered = f.place();
    query("msg:ALERTING");
    f.findNextButton();
    query("(msg:SETUP");
    f.findNextButton();
    const auto& boxes = f.answerer.boxes();
    QCOMPARE(boxes.size(), std::size_t{2});
    QCOMPARE(boxes[0].text, QString("Cannot find \"msg:ALERTING\"."));
    QVERIFY2(boxes[1].text.startsWith("Invalid query: ')' expected at offset 10"),
             qPrintable(boxes[1].text));
    QCOMPARE(f.place(), filtered);
}

void FindTest::findOffersWhatWasLookedForWithItsMode() {
    FindFixture f;
    f.setFindText("SETUP");
    f.findNextButton();
    f.setFindText("S.TUP", true);
    f.findNextButton();
    f.setFindText("from:NT hello");
    auto* query = child<QCheckBox>(f.form, "Query");
    query->setChecked(true);
    f.findNextButton();
    f.setFindText("SETUP");
    query->setChecked(false);
    f.findNextButton();

    TFindDialog next;
    auto* menu = child<QMenu>(&next, "FindHistoryMenu");
    emit menu->aboutToShow();
    QStringList offered;
    for (const QAction* action : menu->actions().mid(0, 3)) {
        offered << action->text();
    }
    QCOMPARE(offered, (QStringList{"SETUP\tPlain text", "from:NT hello\tQuery",
                                   "S.TUP\tRegular expression"}));
    // Choosing one sets the text and its mode.
    auto* ownMenu = child<QMenu>(f.form, "FindHistoryMenu");
    emit ownMenu->aboutToShow();
    ownMenu->actions().at(1)->trigger();
    QCOMPARE(child<QLineEdit>(f.form, "FindText")->text(), QString("from:NT hello"));
    QVERIFY(query->isChecked());
    ownMenu->actions().at(2)->trigger();
    QVERIFY(!query->isChecked());
    QVERIFY(child<QCheckBox>(f.form, "RegularExpression")->isChecked());
}

void FindTest::findChecksAQueryAsItIsTypedAndKeepsItsMode() {
    FindFixture f;
    f.setFindText("msg:SETUP OR OR marked");
    auto* query = child<QCheckBox>(f.form, "Query");
    auto* dialog = child<TFindDialog>(f.form, "FindDialog1");
    auto* text = child<QLineEdit>(dialog, "FindText");
    const QColor plain = text->palette().color(QPalette::Base);
    QVERIFY(dialog->queryError().isEmpty());
    query->setChecked(true);
    const QString error = "Invalid query: term expected after 'OR' at offset 13";
    QCOMPARE(dialog->queryError(), error);
    QCOMPARE(text->toolTip(), error);
    QCOMPARE(dialog->queryErrorMarkedFrom(), 13);
    const QColor invalid = text->palette().color(QPalette::Base);
    QVERIFY(invalid.red() > invalid.green());
    text->setText("msg:SETUP OR marked");
    QVERIFY(dialog->queryError().isEmpty());
    QCOMPARE(dialog->queryErrorMarkedFrom(), -1);
    const QColor valid = text->palette().color(QPalette::Base);
    QVERIFY(valid.green() > valid.red());
    query->setChecked(false);
    QCOMPARE(text->palette().color(QPalette::Base), plain);

    // The mode chosen last is the one the next run starts with.
    query->setChecked(true);
    QVERIFY(TFindDialog().query());
    query->setChecked(false);
    child<QCheckBox>(dialog, "RegularExpression")->setChecked(true);
    const TFindDialog next;
    QVERIFY(!next.query());
    QVERIFY(next.pattern().regularExpression);
}

void FindTest::filterShowsOnlyMatchingMessagesAndKeepsTheChoice() {
    FindFixture f;
    auto* bar = child<QWidget>(f.form, "FilterBar");
    QVERIFY(!bar->isVisible());
    QSignalSpy changed(&f.form->messageFilter(), &MessageFilter::changed);

    // The selected message matches and stays.
    f.filter("SAPI    | 0");
    QVERIFY(bar->isVisible());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.list->model()->rowCount(), 2);
    QCOMPARE(f.place(), (Place{0, "message 1 of 3, 2 shown", "", "", ""}));

    // It does not: the next matching message is chosen, in its own row.
    f.filter("ALERTING");
    QCOMPARE(f.list->model()->rowCount(), 1);
    QCOMPARE(f.place(), (Place{0, "message 3 of 3, 1 shown", "", "", ""}));
    QCOMPARE(f.list->model()->index(0, 0).data().toString().left(12), QString("12:00:00.003"));
    QCOMPARE(f.form->messageFilter().messageAt(0), std::size_t{2});
    QCOMPARE(child<QPlainTextEdit>(f.form, "RichEdit3")->toPlainText(),
             QString("USER      user data (=IA5)\n  Display | hello"));

    // Find Next stays within the shown messages: the summary line, the middle pane, round.
    f.setFindText("Q.931");
    f.findNextButton();
    f.findNextButton();
    QCOMPARE(f.place(), (Place{0, "message 3 of 3, 1 shown", "", "Q.931", ""}));
    f.findNextButton();
    QCOMPARE(f.place(), (Place{0, "message 3 of 3, 1 shown", "", "", ""}));
    QVERIFY(f.status().contains("Passed the end"));

    // Escape in the bar and then in the list clears it and the choice stays.
    QTest::keyClick(child<QLineEdit>(f.form, "FilterText"), Qt::Key_Escape);
    QTest::keyClick(f.list, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(f.list->model()->rowCount(), 3);
    QCOMPARE(f.place(), (Place{2, "message 3 of 3", "", "", ""}));
    QVERIFY(!f.form->messageFilter().active());
}

void FindTest::goToTakesATimePrefixOrAMessageNumber() {
    FindFixture f;
    const auto& answerer = f.answerer;
    const std::pair<QString, int> found[] = {
        {"12:00:00.002", 1}, {"12", 0}, {"12:00:00.003", 2}, {"#1", 0}, {"#3", 2}, {"11:59", 0},
    };
    for (const auto& [text, row] : found) {
        f.goTo(text);
        QCOMPARE(f.place().row, row);
    }
    QVERIFY(answerer.boxes().empty());
    const std::pair<QString, QString> missing[] = {
        {"12:00:01", "No message at or after 12:00:01."},
        {"12:00:00.004", "No message at or after 12:00:00.004."},
        {"#4", "There is no message #4."},
        {"#0", "There is no message #0."},
    };
    for (const auto& [text, box] : missing) {
        f.goTo(text);
    }
    f.goTo("noon");
    QCOMPARE(answerer.boxes().size(), std::size(missing) + 1);
    for (std::size_t i = 0; i < std::size(missing); ++i) {
        QCOMPARE(answerer.boxes()[i].text, missing[i].second);
    }
    QCOMPARE(answerer.boxes().back().objectName, QString("GoToInvalid"));
    QCOMPARE(f.place().row, 0);
    // More digits than a time has is no time either: neither the time its first digits name
    // (row 1) nor the next message (row 2) is chosen.
    f.goTo("12:00:00.0025");
    QCOMPARE(answerer.boxes().size(), std::size(missing) + 2);
    QCOMPARE(answerer.boxes().back().objectName, QString("GoToInvalid"));
    QCOMPARE(f.place().row, 0);
}

void FindTest::aRowGoneToStandsInTheMiddleThird() {
    std::vector<TestMessage> messages;
    for (int n = 0; n < 300; ++n) {
        char summary[64];
        std::snprintf(summary, sizeof summary, " 12:%02d:%02d.000  TE  64  0  1  LAPD  I  x",
                      n / 60, n % 60);
        messages.push_back({summary, {"LAPD  x", n == 249 ? "  needle" : "  hay"}});
    }
    FindFixture f(messages);
    auto* scrollBar = f.list->verticalScrollBar();
    auto inMiddleThird = [&f] {
        const QRect row = f.list->visualRect(f.list->currentIndex());
        const int height = f.list->viewport()->height();
        return row.top() >= height / 3 && row.bottom() < height - height / 3;
    };
    f.goTo("#200");
    QCOMPARE(f.place().row, 199);
    QVERIFY(inMiddleThird());
    // A row in the middle third already stays where it is.
    const int scrolled = scrollBar->value();
    f.goTo("#201");
    QCOMPARE(f.place().row, 200);
    QCOMPARE(scrollBar->value(), scrolled);

    f.setFindText("needle");
    f.findNextButton();
    QCOMPARE(f.place().row, 249);
    QVERIFY(inMiddleThird());
}

void FindTest::aResultLineOfAFilteredOutMessageShowsItOutsideTheList() {
    FindFixture f;
    f.filter("ALERTING");
    f.form->selectMessageByTimeKey("12:00:00.001");
    // The message is shown in the panes; no row stands for it.
    QCOMPARE(f.place(), (Place{-1, "message 1 of 3, 1 shown", "", "", ""}));
    QCOMPARE(child<QPlainTextEdit>(f.form, "RichEdit3")->toPlainText(),
             QString("USER      user data (=BCD)\n  Digits  | 123"));
    f.goTo("#2");
    QCOMPARE(f.place(), (Place{-1, "message 2 of 3, 1 shown", "", "", ""}));
    f.goTo("#3");
    QCOMPARE(f.place(), (Place{0, "message 3 of 3, 1 shown", "", "", ""}));
}

void FindTest::findReachesAMatchBeyondTheShownPartOfALine() {
    FindFixture f(
        {{" 12:00:00.001  TE  64  0  1  LAPD  I  x", {std::string(150000, 'A') + "NEEDLE"}},
         {" 12:00:00.002  NT  64  0  1  LAPD  I  x", {"short NEEDLE here"}},
         {" 12:00:00.003  TE  64  0  1  LAPD  RR  x", {"nothing"}}});
    f.list->setCurrentIndex(f.list->model()->index(2, 0));
    f.setFindText("NEEDLE");
    f.findNextButton();
    // The match lies beyond the 100,000 characters the pane shows: the message is chosen, the
    // note of the cut is marked and the status bar says where the match is.
    QCOMPARE(f.place().row, 0);
    QVERIFY2(f.status().contains("match beyond the shown part of the line"),
             qPrintable(f.status()));
    QVERIFY(f.status().contains("Passed the end of the log"));
    QVERIFY(f.place().top.contains("line cut"));
    f.findNextButton();
    QCOMPARE(f.place(), (Place{1, "message 2 of 3", "NEEDLE", "", ""}));
    QVERIFY(f.status().isEmpty());
    QVERIFY(f.answerer.boxes().empty());
}

void FindTest::everySearchShowsItsProgressAndCanBeCancelled() {
    // An expression that takes minutes on the long line, far below PCRE2's limits.
    std::vector<TestMessage> messages = layeredMessages();
    messages[1].content.push_back(std::string(200000, 'a'));
    FindFixture f(messages);
    f.form->setProgressDelay(std::chrono::milliseconds(0));
    const Place before = f.place();
    ProgressCanceller canceller;

    f.filter("(?=a*c)", "FilterRegularExpression");
    QVERIFY(canceller.cancelled > 0);
    QVERIFY(!f.form->messageFilter().active());
    QCOMPARE(f.list->model()->rowCount(), 3);

    const int byFilter = canceller.cancelled;
    f.setFindText("(?=a*c)", true);
    f.findNextButton();
    QVERIFY(canceller.cancelled > byFilter);

    const int byFind = canceller.cancelled;
    f.goTo("23:59");
    QVERIFY(canceller.cancelled > byFind);
    QCOMPARE(f.place(), before);
    QVERIFY(f.answerer.boxes().empty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void FindTest::aLineThatNeedsTooMuchWorkIsNamed() {
    std::vector<TestMessage> messages = layeredMessages();
    messages[2].content.push_back(std::string(40, 'a') + "b");
    FindFixture f(messages);
    f.filter("(a+)+$", "FilterRegularExpression");
    f.setFindText("(a+)+$", true);
    f.findNextButton();
    // The line is the 7th content line of message 3, below the header line and two messages
    // of 10 and 8 lines.
    const QString named =
        "the expression is too costly on line 29 of the log (message 3): match limit exceeded.";
    QCOMPARE(f.answerer.boxes().size(), std::size_t{2});
    QCOMPARE(f.answerer.boxes()[0].text, named);
    QCOMPARE(f.answerer.boxes()[1].text, named);
    QVERIFY(!f.form->messageFilter().active());
}

QTEST_MAIN(FindTest)
#include "find_test.moc"
