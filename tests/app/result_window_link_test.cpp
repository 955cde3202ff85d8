/*
 * Checks how a result window link turns a time key into a choice on the controller host. Of two
 * messages that share a time it chooses the first. A time that no message has adds no choice, and
 * every choice is made with the program as chooser.
 */
#include <QWidget>
#include <QtTest>

#include "app/result_window_link.h"
#include "app_test_support.h"
#include "controller_test_support.h"

using namespace veltrace::testing;
using Choice = ControllerHost::Choice;

class ResultWindowLinkTest : public QObject {
    Q_OBJECT
private slots:
    void aResultLineChoosesTheFirstMessageOfItsTime();
};

void ResultWindowLinkTest::aResultLineChoosesTheFirstMessageOfItsTime() {
    std::vector<TestMessage> messages = layeredMessages();
    messages[2].summary = messages[1].summary;  // two messages of 12:00:00.002
    ControllerHost host(logText(messages));
    QWidget window;
    ResultWindowLink link(&window, host, host);

    // The first call matches messages 1 and 2 and must choose 1. The second adds no choice, since
    // the expected list holds only two. The third chooses message 0.
    link.selectMessageByTimeKey("12:00:00.002");
    link.selectMessageByTimeKey("12:00:00.009");
    link.selectMessageByTimeKey("12:00:00.001");
    // Chosen as the program, so that the result window is not searched back.
    QCOMPARE(host.choices, (std::vector<Choice>{
                               {veltrace::MessageNumber(1), MessageSelection::Chooser::Program},
                               {veltrace::MessageNumber(0), MessageSelection::Chooser::Program}}));
    // No choice may fall outside the host's work, and two stops are expected, one for each choice
    // in the list.
    QCOMPARE(host.choicesOutsideWork, 0);
    QCOMPARE(host.stops, 2);
}

QTEST_MAIN(ResultWindowLinkTest)
#include "result_window_link_test.moc"
