/*
 * Fills the whole widget silver, then paints white inset by penWidth_ on each side, which leaves a
 * silver border penWidth_ pixels wide.
 */
#include "about/frame_shape.h"

#include <QPainter>

FrameShape::FrameShape(int penWidth, QWidget* parent) : QWidget(parent), penWidth_(penWidth) {}

void FrameShape::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    painter.fillRect(rect().adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_), Qt::white);
}
