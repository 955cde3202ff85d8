/*
 * A list view that reserves viewport margins for two neighbours: the mark column on the left and
 * an optional side widget on the right. placeSideWidget recomputes both margins and places both
 * widgets after each geometry update, each scroll range change and each visibility change.
 * Selections can never be removed by the user. An optional notice is drawn only while the model
 * has no rows.
 */
#include "app/message_list_view.h"

#include <QPainter>
#include <QScrollBar>

#include "app/mark_column.h"

MessageListView::MessageListView(QWidget* parent)
    : QListView(parent), markColumn_(new MarkColumn(this)) {
    // The column starts hidden, so the initial margins reserve no room for it.
    markColumn_->hide();
    placeSideWidget();
}

void MessageListView::showMarkColumn(bool shown) {
    // isVisibleTo works before the window is shown, when isVisible would still be false.
    if (shown != markColumn_->isVisibleTo(this)) {
        markColumn_->setVisible(shown);
        placeSideWidget();
    }
}

QItemSelectionModel::SelectionFlags MessageListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // A click can only select: a Ctrl-click on the selected row keeps it rather than leaving the
    // list with no selection.
    if (command.testFlag(QItemSelectionModel::Deselect) ||
        command.testFlag(QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::NoUpdate;
    }
    return command;
}

void MessageListView::setNotice(const QString& notice) {
    if (notice != notice_) {
        notice_ = notice;
        viewport()->update();
    }
}

void MessageListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // The rows moved or changed: their marks follow.
    markColumn_->update();
    // The notice is drawn only over an empty list.
    if (notice_.isEmpty() || (model() != nullptr && model()->rowCount() > 0)) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice_);
}

void MessageListView::scrollToMiddle(const QModelIndex& index) {
    const QRect row = visualRect(index);
    const int third = viewport()->height() / 3;
    // If the row already lies in the middle third, the view does not move vertically.
    if (row.top() >= third && row.bottom() < viewport()->height() - third) {
        scrollTo(index, EnsureVisible);  // sideways only
        return;
    }
    scrollTo(index, PositionAtCenter);
}

void MessageListView::setSideWidget(QWidget* widget) {
    sideWidget_ = widget;
    // The overview hides when the list fits in view, so it has to be placed again whenever the
    // scroll range changes.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &MessageListView::placeSideWidget);
    showSideWidget(true);
}

void MessageListView::showSideWidget(bool shown) {
    sideWidgetWanted_ = shown;
    placeSideWidget();
}

void MessageListView::updateGeometries() {
    QListView::updateGeometries();
    placeSideWidget();
}

void MessageListView::placeSideWidget() {
    // A list that fits in view needs no overview.
    const bool shown =
        sideWidget_ != nullptr && sideWidgetWanted_ && verticalScrollBar()->maximum() > 0;
    // The left margin is the mark column's width while it shows, and the right margin is the side
    // widget's width while it shows.
    const QMargins margins(markColumn_->isVisibleTo(this) ? markColumn_->width() : 0, 0,
                           shown ? sideWidget_->width() : 0, 0);
    // The margins are set only when they differ, since setting them lays the view out again and
    // brings another call here.
    if (viewportMargins() != margins) {
        setViewportMargins(margins);
    }
    const QRect rows = viewport()->geometry();
    // The column sits in the left margin, level with the viewport, which is where MarkColumn
    // expects to draw.
    markColumn_->setGeometry(rows.left() - markColumn_->width(), rows.top(), markColumn_->width(),
                             rows.height());
    if (sideWidget_ != nullptr) {
        sideWidget_->setVisible(shown);
        if (shown) {
            sideWidget_->setGeometry(rows.right() + 1, rows.top(), sideWidget_->width(),
                                     rows.height());
        }
    }
}
