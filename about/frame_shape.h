#pragma once

#include <QWidget>

// A white rectangle with a wide silver frame drawn inside its bounds.
class FrameShape : public QWidget {
    Q_OBJECT
public:
    FrameShape(int penWidth, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int penWidth_;
};
