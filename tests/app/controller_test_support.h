#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "tests/core/scratch_dir.h"

namespace veltrace::testing {

// The main window as a controller sees it, over a log written for the test: the list shows the
// messages filter keeps, and every choice of a message and every call into the window is kept.
class ControllerHost : public LogWork, public MessageSelection {
public:
    struct Choice {
        MessageNumber message;
        Chooser chooser;
        bool operator==(const Choice&) const = default;
    };

    explicit ControllerHost(const std::string& text)
        : log_(LogIndex::load(dir_.write("controller.log", text))) {
        filter.reset(log_.messageCount());
    }

    const LogIndex& log() const override { return log_; }
    const MessageFilter& messageFilter() const override { return filter; }
    bool runLogWork(const std::function<void()>& work, std::function<void()>) override {
        ++workRuns;
        ++running_;
        work();
        --running_;
        return true;
    }
    std::chrono::milliseconds progressDelay() const override { return std::chrono::hours(1); }
    void stopFollowing() override { ++stops; }
    void readFailed() override { ++failedReads; }

    std::optional<MessageNumber> selectedMessage() const override { return selected; }
    std::optional<MessageNumber> shownMessage() const override { return shown; }
    void chooseMessage(MessageNumber message, Chooser chooser) override {
        // A message is chosen only inside work that reads the log.
        choices.push_back({message, chooser});
        choicesOutsideWork += running_ == 0 ? 1 : 0;
        shown = message;
        selected = filter.rowOf(message.value) ? std::optional(message) : std::nullopt;
        if (onChosen) {
            onChosen(message);
        }
    }

    MessageFilter filter;
    // What the window does with a chosen message, such as showing it in its panes.
    std::function<void(MessageNumber)> onChosen;
    std::optional<MessageNumber> selected;
    std::optional<MessageNumber> shown;
    std::vector<Choice> choices;
    int choicesOutsideWork = 0;
    int workRuns = 0;
    int stops = 0;
    int failedReads = 0;

private:
    ScratchDir dir_;
    LogIndex log_;
    int running_ = 0;
};

}  // namespace veltrace::testing
