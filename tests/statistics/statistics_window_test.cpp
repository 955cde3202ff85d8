/*
 * Drives the statistics window through the running application and checks its counts, tree, chart
 * and exports against the command-line counter, the message list's filter and a fresh count of the
 * same rows. StatisticsWindow wraps a log form and its statistics form. Its open and filter
 * helpers each wait until the counting is complete, so every check reads a finished count. Free
 * helpers build timed or varied log text, run the CLI's stats in CSV form, and flatten everything
 * a StatisticsCounting holds into one string so two counts can be compared whole. A few tests
 * drive StatisticsCounter, StatisticsCounting or StatisticsChart directly, without a window.
 */
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <set>

#include "gui/message_filter.h"
#include "log/statistics/statistics_text.h"
#include "statistics/form_statistics.h"
#include "statistics/statistics_chart.h"
#include "tests/app/app_test_support.h"
#include "tests/core/cli_run.h"

using namespace veltrace::testing;

namespace {

// Ten seconds: the bound each QTRY wait gives a count to finish.
constexpr int kCountTimeout = 10000;

// A message at ms milliseconds after 12:00:00, from the terminal or the network.
TestMessage timedMessage(int number, int ms, bool kept) {
    // Minutes and seconds both come from the whole seconds, so 61500 ms gives " 12:01:01.500".
    const int seconds = ms / 1000;
    const QString time = QString(" 12:%1:%2.%3")
                             .arg(seconds / 60, 2, 10, QChar('0'))
                             .arg(seconds % 60, 2, 10, QChar('0'))
                             .arg(ms % 1000, 3, 10, QChar('0'));
    // Even numbers come from TE and odd ones from NT, all with TEI 64 and a LAPD I / Q.931 SETUP
    // summary. The "frame N" line lets a pane be searched for message N, and only kept messages
    // carry the word "kept", which the bar test filters on.
    return {time.toStdString() + (number % 2 == 0 ? "  TE" : "  NT") +
                "  64  0  1  LAPD  I  Q.931  SETUP  x",
            {"LAPD      frame " + std::to_string(number), kept ? "  Note    | kept" : "  -"}};
}

// Test handle on one log form and the statistics form that belongs to it.
class StatisticsWindow {
public:
    // The statistics form is looked up as the log form's child named FormStatistics when the
    // handle is built, so it must exist before any window is opened.
    explicit StatisticsWindow(TFormLog* form)
        : formLog(form), stats(child<TFormStatistics>(form, "FormStatistics")) {}

