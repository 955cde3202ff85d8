// Colour rules through the real main window: the defaults from the first start, rules set in
// their dialog and kept across a restart, queries that cannot be kept, and the flow's arrows.
#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <fstream>

#include "app/colour_rule_settings.h"
#include "app/colour_rules_dialog.h"
#include "app_test_support.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"
#include "overview/overview_strip.h"

using namespace veltrace::testing;

namespace {

// SETUP, a layer 2 RR, RELEASE COMPLETE, a layer 2 REJ and RELEASE: one row of each default
// rule's colour and one without.
std::string colourLog() {
    const char* rows[] = {
        " 12:00:00.001  TE  64  0  1  LAPD  I  Q.931  SETUP  x",
        " 12:00:00.002  NT  64  0  1  LAPD  RR  x",
        " 12:00:00.003  NT  64  0  1  LAPD  I  Q.931  RELEASE COMPLETE  x",
        " 12:00:00.004  TE  64  0  1  LAPD  REJ  x",
        " 12:00:00.005  TE  64  0  1  LAPD  I  Q.931  RELEASE  x",
    };
    std::vector<TestMessage> messages;
    for (const char* row : rows) {
        messages.push_back({row, {"LAPD      Q.921 data link (=command)", "  SAPI    | 0"}});
    }
    return logText(messages);
}

enum Message { Setup, Rr, ReleaseComplete, Rej, Release, kMessageCount };

// Asks the list's model, which is whatever the list shows after any filter, for the row's
// background brush at column 0 and returns the brush's colour.
QColor backgroundOf(QWidget* form, int row) {
    const QAbstractItemModel* model = child<QListView>(form, "ListBox1")->model();
    return model->data(model->index(row, 0), Qt::BackgroundRole).value<QBrush>().color();
}

// A row that no rule matches gives an invalid variant for the background role, so tests use this,
// not a colour, to check that a row is left plain.
bool hasBackground(QWidget* form, int row) {
    const QAbstractItemModel* model = child<QListView>(form, "ListBox1")->model();
    return model->data(model->index(row, 0), Qt::BackgroundRole).isValid();
}

// Whether colour is mostly of the hue that dominant names and light enough for black text.
bool lightTintOf(const QColor& colour, char dominant) {
    // The check is on hue and lightness, not exact values, so the tests hold for any light tint of
    // the rule's colour. For example, QColor(200, 255, 200) with 'g' has green above red and blue,
    // and lightness (255 + 200) / 2 / 255 ≈ 0.89, so it passes. The pure rule colour 0x008000 has
    // lightness 128 / 2 / 255 ≈ 0.25, so it fails. Any letter other than r, g or b takes the
    // orange test.
    const int red = colour.red();
    const int green = colour.green();
    const int blue = colour.blue();
    const bool hue = dominant == 'r'   ? red > green && red > blue
                     : dominant == 'g' ? green > red && green > blue
                     : dominant == 'b' ? blue > red && blue > green
                                       : red > green && green > blue;  // orange
    return hue && colour.lightnessF() >= 0.65;
}

// Counts only pixels exactly equal to colour, so anti-aliased edges of arrows do not count;
// callers use a threshold rather than an exact number.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Opens the rules' dialog through its command and lets edit work on it while it is open.
void editRules(QWidget* form, const std::function<void(ColourRulesDialog*)>& edit) {
    // The answerer polls while the rules' dialog runs modally inside the action's trigger. done
    // makes edit run once, even though the poll fires again while the dialog is still open. It
    // also lets the final QVERIFY confirm that the dialog did open. If edit leaves the dialog
    // open, it is rejected, so nothing is kept.
    bool done = false;
    ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<ColourRulesDialog*>(modal); dialog != nullptr && !done) {
            done = true;
            edit(dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
    child<QAction>(form, "ColourRules")->trigger();
    QVERIFY(done);
}

QPushButton* okOf(ColourRulesDialog* dialog) {
    return child<QDialogButtonBox>(dialog, "RuleButtons")->button(QDialogButtonBox::Ok);
}

// Types text over what the line holds, as the user does.
void retype(QLineEdit* line, const char* text) {
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
}

}  // namespace

class ColourRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Puts the standard locations in test mode for the whole run, so the application's settings do
    // not land in the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each test starts from cleared settings, so the app comes up with its first-start default
    // rules unless a test stores its own before starting.
    void init() { QSettings().clear(); }

