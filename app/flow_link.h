#pragma once

#include <QObject>

#include "log/index/positions.h"

class LogWork;
class MessageSelection;
class QItemSelectionModel;
class QWidget;
class TFormFlow;

// The link between the message list and the message flow window: the chart shows the list's
// rows and follows its selection, and a message chosen in the chart is chosen in the list.
class FlowLink : public QObject {
public:
    // window reports errors; flow shows the list's rows and follows listSelection; work and
    // selection must outlive the link.
    FlowLink(QWidget* window, TFormFlow* flow, LogWork& work, MessageSelection& selection,
             QItemSelectionModel* listSelection);

    // The open log was replaced: the chart shows the list's rows of the new one.
    void logReplaced();
    // Shows the chart at the selected message.
    void show();
    // Chooses message as the user's click in the list would: the panes and the result window
    // follow, and the end of the log is no longer followed.
    void chooseFromChart(veltrace::MessageNumber message);
    // The same for a message chosen in a window (the chart, the statistics, the calls): chosen
    // as work on the open log, with a failure reported to the main window.
    void chooseFromWindow(std::size_t message);

private:
    QWidget* window_;
    TFormFlow* flow_;
    LogWork& work_;
    MessageSelection& selection_;
};
