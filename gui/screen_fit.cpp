#include "gui/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace veltrace {

namespace {

QMargins frameOf(const QWidget* window) {
    return window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
}

void place(QWidget* window, const QRect& designedFrame) {
    const QScreen* screen = window->screen();
    const QMargins frame = frameOf(window);
    const QRect available = screen != nullptr ? screen->availableGeometry() : designedFrame;
    const QRect fitted = fittedFrame(designedFrame, available);
    window->resize(fitted.size().shrunkBy(frame).expandedTo(window->minimumSize()));
    // A window that cannot shrink that far is only moved.
    window->move(
        fittedFrame(QRect(fitted.topLeft(), window->size().grownBy(frame)), available).topLeft());
}

// A window manager frames a window only after it is shown, and the frame is known only then:
// once it comes, the window is placed again, by its outer size with the real frame.
class FrameWatcher : public QObject {
public:
    static constexpr char kName[] = "FrameWatcher";

    FrameWatcher(QWidget* window, const QRect& designedFrame)
        : QObject(window), designedFrame_(designedFrame), frame_(frameOf(window)) {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    void setDesignedFrame(const QRect& designedFrame, const QMargins& frame) {
        designedFrame_ = designedFrame;
        frame_ = frame;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window manager's frame comes with one of these, depending on the window manager.
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate ||
            type == QEvent::ActivationChange || type == QEvent::Expose) {
            auto* window = static_cast<QWidget*>(watched);
            const QMargins frame = frameOf(window);
            if (frame != frame_) {
                frame_ = frame;
                place(window, designedFrame_);
            }
        }
        return false;
    }

private:
    QRect designedFrame_;
    QMargins frame_;
};

}  // namespace

QRect fittedFrame(const QRect& designedFrame, const QRect& available) {
    const QSize size = designedFrame.size().boundedTo(available.size());
    const int left = std::clamp(designedFrame.left(), available.left(),
                                available.left() + available.width() - size.width());
    const int top = std::clamp(designedFrame.top(), available.top(),
                               available.top() + available.height() - size.height());
    return {QPoint(left, top), size};
}

bool restoreUsableGeometry(QWidget* window, const QByteArray& geometry, const QSize& least) {
    const QRect before = window->geometry();
    const Qt::WindowStates stateBefore = window->windowState();
    // Qt moves a place that lies off every screen back onto the nearest one.
    if (window->restoreGeometry(geometry) && window->normalGeometry().width() >= least.width() &&
        window->normalGeometry().height() >= least.height()) {
        return true;
    }
    window->setWindowState(stateBefore);
    window->setGeometry(before);
    return false;
}

void placeWindow(QWidget* window, const QRect& designedFrame) {
    place(window, designedFrame);
    if (auto* watcher =
            window->findChild<QObject*>(FrameWatcher::kName, Qt::FindDirectChildrenOnly)) {
        static_cast<FrameWatcher*>(watcher)->setDesignedFrame(designedFrame, frameOf(window));
    } else {
        new FrameWatcher(window, designedFrame);
    }
}

void keepOnScreen(QWidget* window) {
    placeWindow(window, window->frameGeometry());
}

}  // namespace veltrace
