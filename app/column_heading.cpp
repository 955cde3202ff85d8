/*
 * Paints the label text from textLeft_, vertically centred, bypassing QLabel's own placement.
 */
#include "app/column_heading.h"

#include <QPainter>

ColumnHeading::ColumnHeading(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ColumnHeading::setTextLeft(int left) {
    if (left != textLeft_) {
        textLeft_ = left;
        update();
    }
}

void ColumnHeading::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // Centres the font's line box: height 20, line height 14 and ascent 11 give (20 - 14) / 2 + 11
    // = 14.
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPoint(textLeft_, baseline), text());
}
