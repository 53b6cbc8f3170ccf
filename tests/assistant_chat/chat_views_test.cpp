// The chat's views: bubbles, the chat page and the floating button, driven through their widgets.
#include "chat_fixture.h"

#include "views/chat/screens/ai_chat_screen.h"
#include "views/chat/widgets/chat_bubble.h"
#include "views/chat/widgets/chat_message_list.h"
#include "views/chat/widgets/floating_chat_button.h"

#include "bindings/registry.h"
#include "core/forms/app_text_form_field.h"
#include "core/routers/app_navigator.h"
#include "core/utils/app_flags.h"
#include "views/my_app.h"
#include "core/widgets/modal_layer.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Checks the chat's widgets from the outside: it builds them, finds their parts by object name,
// clicks or types, and compares what is shown with the controller's state and the requests that
// reached the scripted server. The bubble, date and dot checks need no page and call the widgets
// directly. The page tests share a fixture that opens the real chat page in a window; there an
// answer is scripted before the click that asks for it, and the outcome is awaited, since replies
// and page changes arrive through the event loop.
const std::string kPath = "/v1/ai/chat";

// Each message has the same id, text and date, so a bubble's differences come from the arguments
// alone. The default time of 9:07 has a one-digit hour and minute, which shows whether the label
// pads them.
ChatMessage message(bool user, bool failed = false, QStringList sources = {}, QTime at = QTime(9, 7))
{
    ChatMessage m;
    m.id = QStringLiteral("m1");
    m.text = QStringLiteral("Hello");
    m.isUser = user;
    m.failed = failed;
    m.sources = std::move(sources);
    m.timestamp = LocalInstant{QDateTime(QDate(2026, 3, 5), at), 0};
    return m;
}

// Reads the tooltips in the order findChildren returns them, so comparing with a list checks which
// actions exist and also their order.
QStringList actionsOf(const ChatBubble &bubble)
{
    QStringList names;
    for (auto *b : bubble.findChildren<_ActionIconButton *>())
        names << b->toolTip();
    return names;
}

} // namespace

