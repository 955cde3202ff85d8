#pragma once

#include <QListView>

// The message list: one row is always selected once a log is open. The control key that would
// take the selection off the selected row (a click or Space with Ctrl held) leaves it, since
// the panes, Send and the result window's link all act on the selected row.
class MessageListView : public QListView {
    Q_OBJECT
public:
    explicit MessageListView(QWidget* parent = nullptr);

    // A sentence shown in place of the rows while the list has none: why it is empty.
    void setNotice(const QString& notice);
    const QString& notice() const { return notice_; }

    // Scrolls the row into the middle third of the rows in view, unless it stands there already:
    // a row gone to is never left at the edge, where the eye does not look for it.
    void scrollToMiddle(const QModelIndex& index);

    // The column of marks at the left of the rows, shown while there is a mark to show: the
    // rows keep the whole width of the designed window otherwise.
    QWidget* markColumn() const { return markColumn_; }
    void showMarkColumn(bool shown);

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
    // Places the mark column at the left of the rows and the side widget at their right.
    void placeSideWidget();

    QWidget* markColumn_;
    QWidget* sideWidget_ = nullptr;
    bool sideWidgetWanted_ = false;
};
