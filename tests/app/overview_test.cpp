// The overview strip beside the message list: where it stands, what a click does, what its
// ticks show with and without a filter, and that hiding it is remembered.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "app/message_list_view.h"
#include "app/window_settings.h"
#include "app_test_support.h"
#include "gui/message_filter.h"
#include "overview/overview_strip.h"

using namespace veltrace::testing;

namespace {

// With longLog() this gives 40 ALERTING rows (3, 13, ..., 393) and 360 SETUPs.
constexpr int kMessages = 400;

// Every tenth message is an ALERTING, the others SETUPs.
std::string longLog() {
    std::vector<TestMessage> messages;
    for (int i = 0; i < kMessages; ++i) {
        const char* type = i % 10 == 3 ? "ALERTING" : "SETUP";
        char summary[96];
        // Times step by one second per message from 12:00:00.001; for i = 125 the time is
        // 12:02:05.001.
        std::snprintf(summary, sizeof summary,
                      " 12:%02d:%02d.001  TE  64  0  1  LAPD  I  Q.931  %s  x", i / 60, i % 60,
                      type);
        // Each message gets a single detail line.
        messages.push_back({summary, {"Q.931     DSS1 call control (=ETS 300 102)"}});
    }
    return logText(messages);
}

struct OverviewFixture {
    // Members initialise in declaration order, so fixture and answerer exist before fixture.start
    // runs; the log is handed over as a start argument.
    OverviewFixture()
        : windows(fixture.start({fixture.writeLog("overview.log", longLog())})),
          form(windows->formLog.get()),
          list(child<MessageListView>(form, "ListBox1")),
          strip(child<OverviewStrip>(form, "Overview")) {
        form->setProgressDelay(std::chrono::hours(1));
    }
    // The row at the viewport's top-left corner, or -1 if none is there.
    int firstVisibleRow() const { return list->indexAt(QPoint(0, 0)).row(); }
    bool inView(int row) const {
        // A row counts as in view when its rect overlaps the viewport at all.
        return list->viewport()->rect().intersects(list->visualRect(list->model()->index(row, 0)));
    }
    void select(int row) {
        // ClearAndSelect moves the current index and leaves row as the only selection;
        // processEvents then lets the strip catch up.
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
    }
    // A click on the strip at the middle of the pixel row that shows list row.
    void clickAtRowOf(int row) {
        QTest::mouseClick(strip, Qt::LeftButton, {},
                          QPoint(strip->width() / 2, strip->buckets().pixelOf(row)));
        QApplication::processEvents();
    }
    QColor drawnAt(int y) const {
        // Samples the rightmost column of a fresh grab of the strip.
        return strip->grab().toImage().pixelColor(strip->width() - 1, y);
    }

    AppFixture fixture;
    ModalAnswerer answerer;
    std::unique_ptr<Windows> windows;
    TFormLog* form;
    MessageListView* list;
    OverviewStrip* strip;
};

}  // namespace

class OverviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Clears the default QSettings before each test, so a strip hidden by hidingIsRemembered does
    // not carry into the next test.
    void init() { QSettings().clear(); }

    void standsBetweenRowsAndScrollBar();
    void clickOrDragMovesTheList();
    void selectedTickFollowsTheSelection();
    void filteredListMapsItsOwnRows();
    void findMatchesAreTicked();
    void hidingIsRemembered();
    void onlyAScrollingListHasIt();
};

