#include "app/mail_send.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/mail_client.h"

namespace {

// A message box in the middle of its screen rather than over its owner. It takes its final
// size only when shown, so that is when it is placed.
class ScreenCentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        QRect placed = frameGeometry();
        placed.moveCenter(shownOn->availableGeometry().center());
        move(placed.topLeft());
    }
};

}  // namespace

void sendMailWithBody(const QString& body, QWidget* owner) {
    static MailClient client;
    if (!client.send(body)) {
        showMailError(owner);
    }
}

void showMailError(QWidget* owner) {
    ScreenCentredMessageBox box(QMessageBox::Critical, "Fehler", "Error while sending Mail",
                                QMessageBox::Ok, owner);
    box.setObjectName("MailError");
    box.exec();
}
