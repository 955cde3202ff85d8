/*
 * Checks the about box, TAboutbox, as a user meets it: its fixed borderless size and the silver
 * frame as painted pixels, the place, text and look of its nine labels, that labels keep clear of
 * each other and of the frame, its centring over the parent, the hover colours of the two links
 * and "Exit", and closing by key or click. Each test builds its own box. Tests that need real
 * events or painting show the box and wait for it to be exposed. Labels are found by object name,
 * so the data tags of the label test are the names Label1 to Label9.
 */
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "about/about_box.h"
#include "about/about_settings.h"

namespace {

// Colours the expectations compare with: navy for the links at rest, red for a lit link or "Exit",
// silver for the frame's pen and for "Exit" at rest.
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);

// Returns null when no label has that object name; callers that dereference the result rely on the
// box having all nine labels.
QLabel* label(const QWidget& box, const char* name) {
    return box.findChild<QLabel*>(name);
}

// The colour a label's text is painted with, read from the WindowText role of its palette.
QColor textColour(const QWidget* control) {
    return control->palette().color(QPalette::WindowText);
}

// What the hover rules change: the colour and style of the two links and of "Exit".
struct LinkLooks {
    QColor mail;
    bool mailBold;
    bool mailUnderlined;
    QColor web;
    bool webBold;
    bool webUnderlined;
    QColor exit;
};

// Label1 is the mail link, Label2 the web link and Label3 "Exit"; their colours and font states
// are read into one value, so each hover step is checked with a single QCOMPARE.
LinkLooks looksOf(const QWidget& box) {
    const QLabel* mail = label(box, "Label1");
    const QLabel* web = label(box, "Label2");
    return {textColour(mail),
            mail->font().bold(),
            mail->font().underline(),
            textColour(web),
            web->font().bold(),
            web->font().underline(),
            textColour(label(box, "Label3"))};
}

// QCOMPARE on LinkLooks needs this equality; all seven fields must agree.
bool operator==(const LinkLooks& a, const LinkLooks& b) {
    return a.mail == b.mail && a.mailBold == b.mailBold && a.mailUnderlined == b.mailUnderlined &&
           a.web == b.web && a.webBold == b.webBold && a.webUnderlined == b.webUnderlined &&
           a.exit == b.exit;
}

// QTest finds this overload by lookup for the failure message of a LinkLooks comparison and frees
// the result with delete[], which is why it returns a qstrdup copy; the resting look reads "mail
// #000080, web #000080 bold, exit #c0c0c0".
char* toString(const LinkLooks& looks) {
    return qstrdup(QString("mail %1%2%3, web %4%5%6, exit %7")
                       .arg(looks.mail.name(), looks.mailBold ? " bold" : "",
                            looks.mailUnderlined ? " underlined" : "", looks.web.name(),
                            looks.webBold ? " bold" : "", looks.webUnderlined ? " underlined" : "",
                            looks.exit.name())
                       .toUtf8());
}

}  // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void isABorderlessWhiteBoxWithItsFrame();
    void eachLabelHasItsPlaceTextAndLook_data();
    void eachLabelHasItsPlaceTextAndLook();
    void labelsNeitherOverlapNorClip();
    void theNoticeBreaksTheFrameInsteadOfLyingOnIt();
    void thePasswordLineShowsOnlyWithAPassword();
    void isCentredOverTheMainWindow_data();
    void isCentredOverTheMainWindow();
    void hoverLightsTheLinksByTheRules();
    void everyKeyButTabCloses_data();
    void everyKeyButTabCloses();
    void closesWhileShownModally();
};

void AboutBoxTest::isABorderlessWhiteBoxWithItsFrame() {
    TAboutbox box(nullptr);
    QCOMPARE(box.objectName(), QString("Aboutbox"));
    QCOMPARE(box.windowTitle(), QString("About Drovane"));
    QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Equal minimum and maximum sizes keep the box from being resized.
    QCOMPARE(box.size(), QSize(340, 305));
    QCOMPARE(box.minimumSize(), box.maximumSize());

    const QWidget* shape = box.findChild<QWidget*>("Shape1");
    QVERIFY(shape != nullptr);
    // The frame's bounds run from 8 to 328 across and from 8 to 288 down (8 + 321 - 1, 8 + 281 -
    // 1).
    QCOMPARE(shape->geometry(), QRect(8, 8, 321, 281));
    const QImage picture = box.grab().toImage();
    QCOMPARE(picture.pixelColor(4, 150), QColor(Qt::white));  // margin outside the frame
    QCOMPARE(picture.pixelColor(8, 150), kSilver);            // the pen lies inside the bounds
    // Columns 8 to 16 are silver, so the pen is nine pixels wide and lies inside the bounds;
    // column 17 is the first column of the white fill.
    QCOMPARE(picture.pixelColor(16, 150), kSilver);
    QCOMPARE(picture.pixelColor(17, 150), QColor(Qt::white));  // the fill
    // The bottom-right pixel of the bounds is pen, and the pixel one step diagonally past it is
    // white.
    QCOMPARE(picture.pixelColor(328, 288), kSilver);
    QCOMPARE(picture.pixelColor(329, 289), QColor(Qt::white));
}

