#pragma once

#include <QListView>

// The message list: one row is always selected once a log is open. The control key that would
// take the selection off the selected row (a click or Space with Ctrl held) leaves it, since
// the panes, Send and the result window's link all act on the selected row.
class MessageListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

    // A sentence shown in place of the rows while the list has none: why it is empty.
    void setNotice(const QString& notice);
    const QString& notice() const { return notice_; }

    // A narrow widget that stands between the rows and the vertical scroll bar, the height of
    // the rows, while the rows scroll up and down; the rows give up its width while it shows.
    void setSideWidget(QWidget* widget);
    void showSideWidget(bool shown);
    bool sideWidgetWanted() const { return sideWidgetWanted_; }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    QString notice_;
    void placeSideWidget();
    void paintMarks();

    QWidget* sideWidget_ = nullptr;
    bool sideWidgetWanted_ = false;
};