TEST_F(ChatTest, BubblesShowTheirStateTimeAvatarAndSources)
{
    // The bubble reports clicks only through its callbacks; counting them shows that each button
    // reaches its own one and fires once.
    int edits = 0, retries = 0;
    auto onEdit = [&edits](const ChatMessage &) { ++edits; };
    auto onRetry = [&retries](const ChatMessage &) { ++retries; };

    // A failed message of the user's offers both actions and a note. With nullopt for the photo,
    // the avatar falls back to the logo.
    ChatBubble failed(message(true, true), std::nullopt, onEdit, onRetry);
    EXPECT_EQ(actionsOf(failed), (QStringList{"Resend", "Edit message"}));
    EXPECT_TRUE(failed.findChild<QLabel *>("chat_bubble_failed_note"));
    EXPECT_TRUE(failed.findChild<ChatAvatar *>("chat_avatar_user")->showsLogo());
    failed.findChild<_ActionIconButton *>("chat_action_resend")->click();
    failed.findChild<_ActionIconButton *>("chat_action_edit")->click();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(edits, 1);

    ChatBubble sent(message(true), QStringLiteral(""), onEdit, nullptr);
    EXPECT_EQ(actionsOf(sent), QStringList{"Edit message"});
    EXPECT_FALSE(sent.findChild<QLabel *>("chat_bubble_failed_note"));
    EXPECT_TRUE(sent.findChild<ChatAvatar *>("chat_avatar_user")->showsLogo());
    // The check runs straight after construction, before this test lets any download finish, so
    // having a photo address is enough to choose the photo over the logo.
    ChatBubble withPhoto(message(true), QStringLiteral("http://127.0.0.1:1/p.png"), onEdit, nullptr);
    EXPECT_TRUE(withPhoto.findChild<ChatAvatar *>("chat_avatar_user")->showsPhoto());

    // Without callbacks there are no action buttons, and without sources the row is left out
    // altogether, not shown empty.
    ChatBubble bare(message(false), std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(bare.findChild<QWidget *>("sources_row"));
    EXPECT_TRUE(actionsOf(bare).isEmpty());
    // Sources belong to answers: a message of the user's shows no row even when it carries some.
    ChatBubble userWithSources(message(true, false, {"https://x.example"}), std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(userWithSources.findChild<QWidget *>("sources_row"));

    ChatBubble answer(message(false, false, {"https://www.example.org/x", "Stand-in formulary"}), std::nullopt, nullptr, nullptr);
    auto *first = answer.findChild<_SourceChip *>("source_chip_1");
    auto *second = answer.findChild<_SourceChip *>("source_chip_2");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->label(), "example.org");
    EXPECT_EQ(second->label(), "Stand-in formulary");
    EXPECT_EQ(answer.findChild<QLabel *>("sources_heading")->text(), "Sources");

    // A source opens only when it is an http or https address with a host. Other schemes, an
    // address lacking its host and plain text are all refused, so a chip can exist for a source
    // that opens nothing.
    struct Open {
        const char *source;
        bool opens;
    } opens[] = {{"https://www.example.org/x", true}, {"http://a.example", true}, {"file:///etc/passwd", false},
                 {"https:///no-host", false}, {"javascript:alert(1)", false}, {"Stand-in formulary", false}};
    for (const Open &o : opens)
        EXPECT_EQ(_SourceChip::canOpen(o.source), o.opens) << o.source;

    EXPECT_EQ(ChatBubble::_formatTime(QDateTime(QDate(2026, 1, 1), QTime(9, 7))), "09:07");
    EXPECT_EQ(ChatBubble::_formatTime(QDateTime(QDate(2026, 1, 1), QTime(23, 59))), "23:59");
    EXPECT_EQ(answer.findChild<QLabel *>("chat_bubble_time")->text(), "09:07");
}

TEST_F(ChatTest, HistoryDatesAndTypingDots)
{
    // The current time is passed in, which keeps the expected texts independent of the day the
    // test runs.
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    // Units are cut down, not rounded: 90 minutes give "1 hours ago", with no singular form. 26
    // hours are already "Yesterday", and ten days back from 15 March is 5 March, written day first
    // without padding as "5/3/2026".
    struct Case {
        qint64 minutesAgo;
        const char *text;
    } cases[] = {{0, "Now"}, {59, "59 minutes ago"}, {90, "1 hours ago"}, {26 * 60, "Yesterday"},
                 {3 * 24 * 60, "3 days ago"}, {10 * 24 * 60, "5/3/2026"}};
    for (const Case &c : cases)
        EXPECT_EQ(_ConversationHistorySheet::_formatDate(now.addSecs(-60 * c.minutesAgo), now), c.text) << c.minutesAgo;

    // Arguments are the dot's index and the elapsed milliseconds. Each dot starts 150 ms after the
    // one before, so the peaks of 6 come at 400, 550 and 700 ms; dot 0 is back at rest at 800.
    EXPECT_EQ(_TypingDots::offsetAt(0, 0), 0);
    EXPECT_DOUBLE_EQ(_TypingDots::offsetAt(0, 400), 6);
    EXPECT_EQ(_TypingDots::offsetAt(1, 150), 0);
    EXPECT_DOUBLE_EQ(_TypingDots::offsetAt(1, 550), 6);
    EXPECT_DOUBLE_EQ(_TypingDots::offsetAt(2, 700), 6);
    EXPECT_EQ(_TypingDots::offsetAt(0, 800), 0);
}

namespace {

// Opens the chat page the way the floating button does and gives the tests short ways to its
// controls. Since the page is reached through the navigator, a failed opening leaves screen null,
// which several tests assert first.
class ChatScreenTest : public ChatTest {
protected:
    // The order matters: the base fixture comes first, the registry is installed before the page
    // is made, and the page stack must exist before the action pushes a page onto it. Zero
    // durations spare the tests from waiting for slides and scrolling.
    void SetUp() override
    {
        ChatTest::SetUp();
        Registry::install(&registry);
        ModalLayer::slideDurationMs() = 0;
        AiChatScreen::scrollDurationMs() = 0;
        stack = showPageStackWindow(window);
        // The first pair of parentheses fetches the stored action, the second runs it.
        FloatingChatButton::openAssistantAction()();
        screen = qobject_cast<AiChatScreen *>(AppNavigator::top());
    }
    // Undoes SetUp backwards: the window closes while the registry is still installed, and the
    // base fixture is torn down last.
    void TearDown() override
    {
        window.close();
        Registry::install(nullptr);
        ChatTest::TearDown();
    }
    AiChatController &controller() { return *screen->controller(); }
    QPushButton *sendButton() { return screen->findChild<QPushButton *>("ai_chat_send"); }
    void type(const QString &text) { screen->inputField()->setText(text); }
    // Keeps just the bubbles among the list's live items, so the typing indicator is not counted.
    // The order is the list's own, newest first: bubbles()[0] is the latest message and last() the
    // oldest.
    QList<ChatBubble *> bubbles()
    {
        QList<ChatBubble *> list;
        for (QWidget *w : screen->messageList()->liveItems())
            if (auto *b = qobject_cast<ChatBubble *>(w))
                list << b;
        return list;
    }

    // Declared before window because members are destroyed in reverse order: the window and its
    // child widgets go first, while this object still exists.
    Registry registry;
    QWidget window;
    QStackedWidget *stack = nullptr;
    // Not owned by the fixture; it is whatever page the navigator had on top after SetUp.
    AiChatScreen *screen = nullptr;
};

} // namespace

TEST_F(ChatScreenTest, GreetingSuggestionsSendingAndTheLoadingState)
{
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->objectName(), "AiChatScreen");
    // Opening the page is enough to have one conversation, before anything is sent.
    EXPECT_EQ(controller().conversations.get().size(), 1);
    QWidget *greeting = screen->findChild<QWidget *>("ai_chat_empty_state");
    ASSERT_TRUE(greeting && greeting->isVisible());
    QList<QPushButton *> suggestions = screen->findChildren<QPushButton *>("ai_chat_suggestion");
    ASSERT_EQ(suggestions.size(), 3);
    EXPECT_EQ(suggestions[0]->text(), "What are drug interactions?");

    // Blanks stay in the field and send nothing.
    type("   ");
    sendButton()->click();
    EXPECT_EQ(screen->inputField()->text(), "   ");
    EXPECT_EQ(server.count(kPath), 0u);

    // The 400 ms delay holds the answer back long enough to see the loading state; an immediate
    // reply could end it before the checks below run.
    ScriptedHttpServer::Answer slow(200, reply("Interactions are ...", R"(["https://www.example.org/drug-interactions"])"));
    slow.delayMs = 400;
    server.script(kPath, slow);
    // A suggestion sends its text at once, without a press on the send button.
    suggestions[0]->click();
    ASSERT_EVENTUALLY(controller().isLoading.get() && !greeting->isVisible());
    // While the answer is awaited, item 0, the bottom place, is the typing indicator, and the send
    // button is disabled and marked as loading.
    ASSERT_EVENTUALLY(screen->messageList()->itemWidget(0));
    EXPECT_EQ(screen->messageList()->itemWidget(0)->objectName(), "typing_indicator");
    EXPECT_FALSE(sendButton()->isEnabled());
    EXPECT_TRUE(sendButton()->property("loading").toBool());
    EXPECT_TRUE(screen->inputField()->text().isEmpty());
    // Two bubbles remain, the question and its answer: the indicator has given up its place.
    ASSERT_EVENTUALLY(!controller().isLoading.get() && bubbles().size() == 2);
    EXPECT_TRUE(sendButton()->isEnabled());
    EXPECT_FALSE(bubbles()[0]->message().isUser); // the newest at the bottom, item 0
    EXPECT_EQ(bubbles()[1]->message().text, "What are drug interactions?");
    EXPECT_TRUE(bubbles()[0]->findChild<_SourceChip *>("source_chip_1"));

    // "New conversation" in the top bar empties the field.
    type("draft");
    screen->findChild<QToolButton *>("ai_chat_new_conversation")->click();
    EXPECT_TRUE(screen->inputField()->text().isEmpty());
    // The earlier conversation is kept beside the new one, and since the new one has no messages
    // the greeting returns.
    EXPECT_EQ(controller().conversations.get().size(), 2);
    ASSERT_EVENTUALLY(greeting->isVisible());
}

// The top bar's back, new-conversation and history buttons each show a picture, not a blank.
TEST_F(ChatScreenTest, TheTopBarsButtonsShowTheirIcons)
{
    ASSERT_TRUE(screen);
    for (const char *name : {"ai_chat_back", "ai_chat_new_conversation", "ai_chat_history"}) {
        auto *button = screen->findChild<QToolButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        // Rendered at the button's own icon size. A missing icon gives an empty image, the loops
        // below do not run, and drawn stays 0.
        const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
        // Counts pixels more than half opaque; requiring more than ten rules out an icon that
        // loads but paints next to nothing.
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                drawn += qAlpha(icon.pixel(x, y)) > 128;
        EXPECT_GT(drawn, 10) << name << " shows no picture";
    }
}

// The question reads in the direction of its own text, in both interface directions: English from
// the left with its question mark at its end, Arabic from the right; a question of both keeps each
// paragraph in its own order and stands on the side of its first letters. Enter breaks the line
// (the field's input action is "new line"); the send button sends.
TEST_F(ChatScreenTest, TheQuestionReadsInTheDirectionOfItsOwnText)
{
    ASSERT_TRUE(screen);
    AppMultiLineTextFormField *field = screen->inputField();
    // The x position of the text cursor at a paragraph's start or end, in the viewport's
    // coordinates. Comparing the two ends shows the direction the text was really laid out in,
    // whatever the widget's own direction property says.
    const auto edge = [field](int paragraph, bool end) {
        QTextCursor cursor(field->document()->findBlockByNumber(paragraph));
        if (end)
            cursor.movePosition(QTextCursor::EndOfBlock);
        return field->cursorRect(cursor).center().x();
    };
    // The paragraph's first character is right of its last.
    const auto rightToLeft = [&edge](int paragraph) { return edge(paragraph, false) > edge(paragraph, true); };
    // Takes the smaller x of both ends, so it works for either reading direction; left means
    // within the first quarter of the viewport.
    const auto standsLeft = [&edge, field](int paragraph) {
        return std::min(edge(paragraph, false), edge(paragraph, true)) < field->viewport()->width() / 4;
    };
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // The field inherits the direction from the window. Pending events are run so that the new
        // layout is in place before positions are measured.
        window.setLayoutDirection(direction);
        QCoreApplication::processEvents();
        type(QStringLiteral("What is the adult dose of paracetamol?"));
        EXPECT_FALSE(rightToLeft(0));
        EXPECT_TRUE(standsLeft(0));
        type(QStringLiteral("ما هي جرعة الباراسيتامول للبالغين؟"));
        EXPECT_TRUE(rightToLeft(0));
        EXPECT_FALSE(standsLeft(0));
        field->clear();
        // From here the text is typed instead of set, so that Enter itself makes the second
        // paragraph.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Dose?"));
        QTest::keyClick(field, Qt::Key_Return);
        // keyClicks works with Latin-1 characters, which leave out Arabic letters, so each letter
        // is sent as a key event that carries its text under an unknown key code.
        for (const QChar c : QStringLiteral("جرعة؟"))
            QTest::sendKeyEvent(QTest::KeyAction::Click, field, Qt::Key_unknown, c, Qt::NoModifier);
        EXPECT_EQ(field->text(), QStringLiteral("Dose?\nجرعة؟"));
        EXPECT_FALSE(rightToLeft(0));
        EXPECT_TRUE(rightToLeft(1));
        EXPECT_TRUE(standsLeft(0));
    }
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(server.count(kPath), 0u); // Enter sent nothing
}

TEST_F(ChatScreenTest, EditingAMessageSendsOnlyAChangedText)
{
    server.script(kPath, {200, reply("first answer")});
    awaitTask(controller().sendMessage("question"));
    ASSERT_EVENTUALLY(bubbles().size() == 2);
    // Cancelling, resending the same text and entering only blanks all close the dialog without a
    // request; a different text alone sends. The sending case stands last because it changes the
    // conversation the others start from.
    struct Case {
        const char *typed; // null: cancel
        bool sends;
    } cases[] = {{nullptr, false}, {"question", false}, {"  ", false}, {"better question", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        // Counted afresh in each round, as the first question has already made one request.
        const size_t before = server.count(kPath);
        // The oldest bubble is the user's question. It is looked up again every round instead of
        // being kept, since the list may have built new widgets.
        ChatBubble *mine = bubbles().last();
        ASSERT_TRUE(mine->message().isUser);
        mine->findChild<_ActionIconButton *>("chat_action_edit")->click();
        _EditMessageDialog *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = window.findChild<_EditMessageDialog *>()) != nullptr);
        EXPECT_EQ(dialog->field()->text(), mine->message().text);
        // Scripted only for the case that sends, so that no unused answer is left waiting for a
        // later request.
        if (c.sends)
            server.script(kPath, {200, reply("second answer")});
        if (!c.typed) {
            dialog->findChild<QPushButton *>("edit_message_cancel")->click();
        } else {
            dialog->field()->setText(c.typed);
            dialog->findChild<QPushButton *>("edit_message_resend")->click();
        }
        ASSERT_EVENTUALLY(!window.findChild<_EditMessageDialog *>());
        if (c.sends)
            ASSERT_EVENTUALLY(server.count(kPath) == before + 1 && !controller().isLoading.get());
        // Gives anything still queued after the dialog closed a chance to run, so that an unwanted
        // request has an opportunity to show in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(server.count(kPath), before + (c.sends ? 1 : 0));
    }
    // Still two bubbles, not four: the edited question replaces the old one and its answer instead
    // of being added below them.
    ASSERT_EVENTUALLY(bubbles().size() == 2 && bubbles()[0]->message().text == "second answer");
    EXPECT_EQ(bubbles()[1]->message().text, "better question");
}

