#include "about/about_box.h"

TAboutbox::TAboutbox(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName("Aboutbox");
    setWindowTitle("About Drovane");
}
