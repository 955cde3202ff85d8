// Marks and the time reference through the main window: the keys, the list's mark, the
// `marked` query term, the kept marks across runs, and the time deltas.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>

#include "app/message_list_model.h"
#include "app/message_list_view.h"
#include "app_test_support.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"
#include "gui/mark_colour.h"
#include "overview/overview_strip.h"
#include "tests/about/scoped_env.h"

using namespace veltrace::testing;

namespace {

// Messages at the given times, each an I frame with a Q.931 message.
std::string timedLog(const std::vector<std::string>& times, const std::string& header = {}) {
    std::vector<TestMessage> messages;
    for (const std::string& time : times) {
        messages.push_back({" " + time + "  TE  64  0  1  LAPD  I  Q.931  SETUP  x",
                            {"Q.931     DSS1 call control (=ETS 300 102)"}});
    }
    std::string text = logText(messages);
    return header.empty() ? text : header + text.substr(text.find('\n') + 1);
}

const std::vector<std::string> kSixTimes = {"12:00:00.000", "12:00:01.000", "12:00:02.000",
                                            "12:00:03.000", "12:00:04.000", "12:00:05.000"};

struct MarksFixture {
    explicit MarksFixture(const std::string& text = timedLog(kSixTimes)) { start(text); }

    void start(const std::string& text) {
        windows.reset();
        path = fixture.writeLog("marks.log", text);
        restart();
    }
    // A new run of the program on the same file, as it is now.
    void restart() {
        windows.reset();
        windows = fixture.start({path});
        form = windows->formLog.get();
        form->setProgressDelay(std::chrono::hours(1));
        list = child<MessageListView>(form, "ListBox1");
        QTRY_VERIFY(list->model()->rowCount() > 0);
    }
    void select(int row) {
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
    }
    int selectedRow() const {
        const auto rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(list, static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    void markRows(std::initializer_list<int> rows) {
        for (const int row : rows) {
            select(row);
            key(Qt::Key_M, Qt::ControlModifier);
        }
    }
    std::vector<int> markedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data(MessageListModel::kMarkedRole).toBool()) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    QString rowText(int row) const { return list->model()->index(row, 0).data().toString(); }
    QString status() const { return child<QStatusBar>(form, "StatusBar")->currentMessage(); }
    QString delta() const { return child<QLabel>(form, "TimeDelta")->text(); }
    void filter(const QString& query) { filterAsTheUser(form, query, "FilterQuery"); }

    QTemporaryDir dataHome;
    ScopedEnv dataHomeEnv{"XDG_DATA_HOME", dataHome.path().toLocal8Bit()};
    AppFixture fixture;
    ModalAnswerer answerer;
    QString path;
    std::unique_ptr<Windows> windows;
    TFormLog* form = nullptr;
    MessageListView* list = nullptr;
};

}  // namespace

class MarksTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QSettings().clear(); }
    void keysMarkAndGoFromMarkToMark();
    void marksShowInTheirColumnAndTheStatusBar();
    void clearMarksTakesThemAllOff();
    void markedIsAQueryTermOfFilterAndFind();
    void marksAreKeptAcrossRunsAndGrowthButNotForAnotherFile();
    void deltasInStatusBarAndColumn();
    void deltasFollowTheLogsTimeLineAsItGrows();
};

void MarksTest::keysMarkAndGoFromMarkToMark() {
    MarksFixture f;
    f.markRows({1, 4});
    QCOMPARE(f.markedRows(), (std::vector<int>{1, 4}));
    // The mark leaves every column where it was.
    QCOMPARE(f.rowText(1).size(), static_cast<int>(veltrace::kRowWidth));

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int row;
        bool wrapped;
    } steps[] = {
        {Qt::Key_F2, {}, 4, false},
        {Qt::Key_F2, {}, 1, true},
        {Qt::Key_F2, Qt::ShiftModifier, 4, true},
        {Qt::Key_F2, Qt::ShiftModifier, 1, false},
    };
    f.select(2);
    for (const auto& step : steps) {
        f.key(step.key, step.modifiers);
        QCOMPARE(f.selectedRow(), step.row);
        QCOMPARE(f.status().startsWith("Passed the"), step.wrapped);
    }
    // A second Ctrl+M takes the mark off.
    f.select(4);
    f.key(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(f.markedRows(), (std::vector<int>{1}));
    auto* strip = child<OverviewStrip>(f.form, "Overview");
    QCOMPARE(strip->markedRows(), (std::vector<std::size_t>{1}));

    // The flow draws the mark at the left of the marked message's row, and only there.
    child<QAction>(f.form, "showFlow")->trigger();
    auto* flow = child<TFormFlow>(f.form, "FormFlow");
    QVERIFY(QTest::qWaitForWindowExposed(flow));
    auto* chart = flow->chart();
    const QImage picture = chart->viewport()->grab().toImage();
    for (const std::size_t row : {0, 1, 2, 4}) {
        const QColor colour = picture.pixelColor(2, chart->rowRect(row).center().y());
        QCOMPARE(colour == veltrace::kMarkColour, row == 1);
    }
}