TEST_F(ChatScreenTest, HistorySheetReopensStartsAndDeletesConversations)
{
    server.script(kPath, {200, reply("answer")});
    awaitTask(controller().sendMessage("first topic"));
    // Kept as a copy, because the current id changes once a new conversation starts. Dereferencing
    // relies on the sent message having left a conversation open.
    const QString first = *controller().currentConversationId.get();
    // The draft tells the two "New conversation" buttons apart: the top bar's clears the field,
    // the sheet's must not.
    type("kept draft");
    screen->findChild<QToolButton *>("ai_chat_history")->click();
    QWidget *sheet = nullptr;
    ASSERT_EVENTUALLY((sheet = window.findChild<QWidget *>("conversation_history_sheet")) != nullptr);
    // The sheet's "New conversation" keeps the field's text.
    sheet->findChild<QToolButton *>("history_new_conversation")->click();
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("conversation_history_sheet"));
    EXPECT_EQ(screen->inputField()->text(), "kept draft");
    EXPECT_EQ(controller().conversations.get().size(), 2);

    screen->findChild<QToolButton *>("ai_chat_history")->click();
    ASSERT_EVENTUALLY((sheet = window.findChild<QWidget *>("conversation_history_sheet")) != nullptr);
    QWidget *tile = nullptr;
    // Tiles are named after their conversation's id. Waiting until the tile is visible matters,
    // since the mouse click that follows is aimed at a point on it.
    ASSERT_EVENTUALLY((tile = sheet->findChild<QWidget *>("history_tile_" + first)) != nullptr && tile->isVisible());
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("conversation_history_sheet"));
    EXPECT_EQ(controller().currentConversationId.get(), first);
    // Choosing a tile closes the sheet and brings the conversation's question and answer back into
    // the list.
    ASSERT_EVENTUALLY(bubbles().size() == 2);

    // Deleting asks first; the open one gives way to the first left.
    screen->findChild<QToolButton *>("ai_chat_history")->click();
    ASSERT_EVENTUALLY((sheet = window.findChild<QWidget *>("conversation_history_sheet")) != nullptr);
    ASSERT_EVENTUALLY(sheet->findChild<QWidget *>("history_tile_" + first) != nullptr);
    // Searched inside the tile because the delete button's name carries no id; a search from the
    // sheet could return another conversation's button.
    sheet->findChild<QWidget *>("history_tile_" + first)->findChild<QToolButton *>("history_tile_delete")->click();
    QWidget *confirm = nullptr;
    // Nothing is deleted until this button is pressed, so it must be on screen before the click.
    ASSERT_EVENTUALLY((confirm = window.findChild<QWidget *>("confirm_button")) != nullptr && confirm->isVisible());
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EVENTUALLY(controller().conversations.get().size() == 1);
    EXPECT_NE(controller().currentConversationId.get(), first);
    ASSERT_EVENTUALLY(!sheet->findChild<QWidget *>("history_tile_" + first));
    // Deleting leaves the sheet open, unlike choosing or starting a conversation.
    EXPECT_TRUE(window.findChild<QWidget *>("conversation_history_sheet"));
}

