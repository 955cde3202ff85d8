#pragma once

#include <QDialog>

// The borderless about box, centred over the main window; created, shown modally and destroyed
// on each request.
class TAboutbox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutbox(QWidget* mainWindow);
};
