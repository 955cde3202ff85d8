#pragma once

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "tests/core/scratch_dir.h"

namespace veltrace::testing {

// One message of a test log: its summary line and its content lines.
struct TestMessage {
    std::string summary;
    std::vector<std::string> content;
};

// A log as the tester writes it: a header line, then for each message its marker line, a
// line the viewer skips, the summary line, the content and a closing line no pane shows.
inline std::string logText(const std::vector<TestMessage>& messages) {
    std::string text = "K1205 test log\n";
    for (const TestMessage& message : messages) {
        text += "=BITM=== Record\n          Frame\n" + message.summary + "\n";
        for (const std::string& line : message.content) {
            text += line + "\n";
        }
        text += "\n";
    }
    return text;
}

// Three messages: with three layers, with two, and with three again.
inline std::vector<TestMessage> layeredMessages() {
    return {
        {" 12:00:00.001  TE  64  0  1  LAPD  I  Q.931  SETUP  x",
         {"LAPD      Q.921 data link (=command)", "  SAPI    | 0",
          "Q.931     DSS1 call control (=ETS 300 102)", "  MsgType | 05 SETUP",
          "USER      user data (=BCD)", "  Digits  | 123"}},
        {" 12:00:00.002  NT  64  0  1  LAPD  RR  x",
         {"LAPD      Q.921 data link (=response)", "  SAPI    | 0",
          "Q.931     DSS1 call control (=ETS 300 102)", "  MsgType | 0D SETUP ACK"}},
        {" 12:00:00.003  NT  64  0  1  LAPD  I  Q.931  ALERTING  x",
         {"LAPD      Q.921 data link (=command)", "  SAPI    | 1",
          "Q.931     DSS1 call control (=ETS 300 102)", "  MsgType | 01 ALERTING",
          "USER      user data (=IA5)", "  Display | hello"}},
    };
}

// A program folder with its script folder, and room for the test's logs.
class AppFixture {
public:
    AppFixture() { QDir().mkpath(programFolder() + "awk"); }

    QString programFolder() const { return QString::fromStdString(dir_.path()) + "/"; }
    QString writeLog(const std::string& name, const std::string& text) const {
        return QString::fromStdString(dir_.write(name, text));
    }

    // The real start-up, with the main window shown and its first events handled. Every change
    // of the message list's model is checked against the rules views rely on.
    std::unique_ptr<Windows> start(const QStringList& arguments = {}) const {
        auto windows = createWindows(programFolder(), arguments);
        auto* list = windows->formLog->findChild<QListView*>("ListBox1");
        new QAbstractItemModelTester(list->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     windows->formLog.get());
        windows->formLog->show();
        QApplication::processEvents();
        return windows;
    }

private:
    ScratchDir dir_;
};

// What a message box showed.
struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QString objectName;
};

// Answers every modal window that opens while it lives, so that a test never waits on one:
// message boxes are recorded and confirmed; other windows go to the handler, or are rejected.
class ModalAnswerer : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    explicit ModalAnswerer(Handler handler = {}) : handler_(std::move(handler)) {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::answer);
        timer_.start();
    }

    const std::vector<ShownBox>& boxes() const { return boxes_; }

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes_.push_back({box->windowTitle(), box->text(), box->icon(), box->objectName()});
            box->button(QMessageBox::Ok)->click();
        } else if (handler_) {
            handler_(modal);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    }

    Handler handler_;
    QTimer timer_;
    std::vector<ShownBox> boxes_;
};

// Cancels each progress window as soon as it shows.
class ProgressCanceller : public QObject {
public:
    ProgressCanceller() { qApp->installEventFilter(this); }
    ~ProgressCanceller() override { qApp->removeEventFilter(this); }
    int cancelled = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* progress = qobject_cast<QProgressDialog*>(watched)) {
                ++cancelled;
                progress->cancel();
            }
        }
        return false;
    }
};

template <typename Widget>
Widget* child(const QObject* parent, const char* name) {
    auto* found = parent->findChild<Widget*>(name);
    if (found == nullptr) {
        qFatal("no %s named %s", Widget::staticMetaObject.className(), name);
    }
    return found;
}

// Filters the main window's list as the user does: the filter bar opened, its mode chosen
// ("FilterPlainText", "FilterRegularExpression" or "FilterQuery"), the text typed and Enter
// pressed.
inline void filterAsTheUser(const QObject* mainWindow, const QString& text,
                            const char* mode = "FilterPlainText") {
    child<QRadioButton>(mainWindow, mode)->setChecked(true);
    child<QAction>(mainWindow, "FilterMessages1")->trigger();
    auto* field = child<QLineEdit>(mainWindow, "FilterText");
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

}  // namespace veltrace::testing
