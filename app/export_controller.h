#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "log/export/log_export.h"
#include "log/export/row_export.h"
#include "log/search/message_search.h"

class LogWork;
class MessageSelection;
class QFileDialog;
class QStatusBar;
class QWidget;

// Hands on what the list shows: the shown messages saved as a K1205 log, the shown rows exported
// as CSV or as fixed-width rows, and the selected message or the shown rows copied to the
// clipboard. A write keeps one version of the log whole or nothing: the log is checked at its
// end, and when it changed, the write is done again once the file has been still for a moment
// and is read anew. The status bar says what was written, and from which version.
class ExportController {
public:
    // Above this many rows, Copy shown rows asks first.
    static constexpr std::size_t kCopyRowsWithoutAsking = 100'000;

    // window owns the dialogs; work and selection must outlive the controller.
    ExportController(QWidget* window, LogWork& work, MessageSelection& selection,
                     QStatusBar* statusBar);

    // Asks for a file name and writes the shown messages there as a log.
    void saveAs();
    // Asks for a file name and a kind (by the dialog's file type) and writes the shown rows.
    void exportRows();
    // The selected message's lines, as in the file.
    void copyMessage();
    // The shown rows as the list shows them, one a line.
    void copyShownRows();

    // The column that the list shows after the rows' own, which exported and copied rows carry.
    void setExtraColumn(std::function<veltrace::ExtraRowColumn()> column) {
        extraColumn_ = std::move(column);
    }

private:
    using Writer = std::function<void(const veltrace::LogIndex&, std::span<const std::uint32_t>,
                                      const veltrace::ByteSink&, const veltrace::SearchProgress&)>;

    // A write of the shown messages: to a file, or (without a path) to the clipboard.
    struct ShownWrite {
        QString path;
        QString progressLabel;
        Writer write;
        QString items;  // what is counted: "messages" or "rows"
        QString done;   // what was done with them: "saved", "exported", "copied"
    };

    using RowWriter = void(const veltrace::LogIndex&, std::span<const std::uint32_t>,
                           const veltrace::ByteSink&, const veltrace::SearchProgress&,
                           const veltrace::ExtraRowColumn&);
    // A write of rows that carries the extra column.
    Writer rowWriter(RowWriter* write) const;

    // The file the dialog's user chose; empty when none was.
    QString chooseFile(QFileDialog* dialog);
    // Writes what write makes of the shown messages, with a progress window; a cancelled or
    // failed write leaves its target as it was. A write after the log changed under an earlier
    // one waits until the file is still and reads it anew first.
    void writeShown(const ShownWrite& write, bool afterChange);
    // Writes messages to the write's target, which is left as it was when the write fails.
    void writeAndKeep(const ShownWrite& write, const std::vector<std::uint32_t>& messages,
                      const veltrace::SearchProgress& progress);
    // Where the write goes, as the status bar names it.
    static QString targetName(const ShownWrite& write);
    // The messages the list shows, in list order, kept apart from the list, which may change.
    std::vector<std::uint32_t> shownMessages() const;

    QWidget* window_;
    LogWork& work_;
    MessageSelection& selection_;
    QStatusBar* statusBar_;
    QFileDialog* saveDialog_;
    QFileDialog* exportDialog_;
    // The folder saved into last, where the next save starts.
    QString lastFolder_;
    std::function<veltrace::ExtraRowColumn()> extraColumn_;
};
