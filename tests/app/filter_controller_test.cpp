#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>
#include <QtTest>

#include "app/filter_bar.h"
#include "app/filter_controller.h"
#include "app_test_support.h"
#include "controller_test_support.h"

using namespace veltrace::testing;
using veltrace::MessageNumber;
using Choice = ControllerHost::Choice;
using Chooser = MessageSelection::Chooser;

namespace {

// The filter over a three-message log whose second message is selected. Every change of the
// list's rows is counted, and whether it came through the row change the window guards.
struct FilterControllerFixture {
    FilterControllerFixture()
        : host(logText(layeredMessages())),
          bar(new FilterBar(&window)),
          statusBar(new QStatusBar(&window)),
          list(new QWidget(&window)),
          filter(
              &window, bar, statusBar, list, host.filter,
              [this](const std::function<void()>& change) {
                  inRowChange = true;
                  change();
                  inRowChange = false;
              },
              host, host) {
        host.selected = host.shown = MessageNumber(1);
        QObject::connect(&host.filter, &MessageFilter::changed, [this] {
            ++rowChanges;
            rowChangesUnguarded += inRowChange ? 0 : 1;
        });
    }

    // Types text into the bar in the mode of the named button and presses Enter.
    void filterBy(const QString& text, const char* mode = "FilterPlainText") {
        child<QRadioButton>(bar, mode)->setChecked(true);
        bar->open();
        auto* field = child<QLineEdit>(bar, "FilterText");
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    std::vector<std::size_t> shownRows() const {
        std::vector<std::size_t> messages;
        for (std::size_t row = 0; row < host.filter.count(); ++row) {
            messages.push_back(host.filter.messageAt(row));
        }
        return messages;
    }

    ControllerHost host;
    QWidget window;
    FilterBar* bar;
    QStatusBar* statusBar;
    QWidget* list;
    FilterController filter;
    bool inRowChange = false;
    int rowChanges = 0;
    int rowChangesUnguarded = 0;
};

}  // namespace

class FilterControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theListShowsWhatTheBarKeepsAndTheChoiceFollows();
    void anInvalidQueryFiltersNothing();
    void theFilterSetIsKeptForGrowthAndReloads();
};

void FilterControllerTest::theListShowsWhatTheBarKeepsAndTheChoiceFollows() {
    FilterControllerFixture f;
    // The shown message matches and stays, as the program's choice.
    f.filterBy("SAPI    | 0");
    QCOMPARE(f.shownRows(), (std::vector<std::size_t>{0, 1}));
    QCOMPARE(f.host.choices, (std::vector<Choice>{{MessageNumber(1), Chooser::Program}}));
    // It does not: the next one that matches is chosen as the user's.
    f.filterBy("from:NT msg:ALERTING", "FilterQuery");
    QCOMPARE(f.shownRows(), (std::vector<std::size_t>{2}));
    QCOMPARE(f.host.choices.back(), (Choice{MessageNumber(2), Chooser::User}));
    // Escape leaves the bar and gives the keyboard to the list; there a second Escape shows
    // every message again, the choice staying.
    QTest::keyClick(child<QLineEdit>(f.bar, "FilterText"), Qt::Key_Escape);
    QVERIFY(f.host.filter.active());
    QTest::keyClick(f.list, Qt::Key_Escape);
    QVERIFY(!f.host.filter.active());
    QCOMPARE(f.shownRows(), (std::vector<std::size_t>{0, 1, 2}));
    QCOMPARE(f.host.choices.back(), (Choice{MessageNumber(2), Chooser::Program}));
    QVERIFY(f.bar->isHidden());
    QCOMPARE(f.host.choicesOutsideWork, 0);
    // A changed mode applies the bar's text too: at least the three filters changed the rows,
    // each inside the window's guard.
    QVERIFY(f.rowChanges >= 3);
    QCOMPARE(f.rowChangesUnguarded, 0);
}

void FilterControllerTest::anInvalidQueryFiltersNothing() {
    FilterControllerFixture f;
    f.filterBy("(msg:SETUP", "FilterQuery");
    QVERIFY2(f.statusBar->currentMessage().startsWith("Invalid query"),
             qPrintable(f.statusBar->currentMessage()));
    QVERIFY(!f.host.filter.active());
    QCOMPARE(f.rowChanges, 0);
    QVERIFY(f.host.choices.empty());
}

void FilterControllerTest::theFilterSetIsKeptForGrowthAndReloads() {
    FilterControllerFixture f;
    QVERIFY(f.filter.keptFrom(veltrace::MessageNumber(0)).empty());
    f.filterBy("from:NT", "FilterQuery");
    QCOMPARE(f.shownRows(), (std::vector<std::size_t>{1, 2}));
    QCOMPARE(f.filter.keptFrom(veltrace::MessageNumber(2)), (std::vector<std::uint32_t>{2}));
    // A reload shows every message until the filter set is applied to it again.
    f.host.filter.reset(f.host.log().messageCount());
    const int unguarded = f.rowChangesUnguarded;
    f.filter.logReloaded();
    QCOMPARE(f.shownRows(), (std::vector<std::size_t>{1, 2}));
    QCOMPARE(f.rowChangesUnguarded, unguarded);
    // Another log has no filter.
    f.filter.logReplaced();
    f.host.filter.reset(f.host.log().messageCount());
    f.filter.logReloaded();
    QVERIFY(!f.host.filter.active());
    QVERIFY(f.filter.keptFrom(veltrace::MessageNumber(0)).empty());
}

QTEST_MAIN(FilterControllerTest)
#include "filter_controller_test.moc"
