// The filter bar shows what the list uses, the list says why it is empty, and texts that no
// log can hold are refused.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/filter_bar.h"
#include "app/message_list_view.h"
#include "app_test_support.h"
#include "gui/message_filter.h"

using namespace veltrace::testing;

namespace {

struct FilterFixture {
    explicit FilterFixture(const std::string& text = logText(layeredMessages()))
        : windows(fixture.start({fixture.writeLog("filter.log", text)})),
          form(windows->formLog.get()),
          list(child<MessageListView>(form, "ListBox1")),
          bar(child<FilterBar>(form, "FilterBar")),
          text(child<QLineEdit>(form, "FilterText")) {
        form->setProgressDelay(std::chrono::hours(1));
    }
    int rows() const { return list->model()->rowCount(); }
    QString pane(const char* name) const {
        return child<QPlainTextEdit>(form, name)->toPlainText();
    }
    QString status() const { return child<QStatusBar>(form, "StatusBar")->currentMessage(); }
    void type(const QString& typed) {
        child<QAction>(form, "FilterMessages1")->trigger();
        text->setText(typed);
    }

    AppFixture fixture;
    ModalAnswerer answerer;
    std::unique_ptr<Windows> windows;
    TFormLog* form;
    MessageListView* list;
    FilterBar* bar;
    QLineEdit* text;
};

}  // namespace

class FilterBarTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts as a new user, whose filter takes queries.
    void init() { QSettings().clear(); }
    void optionsAndEnterApplyWhatTheBarShows();
    void textsBeyondLatin1AreRefused();
    void fileWithoutMessagesSaysSo();
    void wrapNoteGoesWithTheNextChoice();
    void queriesKeepWhatTheCommandLineFinds();
    void anInvalidQueryIsRedAndSaysWhere();
    void pastFiltersAreOfferedWithTheirMode();
    void theQuestionMarkExplainsTheLanguage();
    void theKeyboardLeavesTheBarAndReachesTheHistory();
};

void FilterBarTest::optionsAndEnterApplyWhatTheBarShows() {
    FilterFixture f;
    QTRY_COMPARE(f.rows(), 3);
    f.type("alerting");
    QVERIFY(f.bar->showsUnappliedText());
    QCOMPARE(f.rows(), 3);
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 1);
    QVERIFY(!f.bar->showsUnappliedText());

    // Match case re-filters at once: nothing is kept, and the list says so with empty panes.
    child<QCheckBox>(f.form, "FilterMatchCase")->click();
    QCOMPARE(f.rows(), 0);
    QCOMPARE(f.list->notice(), QString("No message matches \"alerting\"."));
    for (const char* pane : {"RichEdit1", "RichEdit2", "RichEdit3"}) {
        QVERIFY2(f.pane(pane).isEmpty(), pane);
    }
    child<QCheckBox>(f.form, "FilterMatchCase")->click();
    QCOMPARE(f.rows(), 1);
    QVERIFY(f.list->notice().isEmpty());
    QVERIFY(!f.pane("RichEdit1").isEmpty());

    // A text edited after it was applied is marked until Enter, here on an option.
    f.text->setText("S.TUP");
    QVERIFY(f.bar->showsUnappliedText());
    QCOMPARE(f.rows(), 1);
    auto* regex = child<QRadioButton>(f.form, "FilterRegularExpression");
    regex->setFocus();
    QTest::keyClick(regex, Qt::Key_Return);
    QVERIFY(!regex->isChecked());
    QCOMPARE(f.rows(), 0);
    QVERIFY(!f.bar->showsUnappliedText());
    QTest::keyClick(regex, Qt::Key_Space);
    QVERIFY(regex->isChecked());
    QCOMPARE(f.rows(), 2);  // the first message's summary, the second one's middle pane
    QCOMPARE(f.form->messageFilter().messageAt(1), std::size_t{1});
}

