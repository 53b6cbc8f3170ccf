// The screens of student mode driven through their widgets: registration, the review of requests,
// the catalogue with its product page, and the student's shell with the status and the log-out.

#include "students_fixture.h"

#include "../app_shell/shell_fixtures.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"
#include "core/localization/access_texts.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/labeled_text_field.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/shell/shell_session.h"
#include "views/students/screens/student_catalog_screen.h"
#include "views/students/screens/student_product_detail_screen.h"
#include "views/students/screens/student_register_screen.h"
#include "views/students/screens/student_requests_screen.h"
#include "views/students/screens/student_shell.h"
#include "views/students/screens/student_status_screen.h"
#include "views/students/widgets/student_app_bar.h"
#include "views/students/widgets/student_dialogs.h"
#include "views/students/widgets/student_product_parts.h"
#include "support/page_stack_window.h"
#include "support/snack_record.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

using namespace students_test;

namespace {

// Sends press and release straight to the widget's centre, so neither focus nor the real pointer
// matters, and both handlers have run on return. For a null widget the ASSERT leaves just this
// function; the calling test goes on.
void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    const QPoint c = w->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// The key is made of type, title and message, so expecting it checks all three at once.
QString snack(AppSnackBarType type, const QString &title, const QString &message)
{
    return AppSnackBar::keyFor(type, title, message);
}

// Puts a window with a page stack over the student services, so screens are pushed, clicked and
// closed through AppNavigator as in the app.
class StudentScreensTest : public StudentsTest {
protected:
    // The base runs first because it creates the registry that the factories below go into.
    void SetUp() override
    {
        StudentsTest::SetUp();
        CustomButton::fadeDurationMs() = 0;
        // The page frame's header and drawer.
        const SettingsAccess access = settings.access();
        // These are factories, run when the controller is first asked for. Each keeps its own copy
        // of access, as the local is gone by then.
        registry->lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
        registry->lazy<SettingsDrawerController>([access](Registry &) { return std::make_unique<SettingsDrawerController>(access); });
        registry->lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        // Reset here and in TearDown, so hooks that one test sets on the shared session do not
        // reach another.
        ShellSession::reset();
        stack = showPageStackWindow(window);
    }
    void TearDown() override
    {
        // The pages go before the base drops the registry, because the screens use controllers
        // that live there.
        delete stack;
        stack = nullptr;
        QCoreApplication::processEvents();
        ShellSession::reset();
        // The log-out test installs hooks that refer to its local variables; a default value lets
        // go of them.
        studentLogOutSteps() = StudentLogOutSteps{};
        StudentsTest::TearDown();
    }
    // Finds hidden widgets too and gives null when there is none, so it suits checks that
    // something is not visible or was not built.
    template <typename T>
    T *find(const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    // Skips hidden widgets. Several pages or dialogs can hold widgets of the same name, and a test
    // must act on the one the user sees.
    template <typename T>
    T *shown(const char *name)
    {
        for (T *w : window.findChildren<T *>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // take() forgets what it found, so the wait keeps the first sighting.
    void expectSnack(const QString &key)
    {
        bool seen = false;
        ASSERT_EVENTUALLY(seen || (seen = snacks.take(key)));
    }
    // The object name serves as the route name, so a plain QWidget needs one set before it is
    // pushed.
    void pushScreen(QWidget *screen) { AppNavigator::push(screen->objectName(), screen); }
    // Waits for the button, since the dialog may open after an asynchronous step, and takes the
    // visible one, so a closed dialog that still exists is not clicked.
    void answerDialog(bool confirm)
    {
        QWidget *button = nullptr;
        const char *name = confirm ? "confirm_button" : "cancel_button";
        ASSERT_EVENTUALLY((button = shown<QWidget>(name)) != nullptr);
        click(button);
    }

    // The drawer controllers get their access from it. TearDown empties the registry before this
    // member is destroyed.
    MapSettings settings;
    QWidget window;
    QStackedWidget *stack = nullptr;
    SnackRecord snacks;
};

} // namespace

// The form belongs to the code that was verified. Blanks around that code keep the form open, a
// different code closes it, and the texts typed so far survive.
TEST_F(StudentScreensTest, RegistrationShowsTheFormOnlyForTheVerifiedCode)
{
    auto *screen = new StudentRegisterScreen;
    pushScreen(screen);
    auto *code = find<QLineEdit>("student_join_code");
    auto *form = find<QWidget>("student_form");
    // The form is built with the screen and only hidden, so the pointer stays good for the whole
    // test.
    EXPECT_FALSE(form->isVisible());

    click(find<QWidget>("student_verify"));
    // A request is recorded as soon as it starts, so one turn of the event loop is enough to show
    // that none was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(api.calls.isEmpty()); // a blank code does nothing

    api.answer = [](const RecordingApi::Call &) { return Json{{"data", {{"organization_name", "Kavelo Chain North"}}}}; };
    code->setText(QStringLiteral("NORTH24"));
    click(find<QWidget>("student_verify"));
    ASSERT_EVENTUALLY(form->isVisible());
    EXPECT_EQ(find<QLabel>("student_resolved_name")->text(), QStringLiteral("Kavelo Chain North"));
    find<LabeledTextField>("student_name")->field()->setText(QStringLiteral("Lina"));
    // Trimmed, this is still the verified NORTH24, so nothing has to be asked again.
    code->setText(QStringLiteral(" NORTH24 "));
    EXPECT_TRUE(form->isVisible());
    // One character less is another code: the form and the banner with the resolved name both go,
    // without a request.
    code->setText(QStringLiteral("NORTH2"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(find<QWidget>("student_resolved_banner")->isVisible());

    // The return type is written out because the body has nothing but a throw; without it the
    // lambda would return void and not fit answer.
    api.answer = [](const RecordingApi::Call &) -> Json { throw ServerException(Json{{"message", "Invalid join code."}}); };
    click(find<QWidget>("student_verify"));
    ASSERT_EVENTUALLY(find<QLabel>("student_code_error")->isVisible());
    // The server's own message is shown, not a general text.
    EXPECT_EQ(find<QLabel>("student_code_error")->text(), QStringLiteral("Invalid join code."));
    // The typed texts wait for the form to show again.
    EXPECT_EQ(find<LabeledTextField>("student_name")->field()->text(), QStringLiteral("Lina"));
}

// Sending passes three gates in turn: the field checks, the card photo and the request. Until the
// first two are met the call count stays at 1, which is the preview of the code.
TEST_F(StudentScreensTest, RegistrationValidatesThenSendsAndClosesOnOk)
{
    // "a@b" has no dot and is refused, while "a.b@c" passes with its dot before the @, so the
    // check does not ask for a dot in the domain.
    EXPECT_EQ(StudentRegisterScreen::validateEmail(QStringLiteral("a@b")), QStringLiteral("Enter a valid email address"));
    EXPECT_EQ(StudentRegisterScreen::validateEmail(QStringLiteral("a.b@c")), std::nullopt);
    EXPECT_EQ(StudentRegisterScreen::validateEmail(QStringLiteral("  ")), QStringLiteral("This field is required"));
    EXPECT_EQ(StudentRegisterScreen::validatePassword(QStringLiteral("12345")), QStringLiteral("Password must be at least 6 characters"));
    // Six blanks are a valid password, since it is not trimmed; the e-mail of two blanks above
    // counts as missing.
    EXPECT_EQ(StudentRegisterScreen::validatePassword(QStringLiteral("      ")), std::nullopt);

    // A page below the registration, so that closing it has somewhere to return to.
    auto *login = new QWidget;
    login->setObjectName(QStringLiteral("LoginScreen"));
    pushScreen(login);
    auto *screen = new StudentRegisterScreen;
    pushScreen(screen);
    // The GET is the preview and gets a name; the POST is the registration and gets an empty
    // object, so the message dialog has no text to show.
    api.answer = [](const RecordingApi::Call &c) {
        return c.method == QLatin1String("GET") ? Json{{"data", {{"organization_name", "North"}}}} : Json::object();
    };
    find<QLineEdit>("student_join_code")->setText(QStringLiteral("NORTH24"));
    click(find<QWidget>("student_verify"));
    ASSERT_EVENTUALLY(find<QWidget>("student_form")->isVisible());
    find<LabeledTextField>("student_name")->field()->setText(QStringLiteral("Lina"));
    find<LabeledTextField>("student_email")->field()->setText(QStringLiteral("lina@x.test"));
    find<LabeledTextField>("student_password")->field()->setText(QStringLiteral("123"));
    click(find<QWidget>("student_send"));
    ASSERT_EVENTUALLY(find<LabeledTextField>("student_password")->lastMessage().has_value());
    // Still the preview alone: the password of three characters stopped the sending.
    EXPECT_EQ(api.calls.size(), 1);

    find<LabeledTextField>("student_password")->field()->setText(QStringLiteral("123456"));
    click(find<QWidget>("student_send"));
    expectSnack(snack(AppSnackBarType::warning, "alert", "A photo of your student card is required"));
    // With six characters the field checks pass, and the missing photo is what stops it now.
    EXPECT_EQ(api.calls.size(), 1);

    const QString card = cardFile();
    // Replaces the file dialog. The path is captured by value, and the hook is shared by all
    // registration screens, so the test clears it at its end.
    StudentRegisterScreen::pickImage() = [card]() -> QCoro::Task<std::optional<QString>> { co_return card; };
    click(find<QWidget>("student_card_picker"));
    ASSERT_EVENTUALLY(find<QWidget>("student_card_preview")->isVisible());
    click(find<QWidget>("student_send"));
    QPushButton *ok = nullptr;
    ASSERT_EVENTUALLY((ok = shown<QPushButton>("student_message_ok")) != nullptr);
    // A reply without a message must still open the dialog, with an empty body, because its OK
    // button is what closes the screen.
    EXPECT_EQ(shown<QLabel>("student_message_body")->text(), QString()); // no message from the server
    ok->click();
    // The screen may be destroyed after the click returns, hence the wait.
    ASSERT_EVENTUALLY(window.findChild<StudentRegisterScreen *>() == nullptr);

    // A reopened screen starts empty.
    pushScreen(new StudentRegisterScreen);
    EXPECT_FALSE(find<QWidget>("student_form")->isVisible());
    // The photo is held by the controller in the registry, not by the widget, so a new screen
    // alone would not prove that it was forgotten.
    EXPECT_FALSE(registry->get<StudentRegistrationController>().cardImage.has_value());
    StudentRegisterScreen::pickImage() = nullptr;
}

// The badge counts pending requests whichever tab is open. The hint needs more than an empty tab:
// it shows while there are no requests at all.
TEST_F(StudentScreensTest, RequestsShowTheBadgeOnEveryTabAndTheHintOnlyWithoutRequests)
{
    openDatabase();
    // Put into the registry before the screen is made, so that the test and the screen work on the
    // same controller.
    StudentRequestsController &c = registry->put<StudentRequestsController>();
    auto *screen = new StudentRequestsScreen;
    pushScreen(screen);
    ASSERT_EVENTUALLY(!c.isLoading);
    EXPECT_TRUE(shown<QLabel>("student_requests_empty_hint") != nullptr);
    EXPECT_FALSE(find<QLabel>("student_pending_badge")->isVisible());

    // With neither name nor e-mail the card falls back to a dash.
    user(QStringLiteral("u-1"), QVariant(), QVariant());
    // The rows are written directly, without telling the controller; the badge has to reach 3 by
    // following the table.
    for (const char *id : {"s-1", "s-2", "s-3"})
        student(QString::fromLatin1(id), QStringLiteral("u-1"), QStringLiteral("pending"), QStringLiteral("2026-01-01T00:00:00Z"));
    ASSERT_EVENTUALLY(find<QLabel>("student_pending_badge")->isVisible() && find<QLabel>("student_pending_badge")->text() == QStringLiteral("3"));
    EXPECT_EQ(find<QWidget>("student_request_s-1")->findChild<QLabel *>("student_request_name")->text(), QStringLiteral("—"));
    find<QPushButton>("student_tab_rejected")->click();
    ASSERT_EVENTUALLY(find<QLabel>("student_requests_empty_title")->isVisible());
    EXPECT_EQ(find<QLabel>("student_requests_empty_title")->text(), QStringLiteral("Nothing here yet"));
    // The rejected tab is empty, but three pending requests exist, so the title shows without the
    // hint.
    EXPECT_FALSE(find<QLabel>("student_requests_empty_hint")->isVisible());
    EXPECT_EQ(find<QLabel>("student_pending_badge")->text(), QStringLiteral("3"));
    EXPECT_TRUE(find<QLabel>("student_pending_badge")->isVisible());
}

// Takes one request through pending, rejected and approved, and reads the row after each decision.
// The last part tries to reject it without the right.
TEST_F(StudentScreensTest, RejectingAsksAReasonStoresItTrimmedAndApprovingClearsIt)
{
    openDatabase();
    user(QStringLiteral("u-1"), QStringLiteral("Lina"), QStringLiteral("l@x.test"));
    student(QStringLiteral("s-1"), QStringLiteral("u-1"), QStringLiteral("pending"), QStringLiteral("2026-01-01T00:00:00Z"));
    StudentRequestsController &c = registry->put<StudentRequestsController>();
    // Grants just this one key, so the decisions below also prove which right is asked for.
    c.hasPermission = [](const QString &key) { return key == QLatin1String("students"); };
    pushScreen(new StudentRequestsScreen);
    ASSERT_EVENTUALLY(find<QWidget>("student_request_s-1") != nullptr);

    // Searched within the card, because the buttons have the same name on every card.
    find<QWidget>("student_request_s-1")->findChild<QPushButton *>("student_request_reject")->click();
    QPlainTextEdit *reason = nullptr;
    ASSERT_EVENTUALLY((reason = shown<QPlainTextEdit>("reject_reason_field")) != nullptr);
    // Blanks alone count as no reason: the error appears in the open dialog and nothing is sent
    // on.
    reason->setPlainText(QStringLiteral("   "));
    shown<QPushButton>("reject_reason_submit")->click();
    EXPECT_EQ(shown<QLabel>("reject_reason_error")->text(), QStringLiteral("Please enter a reason"));
    // The text is set as a whole, without key events, so the limit must hold for pasted text as
    // well as for typing.
    reason->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(reason->toPlainText().size(), _RejectReasonDialog::kMaxLength);
    reason->setPlainText(QStringLiteral("  The card photo is blurry.  "));
    shown<QPushButton>("reject_reason_submit")->click();
    // The confirmation is a second dialog that opens after the reason is accepted and lists the
    // details of the decision.
    ASSERT_EVENTUALLY(shown<QWidget>("confirm_detail_value_1") != nullptr);
    answerDialog(true);
    expectSnack(snack(AppSnackBarType::success, "Done", "Student rejected"));
    // Read after the success bar, which tells that the write has ended.
    syncdb::Rows row = query("SELECT status, rejection_reason, updated_at FROM students WHERE id = 's-1'");
    EXPECT_EQ(row.first().value("rejection_reason").toString(), QStringLiteral("The card photo is blurry."));
    // The ending Z marks the new time as UTC, the same form as the times the rows are inserted
    // with.
    EXPECT_TRUE(row.first().value("updated_at").toString().endsWith(QLatin1Char('Z')));

    // The list still filters by pending, so the rejected request must leave it without a reload
    // from the test.
    ASSERT_EVENTUALLY(c.visibleRequests().isEmpty());
    c.setStatusFilter(QStringLiteral("rejected"));
    ASSERT_EVENTUALLY(shown<QWidget>("student_request_s-1") != nullptr);
    // A rejected request cannot be rejected again, but it keeps the button to approve it.
    EXPECT_EQ(shown<QWidget>("student_request_s-1")->findChild<QPushButton *>("student_request_reject"), nullptr);
    shown<QWidget>("student_request_s-1")->findChild<QPushButton *>("student_request_approve")->click();
    answerDialog(true);
    expectSnack(snack(AppSnackBarType::success, "Done", "Student approved"));
    row = query("SELECT status, rejection_reason FROM students WHERE id = 's-1'");
    EXPECT_EQ(row.first().value("status").toString(), QStringLiteral("approved"));
    // Approving stores a real NULL and not an empty text, so no trace of the old reason remains.
    EXPECT_TRUE(row.first().value("rejection_reason").isNull());

    // Without the right the confirmed decision writes nothing and says so.
    c.hasPermission = [](const QString &) { return false; };
    // An approved request can still be rejected. The right is missing now, yet the button and both
    // dialogs work; the refusal comes after the confirmation.
    c.setStatusFilter(QStringLiteral("approved"));
    ASSERT_EVENTUALLY(shown<QWidget>("student_request_s-1") != nullptr);
    shown<QWidget>("student_request_s-1")->findChild<QPushButton *>("student_request_reject")->click();
    ASSERT_EVENTUALLY((reason = shown<QPlainTextEdit>("reject_reason_field")) != nullptr);
    reason->setPlainText(QStringLiteral("No"));
    shown<QPushButton>("reject_reason_submit")->click();
    answerDialog(true);
    expectSnack(snack(AppSnackBarType::danger, "alert", AccessTexts::accessDeniedMessage()));
    // The row still says approved, so the refusal came before the write.
    EXPECT_EQ(query("SELECT status FROM students WHERE id = 's-1'").first().value("status").toString(), QStringLiteral("approved"));
}

// Follows single card widgets by pointer through a busy state, a decision, scrolling and a change
// of tab. It guards against rebuilding the whole list on each change, which would lose the scroll
// position.
TEST_F(StudentScreensTest, RequestCardsAreBuiltAsTheListScrollsAndADecisionKeepsTheUnchangedOnes)
{
    openDatabase();
    user(QStringLiteral("u-1"), QStringLiteral("Lina"), QStringLiteral("l@x.test"));
    // Two full steps and five cards more, so the list cannot be complete after its first step.
    const int total = 2 * StudentRequestsScreen::kCardsPerStep + 5;
    // The ids are padded to three digits and the times lie a minute apart: i = 7 gives s-007 at
    // 00:07. That fixes the order of the list.
    for (int i = 0; i < total; ++i)
        student(QStringLiteral("s-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("u-1"), QStringLiteral("pending"),
                QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * i).toString(Qt::ISODate));
    StudentRequestsController &c = registry->put<StudentRequestsController>();
    c.hasPermission = [](const QString &) { return true; };
    auto *screen = new StudentRequestsScreen;
    pushScreen(screen);
    // Counts the cards that exist, visible or not, which is what building in steps is about.
    const auto built = [&] { return screen->findChildren<_RequestCard *>().size(); };
    ASSERT_EVENTUALLY(find<QWidget>("student_request_s-000") != nullptr);
    EXPECT_LT(built(), total);
    // A QPointer becomes null when its widget is destroyed, so comparing with it later proves that
    // the card is the same object and not a new one of the same name.
    const QPointer<QWidget> second = find<QWidget>("student_request_s-001");
    ASSERT_TRUE(second);

    // A running decision shows the card's spinner in place of its buttons, on the same card, which keeps
    // its height (the list around it stays where it is).
    const int height = second->sizeHint().height();
    // Set by hand, with the signal the screen listens to, so the busy state lasts as long as the
    // checks need it.
    c.busyId = QStringLiteral("s-001");
    emit c.changed();
    EXPECT_EQ(find<QWidget>("student_request_s-001"), second.data());
    // The spinner takes the place of the buttons without changing the height; otherwise the cards
    // below would jump.
    EXPECT_EQ(second->sizeHint().height(), height);
    ASSERT_NE(second->findChild<QWidget *>("student_request_busy"), nullptr);
    EXPECT_TRUE(second->findChild<QWidget *>("student_request_busy")->isVisible());
    EXPECT_FALSE(second->findChild<QPushButton *>("student_request_approve")->isVisible());
    c.busyId.reset();
    emit c.changed();
    EXPECT_FALSE(second->findChild<QWidget *>("student_request_busy")->isVisible());
    EXPECT_TRUE(second->findChild<QPushButton *>("student_request_approve")->isVisible());

    // The approved request leaves the tab; the cards of the others stay the widgets they were.
    EXPECT_TRUE(awaitTask(c.approve(QStringLiteral("s-000"))));
    ASSERT_EVENTUALLY(find<QWidget>("student_request_s-000") == nullptr);
    // The neighbour of the removed card was neither rebuilt nor replaced.
    EXPECT_EQ(find<QWidget>("student_request_s-001"), second.data());

    // Scrolling to the end reaches every request of the tab, in its order.
    QScrollBar *bar = screen->list()->verticalScrollBar();
    // The comma expression scrolls again at each poll. Reaching the end builds more cards and
    // moves the maximum further down, so a single jump would stop short. One less than total,
    // because s-000 was approved.
    ASSERT_EVENTUALLY((bar->setValue(bar->maximum()), built() == total - 1));
    const QString last = QStringLiteral("student_request_s-%1").arg(total - 1, 3, 10, QLatin1Char('0'));
    // The last id lies below the second one, so the oldest request comes first.
    EXPECT_GT(find<QWidget>(qPrintable(last))->y(), second->y());

    // Another tab starts with its first cards again.
    find<QPushButton>("student_tab_approved")->click();
    // A count of 1 shows that the pending cards were removed and not just hidden.
    ASSERT_EVENTUALLY(shown<QWidget>("student_request_s-000") != nullptr && built() == 1);
}

// Imported rows can hold the word "null", "_" or blanks where a value is missing. Labels and the
// detail page must treat these like absent values.
TEST_F(StudentScreensTest, ProductLabelsAndTheDetailPageHideEmptyValues)
{
    // The title falls back step by step: " Para " is trimmed to the name, the text "null" gives
    // way to the ingredients, an empty name without ingredients leaves the id, and an empty row
    // ends in a dash.
    struct Title {
        QVariantMap row;
        QString title;
    } titles[] = {
        {{{"name", " Para "}, {"ingredients_summary", "X 5 mg"}, {"id", "p"}}, QStringLiteral("Para")},
        {{{"name", "null"}, {"ingredients_summary", "X 5 mg"}, {"id", "p"}}, QStringLiteral("X 5 mg")},
        {{{"name", ""}, {"id", "p-1"}}, QStringLiteral("p-1")},
        {{}, QStringLiteral("—")},
    };
    for (const Title &t : titles)
        EXPECT_EQ(StudentProductLabels(t.row).title(), t.title);
    // The company "null" gives no chip, so two remain. The dosage form comes first although the
    // map sorts category_label before it, so the order is set by the labels themselves.
    const StudentProductLabels labels({{"company", "null"}, {"category_label", "Pain"}, {"dosage_form_label", "Tablet"}});
    ASSERT_EQ(labels.chips().size(), 2);
    EXPECT_EQ(labels.chips().first().label, QStringLiteral("Tablet"));
    EXPECT_TRUE(StudentProductLabels(QVariantMap{{"company", "  "}}).chips().isEmpty());

    openDatabase();
    // The page gets its row directly, and the number 3 must come out as the text "3".
    auto *detail = new StudentProductDetailScreen({{"id", "p-1"}, {"name", "Para"}, {"company", "Kavelo"}, {"description", "_"},
                                                   {"bar_code", "null"}, {"product_strips_count", 3}});
    pushScreen(detail);
    EXPECT_EQ(find<QLabel>("student_row_company")->text(), QStringLiteral("Kavelo"));
    EXPECT_EQ(find<QLabel>("student_row_strips")->text(), QStringLiteral("3"));
    // The description and the barcode hold placeholders, the category and the pills are absent
    // from the row. In both cases the label is not created at all, so find gives null.
    for (const char *hidden : {"student_row_description", "student_row_barcode", "student_row_category", "student_row_pills"})
        EXPECT_EQ(find<QLabel>(hidden), nullptr) << hidden;
    // Of the chip values just the company is present.
    EXPECT_EQ(find<QWidget>("student_product_chips")->findChildren<StudentMetaChip *>().size(), 1);
}

// Typing waits a moment before it searches, clearing does not. A scanned code then either opens a
// product or becomes the search text, depending on how many products own it.
TEST_F(StudentScreensTest, CatalogueClearsTheSearchAtOnceAndScansACode)
{
    openDatabase();
    // Code 111 has one owner and 222 has two, which decides below between opening a page and
    // searching.
    sql("INSERT INTO products (id, name, bar_code) VALUES ('a', 'Alpha', '111'), ('b', 'Beta', '222'), ('c', 'Beta twin', '222')");
    auto *screen = new StudentCatalogScreen;
    pushScreen(screen);
    StudentCatalogController *c = screen->controller();
    ASSERT_NE(c, nullptr);
    ASSERT_EVENTUALLY(!c->isLoading && c->items.size() == 3);
    EXPECT_EQ(screen->list()->model()->rowCount(), 3);
    ASSERT_EVENTUALLY(find<_CatalogSizeLine>("student_catalog_size")->text() == QStringLiteral("3 items in the catalog on this device"));

    // "alp" finds Alpha, so the search ignores case. The list changes after the typing pause,
    // hence the wait.
    QTest::keyClicks(screen->search(), QStringLiteral("alp"));
    EXPECT_TRUE(find<QWidget>("student_catalog_clear")->isVisible());
    ASSERT_EVENTUALLY(c->items.size() == 1);
    // The reload starts at once, without the pause of typing (on a busy machine its read may even have
    // ended before the click returns).
    bool loadingSeen = false;
    // The flag stays true once a change was seen while loading. Reading isLoading after the click
    // could miss a load that has already ended.
    const QMetaObject::Connection seen =
        QObject::connect(c, &StudentCatalogController::changed, c, [&loadingSeen, c] { loadingSeen = loadingSeen || c->isLoading; });
    click(find<QWidget>("student_catalog_clear"));
    // The load goes on after the click, and its later signals have no business with this check.
    QObject::disconnect(seen);
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(find<QWidget>("student_catalog_clear")->isVisible());
    ASSERT_EVENTUALLY(!c->isLoading && c->items.size() == 3);

    // One owner opens its page; a shared code and an unknown one go into the search.
    std::optional<QVariantMap> scanned = QVariantMap{{"value", " 111 "}};
    // Captured by reference, so assigning scanned below changes what the next scan returns.
    StudentCatalogScreen::openScanner() = [&scanned](QWidget *) -> QCoro::Task<std::optional<QVariantMap>> { co_return scanned; };
    click(find<QWidget>("student_catalog_scan"));
    // " 111 " is trimmed and has a single owner, so its page opens and the search stays empty.
    ASSERT_EVENTUALLY(window.findChild<StudentProductDetailScreen *>() != nullptr);
    EXPECT_EQ(screen->search()->text(), QString());
    AppNavigator::pop();
    QCoreApplication::processEvents();
    scanned = QVariantMap{{"value", "222"}};
    click(find<QWidget>("student_catalog_scan"));
    ASSERT_EVENTUALLY(screen->search()->text() == QStringLiteral("222") && !c->isLoading);
    // Two products share 222, so no page can be chosen; both appear as results of the search.
    EXPECT_EQ(c->items.size(), 2);
    // An empty optional is a cancelled scan, which must leave the earlier search text alone.
    scanned.reset();
    click(find<QWidget>("student_catalog_scan"));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->search()->text(), QStringLiteral("222"));
    // The previous hook refers to a local of this test and is shared by all catalogue screens, so
    // it is replaced before the test returns.
    StudentCatalogScreen::openScanner() = [](QWidget *) -> QCoro::Task<std::optional<QVariantMap>> { co_return std::nullopt; };
}

// The same fruitless search is made twice. What changes the message is the size of the catalogue:
// 0 means that products are still to come, 1 means that nothing matched.
TEST_F(StudentScreensTest, CatalogueEmptyStatesTellDownloadFromNoResults)
{
    openDatabase();
    auto *screen = new StudentCatalogScreen;
    pushScreen(screen);
    StudentCatalogController *c = screen->controller();
    ASSERT_EVENTUALLY(!c->isLoading);
    // No product and no download: no size line.
    EXPECT_TRUE(find<_CatalogSizeLine>("student_catalog_size")->isHidden());
    awaitTask(c->searchNow(QStringLiteral("zzz")));
    EXPECT_EQ(find<QLabel>("student_catalog_empty_title")->text(), QStringLiteral("Catalog is still downloading"));
    sql("INSERT INTO products (id, name) VALUES ('a', 'Alpha')");
    // The controller learns of the insert a little later; searching before that would still give
    // the downloading text.
    ASSERT_EVENTUALLY(c->catalogSize == 1);
    awaitTask(c->searchNow(QStringLiteral("zzz")));
    EXPECT_EQ(find<QLabel>("student_catalog_empty_title")->text(), QStringLiteral("No results"));
    EXPECT_EQ(find<QLabel>("student_catalog_empty_count")->text(), QStringLiteral("1 items in the catalog on this device"));
}

// Walks the one shell through its pages by changing the answers it asks for: the notice of a
// disabled pharmacy, then the catalogue, then the status page.
TEST_F(StudentScreensTest, ShellChoosesTheNoticeOverApprovalAndTheStatusTexts)
{
    ShellSession &s = ShellSession::instance();
    // Both start true. An approved student would see the catalogue, so the notice on screen proves
    // that it is checked first.
    bool disabled = true, approved = true;
    s.isStudentOfDisabledPharmacy = [&disabled] { return disabled; };
    s.isApprovedStudent = [&approved] { return approved; };
    // No database is needed for choosing a page, so opening it does nothing here.
    s.openDatabaseIfClosed = []() -> QCoro::Task<void> { co_return; };
    std::optional<Roles> role;
    Roles r;
    r.id = QStringLiteral("s-1");
    r.type = QStringLiteral("student");
    Organization o;
    o.name = QStringLiteral("Kavelo Chain North");
    r.organization = o;
    role = r;
    // The session and the status controller below read the same role, so the notice and the status
    // page speak of the same request.
    s.currentRole = [&role] { return role; };
    registry->get<StudentStatusController>().currentRole = [&role] { return role; };

    auto *shell = new StudentShell;
    pushScreen(shell);
    EXPECT_EQ(shell->page(), StudentShell::Page::gatewayDisabled);
    EXPECT_EQ(find<QLabel>("student_gateway_pharmacy")->text(), QStringLiteral("Kavelo Chain North"));

    // The recheck without a connection ends with the button back and the notice kept.
    _StudentGatewayDisabled::refreshProfile() = []() -> QCoro::Task<bool> { co_return false; };
    click(find<QWidget>("student_gateway_refresh"));
    // The button must come back after a failed recheck too, or the student could not try again.
    ASSERT_EVENTUALLY(!window.findChild<_StudentGatewayDisabled *>()->isBusy());
    EXPECT_EQ(shell->page(), StudentShell::Page::gatewayDisabled);

    disabled = false;
    // Changing the local flag tells nobody, so the shell is asked to choose again.
    shell->rebuild();
    EXPECT_EQ(shell->page(), StudentShell::Page::catalog);
    EXPECT_EQ(shell->current()->findChild<StudentAppBar *>()->title(), QStringLiteral("Product catalog"));
    // The old page may be destroyed after rebuild() returns, so its end is waited for.
    ASSERT_EVENTUALLY(window.findChild<_StudentGatewayDisabled *>() == nullptr);

    approved = false;
    shell->rebuild();
    EXPECT_EQ(shell->page(), StudentShell::Page::status);
    EXPECT_EQ(find<QLabel>("student_status_title")->text(), QStringLiteral("Your request is under review"));
    // isHidden() reads the box's own state and does not depend on whether its parents are visible,
    // which isVisible() would.
    EXPECT_TRUE(shell->current()->findChild<QWidget *>("student_status_reason_box")->isHidden());

    StudentStatusController &status = registry->get<StudentStatusController>();
    // The enrollment is set by hand and announced, as after a read from the database. It decides
    // the text although the role has not changed.
    status.enrollment = StudentEnrollment::fromMap({{"id", "s-1"}, {"status", "rejected"}, {"rejection_reason", "The card photo is blurry."}});
    emit status.changed();
    ASSERT_EVENTUALLY(find<QLabel>("student_status_title")->text() == QStringLiteral("Your request was not approved"));
    EXPECT_EQ(find<QLabel>("student_status_reason")->text(), QStringLiteral("The card photo is blurry."));
    EXPECT_FALSE(shell->current()->findChild<QWidget *>("student_status_reason_box")->isHidden());
    _StudentGatewayDisabled::refreshProfile() = []() -> QCoro::Task<bool> { co_return false; };
}

// The steps run in order: confirmation, backup of unsynced changes, log-out, message, login page.
// A "no" or a failure at one step must keep the later ones from running, except that a failed
// log-out still shows its message.
TEST_F(StudentScreensTest, LogOutCancelledDeclinedFailedAndDone)
{
    ShellSession &s = ShellSession::instance();
    bool guardAnswer = true;
    int guardAsked = 0;
    // Counts how often it is asked and checks the reason; the captures are references, so every
    // case can set its own answer.
    s.ensureUnsyncedChangesBackedUp = [&](QString reason) -> QCoro::Task<bool> {
        ++guardAsked;
        EXPECT_EQ(reason, QStringLiteral("logout"));
        co_return guardAnswer;
    };
    int logouts = 0;
    bool logoutOk = false;
    QString success, error;
    bool loginShown = false;
    StudentLogOutSteps steps;
    steps.logout = [&]() -> QCoro::Task<bool> {
        ++logouts;
        co_return logoutOk;
    };
    // Hands over the pair of texts the log-out left, success first; both may be empty.
    steps.takeMessages = [&]() { return std::pair<QString, QString>{success, error}; };
    steps.showLogin = [&] { loginShown = true; };
    // The hooks are shared, and TearDown puts the default ones back.
    studentLogOutSteps() = steps;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("student_page"));
    pushScreen(page);

    // In turn: the dialog is cancelled; the backup guard says no; the log-out fails without a text
    // and gets a general one; it fails with the server's text; it succeeds, and "Log Out" fills in
    // for the missing success text. Just the last one shows the login page.
    struct Case {
        bool confirm, guard, ok;
        QString success, error;
        std::optional<QString> snackKey;
        int logouts;
        bool login;
    } cases[] = {
        {false, true, true, {}, {}, std::nullopt, 0, false},
        {true, false, true, {}, {}, std::nullopt, 0, false},
        {true, true, false, {}, {}, snack(AppSnackBarType::danger, "alert", "Something went wrong"), 1, false},
        {true, true, false, {}, QStringLiteral("Server said no"), snack(AppSnackBarType::danger, "alert", "Server said no"), 1, false},
        {true, true, true, {}, {}, snack(AppSnackBarType::success, "Done", "Log Out"), 1, true},
    };
    // The hooks read these variables by reference, so each case sets its answers and clears the
    // counters before it starts.
    for (const Case &c : cases) {
        guardAnswer = c.guard;
        logoutOk = c.ok;
        success = c.success;
        error = c.error;
        logouts = 0;
        loginShown = false;
        bool finished = false;
        // The task is started and not awaited, because it stops at the dialog that the next line
        // answers. Waiting for it here would never end.
        QCoro::connect(confirmAndLogoutStudent(page), page, [&finished] { finished = true; });
        answerDialog(c.confirm);
        ASSERT_EVENTUALLY(finished);
        EXPECT_EQ(logouts, c.logouts);
        EXPECT_EQ(loginShown, c.login);
        if (c.snackKey)
            expectSnack(*c.snackKey);
        // Whatever the outcome, no progress dialog may stay open over the page.
        EXPECT_EQ(shown<QWidget>("session_progress_dialog"), nullptr);
        // Let the bar's guard time pass before the next case.
        QTest::qWait(80);
    }
    // Five cases, but the cancelled one stops before the guard, which leaves 4.
    EXPECT_EQ(guardAsked, 4);
}