    void open() {
        // Shows the window the way the menu does, then waits for the count it starts, so callers
        // read only finished counts.
        child<QAction>(formLog, "showStatistics")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(stats->counting().complete(), kCountTimeout);
    }
    void filterList(const QString& text) {
        // Types the filter as a user would, then waits for the recount the new filter starts.
        filterAsTheUser(formLog, text);
        QTRY_VERIFY_WITH_TIMEOUT(stats->counting().complete(), kCountTimeout);
    }
    void clearFilter() {
        // Escape leaves the bar; a second one, in the list, clears the filter.
        QTest::keyClick(child<QLineEdit>(formLog, "FilterText"), Qt::Key_Escape);
        QTest::keyClick(child<QWidget>(formLog, "ListBox1"), Qt::Key_Escape);
        // Events are processed so the two key clicks take effect before completion is polled.
        QApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(stats->counting().complete(), kCountTimeout);
    }
    std::string savedCsv(const QString& path) const {
        // The form writes the CSV, and the file is read back whole in binary so line endings
        // compare byte for byte with the CLI's output.
        stats->saveCsv(path);
        std::ifstream in(path.toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The tree's item reached by captions, from a group down.
    QTreeWidgetItem* item(const QStringList& captions) const {
        QTreeWidget* tree = stats->tree();
        QTreeWidgetItem* found = nullptr;
        // captions must not be empty, as front() is read first; the top-level search stops at the
        // first group with that caption.
        for (int k = 0; k < tree->topLevelItemCount() && found == nullptr; ++k) {
            if (tree->topLevelItem(k)->text(0) == captions.front()) {
                found = tree->topLevelItem(k);
            }
        }
        // Each further caption descends one level, and the inner loop keeps the last matching
        // child. A caption with no match leaves found null, which ends the descent and makes the
        // method return nullptr. Example: {"Layer 3", "Q.931", "SETUP"} goes group, then protocol,
        // then message.
        for (qsizetype depth = 1; depth < captions.size() && found != nullptr; ++depth) {
            QTreeWidgetItem* parent = found;
            found = nullptr;
            for (int k = 0; k < parent->childCount(); ++k) {
                if (parent->child(k)->text(0) == captions[depth]) {
                    found = parent->child(k);
                }
            }
        }
        return found;
    }
    void clickColumn(QTreeWidgetItem* item, int column) const {
        QTreeWidget* tree = stats->tree();
        // Every ancestor is expanded so the item has a visible row; a collapsed item's
        // visualItemRect would be empty and the click would land elsewhere.
        for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) {
            up->setExpanded(true);
        }
        tree->scrollToItem(item);
        const QRect row = tree->visualItemRect(item);
        // The click point is the middle of the column's header section horizontally and the middle
        // of the row vertically, in viewport coordinates.
        const int x = tree->header()->sectionViewportPosition(column) +
                      tree->header()->sectionSize(column) / 2;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
    }
    std::optional<std::size_t> selectedMessage() const {
        auto* list = child<QListView>(formLog, "ListBox1");
        // Only one selected row counts; none or several give nullopt. The row is mapped through
        // the filter to its message index in the log.
        const auto rows = list->selectionModel()->selectedRows();
        if (rows.size() != 1) {
            return std::nullopt;
        }
        return formLog->messageFilter().messageAt(static_cast<std::size_t>(rows.first().row()));
    }

    TFormLog* formLog;
    TFormStatistics* stats;
};

std::string cliStats(const std::vector<std::string>& args) {
    std::vector<std::string> all{"stats", "--csv"};
    all.insert(all.end(), args.begin(), args.end());
    // Runs "stats --csv" followed by the given arguments. A non-zero exit ends the whole test run
    // through qFatal, and stdout is returned.
    const CliRun run = runCli(VELTRACE_CLI_PATH, all);
    if (run.status != 0) {
        qFatal("veltrace-cli stats failed");
    }
    return run.out;
}

// Everything a count shows: the counts of every field, the time span, the chart's slices by
// value and the protocol hierarchy, as text.
std::string everythingCounted(const StatisticsCounting& counting) {
    const veltrace::StatisticsCounter& counter = counting.counter();
    // Field counts come first, then one line per part below, so any difference in any part makes
    // two texts differ.
    std::string text = veltrace::statisticsText(counter, false);
    // The span line appears only when the counter has a span.
    if (const auto span = counter.span()) {
        text +=
            span->first + " to " + span->last + ", " + std::to_string(span->milliseconds) + "\n";
    }
    // Each slice lists only its non-zero values, named by stackValues at the same index.
    for (const veltrace::ChartSlice& slice : counter.slices()) {
        text += "slice of " + std::to_string(slice.messages) + " from " +
                std::to_string(slice.firstCounted) + ":";
        for (std::size_t k = 0; k < slice.byValue.size(); ++k) {
            if (slice.byValue[k] > 0) {
                text += " " + counter.stackValues()[k] + " " + std::to_string(slice.byValue[k]);
            }
        }
        text += "\n";
    }
    // Layers run from kFirstLayer to kLastLayer inclusive, each protocol with its total and then
    // its messages with their counts.
    for (int layer = veltrace::ProtocolHierarchy::kFirstLayer;
         layer <= veltrace::ProtocolHierarchy::kLastLayer; ++layer) {
        for (const auto& [protocol, counts] : counting.hierarchy().layer(layer)) {
            text +=
                std::to_string(layer) + " " + protocol + " " + std::to_string(counts.count) + ":";
            for (const auto& [message, count] : counts.messages) {
                text += " " + message + " " + std::to_string(count);
            }
            text += "\n";
        }
    }
    return text;
}

// Messages of varied From, TEI and layer 3 message, a second apart from 12:00:first.
std::string variedMessages(int first, int count) {
    // From is NT when k is a multiple of 3 and TE otherwise, TEI cycles 60 to 66, and the call
    // cycles through four names. For example, k = 5 gives " 12:00:05.000  TE  65  0  1  LAPD  I
    // Q.931  CONNECT  x".
    const char* calls[] = {"SETUP", "CONNECT", "RELEASE", "DISCONNECT"};
    std::vector<TestMessage> messages;
    for (int k = first; k < first + count; ++k) {
        messages.push_back({QString(" 12:%1:%2.000  %3  %4  0  1  LAPD  I  Q.931  %5  x")
                                .arg(k / 60, 2, 10, QChar('0'))
                                .arg(k % 60, 2, 10, QChar('0'))
                                .arg(k % 3 == 0 ? "NT" : "TE")
                                .arg(60 + k % 7)
                                .arg(calls[k % 4])
                                .toStdString(),
                            {"Q.931     DSS1 call control"}});
    }
    const std::string text = logText(messages);
    // logText's first line is dropped, leaving only messages, so the text can follow a header of
    // the caller's own or be appended to an existing log.
    return text.substr(text.find('\n') + 1);
}

}  // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void countsAgreeWithTheCliAndFollowTheFilter();
    void aClickedCountAsksForItsQueryTerm();
    void aClickedBarSelectsItsFirstShownMessage();
    void countsFollowTheGrowingLogAndTheStackedField();
    void aGrownLogIsCountedOnAsAFullCountWouldCountIt();
    void barsStackTheirValuesInTheLegendsOrder();
    void exportsWriteTheChart();
    void cancelKeepsWhatWasCountedUntilTheWindowIsShownAgain();
};

