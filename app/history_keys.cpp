/*
 * Watches a line edit through an event filter and opens a button's history menu from the keyboard:
 * Alt+Down always opens it, and a plain Down does so only when the field is empty or still
 * unchanged.
 */
#include "app/history_keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

// Being a child of field, the filter is destroyed together with the field.
HistoryKeys::HistoryKeys(QLineEdit* field, QToolButton* button, std::function<bool()> unchanged)
    : QObject(field), field_(field), button_(button), unchanged_(std::move(unchanged)) {
    field_->installEventFilter(this);
    // The button is a stop of Tab after the field.
    button_->setFocusPolicy(Qt::StrongFocus);
}

bool HistoryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Down) {
        return false;
    }
    const bool alt = key->modifiers().testFlag(Qt::AltModifier);
    // The keypad flag is ignored so that the Down key on the number pad counts as a plain Down;
    // any other modifier passes the key on.
    if (!alt && (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    if (alt || field_->text().isEmpty() || unchanged_()) {
        button_->showMenu();
        // Returning true consumes the key; otherwise the field handles Down as it normally would.
        return true;
    }
    return false;
}
