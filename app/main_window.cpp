#include "app/main_window.h"

TFormLog::TFormLog(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FormLog");
    setWindowTitle("Veltrace for K1205");
}