void StatisticsWindowTest::countsAgreeWithTheCliAndFollowTheFilter() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    StatisticsWindow window(windows->formLog.get());
    window.open();
    QVERIFY(window.stats->isVisible());
    // writeLog with empty text only provides a path; saving the CSV overwrites it.
    const QString csv = fixture.writeLog("counts.csv", "");
    QCOMPARE(window.savedCsv(csv), cliStats({VELTRACE_SAMPLE_LOG}));

    // The tree shows the same counts, each with its share of the messages.
    QTreeWidgetItem* te = window.item({"From", "TE"});
    QVERIFY(te != nullptr);
    QCOMPARE(te->text(1), QString("32"));
    // 32 of the 66 messages is 48.48 %, shown rounded to one decimal.
    QCOMPARE(te->text(2), QString("48.5 %"));
    QTreeWidgetItem* setup = window.item({"Layer 3", "Q.931", "SETUP"});
    QVERIFY(setup != nullptr);
    QCOMPARE(setup->text(1), QString("3"));
    const QString summary = child<QLabel>(window.stats, "StatisticsSummary")->text();
    QVERIFY2(summary.startsWith("66 messages") && summary.contains("first 12:03:40.118"),
             qPrintable(summary));

    window.filterList("SETUP");
    // A filtered count must match the CLI given the same text as --query.
    QCOMPARE(window.savedCsv(csv), cliStats({"--query", "SETUP", VELTRACE_SAMPLE_LOG}));
    QVERIFY(window.stats->counting().counter().messages() < 66);
    window.clearFilter();
    // Clearing the filter recounts all 66 messages.
    QCOMPARE(window.stats->counting().counter().messages(), std::uint64_t{66});
}