    // The defaults give SETUP a green tint, both RELEASE kinds orange and REJ red, while the RR
    // row stays plain.
    void defaultsColourTheRows() {
        AppFixture fixture;
        auto windows = fixture.start({fixture.writeLog("colours.log", colourLog())});
        QWidget* form = windows->formLog.get();
        QTRY_COMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), kMessageCount);
        QVERIFY(lightTintOf(backgroundOf(form, Setup), 'g'));
        QVERIFY(lightTintOf(backgroundOf(form, ReleaseComplete), 'o'));
        QVERIFY(lightTintOf(backgroundOf(form, Release), 'o'));
        QVERIFY(lightTintOf(backgroundOf(form, Rej), 'r'));
        QVERIFY(!hasBackground(form, Rr));
    }

    // A rule on marked colours the messages as they are marked and unmarked.
    void aRuleOnMarkedColoursTheMarkedMessages() {
        // Stored before start, so this window reads only these two rules. RR matches neither until
        // it is marked.
        saveColourRules({{"marked", 0x0000c0, true}, {"m3:SETUP", 0x008000, true}});
        AppFixture fixture;
        auto windows = fixture.start({fixture.writeLog("colours.log", colourLog())});
        QWidget* form = windows->formLog.get();
        auto* list = child<QListView>(form, "ListBox1");
        QTRY_COMPARE(list->model()->rowCount(), kMessageCount);
        QVERIFY(!hasBackground(form, Rr));
        list->setCurrentIndex(list->model()->index(Rr, 0));
        // MarkMessage toggles the current message: the first trigger marks RR and the second
        // unmarks it.
        child<QAction>(form, "MarkMessage")->trigger();
        QTRY_VERIFY(lightTintOf(backgroundOf(form, Rr), 'b'));
        QVERIFY(lightTintOf(backgroundOf(form, Setup), 'g'));
        child<QAction>(form, "MarkMessage")->trigger();
        QTRY_VERIFY(!hasBackground(form, Rr));
    }

    void aGrowingLogKeepsItsColours() {
        AppFixture fixture;
        const QString log = fixture.writeLog("colours.log", colourLog());
        auto windows = fixture.start({log});
        QWidget* form = windows->formLog.get();
        auto* list = child<QListView>(form, "ListBox1");
        QTRY_COMPARE(list->model()->rowCount(), kMessageCount);
        QVERIFY(lightTintOf(backgroundOf(form, Release), 'o'));
        // A SETUP comes; the RELEASE before it is no longer the last message.
        const std::string more = logText({{" 12:00:01.000  TE  64  0  1  LAPD  I  Q.931  SETUP  x",
                                           {"Q.931     DSS1 call control"}}});
        // Appends the new message without logText's header line. The watcher has to notice the
        // growth, hence the longer wait; the new SETUP is row kMessageCount, which is 5.
        std::ofstream(log.toStdString(), std::ios::app) << more.substr(more.find('\n') + 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), kMessageCount + 1, 5000);
        QVERIFY(lightTintOf(backgroundOf(form, kMessageCount), 'g'));
        QVERIFY(lightTintOf(backgroundOf(form, Release), 'o'));
        QVERIFY(lightTintOf(backgroundOf(form, Setup), 'g'));
        QVERIFY(!hasBackground(form, Rr));
    }

    // The strip shows the colour of a message the list never showed, far below the shown rows,
    // when the log is loaded, when it is filtered and when it grows.
    void overviewTicksShowTheColoursOfEveryMessage() {
        // 4000 rows with one SETUP at 3900. Every other row is an RR, which no default rule
        // colours, so only that message and the later REJ give the strip any colour.
        constexpr int kRows = 4000;
        constexpr int kFarBelow = 3900;
        std::vector<TestMessage> messages;
        for (int i = 0; i < kRows; ++i) {
            messages.push_back({i == kFarBelow
                                    ? " 12:00:00.001  TE  64  0  1  LAPD  I  Q.931  SETUP  x"
                                    : " 12:00:00.001  TE  64  0  1  LAPD  RR  x",
                                {"Q.931"}});
        }
        AppFixture fixture;
        const QString log = fixture.writeLog("long.log", logText(messages));
        auto windows = fixture.start({log});
        QWidget* form = windows->formLog.get();
        auto* list = child<QListView>(form, "ListBox1");
        auto* strip = child<OverviewStrip>(form, "Overview");
        QTRY_COMPARE(list->model()->rowCount(), kRows);
        QTRY_VERIFY(strip->isVisible() && strip->buckets().height() > 0);
        const auto colourAtRow = [strip](int row) {
            return strip->buckets().colourAt(
                strip->buckets().pixelOf(static_cast<std::size_t>(row)));
        };
        // The strip reports the rules' own colours as 0xRRGGBB values, not the light tints of the
        // list rows.
        const std::optional<std::uint32_t> green(0x008000);
        const std::optional<std::uint32_t> red(0xd00000);
        // Fewer than 390 rows are on screen, so row 3900 was never shown by the list.
        QVERIFY(list->indexAt(list->viewport()->rect().bottomLeft()).row() < kFarBelow / 10);
        QTRY_COMPARE(colourAtRow(kFarBelow), green);
        QCOMPARE(colourAtRow(0), std::nullopt);

        // Filtered, the message is the one shown row.
        filterAsTheUser(form, "m3:SETUP", "FilterQuery");
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QTRY_COMPARE(colourAtRow(0), green);
        // Two Escapes, in the filter field and then in the list, bring back all rows before the
        // growth is tested.
        QTest::keyClick(child<QLineEdit>(form, "FilterText"), Qt::Key_Escape);
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_COMPARE(list->model()->rowCount(), kRows);

        // A layer 2 reject comes at the end while the list shows the first rows.
        list->scrollToTop();
        const std::string more =
            logText({{" 12:00:01.000  NT  64  0  1  LAPD  REJ  x", {"Q.921"}}});
        std::ofstream(log.toStdString(), std::ios::app) << more.substr(more.find('\n') + 1);
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->rowCount(), kRows + 1, 5000);
        QTRY_COMPARE(colourAtRow(kRows), red);
        QCOMPARE(colourAtRow(kFarBelow), green);
        QVERIFY(list->indexAt(list->viewport()->rect().bottomLeft()).row() < kFarBelow / 10);
    }

    // The braces end the first run's windows before the second start, which must find the rule the
    // dialog kept.
    void aRuleSetInTheDialogAppliesAndIsKept() {
        AppFixture fixture;
        const QString log = fixture.writeLog("colours.log", colourLog());
        {
            auto windows = fixture.start({log});
            QWidget* form = windows->formLog.get();
            QTRY_COMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), kMessageCount);
            editRules(form, [](ColourRulesDialog* dialog) {
                child<QPushButton>(dialog, "AddRule")->click();
                QTest::keyClicks(child<QLineEdit>(dialog, "RuleQuery"), "m2:RR OR m3:SETUP");
                // The colour dialog opens over the rules' dialog and is answered there.
                ModalAnswerer colourAnswerer([](QWidget* modal) {
                    if (auto* colours = qobject_cast<QColorDialog*>(modal)) {
                        colours->setCurrentColor(QColor(0x00, 0x40, 0xff));
                        colours->accept();
                    }
                });
                child<QPushButton>(dialog, "RuleColour")->click();
                // First, before the default that colours SETUP green; the RELEASE rule is off.
                for (int i = 0; i < 3; ++i) {
                    child<QPushButton>(dialog, "MoveRuleUp")->click();
                }
                auto* list = child<QListWidget>(dialog, "RuleList");
                QCOMPARE(list->currentRow(), 0);
                list->item(2)->setCheckState(Qt::Unchecked);
                okOf(dialog)->click();
            });
            // The new rule comes first and matches both RR and SETUP, so both rows are blue
            // instead of SETUP's green. RELEASE COMPLETE is plain because its rule is off, and REJ
            // keeps its red.
            QVERIFY(lightTintOf(backgroundOf(form, Rr), 'b'));
            QVERIFY(lightTintOf(backgroundOf(form, Setup), 'b'));
            QVERIFY(!hasBackground(form, ReleaseComplete));
            QVERIFY(lightTintOf(backgroundOf(form, Rej), 'r'));
        }
        // After the restart the new rule, its order and the rule that was switched off are all
        // read back.
        auto windows = fixture.start({log});
        QWidget* form = windows->formLog.get();
        QTRY_COMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), kMessageCount);
        QVERIFY(lightTintOf(backgroundOf(form, Rr), 'b'));
        QVERIFY(lightTintOf(backgroundOf(form, Setup), 'b'));
        QVERIFY(!hasBackground(form, Release));
        QVERIFY(lightTintOf(backgroundOf(form, Rej), 'r'));
    }

    void anInvalidQueryCannotBeKept() {
        AppFixture fixture;
        auto windows = fixture.start({fixture.writeLog("colours.log", colourLog())});
        QWidget* form = windows->formLog.get();
        QTRY_COMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), kMessageCount);
        editRules(form, [](ColourRulesDialog* dialog) {
            auto* list = child<QListWidget>(dialog, "RuleList");
            auto* query = child<QLineEdit>(dialog, "RuleQuery");
            // Edits an existing rule, whose valid query leaves OK enabled at the start.
            list->setCurrentRow(2);
            QVERIFY(okOf(dialog)->isEnabled());
            // An invalid query must both disable OK and put text in the rule's tooltip. A valid
            // one must do neither, and an empty query counts as invalid.
            const struct {
                const char* text;
                bool valid;
            } cases[] = {{"m3:(", false},
                         {"/a(/", false},
                         {"", false},
                         {"m3:CONNECT", true},
                         {"m3:\"", false}};
            for (const auto& [text, valid] : cases) {
                retype(query, text);
                QVERIFY2(okOf(dialog)->isEnabled() == valid, text);
                QVERIFY2(list->item(2)->toolTip().isEmpty() == valid, text);
            }
            // A new rule starts empty, so it cannot be kept until it is given a query.
            retype(query, "m3:CONNECT");
            child<QPushButton>(dialog, "AddRule")->click();
            QVERIFY(!okOf(dialog)->isEnabled());
            child<QPushButton>(dialog, "RemoveRule")->click();
            QVERIFY(okOf(dialog)->isEnabled());
        });
        // Cancelled: the SETUP rule still colours.
        QVERIFY(lightTintOf(backgroundOf(form, Setup), 'g'));
    }

    void flowArrowsTakeTheRuleColour() {
        AppFixture fixture;
        auto windows = fixture.start({fixture.writeLog("colours.log", colourLog())});
        QWidget* form = windows->formLog.get();
        QTRY_COMPARE(child<QListView>(form, "ListBox1")->model()->rowCount(), kMessageCount);
        auto* flow = child<TFormFlow>(form, "FormFlow");
        child<QAction>(form, "showFlow")->trigger();
        QTRY_VERIFY(flow->isVisible());
        const QColor green(0x00, 0x80, 0x00);
        // 0x008000 is the green of the SETUP default. More than 20 exact pixels means an arrow is
        // drawn in it, not just a stray pixel.
        QTRY_VERIFY(pixelsOf(flow->chart()->viewport()->grab().toImage(), green) > 20);
        editRules(form, [](ColourRulesDialog* dialog) {
            child<QListWidget>(dialog, "RuleList")->item(2)->setCheckState(Qt::Unchecked);
            okOf(dialog)->click();
        });
        // Only one pass of the event loop is given for the chart to redraw after OK, since the
        // comparison below does not retry.
        QApplication::processEvents();
        QCOMPARE(pixelsOf(flow->chart()->viewport()->grab().toImage(), green), 0);
    }
};

// Creates the application object and runs each private slot in turn, with init before each test.
QTEST_MAIN(ColourRulesTest)
#include "colour_rules_test.moc"
