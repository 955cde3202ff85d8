/*
 * Qt Test suite for the log viewer's message flow window. It covers where the action sits, how the
 * chart mirrors the list's messages, and how selection links the two both ways. It also covers
 * hiding layer 2, the list's filter, export scope and the text, SVG and PNG exports, matching the
 * command line's output, stopped and cancelled exports, and the save dialog's starting folder.
 * FlowWindow finds the log form's widgets by object name and drives them with simulated clicks and
 * keys, each followed by processEvents so the signal-driven updates land before the checks.
 * callMessages builds synthetic logs, and svgLanes and laneNames turn SVG documents and lane sets
 * into name lists that can be compared.
 */
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <fstream>

#include "flow/flow_chart_view.h"
#include "flow/flow_export.h"
#include "flow/form_flow.h"
#include "flow/svg_flow_painter.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "gui/save_folder.h"
#include "log/index/log_index.h"
#include "tests/app/app_test_support.h"
#include "tests/core/cli_run.h"

using namespace veltrace::testing;

namespace {

// Messages of a call: odd ones of layer 2 only, from the terminal and the network in turn.
std::vector<TestMessage> callMessages(int count) {
    std::vector<TestMessage> messages;
    for (int i = 0; i < count; ++i) {
        // Seconds cycle 10..59 every 50 messages and the fraction 100..999 every 900. For example,
        // i=3 gives " 12:00:13.103", so for i below 10 every time starts with "12:00:1", which the
        // filter tests rely on.
        const std::string time =
            " 12:00:" + std::to_string(10 + i % 50) + "." + std::to_string(100 + i % 900);
        const std::string from = i % 2 == 0 ? "TE" : "NT";
        // The index suffix makes every message's text unique, so exported lines and SVG texts can
        // be traced back to their message number.
        const std::string words = i % 2 == 0 ? "LAPD  I  Q.931  SETUP" + std::to_string(i)
                                             : "LAPD  RR" + std::to_string(i);
        // The second member holds the detail lines, which the top pane shows for the selected
        // message, e.g. "LAPD      frame 6".
        messages.push_back({time + "  " + from + "  64  0  1  " + words + "  x",
                            {"LAPD      frame " + std::to_string(i)}});
    }
    return messages;
}

// Handle on the log form's list, detail pane, flow window and chart, with the user gestures the
// tests replay on them.
class FlowWindow {
public:
    // Every widget is looked up by object name at construction, so the flow window must already
    // exist on the form, though it need not be shown yet.
    explicit FlowWindow(TFormLog* form)
        : formLog(form),
          list(child<QListView>(form, "ListBox1")),
          top(child<QPlainTextEdit>(form, "RichEdit1")),
          flow(child<TFormFlow>(form, "FormFlow")),
          chart(flow->chart()) {}

    // Triggering the action mimics the menu or shortcut, and processing events lets the window
    // show and lay out before the chart is read.
    void open() {
        child<QAction>(formLog, "showFlow")->trigger();
        QApplication::processEvents();
    }
    // Returns -1 for no selection and also for several selected rows, so a test never silently
    // takes the first of many.
    int selectedRow() const {
        const auto rows = list->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Clicks the centre of the row's rectangle, so the click falls on that row of the chart, not
    // between two rows.
    void clickChartRow(std::size_t row) {
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->rowRect(row).center());
        QApplication::processEvents();
    }
    // Sets the list's filter as the user does, in the filter bar.
    void filterList(const QString& text) { filterAsTheUser(formLog, text); }
    void clearFilter() {
        // Escape leaves the bar; a second one, in the list, clears the filter.
        QTest::keyClick(child<QLineEdit>(formLog, "FilterText"), Qt::Key_Escape);
        QTest::keyClick(child<QWidget>(formLog, "ListBox1"), Qt::Key_Escape);
        QApplication::processEvents();
    }
    // The messages of the chart's rows, and those of the list's rows.
    std::vector<std::size_t> chartMessages() const {
        // Maps each chart row through the chart's row source to its message number, so comparisons
        // are by message rather than by row position.
        const veltrace::FlowRowSource* rows = flow->chartRows();
        std::vector<std::size_t> messages;
        for (std::size_t row = 0; row < rows->rowCount(); ++row) {
            messages.push_back(rows->messageAt(row));
        }
        return messages;
    }
    std::vector<std::size_t> listMessages() const {
        const MessageFilter& filter = formLog->messageFilter();
        std::vector<std::size_t> messages;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            // Each list row goes through the form's message filter, so under a filter this yields
            // the original message numbers, comparable with chartMessages.
            messages.push_back(filter.messageAt(static_cast<std::size_t>(row)));
        }
        return messages;
    }
    void selectInList(int row) {
        // The click needs the row's on-screen rectangle, so callers scroll a far row into view
        // first.
        const QRect place = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QApplication::processEvents();
    }