void StatisticsWindowTest::aClickedCountAsksForItsQueryTerm() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    StatisticsWindow window(windows->formLog.get());
    window.open();
    // Each click on a count column must emit exactly one filterRequested carrying the item's query
    // term. A message below a protocol carries both terms, and a message with a blank is quoted.
    QSignalSpy asked(window.stats, &TFormStatistics::filterRequested);
    const struct {
        QStringList item;
        QString term;
    } cases[] = {
        {{"From", "TE"}, "from:TE"},
        {{"TEI", "127"}, "tei:127"},
        {{"Layer 2", "LAPD"}, "p2:LAPD"},
        {{"Layer 3", "Q.931", "RELEASE COMPLETE"}, "p3:Q.931 m3:\"RELEASE COMPLETE\""},
        {{"Layer 5", "AOC", "AOC-D"}, "p5:AOC m5:AOC-D"},
    };
    auto* filterText = child<QLineEdit>(window.formLog, "FilterText");
    const QAbstractItemModel* rows = child<QListView>(window.formLog, "ListBox1")->model();
    for (const auto& c : cases) {
        QTreeWidgetItem* item = window.item(c.item);
        QVERIFY2(item != nullptr, qPrintable(c.item.join(" > ")));
        // The count is read before clicking so the filtered list's row count can be checked
        // against it.
        const int count = item->text(1).toInt();
        // A click on the value opens or selects; only the count asks.
        window.clickColumn(item, 0);
        QCOMPARE(asked.count(), 0);
        window.clickColumn(item, 1);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().at(0).toString(), c.term);
        // The list then shows the messages counted.
        QCOMPARE(filterText->text(), c.term);
        QVERIFY(count > 0);
        // The list then holds exactly the messages the clicked item counted.
        QCOMPARE(rows->rowCount(), count);
        window.clearFilter();
    }
    // A second count narrows the query shown, which a choice of alternatives keeps whole.
    child<QAction>(window.formLog, "FilterMessages1")->trigger();
    filterText->setText("from:TE OR from:NT");
    window.clickColumn(window.item({"TEI", "127"}), 1);
    // The existing OR query is put in parentheses before the new term is appended, so the OR still
    // joins only its two alternatives.
    QCOMPARE(filterText->text(), QString("(from:TE OR from:NT) tei:127"));
    // The recount after the narrowed filter must finish before the item's count is compared with
    // the list.
    QTRY_VERIFY_WITH_TIMEOUT(window.stats->counting().complete(), kCountTimeout);
    QCOMPARE(rows->rowCount(), window.item({"TEI", "127"})->text(1).toInt());
}

void StatisticsWindowTest::aClickedBarSelectsItsFirstShownMessage() {
    // Messages over a minute and a half, every third one kept by the filter below.
    const std::vector<int> times{0, 400, 900, 5000, 5200, 30000, 30100, 30200, 59000, 61000, 90000};
    std::vector<TestMessage> messages;
    for (std::size_t k = 0; k < times.size(); ++k) {
        // Kept messages are those with k % 3 == 1, that is 1, 4, 7 and 10.
        messages.push_back(timedMessage(static_cast<int>(k), times[k], k % 3 == 1));
    }
    AppFixture fixture;
    auto windows = fixture.start({fixture.writeLog("timed.log", logText(messages))});
    StatisticsWindow window(windows->formLog.get());
    window.open();
    StatisticsChart* chart = window.stats->chart();

    for (const bool filtered : {false, true}) {
        if (filtered) {
            window.filterList("kept");
        }
        // shown tells which messages the list holds in this pass. firstShown is the earliest of
        // them, from which the bars are measured.
        const auto shown = [&](std::size_t k) { return !filtered || k % 3 == 1; };
        const std::size_t firstShown = filtered ? 1 : 0;
        const StatisticsChart::Bars drawn = chart->shownBars();
        QVERIFY(drawn.count > 1);
        int checked = 0;
        for (std::size_t k = 0; k < times.size(); ++k) {
            if (!shown(k)) {
                continue;
            }
            // The bar of message k, and the first shown message of that bar.
            const auto bar = static_cast<std::size_t>(
                static_cast<std::uint64_t>(times[k] - times[firstShown]) / drawn.milliseconds);
            std::size_t first = k;
            // The walk goes back while the previous message falls in the same bar, never past
            // firstShown. Unfiltered with 10000 ms bars, message 6 at 30100 ms stops at 5, since 4
            // at 5200 ms is in bar 0.
            while (first > firstShown &&
                   static_cast<std::uint64_t>(times[first - 1] - times[firstShown]) /
                           drawn.milliseconds ==
                       bar) {
                --first;
            }
            // A filtered bar can start with hidden messages, so the walk moves forward to the
            // first one the list shows.
            while (!shown(first)) {
                ++first;
            }
            // The click goes to the centre of the bar's rectangle, and events are processed so the
            // selection is made before it is read.
            QTest::mouseClick(chart, Qt::LeftButton, {}, chart->barRect(bar).center());
            QApplication::processEvents();
            QCOMPARE(window.selectedMessage(), std::optional<std::size_t>(first));
            ++checked;
        }
        // Each pass must have clicked at least three bars.
        QVERIFY(checked >= 3);
    }
    // The panes show the message of the bar clicked last.
    QVERIFY(child<QPlainTextEdit>(window.formLog, "RichEdit1")->toPlainText().contains("frame 10"));
}