void AboutBoxTest::eachLabelHasItsPlaceTextAndLook_data() {
    namespace settings = veltrace::about_settings;
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");  // invalid: the window's own text colour
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<bool>("link");

    // Label5's text ends with the configured release list, so the expectation follows that
    // setting.
    const QString description =
        "This is a Viewer for K1205 LogFiles in TextFormat with easy navigation - like in K1205. "
        "The current version is compatible with " +
        QString::fromUtf8(settings::kReleases);
    // Columns: top-left place, text, colour, pixel size, bold, opaque background, pointing-hand
    // cursor; only the three links, Label1 to Label3, get the hand cursor.
    QTest::newRow("Label1") << QPoint(56, 184) << QString::fromUtf8(settings::kContactMail) << kNavy
                            << 11 << false << true << true;
    QTest::newRow("Label2") << QPoint(56, 224) << QString::fromUtf8(settings::kUpdatePageAddress)
                            << kNavy << 11 << true << true << true;
    QTest::newRow("Label3") << QPoint(256, 72) << "Exit" << kSilver << 24 << true << true << true;
    QTest::newRow("Label4") << QPoint(56, 48) << "Veltrace K1205 v 1.0 build 3      8. Februar 2002"
                            << QColor(128, 0, 128) << 11 << false << true << false;
    QTest::newRow("Label5") << QPoint(56, 80) << description << QColor(0, 128, 0) << 11 << false
                            << true << false;
    // Label6 sits at y 6, across the rows 8 to 16 of the frame's top pen.
    QTest::newRow("Label6") << QPoint(96, 6) << QString::fromUtf8(settings::kMakerNotice)
                            << QColor(128, 128, 128) << 11 << false << true << false;
    QTest::newRow("Label7") << QPoint(56, 168)
                            << "Idea, realization and programming by:" << QColor() << 11 << false
                            << true << false;
    QTest::newRow("Label8") << QPoint(56, 208) << "Check for Updates and News here:" << QColor()
                            << 11 << false << true << false;
    QTest::newRow("Label9") << QPoint(56, 248)
                            << "Use for site login the password: " +
                                   QString::fromUtf8(settings::kSitePassword)
                            << QColor(128, 0, 0) << 11 << true << true << false;
}

void AboutBoxTest::eachLabelHasItsPlaceTextAndLook() {
    QFETCH(QPoint, place);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, opaque);
    QFETCH(bool, link);

    TAboutbox box(nullptr);
    // The data tag is the label's object name.
    const QLabel* control = label(box, QTest::currentDataTag());
    QVERIFY(control != nullptr);
    // A line the desktop's font makes too wide for its place moves left, clear of the frame.
    QCOMPARE(control->y(), place.y());
    // 320 - 8 - 1 = 311 is the right edge of the room labelsNeitherOverlapNorClip allows (25 + 287
    // - 1), so a line that was moved must end exactly there.
    QVERIFY2(control->x() == place.x() || control->geometry().right() == 320 - 8 - 1,
             qPrintable(QString::number(control->x())));
    QCOMPARE(control->text(), text);
    QCOMPARE(control->textFormat(), Qt::PlainText);
    // An invalid colour in the data means the label keeps the box's own text colour.
    QCOMPARE(textColour(control), colour.isValid() ? colour : textColour(&box));
    QCOMPARE(control->font().pixelSize(), pixelSize);
    // The pixel size is set per label, but the family stays the application's.
    QCOMPARE(control->font().family(), QApplication::font().family());
    QCOMPARE(control->font().bold(), bold);
    // No label is underlined at rest; underlining appears only on hover.
    QVERIFY(!control->font().underline());
    QCOMPARE(control->autoFillBackground(), opaque);
    QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(control->cursor().shape(), link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void AboutBoxTest::labelsNeitherOverlapNorClip() {
    TAboutbox box(nullptr);
    // Lines keep a gap to the frame on either side.
    const QRect insideFrame(8 + 9 + 8, 8 + 9, 321 - 18 - 16, 281 - 18);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 9);
    for (const QLabel* a : labels) {
        // Label6 lies on the frame, so it is held only to the box's own rectangle.
        const QRect room = a->objectName() == "Label6" ? box.rect() : insideFrame;
        QVERIFY2(room.contains(a->geometry()), qPrintable(a->objectName()));
        // A wrapping label must be tall enough for its text at its own width; any other label must
        // reach its size hint both ways, so no text is cut off.
        if (a->wordWrap()) {
            QVERIFY2(a->height() >= a->heightForWidth(a->width()), qPrintable(a->objectName()));
        } else {
            QVERIFY2(a->width() >= a->sizeHint().width() && a->height() >= a->sizeHint().height(),
                     qPrintable(a->objectName()));
        }
        // Every ordered pair is checked, and a label is skipped only against itself.
        for (const QLabel* b : labels) {
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + " overlaps " + b->objectName()));
        }
    }
}