    TFormLog* formLog;
    QListView* list;
    QPlainTextEdit* top;
    TFormFlow* flow;
    FlowChartView* chart;
};

// The lanes of an SVG document, left to right.
QStringList svgLanes(const QString& svg) {
    QXmlStreamReader reader(svg);
    QStringList lanes;
    // Only group elements with class "lane" count; their data-name values are collected in
    // document order, which is left to right.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"g" &&
            reader.attributes().value("class") == u"lane") {
            lanes << reader.attributes().value("data-name").toString();
        }
    }
    return lanes;
}

QStringList laneNames(const veltrace::LaneSet& lanes) {
    QStringList names;
    for (const veltrace::FlowLane& lane : lanes.lanes()) {
        // Lane names are Latin-1 bytes, converted here so they compare with names read from the
        // SVG.
        names << veltrace::fromLatin1(lane.name);
    }
    return names;
}

// Exports are read back as UTF-8, which keeps characters such as the arrow in text exports intact.
QString readText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Each private slot is one test case, run in declaration order by QTEST_MAIN below.
class FlowWindowTest : public QObject {
    Q_OBJECT
private slots:
    void actionSitsInOptionsMenuAndToolBar();
    void chartShowsTheListsMessagesAsArrows();
    void clickAndKeysSelectTheMessageInTheList();
    void listSelectionScrollsTheChartAndMarksTheArrow();
    void hidingLayer2LeavesTheLayer3Ladder();
    void filteredRowsAreShownLinkedAndExported();
    void theListsFilterNarrowsTheChartUntilItIsCleared();
    void longUnfilteredChartExportsThePageAroundTheSelection();
    void svgOfTheLayoutIsValidXml();
    void commandLineDrawsThePictureTheWindowShows();
    void stoppedExportLeavesNoFileUnderTheName();
    void saveDialogStartsInTheLastSaveFolderOrTheLogsOrHome();
    void longExportIsCancelledOrStoppedByANewLogWithoutAFile();
};

void FlowWindowTest::actionSitsInOptionsMenuAndToolBar() {
    AppFixture fixture;
    auto windows = fixture.start();
    // The toolbar button and the menu item are checked against this single action, which alone
    // carries the shortcut.
    auto* showFlow = child<QAction>(windows->formLog.get(), "showFlow");
    QCOMPARE(showFlow->text(), QString("Message flow"));
    QCOMPARE(showFlow->shortcut(), QKeySequence("Ctrl+L"));
    QVERIFY(!showFlow->icon().isNull());
    auto* item = child<QAction>(windows->formLog.get(), "Flow1");
    // The menu item names the shortcut; the action alone answers to it.
    QCOMPARE(item->text(), QString("Message &flow\tCtrl+L"));
    QVERIFY(item->shortcut().isEmpty());
    QCOMPARE(item->parent()->objectName(), QString("mnuOptions"));
    QVERIFY(qobject_cast<QMenu*>(item->parent())->actions().contains(item));
    auto* button = child<QToolButton>(windows->formLog.get(), "ToolButton15");
    QCOMPARE(button->defaultAction(), showFlow);

    // The flow window starts hidden and, once shown, stays non-modal so the list remains usable
    // beside it.
    auto* flow = child<TFormFlow>(windows->formLog.get(), "FormFlow");
    QVERIFY(!flow->isVisible());
    showFlow->trigger();
    QApplication::processEvents();
    QVERIFY(flow->isVisible());
    QVERIFY(!flow->isModal());
    QCOMPARE(flow->windowTitle(), QString("Message flow"));
}