void OverviewTest::standsBetweenRowsAndScrollBar() {
    OverviewFixture f;
    QTRY_COMPARE(f.list->model()->rowCount(), kMessages);
    QVERIFY(f.strip->isVisible());
    QCOMPARE(f.strip->buckets().rowCount(), std::size_t{kMessages});
    const QRect rows = f.list->viewport()->geometry();
    // The strip starts right of the viewport with the viewport's top and height, and the scroll
    // bar starts right after it.
    QCOMPARE(f.strip->geometry(),
             QRect(rows.right() + 1, rows.top(), OverviewStrip::kWidth, rows.height()));
    QCOMPARE(f.list->verticalScrollBar()->mapTo(f.list, QPoint(0, 0)).x(),
             f.strip->geometry().right() + 1);

    // Hiding it gives its width back to the rows; the list and the heading's text stay put.
    const QRect listPlace = f.list->geometry();
    auto* heading = child<QLabel>(f.form, "Label1");
    const QImage headingShown = heading->grab().toImage();
    child<QAction>(f.form, "mnuOverview")->trigger();
    QApplication::processEvents();
    QVERIFY(!f.strip->isVisible());
    QCOMPARE(f.list->geometry(), listPlace);
    // The viewport widens by exactly the strip's width.
    QCOMPARE(f.list->viewport()->width(), rows.width() + OverviewStrip::kWidth);
    QCOMPARE(heading->grab().toImage(), headingShown);
    child<QAction>(f.form, "mnuOverview")->trigger();
    QApplication::processEvents();
    QVERIFY(f.strip->isVisible());
    QCOMPARE(f.list->viewport()->geometry(), rows);
}