void FilterBarTest::textsBeyondLatin1AreRefused() {
    FilterFixture f;
    QTRY_COMPARE(f.rows(), 3);
    const QString euro = QString::fromUtf8("Caf\u20ac");
    f.type(euro);
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 3);
    QVERIFY(f.bar->showsUnappliedText());

    child<QAction>(f.form, "Find")->trigger();
    auto* dialog = child<QDialog>(f.form, "FindDialog1");
    child<QLineEdit>(dialog, "FindText")->setText(euro);
    child<QPushButton>(dialog, "FindNextButton")->click();

    QCOMPARE(f.answerer.boxes().size(), std::size_t{2});
    for (const ShownBox& box : f.answerer.boxes()) {
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains(euro) && box.text.contains("Latin-1"), qPrintable(box.text));
    }
}

void FilterBarTest::fileWithoutMessagesSaysSo() {
    // The first bytes of a gzip file, and of a PNG picture.
    for (const std::string& bytes : {std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10),
                                     std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}) {
        FilterFixture f(bytes);
        QCOMPARE(f.rows(), 0);
        const QString said = "No K1205 message was found in filter.log.";
        QCOMPARE(f.status(), said);
        QCOMPARE(f.list->notice(), said);
    }
    // A log with messages has no such note.
    FilterFixture log;
    QTRY_COMPARE(log.rows(), 3);
    QVERIFY(log.list->notice().isEmpty());
}

void FilterBarTest::wrapNoteGoesWithTheNextChoice() {
    FilterFixture f;
    QTRY_COMPARE(f.rows(), 3);
    f.list->selectionModel()->setCurrentIndex(f.list->model()->index(2, 0),
                                              QItemSelectionModel::ClearAndSelect);
    child<QAction>(f.form, "Find")->trigger();
    auto* dialog = child<QDialog>(f.form, "FindDialog1");
    child<QLineEdit>(dialog, "FindText")->setText("SAPI    | 0");
    child<QPushButton>(dialog, "FindNextButton")->click();
    QVERIFY(f.status().startsWith("Passed the end of the log"));
    f.list->selectionModel()->setCurrentIndex(f.list->model()->index(1, 0),
                                              QItemSelectionModel::ClearAndSelect);
    QCOMPARE(f.status(), QString());
}

namespace {

std::string fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The numbers, from 1, of the messages the list shows, one a line as the command line prints
// them.
QString shownNumbers(const TFormLog& form) {
    QString numbers;
    for (std::size_t row = 0; row < form.messageFilter().count(); ++row) {
        numbers += QString::number(form.messageFilter().messageAt(row) + 1) + '\n';
    }
    return numbers;
}

QString cliFinds(const QStringList& options, const QString& query) {
    QProcess cli;
    cli.start(VELTRACE_CLI_PATH,
              QStringList{"find", "--query"} + options + QStringList{VELTRACE_SAMPLE_LOG, query});
    cli.waitForFinished(60000);
    return QString::fromLatin1(cli.readAllStandardOutput());
}

}  // namespace

void FilterBarTest::queriesKeepWhatTheCommandLineFinds() {
    FilterFixture f(fileText(VELTRACE_SAMPLE_LOG));
    QTRY_VERIFY(f.rows() > 60);
    const int all = f.rows();
    QVERIFY(child<QRadioButton>(f.form, "FilterQuery")->isChecked());  // a new user's mode
    const QString examples[] = {
        "msg:DISCONNECT \"cause 16\"",
        "tei:64 time:12:03..12:05 -msg:RR",
        "m3:\"RELEASE COMPLETE\" OR m3:RELEASE",
        "\"value 5, flag 1\"",
        "from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/",
        "msg:disconnect \"CAUSE 16\"",
    };
    for (const bool matchCase : {true, false}) {
        auto* option = child<QCheckBox>(f.form, "FilterMatchCase");
        if (option->isChecked() != matchCase) {
            option->click();
        }
        for (const QString& query : examples) {
            f.type(query);
            QTest::keyClick(f.text, Qt::Key_Return);
            const QString expected =
                cliFinds(matchCase ? QStringList{} : QStringList{"--ignore-case"}, query);
            QCOMPARE_NE(f.rows(), all);
            QVERIFY2(f.bar->queryError().isEmpty(), qPrintable(query));
            QCOMPARE(shownNumbers(*f.form), expected);
        }
    }
    // The caseless DISCONNECT is found only when case is ignored.
    QCOMPARE(f.rows(), 2);
}