void FlowWindowTest::chartShowsTheListsMessagesAsArrows() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    view.open();
    // With no log open the chart has no rows.
    QCOMPARE(view.flow->chartRows()->rowCount(), 0u);
    windows->formLog->OpenFile(fixture.writeLog("call.log", logText(layeredMessages())));
    QApplication::processEvents();
    // Three messages give three rows, and the lanes appear in the order their speakers are first
    // met: TE, then NT.
    QCOMPARE(view.flow->chartRows()->rowCount(), 3u);
    QCOMPARE(view.flow->lanes().lanes().size(), 2u);
    QCOMPARE(QString::fromStdString(view.flow->lanes().lanes()[0].name), QString("TE"));
    QCOMPARE(QString::fromStdString(view.flow->lanes().lanes()[1].name), QString("NT"));
    // Opening selects the first message, which the chart marks.
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(0));

    // The chart paints the arrow of a layer 2 message in its grey between the two lanes.
    const QImage shot = view.chart->viewport()->grab().toImage();
    const QRect row = view.chart->rowRect(1);
    // The x midway between the centres of lanes 0 and 1, where a horizontal arrow between them
    // must pass.
    const int middle =
        static_cast<int>((view.chart->geometry().laneX(0) + view.chart->geometry().laneX(1)) / 2);
    bool arrowSeen = false;
    // Scans that column from 16 pixels below the row's top to its bottom; one pixel of the exact
    // grey is enough.
    for (int y = row.top() + 16; y <= row.bottom(); ++y) {
        arrowSeen = arrowSeen || shot.pixelColor(middle, y) == QColor(0x78, 0x78, 0x78);
    }
    QVERIFY(arrowSeen);
}

void FlowWindowTest::clickAndKeysSelectTheMessageInTheList() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    // The log is opened before the window is shown, so the chart must build from an already loaded
    // log.
    windows->formLog->OpenFile(fixture.writeLog("call.log", logText(layeredMessages())));
    view.open();

    view.clickChartRow(2);
    QCOMPARE(view.selectedRow(), 2);
    // Clicking a chart row selects the list row and fills the top pane with that message's
    // details.
    QCOMPARE(view.top->toPlainText(),
             QString("LAPD      Q.921 data link (=command)\n  SAPI    | 1"));
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(2));

    QTest::keyClick(view.chart, Qt::Key_Up);
    QApplication::processEvents();
    QCOMPARE(view.selectedRow(), 1);
    QCOMPARE(view.top->toPlainText(),
             QString("LAPD      Q.921 data link (=response)\n  SAPI    | 0"));
    // From row 1, two Down keys reach row 2 and stop there, since the log has only three rows.
    QTest::keyClick(view.chart, Qt::Key_Down);
    QTest::keyClick(view.chart, Qt::Key_Down);
    QApplication::processEvents();
    QCOMPARE(view.selectedRow(), 2);
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(2));
}

void FlowWindowTest::listSelectionScrollsTheChartAndMarksTheArrow() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    // Four hundred messages make the chart scroll, so following the list's selection can be seen.
    windows->formLog->OpenFile(fixture.writeLog("long.log", logText(callMessages(400))));
    view.open();
    view.list->scrollTo(view.list->model()->index(300, 0));
    view.selectInList(300);
    QCOMPARE(view.selectedRow(), 300);
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(300));
    // Row 300 must lie in the visible page, that is firstVisibleRow <= 300 < firstVisibleRow +
    // pageRows.
    QVERIFY(view.chart->firstVisibleRow() <= 300);
    QVERIFY(view.chart->firstVisibleRow() + view.chart->pageRows() > 300);

    // The end of the chart is one key away, and the list follows.
    QTest::keyClick(view.chart, Qt::Key_End);
    QApplication::processEvents();
    // End lands on the last of the 400 messages, and the chart is scrolled to its bottom.
    QCOMPARE(view.selectedRow(), 399);
    QCOMPARE(view.chart->verticalScrollBar()->value(), view.chart->verticalScrollBar()->maximum());
}

void FlowWindowTest::hidingLayer2LeavesTheLayer3Ladder() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    // Six messages: the even ones, 0, 2 and 4, are layer 3, so hiding layer 2 leaves three rows.
    windows->formLog->OpenFile(fixture.writeLog("call.log", logText(callMessages(6))));
    view.open();
    child<QAction>(view.flow, "mnuHideLayer2")->setChecked(true);
    QApplication::processEvents();
    const veltrace::FlowRowSource* rows = view.flow->chartRows();
    QCOMPARE(rows->rowCount(), 3u);
    QCOMPARE(rows->messageAt(1), 2u);

    view.clickChartRow(2);
    // Chart row 2 is message 4, which is list row 4 because the list is unfiltered.
    QCOMPARE(view.selectedRow(), 4);
    // A layer 2 message chosen in the list: the chart marks none of its arrows.
    view.selectInList(3);
    QCOMPARE(view.chart->currentRow(), std::nullopt);
}

