#pragma once

#include <QString>

class QWidget;

// Hands body to the user's mail client as the body of a new, unaddressed mail. On any failure
// it shows the error dialog "Error while sending Mail" (caption "Fehler").
void sendMailWithBody(const QString& body, QWidget* owner);
