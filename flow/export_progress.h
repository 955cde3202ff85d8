#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <cstddef>

class QProgressDialog;
class QWidget;

// The progress of an export that runs on the window's thread: once it has run a moment, a
// modal window shows the share done and offers Cancel while the windows are kept painted.
class ExportProgress {
public:
    ExportProgress(QWidget* owner, const QString& label);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // Told that done of total steps are done; whether the export goes on (false once the user
    // cancelled it or the owner is gone).
    bool report(std::size_t done, std::size_t total);
    bool cancelled() const { return cancelled_; }

private:
    QPointer<QWidget> owner_;
    QString label_;
    QElapsedTimer clock_;
    // Owned here, unless the owner goes first and takes it along.
    QPointer<QProgressDialog> dialog_;
    bool cancelled_ = false;
};