void AboutBoxTest::theNoticeBreaksTheFrameInsteadOfLyingOnIt() {
    TAboutbox box(nullptr);
    const QLabel* notice = label(box, "Label6");
    const QImage picture = box.grab().toImage();
    // Scans every pixel of the notice's rectangle: none may be the frame's silver, so the notice
    // hides the pen there, and at least one must be the notice's grey text.
    bool greyInk = false;
    for (int x = notice->x(); x <= notice->geometry().right(); ++x) {
        for (int y = notice->y(); y <= notice->geometry().bottom(); ++y) {
            QVERIFY2(picture.pixelColor(x, y) != kSilver,
                     qPrintable(QString("%1,%2").arg(x).arg(y)));
            greyInk = greyInk || picture.pixelColor(x, y) == QColor(128, 128, 128);
        }
    }
    QVERIFY(greyInk);
    // The frame runs on beside it.
    QCOMPARE(picture.pixelColor(notice->x() - 1, 12), kSilver);
    QCOMPARE(picture.pixelColor(notice->geometry().right() + 1, 12), kSilver);
}

void AboutBoxTest::thePasswordLineShowsOnlyWithAPassword() {
    TAboutbox box(nullptr);
    // Shown first, since isVisible is false for every widget of a window that was never shown.
    box.show();
    // The expectation follows the setting, so the test holds with and without a configured
    // password.
    const bool configured = !QString::fromUtf8(veltrace::about_settings::kSitePassword).isEmpty();
    QCOMPARE(label(box, "Label9")->isVisible(), configured);
}

// In the last row, 500 + (299 - 340) / 2 = 500 - 20 = 480; rounding down instead would give 479.
void AboutBoxTest::isCentredOverTheMainWindow_data() {
    QTest::addColumn<QRect>("mainWindow");
    QTest::addColumn<QPoint>("place");
    // For the 340 by 305 box: x = 100 + (800 - 340) / 2 = 330, y = 50 + (600 - 305) / 2 = 50 + 147
    // = 197.
    QTest::newRow("room around") << QRect(100, 50, 800, 600) << QPoint(330, 197);
    // Differences of 1 halve to 0, so the box takes the main window's corner.
    QTest::newRow("odd difference") << QRect(11, 21, 341, 306) << QPoint(11, 21);
    // A negative result, here (200 - 340) / 2 = -70 across and -52 down, ends at 0.
    QTest::newRow("narrower than the box") << QRect(0, 0, 200, 200) << QPoint(0, 0);
    // Here x = -400 + (500 - 340) / 2 = -320 and y = -300 + (900 - 305) / 2 = -3; both end at 0.
    QTest::newRow("left of the screen") << QRect(-400, -300, 500, 900) << QPoint(0, 0);
    // Halving a negative difference rounds towards zero.
    QTest::newRow("narrow, far right") << QRect(500, 400, 299, 305) << QPoint(480, 400);
}

void AboutBoxTest::isCentredOverTheMainWindow() {
    QFETCH(QRect, mainWindow);
    QFETCH(QPoint, place);
    QWidget main;
    main.setGeometry(mainWindow);
    TAboutbox box(&main);
    // The box is never shown here, so the place is the one it takes when constructed.
    QCOMPARE(box.frameGeometry().topLeft(), place);
}

