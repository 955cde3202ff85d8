#include "app/mail_send.h"

void sendMailWithBody(const QString& /*body*/, QWidget* /*owner*/) {}
