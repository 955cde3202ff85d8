#pragma once

#include <QWidget>

class QListView;

// The narrow column at the left of the message list: a filled dot for each marked row and a
// pointer for the time reference's row, beside the row and outside its selection, so that a
// selected row shows its mark as clearly as any other.
class MarkColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 16;

    // list shows the rows whose marks are drawn; its model answers MessageListModel's roles.
    explicit MarkColumn(QListView* list);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QListView* list_;
};