TEST_F(ChatScreenTest, TheFloatingButtonTapsDragsAndComesBack)
{
    const QSize size(1280, 720);
    // The default place is 16 from the left and 216 above the bottom, y 504 here; a bottom inset
    // of 30 lifts it to 474.
    EXPECT_EQ(FloatingChatButton::_defaultOffset(size), QPoint(16, 720 - 216));
    EXPECT_EQ(FloatingChatButton::_defaultOffset(size, QMargins(0, 0, 0, 30)), QPoint(16, 720 - 30 - 216));
    // On a desktop-wide window it starts over the free place at the end of the pages' header band,
    // the right end, or the left one in right to left, below a banner over the pages.
    EXPECT_EQ(FloatingChatButton::_desktopOffset(size, 0, false), QPoint(1280 - 16 - 56, 10));
    EXPECT_EQ(FloatingChatButton::_desktopOffset(size, 0, true), QPoint(16, 10));
    EXPECT_EQ(FloatingChatButton::_desktopOffset(size, 40, false), QPoint(1280 - 16 - 56, 50));
    // The button is 56 wide and high, so x stays within 0 to 1224 and y within 0 to 664. Insets
    // narrow the range: 24 at the top makes 24 the least y, 30 at the bottom makes 634 the
    // greatest.
    struct Clamp {
        QPoint in;
        QMargins insets;
        QPoint out;
    } clamps[] = {{{-50, 300}, {}, {0, 300}}, {{5000, 300}, {}, {1280 - 56, 300}}, {{100, -9}, {}, {100, 0}},
                  {{100, 5000}, {}, {100, 720 - 56}}, {{100, 10}, {0, 24, 0, 0}, {100, 24}},
                  {{100, 5000}, {0, 0, 0, 30}, {100, 720 - 30 - 56}}};
    for (const Clamp &c : clamps)
        EXPECT_EQ(FloatingChatButton::_clamp(c.in, size, c.insets), c.out) << c.in.x() << "," << c.in.y();

    // Leaves the chat page that SetUp opened, so the button is tried over the ordinary pages.
    AppNavigator::pop();
    // The saved position is shared by all buttons; without this reset the new button could start
    // where another was let go instead of at its default place.
    FloatingChatButton::savedPosition().reset();
    int opened = 0;
    // The action is shared too. It is swapped for a counter here and put back at the end, because
    // SetUp opens the chat page through it for every later test of this fixture.
    const std::function<void()> standard = FloatingChatButton::openAssistantAction();
    FloatingChatButton::openAssistantAction() = [&opened] { ++opened; };
    QWidget overlay(&window);
    overlay.setGeometry(window.rect());
    overlay.show();
    auto *button = new FloatingChatButton(&overlay);
    button->show();
    // The top of the page stack in the overlay's coordinates, which takes the place of the banner
    // height in the expected offset.
    const QPoint pagesTop = overlay.mapFromGlobal(AppNavigator::stack()->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(button->buttonPoint(), FloatingChatButton::_desktopOffset(size, pagesTop.y(), false));
    const QPoint centre = button->rect().center();
    // A movement of 7 pixels still counts as a tap and 8 is a drag. The long one to the left
    // checks that the button stops at the edge.
    struct Drag {
        int dx;
        bool opens;
    } drags[] = {{7, true}, {8, false}, {-5000, false}};
    for (const Drag &d : drags) {
        SCOPED_TRACE(d.dx);
        const int before = opened;
        const QPoint start = button->buttonPoint();
        // The pointer in window coordinates: the button moves under it while it is dragged.
        const QPointF pressAt = button->mapToGlobal(QPointF(centre));
        const QPointF releaseAt = pressAt + QPointF(d.dx, 0);
        // The local position is worked out anew for each event from the global one, so it stays
        // right after the button has moved.
        auto pointer = [button](QEvent::Type type, QPointF global, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent e(type, button->mapFromGlobal(global), global, b, held, {});
            QCoreApplication::sendEvent(button, &e);
        };
        pointer(QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(button->pressed.get());
        pointer(QEvent::MouseMove, releaseAt, Qt::NoButton, Qt::LeftButton);
        pointer(QEvent::MouseButtonRelease, releaseAt, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(button->pressed.get());
        EXPECT_EQ(opened - before, d.opens ? 1 : 0);
        // Even a tap's small movement shifts the button: x goes from 1208 to 1215, then 1223, and
        // the last drag would reach -3777 but is held at 0.
        EXPECT_EQ(button->buttonPoint(), FloatingChatButton::_clamp(start + QPoint(d.dx, 0), size));
    }
    EXPECT_EQ(button->buttonPoint().x(), 0);
    // A new button (after the chat page was left) comes back where the last one was let go.
    delete button;
    FloatingChatButton again(&overlay);
    EXPECT_EQ(again.buttonPoint(), *FloatingChatButton::savedPosition());
    FloatingChatButton::openAssistantAction() = standard;
    FloatingChatButton::savedPosition().reset();
}

TEST_F(ChatTest, TheFloatingButtonWatchesThePagesUntilTheyGo)
{
    FloatingChatButton::savedPosition().reset();
    QWidget host;
    host.resize(1280, 720);
    // Owned by the pointer although host is its parent. Deleting it first is fine in Qt, as a
    // child takes itself off its parent, and it lets the test choose the moment.
    auto pages = std::make_unique<QStackedWidget>(&host);
    pages->addWidget(new QWidget);
    pages->addWidget(new QWidget);
    AppNavigator::setStack(pages.get());
    // Declared after host, so it is destroyed before its parent and host does not try to delete an
    // object that lives on the stack.
    FloatingChatButton button(&host);
    // The stack's pages go while it is destroyed, when it is no longer a stack: the button, which watches
    // it, is told of each and does not take it for the stack (undefined behaviour, caught by UBSan).
    pages.reset();
    // The navigator must let go of the stack as well, or later calls would use a deleted widget.
    EXPECT_EQ(AppNavigator::stack(), nullptr);
    EXPECT_EQ(button.parentWidget(), &host);
}

TEST_F(ChatTest, TheRootViewsOverlayTakesPressesOnlyOverTheButton)
{
    Registry registry;
    Registry::install(&registry);
    FloatingChatButton::savedPosition().reset();
    // The root view gets its login state and button from these functions, so no real session is
    // needed. The cast gives the lambda the return type QWidget pointer.
    MyApp::Parts parts;
    parts.isLoggedIn = [] { return true; };
    parts.floatingChatButton = [] { return static_cast<QWidget *>(new FloatingChatButton()); };
    {
        MyApp root(parts);
        root.resize(1280, 720);
        root.show();
        auto *page = new QWidget;
        root.pushRoute(QStringLiteral("AdsScreen"), page);
        initCompleteObs().set(true);
        auto *button = root.findChild<FloatingChatButton *>("FloatingChatButton");
        ASSERT_TRUE(button && button->isVisible());
        const QPoint onButton = button->mapTo(&root, button->rect().center());
        // childAt names the widget a press would reach: the button inside its own area, and the
        // page below everywhere else, though the overlay lies between them.
        EXPECT_EQ(root.childAt(onButton), button);
        EXPECT_EQ(root.childAt(QPoint(600, 300)), page);
        // Dragged elsewhere, it still takes the presses where it is now.
        button->position.set(QPoint(700, 100));
        EXPECT_EQ(root.childAt(button->mapTo(&root, button->rect().center())), button);
        EXPECT_EQ(root.childAt(onButton), page);
        // Gone on the chat page: the overlay takes nothing.
        root.pushRoute(AiChatScreen::kRouteName, new QWidget);
        EXPECT_FALSE(button->isVisible());
        // The button's centre after the move, 700 + 28 and 100 + 28. A hidden button must no
        // longer be found there.
        EXPECT_NE(root.childAt(QPoint(728, 128)), button);
    }
    // These values are global and outlive the root view, so they are reset for the next test,
    // after the block above has destroyed the view that used them.
    initCompleteObs().set(false);
    hasOpenedHomeObs().set(false);
    currentRouteObs().set(QString());
    FloatingChatButton::savedPosition().reset();
    Registry::install(nullptr);
}

TEST_F(ChatTest, TheMultiLineFieldBreaksLinesOnEnterAndGrowsToItsLimit)
{
    QWidget window;
    window.resize(600, 400);
    auto *column = new QVBoxLayout(&window);
    QStringList submitted;
    AppMultiLineTextFormField::Options lines;
    lines.minLines = 1;
    lines.maxLines = 4;
    lines.onFieldSubmitted = [&submitted](const QString &t) { submitted << t; };
    auto *field = new AppMultiLineTextFormField(lines, &window);
    // Copies the limits and the submit callback, so the two fields differ only in their input
    // action, and both would report to the same list.
    AppMultiLineTextFormField::Options done = lines;
    done.inputAction = FormFocusAction::done;
    auto *single = new AppMultiLineTextFormField(done, &window);
    column->addWidget(field);
    column->addWidget(single);
    window.show();
    field->setFocus();
    // Measured while the field is empty, as the base for the growth check below.
    const int oneLine = field->height();
    EXPECT_EQ(field->shownLines(), 1);
    for (int i = 0; i < 6; ++i) {
        QTest::keyClicks(field, QStringLiteral("line"));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Six line breaks make seven paragraphs, but the field shows at most four and keeps the rest
    // of the text.
    EXPECT_EQ(field->text().count('\n'), 6);
    EXPECT_EQ(field->shownLines(), 4);
    EXPECT_GT(field->height(), oneLine * 2);
    // The callback is set on this field too, yet Enter only broke lines, so it was not called.
    EXPECT_TRUE(submitted.isEmpty());
    field->setText(QString());
    // The field shrinks back when the text goes, down to its least number of lines.
    EXPECT_EQ(field->shownLines(), 1);

    single->setFocus();
    QTest::keyClicks(single, QStringLiteral("ask"));
    // With the "done" action Enter submits the text and adds no line break to it.
    QTest::keyClick(single, Qt::Key_Return);
    EXPECT_EQ(single->text(), "ask");
    EXPECT_EQ(submitted, QStringList{"ask"});
}
