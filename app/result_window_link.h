#pragma once

#include <QByteArray>
#include <cstddef>

#include "app/message_key_lookup.h"
#include "log/index/positions.h"

class LogWork;
class MessageSelection;
class QWidget;
class TFormAwkResult;

// The link between the message list and the script result window, by time key: a message the
// user chooses selects the result line of its time, and a result line chosen selects the first
// message of its time.
class ResultWindowLink {
public:
    // window reports errors; work and selection must outlive the link.
    ResultWindowLink(QWidget* window, LogWork& work, MessageSelection& selection);

    void setResultWindow(TFormAwkResult* result) { result_ = result; }

    // The user chose message: a shown result window selects the first line of its time.
    void messageChosen(veltrace::MessageNumber message);

    // Selects, shows and scrolls to the first message with this time key, without the search
    // back into the result window that a user's selection starts.
    void selectMessageByTimeKey(const QByteArray& key);

    // Another log was loaded; the open one grew from firstChanged on.
    void logReplaced() { messageKeys_.clear(); }
    void logExtended(veltrace::MessageNumber firstChanged) {
        messageKeys_.logExtended(firstChanged);
    }

private:
    QWidget* window_;
    LogWork& work_;
    MessageSelection& selection_;
    TFormAwkResult* result_ = nullptr;
    MessageKeyLookup messageKeys_;
};
