/*
 * Keeps a window's designed frame and whether the window has been placed yet; reset, restore and
 * shown share that flag. Fitting into the screen happens once, either in reset for a visible
 * window or in shown at the first show. A successful restore marks the window as placed, so shown
 * keeps the remembered geometry.
 */
#include "gui/designed_place.h"

#include <QWidget>

#include "gui/screen_fit.h"

namespace veltrace {

DesignedPlace::DesignedPlace(QWidget* window, const QRect& designedFrame)
    : window_(window), designedFrame_(designedFrame) {}

void DesignedPlace::reset() {
    placed_ = window_->isVisible();
    if (placed_) {
        placeWindow(window_, designedFrame_);
    } else {
        // A hidden window only takes the raw frame here; it is fitted when shown, once its screen
        // and frame are known.
        window_->move(designedFrame_.topLeft());
        window_->resize(designedFrame_.size());
    }
}

bool DesignedPlace::restore(const QByteArray& geometry) {
    if (!restoreUsableGeometry(window_, geometry, kLeastRememberedSize)) {
        return false;
    }
    placed_ = true;
    return true;
}

void DesignedPlace::shown() {
    if (!placed_) {
        placed_ = true;
        placeWindow(window_, designedFrame_);
    }
}

}  // namespace veltrace
