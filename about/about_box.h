#pragma once

#include <QDialog>

class FrameShape;
class QLabel;

// The borderless about box, centred over the main window; created, shown modally and destroyed
// on each request. Any key but Tab closes it, and so does its "Exit" label. Its two links
// light up under the mouse and start the mail program or the browser.
class TAboutbox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutbox(QWidget* mainWindow);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const char* name, int left, int top, const QString& text);
    void placeOver(const QWidget* mainWindow);

    void Shape1MouseMove();
    void Label1MouseMove();
    void Label2MouseMove();
    void Label3MouseMove();
    void Label1Click();
    void Label2Click();

    FrameShape* Shape1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    // A modifier key went down here and no other key since: its release closes the box.
    bool modifierAlone_ = false;
};
