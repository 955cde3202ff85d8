#pragma once

#include <QByteArray>
#include <QRect>

class QWidget;

namespace veltrace {

// Where a window of ours other than the main one goes: its designed frame, fitted into its
// screen when it is first shown, unless a remembered place and size were given. The window
// calls reset() once it is a window of its own.
class DesignedPlace {
public:
    DesignedPlace(QWidget* window, const QRect& designedFrame);

    // Puts the window back at its designed place and size; a hidden one is fitted into its
    // screen when it is shown.
    void reset();
    // Takes a remembered place and size (from QWidget::saveGeometry) instead of the designed
    // ones; false, and the designed ones stay, when the bytes hold no usable window. Qt moves a
    // place that lies off every screen back onto the nearest one.
    bool restore(const QByteArray& geometry);
    // Call from the window's showEvent.
    void shown();

private:
    QWidget* window_;
    QRect designedFrame_;
    bool placed_ = false;
};

}  // namespace veltrace
