/*
 * A guard stores its group in an atomic read by both the exit hook, registered once with the first
 * guard, and the signal handler. It saves and replaces the actions of SIGTERM, SIGHUP and SIGINT
 * unless they are ignored. The handler kills the whole group, puts the saved action back and
 * raises the signal again, so it takes its former course. The destructor restores the actions and
 * clears the group, after which exit kills nothing.
 */
#include "scripting/process_group_guard.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace veltrace {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};

std::atomic<pid_t> guardedGroup{0};
std::array<struct sigaction, kEndingSignals.size()> savedActions{};
std::array<bool, kEndingSignals.size()> replaced{};

void endGuardedGroup() {
    const pid_t group = guardedGroup.load();
    // 0 means no guard lives; kill with 0 would signal the program's own group, and the negative
    // pid names the script's group.
    if (group > 0) {
        ::kill(-group, SIGKILL);
    }
}

// Only async-signal-safe calls: the program then ends the way it would have without the guard.
void onEndingSignal(int signalNumber) {
    endGuardedGroup();
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (kEndingSignals[i] == signalNumber) {
            ::sigaction(signalNumber, &savedActions[i], nullptr);
        }
    }
    ::raise(signalNumber);
}

}  // namespace

ProcessGroupGuard::ProcessGroupGuard(pid_t group) {
    static const bool atExitRegistered = std::atexit(endGuardedGroup) == 0;
    static_cast<void>(atExitRegistered);
    guardedGroup.store(group);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kEndingSignals[i], nullptr, &current);
        // An ignored signal is left ignored, so a program under nohup is not ended by SIGHUP.
        replaced[i] = current.sa_handler != SIG_IGN;
        if (replaced[i]) {
            savedActions[i] = current;
            struct sigaction action {};
            action.sa_handler = onEndingSignal;
            sigemptyset(&action.sa_mask);
            ::sigaction(kEndingSignals[i], &action, nullptr);
        }
    }
}

ProcessGroupGuard::~ProcessGroupGuard() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (replaced[i]) {
            ::sigaction(kEndingSignals[i], &savedActions[i], nullptr);
        }
    }
    guardedGroup.store(0);
}

}  // namespace veltrace
