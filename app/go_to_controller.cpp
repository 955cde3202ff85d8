/*
 * Implements Go to: ask() reads a target from an input box, parses it with parseGoTo, and either
 * chooses a numbered message or hands a time to goToTime. goToTime walks the log's rows from the
 * first one, behind a progress window, and chooses the first message the filter shows whose time
 * is at or after the target. Both paths stop following before they choose, and they choose as the
 * user.
 */
#include "app/go_to_controller.h"

#include <QInputDialog>
#include <optional>

#include "app/information_box.h"
#include "app/load_progress.h"
#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/go_to.h"
#include "log/index/log_index.h"
#include "log/row/time_key.h"
#include "log/search/message_search.h"

GoToController::GoToController(QWidget* window, LogWork& work, MessageSelection& selection)
    : window_(window), work_(work), selection_(selection) {}

void GoToController::ask() {
    QInputDialog box(window_);
    box.setObjectName("GoToBox");
    box.setWindowTitle("Go to");
    box.setLabelText("Time (hh:mm:ss.mmm, or its first part) or #message number:");
    box.setInputMode(QInputDialog::TextInput);
    // A cancelled box does nothing.
    if (box.exec() != QDialog::Accepted) {
        return;
    }
    // The text is converted to Latin-1 before parsing, since the log is compared as Latin-1 bytes.
    const veltrace::GoToTarget target = veltrace::parseGoTo(veltrace::toLatin1(box.textValue()));
    const std::size_t count = work_.log().messageCount();
    switch (target.kind) {
        case veltrace::GoToTarget::Kind::Number:
            // Shown numbers start at 1: with 10 messages, "#10" is accepted, while "#0" and "#11"
            // get the "no message" box.
            if (target.number < 1 || target.number > count) {
                showInformation(window_, "GoToMissing",
                                QString("There is no message #%1.").arg(target.number));
                return;
            }
            work_.stopFollowing();
            work_.runLogWork(
                [&] {
                    // fromShown converts the 1-based number the user typed into the log's own
                    // message number.
                    selection_.chooseMessage(veltrace::MessageNumber::fromShown(target.number),
                                             MessageSelection::Chooser::User);
                },
                {});
            return;
        case veltrace::GoToTarget::Kind::Time:
            goToTime(target);
            return;
        case veltrace::GoToTarget::Kind::Invalid:
            showInformation(
                window_, "GoToInvalid",
                "Enter a time such as 12:03:40.118, or its first part such as 12:03, with its "
                "day such as 2/00:01 when the log passes midnight, or a message number such as "
                "#15.");
            return;
    }
}

void GoToController::goToTime(const veltrace::GoToTarget& target) {
    const std::string& time = target.time;
    work_.runLogWork(
        [&] {
            std::optional<veltrace::MessageNumber> found;
            std::optional<veltrace::MessageNumber> firstShown;
            veltrace::TimeSeek seek(target.bound);
            bool cancelled = false;
            {
                LoadProgress progress(window_,
                                      QString("Going to %1 ...").arg(veltrace::fromLatin1(time)),
                                      work_.progressDelay());
                const veltrace::SearchProgress report = [&progress](std::uint64_t done,
                                                                    std::uint64_t total) {
                    return progress.report(done, total);
                };
                // Progress is measured in bytes: each message's marker offset against the end of
                // the text.
                veltrace::ProgressPace pace(report, work_.log().textEnd().value);
                work_.log().forEachRow(
                    veltrace::MessageNumber(0),
                    [&](veltrace::MessageNumber message, const veltrace::SummaryRow& row) {
                        pace.reached(work_.log().markerOffset(message).value);
                        if (!pace.goOn()) {
                            cancelled = true;
                            // Returning false stops forEachRow; a cancelled search then ends
                            // silently.
                            return false;
                        }
                        // Messages hidden by the filter are still walked, but they are never
                        // chosen.
                        const bool shown = work_.messageFilter().rowOf(message.value).has_value();
                        if (shown && !firstShown) {
                            firstShown = message;
                        }
                        // A hidden message at the time does not end the walk, which goes on to the
                        // next shown message after it.
                        if (seek.atOrAfter(veltrace::rowTimeKey(row)) && shown) {
                            found = message;
                            return false;
                        }
                        return true;
                    });
            }
            if (cancelled) {
                return;
            }
            // When the time lies before the start of the log, nothing is found, so the first shown
            // message is taken instead.
            if (!found && seek.beforeTheLog()) {
                found = firstShown;
            }
            // The box also appears when the time lies after the last shown message, or when the
            // filter shows nothing.
            if (!found) {
                showInformation(
                    window_, "GoToMissing",
                    QString("No message at or after %1.").arg(veltrace::fromLatin1(time)));
                return;
            }
            work_.stopFollowing();
            selection_.chooseMessage(*found, MessageSelection::Chooser::User);
        },
        [this, target] { goToTime(target); });
}
