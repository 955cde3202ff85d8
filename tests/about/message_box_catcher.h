#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace veltrace::testing {

// Answers every message box that opens while the object lives: keeps what it showed and
// presses its OK button, so a test never waits on a dialog.
class MessageBoxCatcher : public QObject {
public:
    struct Shown {
        QString objectName;
        QString title;
        QString text;
        QMessageBox::Icon icon;
        bool hadOk;  // OK and no other button
        QRect geometry;
    };

    MessageBoxCatcher() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &MessageBoxCatcher::answer);
        timer_.start();
    }

    const QList<Shown>& shown() const { return shown_; }

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        shown_.append({box->objectName(), box->windowTitle(), box->text(), box->icon(),
                       ok != nullptr && box->buttons().size() == 1, box->frameGeometry()});
        if (ok != nullptr) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer timer_;
    QList<Shown> shown_;
};

}  // namespace veltrace::testing
