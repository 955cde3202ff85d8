#include "app/message_list_view.h"

#include <QPainter>
#include <QScrollBar>

#include "app/message_list_model.h"
#include "gui/mark_colour.h"

namespace {

// Narrower than the rows' text margin, so that the time's first digit stays whole.
constexpr int kMarkWidth = 3;

}  // namespace

QItemSelectionModel::SelectionFlags MessageListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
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
    paintMarks();
    if (notice_.isEmpty() || (model() != nullptr && model()->rowCount() > 0)) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notice_);
}

void MessageListView::paintMarks() {
    if (model() == nullptr || model()->rowCount() == 0) {
        return;
    }
    // A mark stands in the row's left margin, so that the columns keep their place.
    const QRect area = viewport()->rect();
    const QModelIndex first = indexAt(QPoint(0, area.top()));
    if (!first.isValid()) {
        return;
    }
    QPainter painter(viewport());
    for (int row = first.row(); row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QRect place = visualRect(index);
        if (place.top() > area.bottom()) {
            break;
        }
        if (index.data(MessageListModel::kMarkedRole).toBool()) {
            painter.fillRect(QRect(place.left(), place.top() + 1, kMarkWidth, place.height() - 2),
                             veltrace::kMarkColour);
        }
    }
}

void MessageListView::setSideWidget(QWidget* widget) {
    sideWidget_ = widget;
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
    if (sideWidget_ == nullptr) {
        return;
    }
    // A list that fits in view needs no overview; there the rows keep their whole width, which
    // the designed window gives exactly the row's width.
    const bool shown = sideWidgetWanted_ && verticalScrollBar()->maximum() > 0;
    const int margin = shown ? sideWidget_->width() : 0;
    if (viewportMargins().right() != margin) {
        setViewportMargins(0, 0, margin, 0);
    }
    sideWidget_->setVisible(shown);
    if (shown) {
        const QRect rows = viewport()->geometry();
        sideWidget_->setGeometry(rows.right() + 1, rows.top(), sideWidget_->width(), rows.height());
    }
}
