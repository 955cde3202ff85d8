/*
 * Tests FollowController, which takes whether the end is followed from a checkable QAction and,
 * when asked to show the last message, chooses that message on the host as a Program choice.
 */
#include <QAction>
#include <QtTest>

#include "app/follow_controller.h"
#include "app_test_support.h"
#include "controller_test_support.h"

using namespace veltrace::testing;
using Choice = ControllerHost::Choice;

class FollowControllerTest : public QObject {
    Q_OBJECT
private slots:
    void theLastMessageTheListShowsIsChosenByTheProgram();
    void theCommandsMarkIsWhetherTheEndIsFollowed();
};

void FollowControllerTest::theLastMessageTheListShowsIsChosenByTheProgram() {
    struct Case {
        std::optional<std::vector<std::uint32_t>> kept;  // none: no filter
        std::vector<Choice> choices;
    };
    // The messages are numbered 0 to 2. Unfiltered, the last is 2; keeping 0 and 1 makes it 1;
    // keeping nothing leaves no message, so no choice is made.
    const Case cases[] = {
        {std::nullopt, {{veltrace::MessageNumber(2), MessageSelection::Chooser::Program}}},
        {std::vector<std::uint32_t>{0, 1},
         {{veltrace::MessageNumber(1), MessageSelection::Chooser::Program}}},
        {std::vector<std::uint32_t>{}, {}},
    };
    for (const Case& c : cases) {
        ControllerHost host(logText(layeredMessages()));
        if (c.kept) {
            host.filter.keepOnly(*c.kept);
        }
        QAction follow;
        // setChecked does nothing on an action that is not checkable, so without this the follow
        // state could not be set.
        follow.setCheckable(true);
        FollowController controller(&follow, host, host);
        controller.showLastMessage();
        QCOMPARE(host.choices, c.choices);
    }
}

void FollowControllerTest::theCommandsMarkIsWhetherTheEndIsFollowed() {
    ControllerHost host(logText(layeredMessages()));
    QAction follow;
    follow.setCheckable(true);
    FollowController controller(&follow, host, host);
    QVERIFY(!controller.following());
    follow.setChecked(true);
    QVERIFY(controller.following());
    controller.stop();
    QVERIFY(!follow.isChecked());
    QVERIFY(!controller.following());
}

QTEST_MAIN(FollowControllerTest)
#include "follow_controller_test.moc"
