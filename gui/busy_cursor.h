#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace veltrace {

// The hour-glass while it lives; the cursor comes back on every path, failures included.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace veltrace
