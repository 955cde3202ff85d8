#include "about/about_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <string_view>

#include "about/about_settings.h"
#include "about/frame_shape.h"
#include "about/mail_handler.h"
#include "about/web_link.h"
#include "gui/error_report.h"
#include "gui/screen_fit.h"

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 305;
// Within the frame's 9-pixel pen; a line of text keeps this far from it.
constexpr QRect kInsideFrame(17, 17, 303, 263);
constexpr int kFrameGap = 8;
// The white ground on either side of the notice, which breaks the frame's line around it.
constexpr int kNoticeGround = 3;

const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kPurple(128, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kGrey(128, 128, 128);
const QColor kMaroon(128, 0, 0);

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void setLook(QLabel* label, const QColor& colour, bool bold, bool underline) {
    setTextColour(label, colour);
    QFont font = label->font();
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
}

bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return true;
        default:
            return false;
    }
}

QString setting(const char* value) {
    return QString::fromUtf8(value);
}

// The desktop's sans font is wider than the one the layout was drawn for: a line that would
// come close to the frame moves left until it keeps clear of it.
void keepClearOfTheFrame(QLabel* label) {
    const int right = kInsideFrame.right() + 1 - kFrameGap;
    if (label->geometry().right() + 1 > right) {
        label->move(std::max(kInsideFrame.left() + kFrameGap, right - label->width()), label->y());
    }
}

}  // namespace

TAboutbox::TAboutbox(QWidget* mainWindow) : QDialog(mainWindow, Qt::FramelessWindowHint) {
    namespace settings = veltrace::about_settings;
    setObjectName("Aboutbox");
    setWindowTitle("About Drovane");
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    setFont(font);

    // Bottom to top: a control made later lies above and takes the mouse where they overlap.
    Shape1 = new FrameShape(9, this);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(8, 8, 321, 281);

    Label1 = addLabel("Label1", 56, 184, setting(settings::kContactMail));
    Label2 = addLabel("Label2", 56, 224, setting(settings::kUpdatePageAddress));
    Label3 = addLabel("Label3", 256, 72, "Exit");
    QLabel* version =
        addLabel("Label4", 56, 48, "Veltrace K1205 v 1.0 build 3      8. Februar 2002");
    QLabel* description = addLabel(
        "Label5", 56, 80,
        "This is a Viewer for K1205 LogFiles in TextFormat with easy navigation - like in K1205. "
        "The current version is compatible with " +
            setting(settings::kReleases));
    QLabel* notice = addLabel("Label6", 96, 6, setting(settings::kMakerNotice));
    addLabel("Label7", 56, 168, "Idea, realization and programming by:");
    addLabel("Label8", 56, 208, "Check for Updates and News here:");
    QLabel* password = addLabel(
        "Label9", 56, 248, "Use for site login the password: " + setting(settings::kSitePassword));

    setLook(Label1, kNavy, false, false);
    setLook(Label2, kNavy, true, false);
    QFont exitFont = Label3->font();
    exitFont.setPixelSize(24);
    Label3->setFont(exitFont);
    setLook(Label3, kSilver, true, false);
    setTextColour(version, kPurple);
    setTextColour(description, kGreen);
    setTextColour(notice, kGrey);
    setLook(password, kMaroon, true, false);

    // The notice sits on the frame like a legend: its white ground breaks the grey line, which
    // would otherwise run through the text.
    notice->setContentsMargins(kNoticeGround, 0, kNoticeGround, 0);
    description->setWordWrap(true);
    // Without a configured password the line would end in nothing.
    if (std::string_view(settings::kSitePassword).empty()) {
        password->hide();
    }

    for (QLabel* label : findChildren<QLabel*>()) {
        label->adjustSize();
    }
    // A wrapped label keeps its width and grows downwards.
    description->resize(180, description->heightForWidth(180));
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label != notice) {
            keepClearOfTheFrame(label);
        }
    }

    for (QWidget* control : {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Label1),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3)}) {
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }
    for (QLabel* link : {Label1, Label2, Label3}) {
        link->setCursor(Qt::PointingHandCursor);
    }
    placeOver(mainWindow);
}

QLabel* TAboutbox::addLabel(const char* name, int left, int top, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->move(left, top);
    return label;
}

// Centred by outer sizes, but never off the top or left of the screen.
void TAboutbox::placeOver(const QWidget* mainWindow) {
    if (mainWindow == nullptr) {
        return;
    }
    const QRect outer = mainWindow->frameGeometry();
    const QRect centred(std::max(0, outer.left() + (outer.width() - kWidth) / 2),
                        std::max(0, outer.top() + (outer.height() - kHeight) / 2), kWidth, kHeight);
    const QScreen* screen = mainWindow->screen();
    move(screen != nullptr ? veltrace::fittedFrame(centred, screen->availableGeometry()).topLeft()
                           : centred.topLeft());
}

bool TAboutbox::event(QEvent* event) {
    // Every key is the box's own, even one that is a shortcut of the main window.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Tab would move the focus, and nothing here takes it.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            modifierAlone_ = false;
            return true;
        }
    }
    return QDialog::event(event);
}

// A modifier closes the box only when it is let go without another key, so that Shift+Tab,
// whose Shift goes down first, can still be typed.
void TAboutbox::keyPressEvent(QKeyEvent* event) {
    if (isModifierKey(event->key())) {
        modifierAlone_ = true;
        return;
    }
    reject();
}

void TAboutbox::keyReleaseEvent(QKeyEvent* event) {
    if (isModifierKey(event->key()) && modifierAlone_ && !event->isAutoRepeat()) {
        reject();
    }
}

bool TAboutbox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == Shape1) {
            Shape1MouseMove();
        } else if (watched == Label1) {
            Label1MouseMove();
        } else if (watched == Label2) {
            Label2MouseMove();
        } else if (watched == Label3) {
            Label3MouseMove();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* control = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton &&
            control->rect().contains(mouse->position().toPoint())) {
            if (watched == Label1) {
                Label1Click();
            } else if (watched == Label2) {
                Label2Click();
            } else if (watched == Label3) {
                reject();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only the bare frame puts the links back; leaving a link for a label or the margin keeps it lit.
void TAboutbox::Shape1MouseMove() {
    setLook(Label1, kNavy, false, false);
    setLook(Label2, kNavy, true, false);
    setTextColour(Label3, kSilver);
}

void TAboutbox::Label1MouseMove() {
    setLook(Label1, kRed, false, true);
    setLook(Label2, kNavy, true, false);
}

void TAboutbox::Label2MouseMove() {
    setLook(Label1, kNavy, false, false);
    setLook(Label2, kRed, true, true);
}

void TAboutbox::Label3MouseMove() {
    setTextColour(Label3, kRed);
}

void TAboutbox::Label1Click() {
    veltrace::openMailLink(Label1->text());
}

void TAboutbox::Label2Click() {
    veltrace::runGuarded(
        this, [] { veltrace::openUpdatePage(veltrace::about_settings::kUpdatePageAddress); });
}
