#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "log/export/log_export.h"
#include "log/search/message_search.h"

class LogWork;
class MessageSelection;
class QFileDialog;
class QWidget;

// Hands on what the list shows: the shown messages saved as a K1205 log, the shown rows exported
// as CSV or as fixed-width rows, and the selected message or the shown rows copied to the
// clipboard.
class ExportController {
public:
    // Above this many rows, Copy shown rows asks first.
    static constexpr std::size_t kCopyRowsWithoutAsking = 100'000;

    // window owns the dialogs; work and selection must outlive the controller.
    ExportController(QWidget* window, LogWork& work, MessageSelection& selection);

    // Asks for a file name and writes the shown messages there as a log.
    void saveAs();
    // Asks for a file name and a kind (by the dialog's file type) and writes the shown rows.
    void exportRows();
    // The selected message's lines, as in the file.
    void copyMessage();
    // The shown rows as the list shows them, one a line.
    void copyShownRows();

private:
    using Writer = std::function<void(const veltrace::LogIndex&, std::span<const std::uint32_t>,
                                      const veltrace::ByteSink&, const veltrace::SearchProgress&)>;

    // The file the dialog's user chose; empty when none was.
    QString chooseFile(QFileDialog* dialog);
    // Writes to path what write makes of the shown messages, with a progress window; a
    // cancelled or failed write leaves path as it was. Run again on the log read anew when the
    // file changes meanwhile.
    void writeShown(const QString& path, const QString& label, const Writer& write);
    // The messages the list shows, in list order, kept apart from the list, which may change.
    std::vector<std::uint32_t> shownMessages() const;

    QWidget* window_;
    LogWork& work_;
    MessageSelection& selection_;
    QFileDialog* saveDialog_;
    QFileDialog* exportDialog_;
    // The folder saved into last, where the next save starts.
    QString lastFolder_;
};
