// Showing the selected message.
#include <QListView>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>

#include "app/filter_bar.h"
#include "app/main_window.h"
#include "app/message_list_view.h"
#include "app/pane_splitter.h"
#include "app/result_window_link.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/cut_lines.h"
#include "log/index/log_index.h"
#include "log/index/message_panes.h"

namespace {

// A line cut for its length ends with a note of its full length; Copy copies what is shown.
QString paneText(const std::vector<std::string_view>& lines,
                 const veltrace::MessageContent& content) {
    // Lines are joined with a newline between them, none after the last. A line shown with 100 of
    // its 5000 bytes gets the note from lineCutNote(5000) after it.
    QString text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += u'\n';
        }
        text += veltrace::fromLatin1(lines[i]);
        if (const std::uint64_t length = content.lengthOf(lines[i]); length > lines[i].size()) {
            text += QString::fromStdString(veltrace::lineCutNote(length));
        }
    }
    return text;
}

}  // namespace

// With several rows selected, the first is taken; with none, there is no row.
std::optional<veltrace::ListRow> TFormLog::selectedRow() const {
    const QModelIndexList selected = ListBox1->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return veltrace::ListRow(static_cast<std::size_t>(selected.first().row()));
}

void TFormLog::selectRowByProgram(veltrace::ListRow row, bool toMiddle) {
    // selectingByProgram_ stays true until return and then goes back to its earlier value, so
    // handlers of the selection change can tell the program's selecting from the user's.
    const QScopedValueRollback byProgram(selectingByProgram_, true);
    const QModelIndex index = ListBox1->model()->index(static_cast<int>(row.value), 0);
    ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (toMiddle) {
        static_cast<MessageListView*>(ListBox1)->scrollToMiddle(index);
    } else {
        ListBox1->scrollTo(index);
    }
}

std::optional<veltrace::MessageNumber> TFormLog::selectedMessage() const {
    const auto row = selectedRow();
    // A row at or beyond the filter's count has no message and gives none.
    if (!row || row->value >= messageFilter_->count()) {
        return std::nullopt;
    }
    return veltrace::MessageNumber(messageFilter_->messageAt(row->value));
}

// A user choice goes through ListBox1Click, which also clears the status note and tells the result
// window; a program choice only refreshes the panes.
void TFormLog::chooseMessage(veltrace::MessageNumber message, Chooser chooser) {
    if (const auto row = messageFilter_->rowOf(message.value)) {
        // The user's choice (Go to, Find, a mark, the flow chart) is a jump: the row goes where
        // the eye looks for it.
        selectRowByProgram(veltrace::ListRow(*row), chooser == Chooser::User);
        if (chooser == Chooser::User) {
            ListBox1Click();
        } else {
            readMsgContent();
        }
        return;
    }
    // Hidden by the filter: the list shows where it would stand, the panes show the message.
    {
        // Cleared as the program's doing, so handlers do not take it for the user's.
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        ListBox1->selectionModel()->clearSelection();
    }
    // If the filter leaves no row near it, the list is not scrolled.
    if (const auto near = messageFilter_->nearestRowOf(message.value)) {
        static_cast<MessageListView*>(ListBox1)->scrollToMiddle(
            ListBox1->model()->index(static_cast<int>(*near), 0));
    }
    showMessageContent(message);
}

void TFormLog::ListBox1Click() {
    // A note on the last search or growth is about what the user left behind.
    StatusBar->clearMessage();
    readMsgContent();
    if (const auto message = selectedMessage()) {
        resultLink_->messageChosen(*message);
    }
}

void TFormLog::readMsgContent() {
    if (const auto message = selectedMessage()) {
        showMessageContent(*message);
    }
}

void TFormLog::showMessageContent(veltrace::MessageNumber message) {
    // Collects the full line lengths that paneText uses to note cut lines.
    veltrace::MessageContent content;
    const veltrace::PaneTexts panes = veltrace::readMsgContent(log(), message, content);
    RichEdit1->setPlainText(paneText(panes.top, content));
    RichEdit2->setPlainText(paneText(panes.middle, content));
    RichEdit3->setPlainText(paneText(panes.bottom, content));
    showBottomPane(panes.bottomShown);
    // Set even when the message has no row in the list; growth and reload use it to choose the
    // message again.
    shownMessage_ = message;
    updateMessagePosition();
}

void TFormLog::updateListNotice() {
    QString notice;
    // A log with a path but no messages and a filter that keeps none get different notices;
    // otherwise the notice is empty and none is shown.
    if (log().messageCount() == 0 && !log().path().empty()) {
        notice = QString("No K1205 message was found in %1.")
                     .arg(veltrace::fromFilePath(log().path()).section(u'/', -1));
    } else if (messageFilter_->active() && messageFilter_->count() == 0) {
        notice = QString("No message matches \"%1\".")
                     .arg(veltrace::fromLatin1(filterBar_->appliedPattern().search.text));
        // The panes would otherwise still show a message the filter has just hidden.
        RichEdit1->clear();
        RichEdit2->clear();
        RichEdit3->clear();
        showBottomPane(false);
    }
    static_cast<MessageListView*>(ListBox1)->setNotice(notice);
}

void TFormLog::showBottomPane(bool shown) {
    paneSplitter_->showPane(RichEdit3, shown);
}

void TFormLog::selectMessageByTimeKey(const QByteArray& key) {
    resultLink_->selectMessageByTimeKey(key);
}