void StatisticsWindowTest::countsFollowTheGrowingLogAndTheStackedField() {
    AppFixture fixture;
    std::vector<TestMessage> messages;
    for (int k = 0; k < 4; ++k) {
        // Four messages one second apart: 0 and 2 from TE, 1 and 3 from NT.
        messages.push_back(timedMessage(k, k * 1000, false));
    }
    const QString log = fixture.writeLog("growing.log", logText(messages));
    auto windows = fixture.start({log});
    StatisticsWindow window(windows->formLog.get());
    window.open();
    QCOMPARE(window.stats->counting().counter().messages(), std::uint64_t{4});

    {
        // The inner block closes the stream, so both messages are in the file before the wait
        // starts.
        std::ofstream out(log.toStdString(), std::ios::app | std::ios::binary);
        const std::string text =
            logText({timedMessage(4, 4000, false), timedMessage(5, 5000, false)});
        // The header line is dropped because the text is appended to a log that already has one.
        out << text.substr(text.find('\n') + 1);
    }
    // No action is taken here: the window must pick up the two appended messages and recount to
    // six on its own.
    QTRY_COMPARE_WITH_TIMEOUT(window.stats->counting().counter().messages(), std::uint64_t{6},
                              kCountTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(window.stats->counting().complete(), kCountTimeout);
    // TE now sends messages 0, 2 and 4.
    QCOMPARE(window.item({"From", "TE"})->text(1), QString("3"));

    auto* stackBy = child<QComboBox>(window.stats, "StackBy");
    // Stacked by From by default, TE first.
    QCOMPARE(window.stats->counting().counter().stackValues(),
             (std::vector<std::string>{"TE", "NT"}));
    stackBy->setCurrentText("TEI");
    QTRY_VERIFY_WITH_TIMEOUT(window.stats->counting().complete(), kCountTimeout);
    // Every timed message has TEI 64, so stacking by TEI leaves one value.
    QCOMPARE(window.stats->counting().counter().stackValues(), std::vector<std::string>{"64"});
}

// The growth is counted on from the last rows whose messages could not change: the last message,
// counted before without its summary line, is counted again with it, listed or filtered.
void StatisticsWindowTest::aGrownLogIsCountedOnAsAFullCountWouldCountIt() {
    for (const bool filtered : {false, true}) {
        ScratchDir dir;
        // Forty messages and then a record header with no lines yet, which the first count takes
        // as a message without a summary.
        const std::string path = dir.write(
            "growing.log", "K1205 test log\n" + variedMessages(0, 40) + "=BITM=== Record\n");
        veltrace::LogIndex log = veltrace::LogIndex::load(path);
        MessageFilter rows;
        rows.reset(log.messageCount());
        // Keeps each message index from first on except those with m % 3 == 2, so the same rule
        // can rebuild the kept set past the growth.
        auto keptFrom = [&log](std::size_t first) {
            std::vector<std::uint32_t> kept;
            for (std::size_t m = first; m < log.messageCount(); ++m) {
                if (m % 3 != 2) {
                    kept.push_back(static_cast<std::uint32_t>(m));
                }
            }
            return kept;
        };
        if (filtered) {
            rows.keepOnly(keptFrom(0));
        }
        // Bars of 5000 ms, stacked by the layer 3 message.
        const veltrace::ChartSlicing slicing{5000, veltrace::RowField::Message3};
        StatisticsCounting counting([&log] { return &log; }, &rows);
        counting.start(slicing);
        QTRY_VERIFY_WITH_TIMEOUT(counting.complete(), kCountTimeout);
        const std::size_t countedBefore = counting.countedRows();

        // The open message gets its lines, and more messages come.
        std::ofstream(path, std::ios::app | std::ios::binary)
            << "          Frame\n 12:00:40.500  NT  99  0  1  LAPD  I  Q.931  ALERTING  x\n\n"
            << variedMessages(41, 30);
        // extend reports the first message whose rows may have changed. The filter grows from
        // there, with kept rows only when filtering.
        const std::size_t firstChanged = log.extend().value;
        rows.grow(log.messageCount(), firstChanged,
                  filtered ? keptFrom(firstChanged) : std::vector<std::uint32_t>{});
        // Counting on first takes back the rows from the changed point: at least one and at most
        // three fewer than before.
        counting.countGrowth();
        QVERIFY(counting.countedRows() < countedBefore);
        QVERIFY(counting.countedRows() + 3 >= countedBefore);
        QTRY_VERIFY_WITH_TIMEOUT(counting.complete(), kCountTimeout);
        // Counting on must end with exactly the filter's rows.
        QCOMPARE(counting.countedRows(), rows.count());

        // A fresh count over the same log and rows has to agree with the continued one in every
        // part.
        StatisticsCounting fresh([&log] { return &log; }, &rows);
        fresh.start(slicing);
        QTRY_VERIFY_WITH_TIMEOUT(fresh.complete(), kCountTimeout);
        QCOMPARE(everythingCounted(counting), everythingCounted(fresh));
        // The once-open record is now counted with its ALERTING summary.
        QVERIFY(everythingCounted(counting).find("ALERTING 1") != std::string::npos);
    }
}

// Each bar draws the legend's values from the bottom up, then the others as one band, then the
// messages without a value, whichever order the values came in.
void StatisticsWindowTest::barsStackTheirValuesInTheLegendsOrder() {
    // One bar of 60000 ms holds every message, since they all share one time.
    veltrace::StatisticsCounter counter({60000, veltrace::RowField::Message3});
    // Twelve values, the rarest first; every fourth message has none.
    for (int value = 0; value < 12; ++value) {
        // Value v gets v + 1 messages, so VALUE11 is the commonest with 12. Each pass with k % 4
        // == 0 adds an RR message with no layer 3 and thus no value.
        for (int k = 0; k <= value; ++k) {
            counter.add(" 12:00:00.000  TE  64  0  1  LAPD  I  Q.931  VALUE" +
                        std::to_string(value) + "  x");
            if (k % 4 == 0) {
                counter.add(" 12:00:00.000  TE  64  0  1  LAPD  RR  x");
            }
        }
    }
    StatisticsChart chart;
    chart.setCounter(&counter);
    QImage image(TFormStatistics::kPictureSize, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        chart.paintChart(painter, image.size());
    }
    // Up the middle of the one bar, from the time axis to its top: the bands it is drawn in,
    // each colour once.
    const int x = image.width() / 2;
    // The walk starts halfway down and moves down to the last row above the first black pixel, the
    // bar's foot on the time axis.
    int y = image.height() / 2;
    while (y < image.height() - 1 && image.pixel(x, y + 1) != qRgb(0, 0, 0)) {
        ++y;
    }
    std::vector<QRgb> bands;
    // Walking up until the white background, each change of colour is recorded once.
    for (; y >= 0 && image.pixel(x, y) != qRgb(255, 255, 255); --y) {
        if (bands.empty() || bands.back() != image.pixel(x, y)) {
            bands.push_back(image.pixel(x, y));
        }
    }
    // The coloured values plus one band for the other values and one for the messages without a
    // value.
    QCOMPARE(bands.size(), std::size_t{StatisticsChart::kColouredValues + 2});
    // No colour may appear in two bands.
    QCOMPARE(std::set<QRgb>(bands.begin(), bands.end()).size(), bands.size());
}

void StatisticsWindowTest::exportsWriteTheChart() {
    AppFixture fixture;
    auto windows = fixture.start({VELTRACE_SAMPLE_LOG});
    StatisticsWindow window(windows->formLog.get());
    window.open();
    const QString png = fixture.writeLog("chart.png", "");
    window.stats->savePng(png);
    const QImage image(png);
    // The picture must keep the fixed size, whatever the log.
    QCOMPARE(image.size(), TFormStatistics::kPictureSize);
    // Bars are drawn in the most frequent sender's colour, not only the white background.
    bool coloured = false;
    // The lower half is searched on a two-pixel grid for the first stack colour.
    for (int x = 0; x < image.width() && !coloured; x += 2) {
        for (int y = image.height() / 2; y < image.height() && !coloured; y += 2) {
            coloured = image.pixel(x, y) == QColor(0x4e79a7).rgb();
        }
    }
    QVERIFY(coloured);

    const QString svg = fixture.writeLog("chart.svg", "");
    window.stats->saveSvg(svg);
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The SVG must hold the first message's time.
    QVERIFY(text.contains("<svg") && text.contains("12:03:40.118"));

    // A folder that is not there: the error names the file, and nothing is left behind.
    const QString missing = fixture.programFolder() + "no/such/folder/chart.png";
    // The missing folder makes savePng throw veltrace::Error.
    QVERIFY_THROWS_EXCEPTION(veltrace::Error, window.stats->savePng(missing));
}

void StatisticsWindowTest::cancelKeepsWhatWasCountedUntilTheWindowIsShownAgain() {
    // A step of no time counts the messages read between two looks at the clock, however fast
    // the machine: the cancel comes after the first step.
    constexpr int kMessages = 60000;
    std::vector<TestMessage> messages;
    messages.reserve(kMessages);
    for (int k = 0; k < kMessages; ++k) {
        // 60000 messages one millisecond apart, enough for the count to take more than one step.
        messages.push_back(timedMessage(k, k, false));
    }
    AppFixture fixture;
    auto windows = fixture.start({fixture.writeLog("long.log", logText(messages))});
    StatisticsWindow window(windows->formLog.get());
    StatisticsCounting& counting = window.stats->counting();
    // A step of zero length ends after the first look at the clock, so the first progressed signal
    // arrives while counting still runs.
    counting.setStepLength(std::chrono::milliseconds(0));
    auto* cancel = child<QPushButton>(window.stats, "StatisticsCancel");
    bool cancelled = false;
    // Only the first progress signal during a running count clicks Cancel.
    QObject::connect(&counting, &StatisticsCounting::progressed, window.stats, [&] {
        if (!cancelled && counting.running()) {
            cancelled = true;
            cancel->click();
        }
    });
    // The action is triggered directly, because open() would wait for a count that is cancelled.
    child<QAction>(window.formLog, "showStatistics")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(cancelled, kCountTimeout);
    QApplication::processEvents();
    // Cancelled leaves the count neither running nor complete.
    QVERIFY(!counting.running() && !counting.complete());
    const std::size_t counted = counting.countedRows();
    // Exactly one step's worth, kRowsBetweenLooks rows, was counted before the cancel, and the
    // counter holds the same number.
    QCOMPARE(counted, std::size_t{StatisticsCounting::kRowsBetweenLooks});
    QCOMPARE(counting.counter().messages(), std::uint64_t{counted});
    const QString said = child<QLabel>(window.stats, "StatisticsProgressText")->text();
    QVERIFY2(said.startsWith("Cancelled") && said.contains(QString::number(counted)),
             qPrintable(said));
    // The Cancel button hides once nothing is running.
    QVERIFY(!cancel->isVisible());

    // Hiding and showing the window again counts everything anew, with a longer wait for 60000
    // messages.
    window.stats->hide();
    child<QAction>(window.formLog, "showStatistics")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(counting.complete(), 60000);
    QCOMPARE(counting.counter().messages(), std::uint64_t{kMessages});
}

QTEST_MAIN(StatisticsWindowTest)
#include "statistics_window_test.moc"