void FilterBarTest::anInvalidQueryIsRedAndSaysWhere() {
    FilterFixture f;
    QTRY_COMPARE(f.rows(), 3);
    const QColor valid = QColor(0xd4, 0xf5, 0xd0);
    f.type("(msg:SETUP OR x");
    const QString error = "Invalid query: ')' expected at offset 15";
    QCOMPARE(f.bar->queryError(), error);
    QCOMPARE(f.text->toolTip(), error);
    QCOMPARE(f.status(), error);
    QCOMPARE(f.bar->queryErrorMarkedFrom(), 14);  // the fault is at the end: the last character
    const QColor invalid = f.text->palette().color(QPalette::Base);
    QCOMPARE_NE(invalid, valid);
    QVERIFY(invalid.red() > invalid.green());
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 3);
    QVERIFY(!f.form->messageFilter().active());
    QCOMPARE(f.status(), error);

    // Mended, the status bar no longer tells the fault, before and after Enter.
    f.text->setText("(msg:SETUP OR msg:ALERTING)");
    QVERIFY(f.bar->queryError().isEmpty());
    QCOMPARE(f.bar->queryErrorMarkedFrom(), -1);
    QCOMPARE(f.text->palette().color(QPalette::Base), valid);
    QCOMPARE(f.status(), QString());
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 2);
    QCOMPARE(f.status(), QString());

    // A fault within the text is marked from where it is; Escape takes its note back, and the
    // bar opened again tells it anew. marked is a term of the window's queries.
    const QString inside = "Invalid query: term expected after 'OR' at offset 13";
    f.type("msg:SETUP OR OR marked");
    QCOMPARE(f.bar->queryError(), inside);
    QCOMPARE(f.bar->queryErrorMarkedFrom(), 13);
    QCOMPARE(f.status(), inside);
    QTest::keyClick(f.text, Qt::Key_Escape);
    QTest::keyClick(f.list, Qt::Key_Escape);
    QCOMPARE(f.status(), QString());
    child<QAction>(f.form, "FilterMessages1")->trigger();
    QCOMPARE(f.status(), inside);
    f.text->setText("msg:SETUP OR marked");
    QCOMPARE(f.status(), QString());
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 1);

    // As plain text the same words are no query: nothing is red and nothing matches.
    child<QRadioButton>(f.form, "FilterPlainText")->click();
    f.text->setText("(msg:SETUP OR x");
    QVERIFY(f.bar->queryError().isEmpty());
    QCOMPARE_NE(f.text->palette().color(QPalette::Base), invalid);
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 0);
    // The mode chosen is the one the next window starts with.
    FilterBar next;
    QVERIFY(child<QRadioButton>(&next, "FilterPlainText")->isChecked());
}

void FilterBarTest::pastFiltersAreOfferedWithTheirMode() {
    FilterFixture f;
    QTRY_COMPARE(f.rows(), 3);
    f.type("alerting");
    QTest::keyClick(f.text, Qt::Key_Return);
    child<QRadioButton>(f.form, "FilterPlainText")->click();
    f.type("SAPI    | 0");
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 2);
    f.type("alerting");
    QTest::keyClick(f.text, Qt::Key_Return);

    // A bar of the next run offers each once, the newest first, and applies one in its mode.
    FilterBar next;
    auto* menu = child<QMenu>(&next, "FilterHistoryMenu");
    emit menu->aboutToShow();
    QStringList offered;
    for (const QAction* action : menu->actions()) {
        offered << action->text();
    }
    QCOMPARE(offered,
             (QStringList{"alerting\tPlain text", "SAPI    | 0\tPlain text", "alerting\tQuery"}));
    f.type("SAPI");
    auto* menuOfTheWindow = child<QMenu>(f.form, "FilterHistoryMenu");
    emit menuOfTheWindow->aboutToShow();
    menuOfTheWindow->actions().at(2)->trigger();
    QVERIFY(child<QRadioButton>(f.form, "FilterQuery")->isChecked());
    QCOMPARE(f.text->text(), QString("alerting"));
    QCOMPARE(f.rows(), 1);
    QVERIFY(!f.bar->showsUnappliedText());

    // Only the last twenty are kept.
    PatternHistory history("Filter/History");
    for (int k = 0; k < 25; ++k) {
        history.add({QString::number(k), "query"});
    }
    const PatternHistory reread("Filter/History");
    QCOMPARE(reread.entries().size(), PatternHistory::kKept);
    QCOMPARE(reread.entries().front().text, QString("24"));
    QCOMPARE(reread.entries().back().text, QString("5"));
}

