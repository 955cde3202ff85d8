/*
 * Paints the marks next to a list view's rows. Each paint starts at the row at the top of the
 * viewport and walks down until a row begins below the column. For every row it asks the model's
 * marked and reference roles. It draws a dot or a right-pointing triangle level with the row's
 * middle. MessageListView positions the column and asks it to repaint after each of its own
 * paints.
 */
#include "app/mark_column.h"

#include <QListView>
#include <QPainter>
#include <QPolygon>

#include "app/message_list_model.h"
#include "gui/mark_colour.h"

namespace {

// Colour of the time reference's pointer, drawn with the mark dot's colour alongside it.
const QColor kReferenceColour(0xc8, 0x50, 0x00);

}  // namespace

MarkColumn::MarkColumn(QListView* list) : QWidget(list), list_(list) {
    setObjectName("MarkColumn");
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void MarkColumn::paintEvent(QPaintEvent* /*event*/) {
    const QAbstractItemModel* model = list_->model();
    if (model == nullptr || model->rowCount() == 0) {
        return;
    }
    // indexAt uses viewport coordinates, so this is the topmost row in view. An empty viewport
    // yields an invalid index and nothing is drawn.
    const QModelIndex first = list_->indexAt(QPoint(0, 0));
    if (!first.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int row = first.row(); row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The column stands beside the viewport, level with it.
        const QRect place = list_->visualRect(index);
        // visualRect is in viewport coordinates and the column has the viewport's top and height,
        // so a row starting below the column's height ends the loop.
        if (place.top() > height()) {
            break;
        }
        const int middle = place.center().y();
        if (index.data(MessageListModel::kMarkedRole).toBool()) {
            painter.setBrush(veltrace::kMarkColour);
            // The dot spans x 2 to 10 and the triangle spans x 10 to 15, both inside the 16-pixel
            // kWidth.
            painter.drawEllipse(QPoint(6, middle), 4, 4);
        }
        if (index.data(MessageListModel::kReferenceRole).toBool()) {
            painter.setBrush(kReferenceColour);
            painter.drawPolygon(
                QPolygon({QPoint(10, middle - 5), QPoint(15, middle), QPoint(10, middle + 5)}));
        }
    }
}
