/*
 * Tests FindController's Find Next over a three-message log, with a real find dialog, three
 * plain-text panes and a status bar. The fixture's host records the selection and every choice
 * made, and its onChosen hook redraws the panes through readMsgContent, so the controller searches
 * and marks the text the window would show. Each test follows the selected message and the middle
 * pane's marked text step by step. It also checks the controller's list of found messages and how
 * often that list changed.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QWidget>
#include <QtTest>

#include "app/find_controller.h"
#include "app/find_dialog.h"
#include "app_test_support.h"
#include "controller_test_support.h"
#include "gui/latin1.h"
#include "log/index/message_panes.h"

using namespace veltrace::testing;
using veltrace::MessageNumber;

namespace {

// Each Latin-1 line becomes one line of the pane's plain text, joined by newlines.
QString paneText(const std::vector<std::string_view>& lines) {
    QStringList text;
    for (const std::string_view line : lines) {
        text << veltrace::fromLatin1(line);
    }
    return text.join(u'\n');
}

// Find over a three-message log, its first message selected; a chosen message is shown in the
// three panes as the window shows it.
struct FindControllerFixture {
    FindControllerFixture()
        : host(logText(layeredMessages())),
          dialog(new TFindDialog(&window)),
          panes{new QPlainTextEdit(&window), new QPlainTextEdit(&window),
                new QPlainTextEdit(&window)},
          statusBar(new QStatusBar(&window)),
          find(&window, dialog, panes, statusBar, host, host) {
        // Redrawing the panes on every choice lets the controller mark the match in the message it
        // has just chosen.
        host.onChosen = [this](MessageNumber message) { showInPanes(message); };
        host.selected = host.shown = MessageNumber(0);
        // The starting message is drawn by hand, because no choice is made for the selection the
        // fixture begins with.
        showInPanes(MessageNumber(0));
        find.onFoundChanged([this] { ++foundChanges; });
    }

    void showInPanes(MessageNumber message) {
        veltrace::MessageContent content;
        const veltrace::PaneTexts texts = veltrace::readMsgContent(host.log(), message, content);
        panes[0]->setPlainText(paneText(texts.top));
        panes[1]->setPlainText(paneText(texts.middle));
        panes[2]->setPlainText(paneText(texts.bottom));
    }
    void lookFor(const QString& text, bool query = false) {
        child<QLineEdit>(dialog, "FindText")->setText(text);
        child<QCheckBox>(dialog, "Query")->setChecked(query);
    }
    // The message selected and the text marked in the middle pane after Find Next.
    std::pair<std::optional<MessageNumber>, QString> next() {
        find.findNext(true, &window);
        return {host.selected, panes[1]->textCursor().selectedText()};
    }

    ControllerHost host;
    ModalAnswerer answerer;
    QWidget window;
    TFindDialog* dialog;
    std::array<QPlainTextEdit*, 3> panes;
    QStatusBar* statusBar;
    FindController find;
    int foundChanges = 0;
};

}  // namespace

class FindControllerTest : public QObject {
    Q_OBJECT
private slots:
    void eachMatchIsTheUsersChoiceAndIsRemembered();
    void onlyTheMessagesTheListShowsAreSearched();
    void anotherLogStartsTheSearchAnew();
};

void FindControllerTest::eachMatchIsTheUsersChoiceAndIsRemembered() {
    FindControllerFixture f;
    f.lookFor("MsgType");
    using Step = std::pair<std::optional<MessageNumber>, QString>;
    // Three matches, one per message, then a fourth step that wraps round past the end back to
    // message 0.
    const Step steps[] = {{MessageNumber(0), "MsgType"},
                          {MessageNumber(1), "MsgType"},
                          {MessageNumber(2), "MsgType"},
                          {MessageNumber(0), "MsgType"}};
    for (const Step& expected : steps) {
        QCOMPARE(f.next(), expected);
    }
    QVERIFY(f.statusBar->currentMessage().contains("Passed the end of the log"));
    // The first match lay in the message already selected: no other was chosen for it.
    QCOMPARE(f.host.choices, (std::vector<ControllerHost::Choice>{
                                 {MessageNumber(1), MessageSelection::Chooser::User},
                                 {MessageNumber(2), MessageSelection::Chooser::User},
                                 {MessageNumber(0), MessageSelection::Chooser::User}}));
    QCOMPARE(f.host.choicesOutsideWork, 0);
    // One stop is counted for each of the four Find Next calls.
    QCOMPARE(f.host.stops, 4);
    QCOMPARE(f.find.found(), (std::vector<std::size_t>{0, 1, 2}));
    // The found list grows to {0, 1, 2} in three changes; wrapping back to message 0 adds nothing
    // new.
    QCOMPARE(f.foundChanges, 3);
}

void FindControllerTest::onlyTheMessagesTheListShowsAreSearched() {
    struct Case {
        const char* text;
        bool query;
        std::vector<std::size_t> visited;
    };
    const Case cases[] = {
        {"MsgType", false, {0, 2, 0}},
        {"from:NT", true, {2, 2, 2}},
        {"msg:SETUP OR msg:ALERTING", true, {2, 0, 2}},
    };
    for (const Case& c : cases) {
        FindControllerFixture f;
        // The list shows only messages 0 and 2, so message 1 must never be visited, even though
        // "from:NT" and "msg:ALERTING" would otherwise reach it.
        f.host.filter.keepOnly({0, 2});
        f.lookFor(c.text, c.query);
        std::vector<std::size_t> visited;
        for (std::size_t i = 0; i < c.visited.size(); ++i) {
            // 99 stands for a step that left nothing selected, so the comparison fails instead of
            // throwing.
            visited.push_back(f.next().first.value_or(MessageNumber(99)).value);
        }
        QVERIFY2(visited == c.visited, c.text);
        // No case may raise a message box, not even "from:NT", which finds only message 2 and so
        // stays there.
        QVERIFY(f.answerer.boxes().empty());
    }
}

void FindControllerTest::anotherLogStartsTheSearchAnew() {
    FindControllerFixture f;
    f.lookFor("MsgType");
    f.next();
    f.next();
    QCOMPARE(f.find.found(), (std::vector<std::size_t>{0, 1}));
    f.find.logReplaced();
    QVERIFY(f.find.found().empty());
    // Two finds added messages 0 and 1, and logReplaced cleared the list: three changes.
    QCOMPARE(f.foundChanges, 3);
    // From the start of the selected message again, not from the match shown last.
    QCOMPARE(f.next(), std::pair(std::optional(MessageNumber(1)), QString("MsgType")));
    QCOMPARE(f.find.found(), (std::vector<std::size_t>{1}));
}

QTEST_MAIN(FindControllerTest)
#include "find_controller_test.moc"