void FilterBarTest::theQuestionMarkExplainsTheLanguage() {
    FilterFixture f;
    child<QAction>(f.form, "FilterMessages1")->trigger();
    child<QToolButton>(f.form, "FilterQueryHelp")->click();
    QCOMPARE(f.answerer.boxes().size(), std::size_t{1});
    const ShownBox& page = f.answerer.boxes().front();
    QCOMPARE(page.title, QString("Query language"));
    for (const char* example :
         {"msg:DISCONNECT \"cause 16\"", "tei:64 time:12:03..12:05 -msg:RR",
          "m3:\"RELEASE COMPLETE\",RELEASE", "\"value 5, flag 1\"",
          "from:TE (msg:SETUP || msg:CONNECT) && !/^ *Digits/", "m3:SETUP,CONNECT   tei:0,127",
          "tei:64..127   tei:>64   tei:>=64   tei:<64   tei:<=63   tei:64..",
          "#5   #10..20   #10..   #..20", "marked"}) {
        QVERIFY2(page.text.contains(QString("\n  ") + example), example);
        // Each example is a valid query.
        f.text->setText(example);
        QVERIFY2(f.bar->queryError().isEmpty(), example);
    }
}

void FilterBarTest::theKeyboardLeavesTheBarAndReachesTheHistory() {
    FilterFixture f;
    QTRY_COMPARE(f.rows(), 3);
    f.type("from:NT");
    QTest::keyClick(f.text, Qt::Key_Return);
    QCOMPARE(f.rows(), 2);
    // After Enter one key gives the keyboard back to the list, and the menu says which.
    QTest::keyClick(f.text, Qt::Key_F6);
    QVERIFY(f.list->hasFocus());
    QVERIFY(
        child<QMenu>(f.form, "mnuFind")->actions().contains(child<QAction>(f.form, "BackToList")));
    QCOMPARE(child<QAction>(f.form, "BackToList")->shortcut(), QKeySequence(Qt::Key_F6));

    // Escape leaves the field with what was typed in it; only a second one clears the filter.
    f.text->setFocus();
    f.text->setText("from:NT msg:ALERTING");
    QTest::keyClick(f.text, Qt::Key_Escape);
    QVERIFY(f.list->hasFocus());
    QVERIFY(f.bar->isVisible());
    QCOMPARE(f.text->text(), QString("from:NT msg:ALERTING"));
    QCOMPARE(f.rows(), 2);
    QTest::keyClick(f.list, Qt::Key_Escape);
    QCOMPARE(f.rows(), 3);
    QVERIFY(!f.bar->isVisible());

    // Whether a key in a field pops up the history of that field.
    auto opensHistory = [](QLineEdit* field, Qt::KeyboardModifiers modifiers, const QString& menu) {
        bool opened = false;
        QTimer::singleShot(0, [&opened, &menu] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = popup->objectName() == menu;
                popup->close();
            }
        });
        QTest::keyClick(field, Qt::Key_Down, modifiers);
        QApplication::processEvents();
        return opened;
    };
    // Down opens it where it has nothing else to do: in an empty field or one that shows the
    // filter applied; Alt+Down opens it always.
    const struct {
        const char* text;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } keys[] = {
        {"", Qt::NoModifier, true},
        {"from:NT", Qt::NoModifier, true},
        {"from:NT msg:SETUP", Qt::NoModifier, false},
        {"from:NT msg:SETUP", Qt::AltModifier, true},
    };
    f.type("from:NT");
    QTest::keyClick(f.text, Qt::Key_Return);
    for (const auto& key : keys) {
        f.text->setText(key.text);
        QCOMPARE(opensHistory(f.text, key.modifiers, "FilterHistoryMenu"), key.opens);
    }
    child<QAction>(f.form, "Find")->trigger();
    auto* find = child<QLineEdit>(child<QDialog>(f.form, "FindDialog1"), "FindText");
    find->setText("SETUP");
    QVERIFY(opensHistory(find, Qt::AltModifier, "FindHistoryMenu"));
}

QTEST_MAIN(FilterBarTest)
#include "filter_bar_test.moc"
