#pragma once

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

#include "log/search/message_search.h"

class QProgressDialog;
class QWidget;

// Keeps a long load or search from looking frozen: once it has run longer than the delay, a
// modal window shows the share of bytes read and offers Cancel, and the windows are kept painted.
class LoadProgress {
public:
    // label says what runs, e.g. "Loading trace.log ...".
    LoadProgress(QWidget* owner, const QString& label, std::chrono::milliseconds delay);
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // Whether the load goes on: false once the user has cancelled it.
    bool report(std::uint64_t bytesRead, std::uint64_t totalBytes);
    // Reports a search of the log to this window; lives no longer than the window.
    veltrace::SearchProgress reporter();

private:
    QWidget* owner_;
    QString label_;
    std::chrono::milliseconds delay_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
};