void FlowWindowTest::filteredRowsAreShownLinkedAndExported() {
    // A filter's rows: messages 1, 4 and 6 of the list.
    veltrace::MessageSubsetSource filtered({1, 4, 6});
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    windows->formLog->OpenFile(fixture.writeLog("call.log", logText(callMessages(8))));
    view.open();
    // Keeps the same log but gives the chart only the subset's rows.
    view.flow->setRows(view.flow->log(), &filtered);
    QApplication::processEvents();
    QCOMPARE(view.flow->chartRows()->rowCount(), 3u);

    view.clickChartRow(1);
    // Chart row 1 is message 4, and list row 6, message 6, is chart row 2.
    QCOMPARE(view.selectedRow(), 4);
    view.selectInList(6);
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(2));

    // Without a selection-centred page the scope is the rows [0, 3), the end being exclusive, i.e.
    // all three rows shown.
    const TFormFlow::ExportScope scope = view.flow->exportScope(false);
    QCOMPARE(scope.first, 0u);
    QCOMPARE(scope.last, 3u);
    QCOMPARE(scope.description, QString("all 3 messages shown"));

    const QString text = fixture.programFolder() + "flow.txt";
    view.flow->saveText(text);
    // One line per row, holding the time, the sender, an arrow to the other lane, and the words
    // with runs of spaces collapsed. Message 1 (i=1) gives 12:00:11.101 from NT.
    QCOMPARE(readText(text),
             QString::fromUtf8("12:00:11.101   NT \u2192 TE  LAPD RR1\n"
                               "12:00:14.104   TE \u2192 NT  LAPD I Q.931 SETUP4\n"
                               "12:00:16.106   TE \u2192 NT  LAPD I Q.931 SETUP6\n"));

    const QString svg = fixture.programFolder() + "flow.svg";
    view.flow->saveSvg(svg);
    QXmlStreamReader reader(readText(svg));
    QStringList texts;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"text") {
            texts << reader.readElementText();
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY(texts.contains("LAPD I Q.931 SETUP4"));
    QVERIFY(texts.contains("LAPD RR1"));
    // Message 3 is not in the subset, so its text must not reach the document.
    QVERIFY(!texts.contains("LAPD RR3"));
    QVERIFY(texts.contains("TE") && texts.contains("NT"));

    const QString png = fixture.programFolder() + "flow.png";
    view.flow->savePng(png);
    const QImage picture(png);
    const veltrace::FlowGeometry& geometry = view.chart->geometry();
    // The picture is as tall as three rows plus half a row, and as wide as geometry.width(2)
    // gives.
    QCOMPARE(picture.height(), qRound(geometry.rowTop(3) + geometry.rowHeight / 2));
    QCOMPARE(picture.width(), qRound(geometry.width(2)));
}

void FlowWindowTest::theListsFilterNarrowsTheChartUntilItIsCleared() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    windows->formLog->OpenFile(fixture.writeLog("calls.log", logText(callMessages(12))));
    view.open();
    const auto* position = child<QLabel>(view.formLog, "MessagePosition");

    // Only the messages of the seconds 10 to 19 are kept: the first ten.
    view.filterList("12:00:1");
    QCOMPARE(view.list->model()->rowCount(), 10);
    QCOMPARE(view.chartMessages(), view.listMessages());
    // Messages 0 to 9 have seconds 10 to 19; messages 10 and 11 have 20 and 21 and are dropped.
    QCOMPARE(view.chartMessages(), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Every second message of the list: the chart's row is not the list's, nor its number.
    view.filterList("SETUP");
    const std::vector<std::size_t> setups{0, 2, 4, 6, 8, 10};
    QCOMPARE(view.listMessages(), setups);
    QCOMPARE(view.chartMessages(), setups);
    view.clickChartRow(3);
    // Chart row 3 is message 6, the fourth SETUP, which is also list row 3. The position label
    // counts from one, hence "message 7".
    QCOMPARE(view.selectedRow(), 3);
    QCOMPARE(position->text(), QString("message 7 of 12, 6 shown"));
    QCOMPARE(view.top->toPlainText(), QString("LAPD      frame 6"));
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(3));
    view.selectInList(5);
    // List row 5 is message 10, the sixth SETUP, so the chart marks its row 5.
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(5));

    // Layer 2 hidden over the filtered list: the ladder of the kept layer 3 messages.
    view.filterList("12:00:1");
    child<QAction>(view.flow, "mnuHideLayer2")->setChecked(true);
    QApplication::processEvents();
    // Of the ten kept messages, only the even ones are layer 3.
    QCOMPARE(view.chartMessages(), (std::vector<std::size_t>{0, 2, 4, 6, 8}));
    view.clickChartRow(4);
    // Chart row 4 is message 8, which is list row 8 under the time filter.
    QCOMPARE(view.selectedRow(), 8);
    QCOMPARE(position->text(), QString("message 9 of 12, 10 shown"));
    // Layer 2 is shown again before the filter is cleared, so all twelve messages come back as
    // rows.
    child<QAction>(view.flow, "mnuHideLayer2")->setChecked(false);
    QApplication::processEvents();

    // Cleared: every message is back in the chart, and the chosen one stays marked.
    view.clearFilter();
    QVERIFY(!view.formLog->messageFilter().active());
    QCOMPARE(view.flow->chartRows()->rowCount(), 12u);
    QCOMPARE(view.chartMessages(), view.listMessages());
    // Message 8 stays selected, and unfiltered it is list row 8 and chart row 8.
    QCOMPARE(view.selectedRow(), 8);
    QCOMPARE(view.chart->currentRow(), std::optional<std::size_t>(8));
}

