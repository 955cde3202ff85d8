#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Answers a modal window that a handler under test is about to open: once the active modal
// window has the given object name, act runs on it. Waiting is bounded, so a test never hangs;
// seen() tells whether the window came.
class ModalAnswer {
public:
    ModalAnswer(const QString& objectName, std::function<void(QWidget*)> act)
        : state_(std::make_shared<State>()) {
        state_->objectName = objectName;
        state_->act = std::move(act);
        state_->clock.start();
        poll(state_);
    }

    ~ModalAnswer() { state_->wanted = false; }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool seen() const { return state_->seen; }
    QString text() const { return state_->text; }

private:
    struct State {
        QString objectName;
        std::function<void(QWidget*)> act;
        QElapsedTimer clock;
        bool wanted = true;
        bool seen = false;
        QString text;
    };

    static void poll(const std::shared_ptr<State>& state) {
        QTimer::singleShot(10, [state] {
            if (!state->wanted) {
                return;
            }
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->objectName() == state->objectName) {
                state->seen = true;
                state->text = modal->property("text").toString();
                state->act(modal);
                return;
            }
            if (modal != nullptr && state->clock.elapsed() > 20000) {
                modal->close();  // not the expected window: end it rather than hang
                return;
            }
            if (state->clock.elapsed() < 30000) {
                poll(state);
            }
        });
    }

    std::shared_ptr<State> state_;
};

// Closes a modal window that nobody answers, so that a test whose handler opens an unexpected
// window fails instead of waiting for ever.
class ModalWatchdog : public QObject {
public:
    ModalWatchdog() {
        timer_.setInterval(5000);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal == lastSeen_) {
                closed_ << modal->objectName() + ": " + modal->property("text").toString();
                modal->close();
            }
            lastSeen_ = modal;
        });
        timer_.start();
    }

    // The windows it had to close, each with its text.
    QStringList closed() const { return closed_; }

private:
    QTimer timer_;
    QPointer<QWidget> lastSeen_;
    QStringList closed_;
};
