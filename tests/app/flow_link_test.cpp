/*
 * Tests FlowLink, which ties a flow chart window to a ControllerHost and to a list's selection
 * model. Each test builds the fixture over a three-message log and a three-row list. It then
 * either emits one of the chart's signals and reads what the host recorded (choices, stops, failed
 * reads), or changes the list's selection or the chart's visibility and waits for the chart's
 * current row to follow.
 */
#include <QStringListModel>
#include <QWidget>
#include <QtTest>

#include "app/flow_link.h"
#include "app_test_support.h"
#include "controller_test_support.h"
#include "flow/flow_chart_view.h"
#include "flow/form_flow.h"

using namespace veltrace::testing;
using Choice = ControllerHost::Choice;

namespace {

// The flow window and its link over a three-message log, with a list of three rows.
struct FlowLinkFixture {
    // Members are built in declaration order, so the link, declared last, gets a window, flow and
    // selection that already exist. The flow is parented to the window, which deletes it.
    FlowLinkFixture()
        : host(logText(layeredMessages())),
          rows(QStringList{"0", "1", "2"}),
          listSelection(&rows),
          flow(new TFormFlow(&window)),
          link(&window, flow, host, host, &listSelection) {}

    ControllerHost host;
    QWidget window;
    QStringListModel rows;
    QItemSelectionModel listSelection;
    TFormFlow* flow;
    FlowLink link;
};

}  // namespace

class FlowLinkTest : public QObject {
    Q_OBJECT
private slots:
    void aMessageChosenInTheChartIsTheUsersChoice();
    void theChartFollowsTheListsSelection();
    void anUnreadableChartIsAFailedReadOfTheLog();
};

void FlowLinkTest::aMessageChosenInTheChartIsTheUsersChoice() {
    FlowLinkFixture f;
    emit f.flow->messageChosen(2);
    QCOMPARE(f.host.choices,
             (std::vector<Choice>{{veltrace::MessageNumber(2), MessageSelection::Chooser::User}}));
    QCOMPARE(f.host.choicesOutsideWork, 0);
    QCOMPARE(f.host.stops, 1);
}

void FlowLinkTest::theChartFollowsTheListsSelection() {
    FlowLinkFixture f;
    f.link.show();
    QVERIFY(f.flow->isVisible());
    QTRY_COMPARE(f.flow->chartRows()->rowCount(), 3u);
    // Selected by the program or the user, the chart goes to the list's selected message.
    f.host.selected = veltrace::MessageNumber(1);
    f.listSelection.select(f.rows.index(1), QItemSelectionModel::ClearAndSelect);
    QTRY_COMPARE(f.flow->chart()->currentRow(), std::optional<std::size_t>(1));
    // While hidden, the chart is brought back by show and moves to the host's selected message 2,
    // with no change to the list.
    f.flow->hide();
    f.host.selected = veltrace::MessageNumber(2);
    f.link.show();
    QTRY_COMPARE(f.flow->chart()->currentRow(), std::optional<std::size_t>(2));
}

void FlowLinkTest::anUnreadableChartIsAFailedReadOfTheLog() {
    FlowLinkFixture f;
    emit f.flow->logUnreadable();
    // Looked at once the chart's handler has returned.
    QCOMPARE(f.host.failedReads, 0);
    QTRY_COMPARE(f.host.failedReads, 1);
}

QTEST_MAIN(FlowLinkTest)
#include "flow_link_test.moc"
