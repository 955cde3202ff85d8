#pragma once

#include <QObject>
#include <QString>

struct Windows;

// Remembers the windows from one run to the next in the user's settings (QSettings): the main
// window's place, size and state, its pane heights, the bottom pane's height and the tool bar,
// the places and sizes of the result window, the message flow and the statistics window, the
// last folders of Open and of Save, and the last selected script. Without settings, at the very
// first start, everything stays as designed. Options › Reset window layout puts the windows back
// as designed.
class WindowSettings : public QObject {
    Q_OBJECT
public:
    // Restores what the settings hold; saves when the main window closes.
    explicit WindowSettings(const Windows& windows);

    void save() const;
    void resetLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();

    const Windows& windows_;
    bool resultWindowShown_ = false;
    bool flowWindowShown_ = false;
    const QObject* flowWindow_ = nullptr;  // only told apart from other windows' events
    bool statisticsWindowShown_ = false;
    const QObject* statisticsWindow_ = nullptr;
    QString openFolder_;
};