void FlowWindowTest::longUnfilteredChartExportsThePageAroundTheSelection() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    windows->formLog->OpenFile(fixture.writeLog("long.log", logText(callMessages(2500))));
    view.open();
    // Unfiltered and long, the plain scope is capped at 2000 rows from the start: [0, 2000).
    QCOMPARE(view.flow->exportScope(false).last, 2000u);
    view.list->scrollTo(view.list->model()->index(2400, 0));
    view.selectInList(2400);
    // Around selected row 2400, a 2000-row page would run past the end, so it ends at 2500 and
    // starts at 500; the description counts rows from one.
    const TFormFlow::ExportScope scope = view.flow->exportScope(true);
    QCOMPARE(scope.first, 500u);
    QCOMPARE(scope.last, 2500u);
    QCOMPARE(scope.description,
             QString("the 2000 messages around the selected one, rows 501 to 2500 of 2500"));
    const QString text = fixture.programFolder() + "page.txt";
    view.flow->saveText(text);
    // One line per exported message, so the page gives exactly 2000 lines.
    QCOMPARE(readText(text).count('\n'), 2000);
    QVERIFY(readText(text).startsWith("12:00:"));
}

void FlowWindowTest::svgOfTheLayoutIsValidXml() {
    AppFixture fixture;
    // Lane names with < and >, text with &, quotes and a Latin-1 byte check that the SVG escapes
    // and encodes them.
    const QString path = fixture.writeLog(
        "odd.log", logText({{" 1  T<E  64  0  1  LAPD  I  Q&931  \"SETUP\"  caf\xe9  x", {}},
                            {" 2  N>T  64  0  1  LAPD  RR  x", {}}}));
    // Builds the document straight from the library, without the windows.
    const veltrace::LogIndex log = veltrace::LogIndex::load(veltrace::toFilePath(path));
    const veltrace::AllMessagesSource rows(&log);
    const veltrace::FlowStretch stretch{log, rows, 0, rows.rowCount()};
    veltrace::LaneSet lanes;
    veltrace::learnFlowLanes(stretch, lanes);
    char* text = nullptr;
    std::size_t size = 0;
    // The painter writes into a growing memory buffer; text and size are valid only after fclose,
    // and the buffer is released with free.
    std::FILE* out = open_memstream(&text, &size);
    veltrace::SvgFlowPainter painter(out);
    veltrace::drawFlowDocument(stretch, lanes, veltrace::flowGeometry(log, 7.2), std::nullopt,
                               painter);
    std::fclose(out);
    QXmlStreamReader reader(QByteArray(text, static_cast<qsizetype>(size)));
    std::free(text);
    QStringList lanesSeen;
    QStringList messageNumbers;
    QStringList texts;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = reader.attributes();
        if (reader.name() == u"g" && attributes.value("class") == u"lane") {
            lanesSeen << attributes.value("data-name").toString();
        } else if (reader.name() == u"g" && attributes.value("class") == u"message") {
            messageNumbers << attributes.value("data-message").toString() + "/" +
                                  attributes.value("data-index").toString();
        } else if (reader.name() == u"text") {
            texts << reader.readElementText();
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(lanesSeen, QStringList({"T<E", "N>T"}));
    // Each message group carries its data-message and data-index attributes, here 1/0 and 2/1 for
    // the two messages.
    QCOMPARE(messageNumbers, QStringList({"1/0", "2/1"}));
    QVERIFY(texts.contains(QString::fromUtf8("LAPD I Q&931 \"SETUP\" caf\u00e9")));
}

void FlowWindowTest::commandLineDrawsThePictureTheWindowShows() {
    // The network speaks first, the terminal first from message 3 on: lanes learnt from the
    // asked messages alone would put the terminal on the left.
    std::vector<TestMessage> messages = callMessages(8);
    // The first two messages make NT speak first, with a second TEI, 127, so NT is the leftmost
    // lane.
    messages[0] = {" 12:00:09.000  NT  127  0  1  LAPD  UI  TEI  ID CHECK  x", {"LAPD  frame"}};
    messages[1] = {" 12:00:09.500  TE  64  0  1  LAPD  RR  x", {"LAPD  frame"}};
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    const QString log = fixture.writeLog("call.log", logText(messages));
    windows->formLog->OpenFile(log);
    view.open();
    // Inserts the log's path before the last two arguments, so {"flow", "3", "5"} runs as flow
    // <log> 3 5.
    auto cli = [&](std::vector<std::string> args) {
        args.insert(args.end() - 2, veltrace::toFilePath(log));
        const auto run = veltrace::testing::runCli(VELTRACE_CLI_PATH, args);
        return QString::fromStdString(run.out);
    };
    view.selectInList(2);
    QCOMPARE(laneNames(view.flow->lanes()), QStringList({"NT", "TE"}));
    // The command line must give the same lanes as the window, learnt from the whole log.
    QCOMPARE(svgLanes(cli({"flow", "3", "5"})), laneNames(view.flow->lanes()));

    // One lane per TEI: the group lane outermost, as the window draws it.
    child<QAction>(view.flow, "mnuTeiLanes")->setChecked(true);
    QApplication::processEvents();
    view.selectInList(3);
    // NT 127 comes from message 0, and NT 64 and TE 64 from the rest.
    QCOMPARE(laneNames(view.flow->lanes()), QStringList({"NT 127", "NT 64", "TE 64"}));
    QCOMPARE(svgLanes(cli({"flow", "--tei-lanes", "4", "2"})), laneNames(view.flow->lanes()));

    // The window's export of every message is the command line's document of them.
    const QString svg = fixture.programFolder() + "all.svg";
    view.flow->saveSvg(svg);
    // The whole document must match byte for byte, not only its lanes.
    QCOMPARE(readText(svg), cli({"flow", "--tei-lanes", "1", "8"}));
}

void FlowWindowTest::stoppedExportLeavesNoFileUnderTheName() {
    AppFixture fixture;
    // Ten thousand messages give enough work for several progress reports before the halfway stop.
    const QString path = fixture.writeLog("calls.log", logText(callMessages(10000)));
    const veltrace::LogIndex log = veltrace::LogIndex::load(veltrace::toFilePath(path));
    const veltrace::AllMessagesSource rows(&log);
    const veltrace::FlowStretch stretch{log, rows, 0, rows.rowCount()};
    veltrace::LaneSet lanes;
    veltrace::learnFlowLanes(stretch, lanes);
    const QDir folder(fixture.programFolder() + "out");
    QVERIFY(folder.mkpath("."));
    const QString older = folder.filePath("older.svg");
    {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    using Save = void (*)(const QString&, const veltrace::FlowStretch&, const veltrace::LaneSet&,
                          const veltrace::FlowProgress&);
    const std::pair<Save, QString> exports[] = {{&veltrace::saveFlowSvg, "new.svg"},
                                                {&veltrace::saveFlowText, "new.txt"},
                                                {&veltrace::saveFlowSvg, "older.svg"}};
    for (const auto& [save, name] : exports) {
        std::vector<std::size_t> told;
        // Records each report and returns false once done reaches half of total, which stops the
        // export.
        auto stopHalfway = [&told](std::size_t done, std::size_t total) {
            told.push_back(done);
            return done < total / 2;
        };
        QVERIFY_THROWS_EXCEPTION(veltrace::FlowWorkStopped,
                                 save(folder.filePath(name), stretch, lanes, stopHalfway));
        // More than two reports, in non-decreasing order, show progress is reported during the
        // work and not only at its ends.
        QVERIFY2(told.size() > 2, qPrintable(name));
        QVERIFY(std::is_sorted(told.begin(), told.end()));
    }
    // Hidden files are listed too, so any leftover temporary file would show here.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList({"older.svg"}));
    QCOMPARE(readText(older), QString("kept"));

    // Let run, the document replaces the older file whole.
    veltrace::saveFlowSvg(older, stretch, lanes);
    QVERIFY(readText(older).endsWith("</svg>\n"));
    // One message group per message: all 10000 are in the document.
    QCOMPARE(readText(older).count("class=\"message\""), 10000);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList({"older.svg"}));
}

void FlowWindowTest::saveDialogStartsInTheLastSaveFolderOrTheLogsOrHome() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    const QString logFolder = fixture.programFolder() + "logs";
    QVERIFY(QDir().mkpath(logFolder));
    windows->formLog->OpenFile(fixture.writeLog("logs/call.log", logText(callMessages(3))));
    // With no save folder set, the dialog starts in the log's folder.
    QCOMPARE(view.flow->saveDialogFolder(), logFolder);
    const QString saved = fixture.programFolder() + "saved";
    QVERIFY(QDir().mkpath(saved));
    view.flow->setSaveFolder(saved);
    QCOMPARE(view.flow->saveDialogFolder(), saved);
    // A folder that is gone is passed over.
    QVERIFY(QDir(saved).removeRecursively());
    QCOMPARE(view.flow->saveDialogFolder(), logFolder);
    // With neither a save folder nor a log, the home folder is used.
    QCOMPARE(veltrace::saveStartFolder({}, {}), QDir::homePath());
    // The save folder is gone and the log's folder does not exist, so this also falls back to
    // home.
    QCOMPARE(veltrace::saveStartFolder(saved, "/nonexistent/folder/x.log"), QDir::homePath());
}

