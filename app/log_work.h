#pragma once

#include <chrono>
#include <functional>

class MessageFilter;

namespace veltrace {
class LogIndex;
}

// What the main window lends the tools that work on its open log.
class LogWork {
public:
    // The open log; it is replaced on a reload, so it is asked for anew by each piece of work.
    virtual const veltrace::LogIndex& log() const = 0;
    // Which messages the list shows.
    virtual const MessageFilter& messageFilter() const = 0;
    // Runs work that reads the log and may let the event loop run (a progress window): no
    // change of the file is acted on until it ends, so nothing it reads is freed or changed
    // under it. When the file changed under the work, the work ends, the log is read again and
    // again() runs on it. Returns whether the work ran to its end.
    virtual bool runLogWork(const std::function<void()>& work, std::function<void()> again) = 0;
    // How long a piece of work runs before it shows its progress.
    virtual std::chrono::milliseconds progressDelay() const = 0;
    // The user chose a message: the end of the log is no longer followed.
    virtual void stopFollowing() = 0;
    // Reading the log failed: the file is looked at as changed, now or once the running work
    // has ended.
    virtual void readFailed() = 0;

protected:
    ~LogWork() = default;
};