void MarksTest::marksShowInTheirColumnAndTheStatusBar() {
    MarksFixture f;
    f.markRows({1});
    QCOMPARE(f.status(), QString("Message 2 marked"));
    f.select(3);
    f.key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    // The marked row is selected: its mark shows all the same, beside the selection.
    f.select(1);
    QWidget* column = f.list->markColumn();
    const QImage picture = column->grab().toImage();
    const QColor background = column->palette().color(QPalette::Base);
    for (int row = 0; row < 5; ++row) {
        const int middle = f.list->visualRect(f.list->model()->index(row, 0)).center().y();
        QCOMPARE(picture.pixelColor(6, middle) == veltrace::kMarkColour, row == 1);
        QCOMPARE(picture.pixelColor(12, middle) != background, row == 3);
    }
    // The rows start right of the column.
    QCOMPARE(f.list->viewport()->geometry().left(), column->geometry().right() + 1);

    f.key(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(f.status(), QString("Message 2 unmarked"));

    // A mark that the filter takes out of the list does not vanish without a word.
    f.filter("-marked");
    QTRY_COMPARE(f.list->model()->rowCount(), 6);
    f.select(2);
    f.key(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(f.list->model()->rowCount(), 5);
    QCOMPARE(f.status(), QString("Message 3 marked; the filter hides it now"));
    // With nothing in the list there is nothing to mark, and the status bar says why.
    f.filter("msg:NOSUCH");
    QTRY_COMPARE(f.list->model()->rowCount(), 0);
    f.key(Qt::Key_M, Qt::ControlModifier);
    QVERIFY2(f.status().contains("the filter hides it"), qPrintable(f.status()));
}

void MarksTest::clearMarksTakesThemAllOff() {
    MarksFixture f;
    auto* clear = child<QAction>(f.form, "ClearMarks");
    QVERIFY(!clear->isEnabled());
    f.markRows({0, 3});
    QVERIFY(clear->isEnabled());
    clear->trigger();
    QApplication::processEvents();
    QVERIFY(f.markedRows().empty());
    QVERIFY(!clear->isEnabled());
    f.key(Qt::Key_F2);
    QCOMPARE(f.status(), QString("No message is marked."));
}

void MarksTest::markedIsAQueryTermOfFilterAndFind() {
    MarksFixture f;
    f.markRows({1, 3, 5});
    f.filter("marked");
    QCOMPARE(f.list->model()->rowCount(), 3);
    // Taking a mark off a shown message filters it out at once.
    f.select(1);
    f.key(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(f.list->model()->rowCount(), 2);
    QCOMPARE(f.rowText(1).left(13).trimmed(), QString("12:00:05.000"));

    f.filter("NOT marked");
    QCOMPARE(f.list->model()->rowCount(), 4);
    f.key(Qt::Key_F2);
    QCOMPARE(f.status(), QString("No marked message is shown."));

    // Find takes the same term.
    f.filter("");
    f.select(0);
    child<QAction>(f.form, "Find")->trigger();
    auto* dialog = child<QDialog>(f.form, "FindDialog1");
    child<QLineEdit>(dialog, "FindText")->setText("marked");
    child<QCheckBox>(dialog, "Query")->setChecked(true);
    child<QPushButton>(dialog, "FindNextButton")->click();
    QApplication::processEvents();
    QCOMPARE(f.selectedRow(), 1);
    child<QPushButton>(dialog, "FindNextButton")->click();
    QApplication::processEvents();
    QCOMPARE(f.selectedRow(), 5);
}

void MarksTest::marksAreKeptAcrossRunsAndGrowthButNotForAnotherFile() {
    MarksFixture f;
    f.markRows({2, 4});
    f.restart();
    QCOMPARE(f.markedRows(), (std::vector<int>{2, 4}));

    // The log grew: its marks stay, and a mark on a new message is kept too.
    std::vector<std::string> more = kSixTimes;
    more.push_back("12:00:06.000");
    more.push_back("12:00:07.000");
    f.fixture.writeLog("marks.log", timedLog(more));
    f.restart();
    QCOMPARE(f.list->model()->rowCount(), 8);
    QCOMPARE(f.markedRows(), (std::vector<int>{2, 4}));
    f.markRows({7});
    f.restart();
    QCOMPARE(f.markedRows(), (std::vector<int>{2, 4, 7}));

    // Another file at the same path starts without marks.
    f.fixture.writeLog("marks.log", timedLog(more, "K1205 another test log\n"));
    f.restart();
    QVERIFY(f.markedRows().empty());
}

void MarksTest::deltasInStatusBarAndColumn() {
    // Past midnight the clock counts on; the third message has no time.
    MarksFixture f(timedLog({"23:59:59.900", "23:59:59.939", "Frame", "00:00:03.565"}));
    const QString prev = QString::fromUtf8("Δ prev ");
    const QString ref = QString::fromUtf8("Δ ref ");
    f.select(0);
    QCOMPARE(f.delta(), QString());
    f.select(1);
    QCOMPARE(f.delta(), prev + "0.039 s");
    f.select(3);
    QCOMPARE(f.delta(), QString());  // the previous message has no time

    f.select(1);
    f.key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    f.select(3);
    QCOMPARE(f.delta(), ref + "3.626 s");
    f.select(0);
    QCOMPARE(f.delta(), ref + "-0.039 s");

    auto* column = child<QAction>(f.form, "ShowTimeDelta");
    QVERIFY(!column->isChecked());
    QCOMPARE(f.rowText(0).size(), static_cast<int>(veltrace::kRowWidth));
    column->trigger();
    auto deltaColumn = [&f](int row) {
        return f.rowText(row).mid(static_cast<int>(veltrace::kRowWidth)).trimmed();
    };
    // With the reference the column counts from it; without, from the previous shown row.
    const struct {
        int row;
        const char* withReference;
        const char* withoutReference;
    } rows[] = {{0, "-0.039", ""}, {1, "ref", "0.039"}, {2, "", ""}, {3, "3.626", ""}};
    // The heading says which.
    auto heading = [&f] { return child<QLabel>(f.form, "Label1")->text(); };
    QVERIFY2(heading().endsWith(QString::fromUtf8(" Δ ref s")), qPrintable(heading()));
    for (const auto& row : rows) {
        QCOMPARE(deltaColumn(row.row), QString(row.withReference));
    }
    f.select(1);
    f.key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);  // the same message: no reference
    QVERIFY2(heading().endsWith(QString::fromUtf8(" Δ prev s")), qPrintable(heading()));
    for (const auto& row : rows) {
        QCOMPARE(deltaColumn(row.row), QString(row.withoutReference));
    }
    f.select(1);
    QCOMPARE(f.delta(), prev + "0.039 s");

    // The column is remembered.
    f.restart();
    QVERIFY(child<QAction>(f.form, "ShowTimeDelta")->isChecked());
    QCOMPARE(deltaColumn(1), QString("0.039"));

    // Filtered, the previous row is the previous one shown, not the log's previous message
    // (which has no time here).
    f.filter("#1 OR #4");
    QTRY_COMPARE(f.list->model()->rowCount(), 2);
    f.select(1);
    QCOMPARE(f.delta(), prev + "3.665 s");
    QCOMPARE(deltaColumn(1), QString("3.665"));
}

void MarksTest::deltasFollowTheLogsTimeLineAsItGrows() {
    // A time more than 12 hours earlier than the one before starts a day; a little earlier stays
    // on its day.
    const std::vector<std::string> times = {"12:00:00.000", "23:59:00.000", "11:58:59.000",
                                            "12:00:00.000", "11:59:59.500"};
    const std::string before = timedLog({times[0], times[1]});
    MarksFixture f(before);
    f.select(0);
    f.key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QFile file(f.path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(QByteArray::fromStdString(timedLog(times).substr(before.size())));
    file.close();
    QTRY_COMPARE(f.list->model()->rowCount(), 5);

    const struct {
        int row;
        const char* delta;
    } rows[] = {
        {2, "Δ prev 43199.000 s · Δ ref 86339.000 s"},
        {3, "Δ prev 61.000 s · Δ ref 1d 0.000 s"},
        {4, "Δ prev -0.500 s · Δ ref 86399.500 s"},
    };
    for (const auto& row : rows) {
        f.select(row.row);
        QCOMPARE(f.delta(), QString::fromUtf8(row.delta));
    }

    // In a filtered list the previous row is the previous one shown.
    f.filter("#1..2 OR #5");
    QTRY_COMPARE(f.list->model()->rowCount(), 3);
    f.select(2);
    QCOMPARE(f.delta(), QString::fromUtf8("Δ prev 43259.500 s · Δ ref 86399.500 s"));
}

QTEST_MAIN(MarksTest)
#include "marks_test.moc"
