#pragma once

#include <QString>

class QWidget;

// Hands body to the user's mail client as the body of a new, unaddressed mail. On any failure
// it shows the error dialog "Error while sending Mail" (caption "Fehler").
void sendMailWithBody(const QString& body, QWidget* owner);

// The error dialog of a failed send, centred on owner's screen.
void showMailError(QWidget* owner);
