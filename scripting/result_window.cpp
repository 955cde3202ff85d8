#include "scripting/result_window.h"

TFormAwkResult::TFormAwkResult(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FormAwkResult");
    setWindowTitle("Awk Result");
}

void TFormAwkResult::selectLineCarryingKey(const QByteArray& /*key*/) {}
