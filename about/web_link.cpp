/*
 * Opens the update page through a local forwarding file that xdg-open hands to the browser.
 */
#include "about/web_link.h"

#include <QCursor>
#include <QProcess>
#include <QThread>

#include "about/redirect_page.h"
#include "common/line_list.h"
#include "common/temp_dir.h"
#include "gui/busy_cursor.h"
#include "gui/latin1.h"

namespace veltrace {

void openUpdatePage(std::string_view updatePageAddress) {
    const BusyCursor busy;
    const std::string pagePath =
        getTempDir("Verzeichnis %s kann nicht erstellt werden") + "hobrin.htm";
    saveLineList(pagePath, redirectPageLines(updatePageAddress));
    QProcess::startDetached("xdg-open", {fromFilePath(pagePath)});
    // startDetached returns at once. This pause keeps the busy cursor up, and blocks the caller's
    // thread, while the browser starts.
    QThread::msleep(1000);
}

}  // namespace veltrace