void AboutBoxTest::hoverLightsTheLinksByTheRules() {
    TAboutbox box(nullptr);
    box.show();
    // Waits for the window to be exposed, so that mouse moves reach a painted window.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The resting look: both links navy, only the web link bold, nothing underlined, "Exit"
    // silver.
    const LinkLooks layout{kNavy, false, false, kNavy, true, false, kSilver};
    QCOMPARE(looksOf(box), layout);

    // Moves the pointer to the centre of a label in that label's coordinates; moveTo uses the
    // box's coordinates.
    const auto moveOnto = [&box](const char* name) {
        QWidget* control = box.findChild<QWidget*>(name);
        QTest::mouseMove(control, control->rect().center());
    };
    const auto moveTo = [&box](QPoint place) { QTest::mouseMove(&box, place); };

    moveOnto("Label3");
    QCOMPARE(looksOf(box), (LinkLooks{kNavy, false, false, kNavy, true, false, kRed}));
    moveOnto("Label1");  // "Exit" left straight for a link stays red
    // A lit link turns red and underlined, and its boldness stays as it was.
    const LinkLooks mailLit{kRed, false, true, kNavy, true, false, kRed};
    QCOMPARE(looksOf(box), mailLit);
    // Label4 is not a link, so passing over it changes nothing.
    moveOnto("Label4");
    QCOMPARE(looksOf(box), mailLit);
    // Lighting the web link puts the mail link back at rest.
    moveOnto("Label2");
    const LinkLooks webLit{kNavy, false, false, kRed, true, true, kRed};
    QCOMPARE(looksOf(box), webLit);
    moveTo(QPoint(3, 150));  // the margin outside the frame
    QCOMPARE(looksOf(box), webLit);
    moveOnto("Label6");  // the notice on the frame covers it
    QCOMPARE(looksOf(box), webLit);
    moveTo(QPoint(12, 150));  // the bare frame
    // Only the bare frame and the empty inside of the frame reset everything, "Exit" included; the
    // margin and the notice keep the last look.
    QCOMPARE(looksOf(box), layout);
    // Nothing is checked here: the mail link is lit only so that the next move has something to
    // reset.
    moveOnto("Label1");
    moveTo(QPoint(300, 270));  // inside the frame, where no label is
    QCOMPARE(looksOf(box), layout);
}

void AboutBoxTest::everyKeyButTabCloses_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("letGo");  // the keys are released again
    QTest::addColumn<bool>("closes");
    // Tab and Shift+Tab are pressed and released and still leave the box open.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << true << false;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << true;
    QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << false << true;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << false << true;
    // A modifier alone closes the box once it is let go; held down, as in the last row, it does
    // not.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::NoModifier) << true << true;
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::NoModifier) << true << true;
    QTest::newRow("Shift held") << int(Qt::Key_Shift) << int(Qt::NoModifier) << false << false;
}

void AboutBoxTest::everyKeyButTabCloses() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, letGo);
    QFETCH(bool, closes);
    TAboutbox box(nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (letGo) {
        QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    } else {
        QTest::keyPress(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    // A closed box reports Rejected, whichever key closed it.
    QCOMPARE(box.isVisible(), !closes);
    if (closes) {
        QCOMPARE(box.result(), int(QDialog::Rejected));
    }
}

// The main window shows the box with exec(); "Exit" and a key both end that showing.
void AboutBoxTest::closesWhileShownModally() {
    QWidget main;
    main.setGeometry(100, 100, 600, 400);
    main.show();
    {
        TAboutbox box(&main);
        // The zero-delay timer fires inside exec's own event loop, while the box is the active
        // modal widget; the click on "Exit" there must end exec.
        QTimer::singleShot(0, [] {
            QWidget* shown = QApplication::activeModalWidget();
            QTest::mouseClick(shown->findChild<QLabel*>("Label3"), Qt::LeftButton);
        });
        QCOMPARE(box.exec(), int(QDialog::Rejected));
    }
    {
        TAboutbox box(&main);
        QString shownName;
        // Recording the modal widget's name shows that the key reached the box and not the main
        // window; Space is one of the keys that close it.
        QTimer::singleShot(0, [&shownName] {
            QWidget* shown = QApplication::activeModalWidget();
            shownName = shown->objectName();
            QTest::keyClick(shown, Qt::Key_Space);
        });
        QCOMPARE(box.exec(), int(QDialog::Rejected));
        QCOMPARE(shownName, QString("Aboutbox"));
    }
}

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