void FlowWindowTest::longExportIsCancelledOrStoppedByANewLogWithoutAFile() {
    AppFixture fixture;
    auto windows = fixture.start();
    FlowWindow view(windows->formLog.get());
    // Sixty thousand messages keep the export running long enough for the progress window to
    // appear.
    windows->formLog->OpenFile(fixture.writeLog("long.log", logText(callMessages(60000))));
    const QString other = fixture.writeLog("other.log", logText(callMessages(3)));
    view.open();
    view.filterList("SETUP");  // a filtered list is exported whole
    const QString svg = fixture.programFolder() + "long.svg";

    // Once the progress window is up, act on it from the event loop the export keeps running.
    auto whenProgressShows = [&](const std::function<void(QProgressDialog*)>& act) {
        // The timer is parented to the flow window and polls every 20 ms while the export runs its
        // own event loop.
        auto* poll = new QTimer(view.flow);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act, flow = view.flow] {
            if (auto* dialog = flow->findChild<QProgressDialog*>("ExportProgress")) {
                // Stopped and deleted on the first sighting, so each action runs once.
                poll->deleteLater();
                poll->stop();
                act(dialog);
            }
        });
        poll->start(20);
    };
    bool cancelled = false;
    whenProgressShows([&](QProgressDialog* dialog) {
        cancelled = true;
        dialog->cancel();
    });
    // A cancelled export returns without throwing and leaves no file.
    view.flow->saveSvg(svg);
    QVERIFY(cancelled);
    QVERIFY(!QFileInfo::exists(svg));

    // The log replaced under the running export: it stops before reading the freed one.
    whenProgressShows([&](QProgressDialog*) { windows->formLog->OpenFile(other); });
    QString stopped;
    try {
        view.flow->saveSvg(svg);
    } catch (const veltrace::Error& error) {
        stopped = QString::fromUtf8(error.what());
    }
    QCOMPARE(stopped, QString("The log changed while the chart was saved; nothing was saved"));
    QVERIFY(!QFileInfo::exists(svg));
    // Neither the target file nor any temporary or hidden SVG file is left behind.
    QCOMPARE(
        QDir(fixture.programFolder()).entryList({"*.svg*", ".*svg*"}, QDir::Files | QDir::Hidden),
        QStringList());
}

QTEST_MAIN(FlowWindowTest)
#include "flow_window_test.moc"