void OverviewTest::clickOrDragMovesTheList() {
    OverviewFixture f;
    QTRY_COMPARE(f.list->model()->rowCount(), kMessages);
    QCOMPARE(f.firstVisibleRow(), 0);
    for (const int row : {300, kMessages - 1, 150}) {
        f.clickAtRowOf(row);
        // rowAt gives the row the strip takes for the clicked pixel, which need not be row itself;
        // that row must come into view.
        const int chosen =
            static_cast<int>(*f.strip->buckets().rowAt(f.strip->buckets().pixelOf(row)));
        QVERIFY2(f.inView(chosen), qPrintable(QString("row %1 not in view").arg(chosen)));
        QVERIFY(f.firstVisibleRow() > 0);
    }
    // A drag to the top follows the mouse there.
    QMouseEvent drag(QEvent::MouseMove, QPointF(2, 0), f.strip->mapToGlobal(QPointF(2, 0)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(f.strip, &drag);
    QApplication::processEvents();
    QCOMPARE(f.firstVisibleRow(), 0);
    // The band of rows in view is drawn where the list now stands.
    QVERIFY(f.drawnAt(0) != f.drawnAt(f.strip->height() - 1));
}

void OverviewTest::selectedTickFollowsTheSelection() {
    OverviewFixture f;
    QTRY_COMPARE(f.list->model()->rowCount(), kMessages);
    for (const int row : {250, 17}) {
        f.select(row);
        QCOMPARE(f.strip->selectedRow(), std::optional<std::size_t>(row));
        // The selected row's tick is drawn in the selection colour at its pixel.
        QCOMPARE(f.drawnAt(f.strip->buckets().pixelOf(row)), QColor(0x00, 0x00, 0xc0));
    }
    // Moving the selection to 17 clears that colour from row 250's pixel.
    QVERIFY(f.drawnAt(f.strip->buckets().pixelOf(250)) != QColor(0x00, 0x00, 0xc0));
}

void OverviewTest::filteredListMapsItsOwnRows() {
    OverviewFixture f;
    QTRY_COMPARE(f.list->model()->rowCount(), kMessages);
    child<QAction>(f.form, "FilterMessages1")->trigger();
    auto* text = child<QLineEdit>(f.form, "FilterText");
    text->setText("ALERTING");
    // Return in the filter text applies the filter.
    QTest::keyClick(text, Qt::Key_Return);
    QTRY_COMPARE(f.list->model()->rowCount(), kMessages / 10);
    QCOMPARE(f.strip->buckets().rowCount(), std::size_t{kMessages / 10});
    // The last shown row is the strip's last, not the place of its message in the whole log.
    f.clickAtRowOf(kMessages / 10 - 1);
    QVERIFY(f.inView(kMessages / 10 - 1));
    QVERIFY(!f.inView(0));
    f.select(30);
    QCOMPARE(f.strip->selectedRow(), std::optional<std::size_t>(30));
    // Filtered row 30 is the 31st ALERTING, at log row 3 + 10 × 30 = 303.
    QCOMPARE(f.form->messageFilter().messageAt(30), std::size_t{303});
}

void OverviewTest::findMatchesAreTicked() {
    OverviewFixture f;
    QTRY_COMPARE(f.list->model()->rowCount(), kMessages);
    const veltrace::OverviewBuckets& buckets = f.strip->buckets();
    // Sums matchesAt over every pixel row, counting the matches gathered for the whole log.
    const auto ticks = [&buckets] {
        std::size_t count = 0;
        for (int y = 0; y < buckets.height(); ++y) {
            count += buckets.matchesAt(y);
        }
        return count;
    };
    QCOMPARE(ticks(), std::size_t{0});  // nothing searched yet: nothing gathered to show
    child<QAction>(f.form, "Find")->trigger();
    auto* dialog = child<QDialog>(f.form, "FindDialog1");
    child<QLineEdit>(dialog, "FindText")->setText("ALERTING");
    auto* next = child<QPushButton>(dialog, "FindNextButton");
    next->click();
    // Every match in the log, counted in the background, not only the one gone to.
    QTRY_COMPARE(ticks(), std::size_t{kMessages / 10});
    for (int row = 3; row < kMessages; row += 10) {
        QVERIFY(buckets.matchedAt(buckets.pixelOf(row)));
    }
    auto* place = child<QLabel>(f.form, "FindMatchPlace");
    // The first Find next goes to row 3, the first of the 40 matches.
    QTRY_COMPARE(place->text(), QString("match 1 of 40"));
    next->click();
    QTRY_COMPARE(place->text(), QString("match 2 of 40"));
    // Checked two thirds across the strip, at the pixel of row 3, the first match.
    QCOMPARE(f.strip->grab().toImage().pixelColor(2 * f.strip->width() / 3, buckets.pixelOf(3)),
             QColor(0xff, 0x8c, 0x00));

    // Another text starts a new count.
    child<QLineEdit>(dialog, "FindText")->setText("SETUP");
    next->click();
    QTRY_COMPARE(ticks(), std::size_t{kMessages - kMessages / 10});
    // The search goes on from row 13, the current match, to row 14; twelve SETUPs (rows 0 to 12
    // without 3) come before it, making it match 13.
    QTRY_COMPARE(place->text(), QString("match 13 of 360"));
    f.select(3);  // no match of SETUP
    // The place label empties when the selected row is no match.
    QCOMPARE(place->text(), QString());
}

void OverviewTest::hidingIsRemembered() {
    AppFixture fixture;
    {
        // The first set of windows is built and closed inside this block, the second afterwards
        // from the same program folder.
        auto windows = createWindows(fixture.programFolder(), {});
        new WindowSettings(*windows);
        windows->formLog->show();
        QApplication::processEvents();
        QVERIFY(child<QAction>(windows->formLog.get(), "mnuOverview")->isChecked());
        child<QAction>(windows->formLog.get(), "mnuOverview")->trigger();
        // After this close, the second set of windows must start with the strip option off.
        windows->formLog->close();
    }
    auto windows = createWindows(fixture.programFolder(), {});
    new WindowSettings(*windows);
    windows->formLog->show();
    QApplication::processEvents();
    QVERIFY(!child<QAction>(windows->formLog.get(), "mnuOverview")->isChecked());
    QVERIFY(!child<OverviewStrip>(windows->formLog.get(), "Overview")->isVisible());
    // Reset layout turns the strip option back on and makes the list want its side widget again.
    child<QAction>(windows->formLog.get(), "mnuResetLayout")->trigger();
    QVERIFY(child<QAction>(windows->formLog.get(), "mnuOverview")->isChecked());
    QVERIFY(child<MessageListView>(windows->formLog.get(), "ListBox1")->sideWidgetWanted());
}

void OverviewTest::onlyAScrollingListHasIt() {
    // A list that fits in view keeps the rows' full width, as the designed window gives it.
    AppFixture fixture;
    auto windows = fixture.start({fixture.writeLog("short.log", logText(layeredMessages()))});
    auto* list = child<MessageListView>(windows->formLog.get(), "ListBox1");
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QVERIFY(!child<OverviewStrip>(windows->formLog.get(), "Overview")->isVisible());
    QVERIFY(list->sideWidgetWanted());
    // Without the strip the rows keep their full width, and no horizontal scroll bar appears.
    QVERIFY(!list->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(OverviewTest)
#include "overview_test.moc"
