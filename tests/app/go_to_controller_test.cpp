/*
 * Checks that the go-to controller turns text typed into its input box into a single user choice
 * of a message. A time picks the first message the filter shows at or after it, and "#n" picks
 * message n whether the filter shows it or not. Each case builds a fresh host with three messages,
 * of which the filter keeps the first and third. It answers the input dialog with the typed text,
 * then checks the choices, the stops and any message box shown instead.
 */
#include <QInputDialog>
#include <QWidget>
#include <QtTest>

#include "app/go_to_controller.h"
#include "app_test_support.h"
#include "controller_test_support.h"

using namespace veltrace::testing;
using Choice = ControllerHost::Choice;
using Chooser = MessageSelection::Chooser;

class GoToControllerTest : public QObject {
    Q_OBJECT
private slots:
    void goesToTheFirstShownMessageAtOrAfterATimeOrToANumber();
};

void GoToControllerTest::goesToTheFirstShownMessageAtOrAfterATimeOrToANumber() {
    struct Case {
        QString typed;
        // Empty when the typed text names no message; then no choice and no stop are expected,
        // only the box.
        std::optional<Choice> choice;
        QString box;  // the text of the box shown instead
    };
    // Message numbers count from zero while "#n" counts from one, so "#2" is expected to choose
    // second.
    const veltrace::MessageNumber first(0), second(1), third(2);
    // The list shows the first and the third message of three (12:00:00.001, .002 and .003).
    const Case cases[] = {
        {"12:00:00.002", Choice{third, Chooser::User}, {}},
        {"12:00:00.001", Choice{first, Chooser::User}, {}},
        {"11:59", Choice{first, Chooser::User}, {}},
        // A number names a message whether the list shows it or not.
        {"#2", Choice{second, Chooser::User}, {}},
        {"#4", std::nullopt, "There is no message #4."},
        {"12:00:01", std::nullopt, "No message at or after 12:00:01."},
    };
    for (const Case& c : cases) {
        ControllerHost host(logText(layeredMessages()));
        host.filter.keepOnly({0, 2});
        QWidget window;
        GoToController goTo(&window, host, host);
        // Only the input dialog is filled in and accepted; any other modal is left to the
        // answerer, whose boxes() the checks read.
        ModalAnswerer answerer([&c](QWidget* modal) {
            if (auto* box = qobject_cast<QInputDialog*>(modal)) {
                box->setTextValue(c.typed);
                box->accept();
            }
        });
        goTo.ask();
        QCOMPARE(host.choices, c.choice ? std::vector<Choice>{*c.choice} : std::vector<Choice>{});
        QCOMPARE(host.choicesOutsideWork, 0);
        // A stop is expected exactly when a choice is made, and none when a box is shown instead.
        QCOMPARE(host.stops, c.choice ? 1 : 0);
        QCOMPARE(answerer.boxes().empty(), c.box.isEmpty());
        if (!c.box.isEmpty()) {
            QCOMPARE(answerer.boxes().front().text, c.box);
        }
    }
}

QTEST_MAIN(GoToControllerTest)
#include "go_to_controller_test.moc"
