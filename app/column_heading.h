#pragma once

#include <QLabel>

// The heading above the message list: its words stand over the columns of the rows, also
// while the list is scrolled sideways, so it draws its text from a left edge the window sets.
class ColumnHeading : public QLabel {
    Q_OBJECT
public:
    explicit ColumnHeading(const QString& text, QWidget* parent = nullptr);

    // Where the first character starts, in the heading's own coordinates.
    void setTextLeft(int left);
    int textLeft() const { return textLeft_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textLeft_ = 0;
};
