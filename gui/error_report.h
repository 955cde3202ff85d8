#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <utility>

#include "common/error.h"

namespace veltrace {

inline constexpr char kApplicationTitle[] = "Veltrace for K1205";

// The program's report of a failure: a critical message box with the application title as its
// caption and the error's text, with a "." added when its last character sorts after ".".
void reportError(QWidget* parent, const QString& errorText);

// Runs a handler; a failure it raises is reported and never reaches Qt's event loop.
template <typename Handler>
void runGuarded(QWidget* parent, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const Error& error) {
        reportError(parent, QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        reportError(parent, QString::fromUtf8(error.what()));
    }
}

}  // namespace veltrace
