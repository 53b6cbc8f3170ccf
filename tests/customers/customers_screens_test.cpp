// The customer screens through their widgets: the allergy list and its multi-select, the add and
// edit dialogs, the filter sheet and the list with its details.
#include "core/widgets/custom_calender_widget.h"
#include "core/utils/clock.h"
#include "customers_fixture.h"

#include <QAction>

#include "bindings/registry.h"
#include "controllers/allergies/allergies_controller.h"
#include "controllers/customers/customers_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "support/form_buttons.h"
#include "support/form_stays_put.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/person_card.h"
#include "core/widgets/person_card_grid.h"
#include "repositories/customers/customers_repository.h"
#include "services/allergies/allergies_service.h"
#include "services/auth/auth_service.h"
#include "services/customers/customers_service.h"
#include "services/money/transactions_service.h"
#include "services/users/user_search_service.h"
#include "support/eventually.h"
#include "support/ink_columns.h"
#include "support/language_scope.h"
#include "support/language_switch.h"
#include "support/shown_texts.h"
#include "support/typed_values.h"
#include "support/log_capture.h"
#include "support/page_stack_window.h"
#include "views/customers/screens/add_customer_screen.h"
#include "views/customers/screens/customer_screen.h"
#include "views/customers/screens/edit_customer_screen.h"
#include "views/customers/widgets/allergy_multi_select_dropdown.h"
#include "views/customers/widgets/customers_filter_sheet.h"
#include "views/suppliers/widgets/supplier_phone_section.h"
#include "core/widgets/phone_input_separated.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Fails each of the four kinds of request, so what these tests find must come from the local
// database. The co_return after each throw is never reached, but it makes the function a
// coroutine: the error is kept in the task and arrives where the caller awaits it, instead of
// leaving the call itself.
class NoServer : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { throw std::runtime_error("offline"); co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override
    {
        throw std::runtime_error("offline");
        co_return Json();
    }
    QCoro::Task<Json> put(QString, Json) override { throw std::runtime_error("offline"); co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { throw std::runtime_error("offline"); co_return Json(); }
};

// Answers that there is no connection. NoServer is the second barrier, for a request sent without
// asking here first.
class Offline : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

// Derives the id from the name (Latex gives al-latex), so a test can name an allergy and still
// check the stored id.
QString allergyId(const char *name) { return QStringLiteral("al-") + QString::fromLatin1(name).toLower(); }

} // namespace

// Runs the customer screens in a real window over the fixture's database, with their services
// built by a Registry and the server out of reach. SetUp prepares allergies, role and registry
// before the window is shown. Tests then open a screen, find its widgets with shown(), drive them
// with click() and type(), and read the outcome from the tables, the controller or the snack bar.
// Screens finish their work asynchronously, so results are awaited with awaitTask or polled with
// ASSERT_EVENTUALLY.
class CustomerScreensTest : public CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // The expected captions and messages are English, so the language is set before a screen
        // is built. TearDown sets Arabic again.
        activeLanguageObs().set(AppLanguage::English);
        for (const char *name : {"Aspirin", "Latex", "Penicillin"})
            exec("INSERT INTO allergies (id, name, created_at, updated_at) VALUES (?, ?, '2025-01-01T00:00:00', "
                 "'2025-01-01T00:00:00')",
                 {allergyId(name), QString::fromLatin1(name)});
        // Replaces the role the base wrote, which has neither a type nor permissions.
        setRole(QStringLiteral("manager"), {});
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // A factory takes the services it depends on from the registry it is handed, so they are
        // the same instances the tests reach through registry->get.
        registry->lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
        registry->lazy<AuthService>([this](Registry &r) { return std::make_unique<AuthService>(api, r.get<CacheController>(), network); });
        registry->lazy<CustomersService>([](Registry &) { return std::make_unique<CustomersService>(); });
        registry->lazy<CustomersRepository>([](Registry &) { return std::make_unique<CustomersRepository>(); });
        registry->lazy<CustomersController>([](Registry &r) {
            return std::make_unique<CustomersController>(r.get<CustomersService>(), r.get<CustomersRepository>());
        });
        registry->lazy<AllergiesService>([](Registry &) { return std::make_unique<AllergiesService>(); });
        registry->lazy<AllergiesController>([](Registry &r) { return std::make_unique<AllergiesController>(r.get<AllergiesService>()); });
        registry->lazy<UserSearchService>([this](Registry &) {
            auto service = std::make_unique<UserSearchService>(api, network);
            // Both hooks are functions with fixed answers, so a person can be added here without
            // the app's own configuration.
            service->config = [] {
                UserSearchConfig c;
                c.pendingPasswordHash = QStringLiteral("$2y$10$test");
                return c;
            };
            service->currentOrganizationId = [] { return std::optional<QString>(kOrg); };
            return service;
        });
        // Loaded here so that a form turning allergy ids into names finds the list ready the
        // moment it opens; the edit test reads Latex without waiting for it.
        awaitTask(registry->get<AllergiesController>().loadAllergies());
        AppSnackBar::setTiming({2000, 0, 2100});
        // With no slide, opening or closing a layer does not have to be waited for through an
        // animation.
        ModalLayer::slideDurationMs() = 0;
        showPageStackWindow(window);
        window.resize(1280, 800);
    }
    void TearDown() override
    {
        // Closes the layers a test left open from the top down and runs the deferred deletions
        // after each, so the next topmost layer is a live one. The five rounds are a bound: a
        // layer that does not go cannot hang the run.
        for (int i = 0; i < 5 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::processEvents();
        // Ends the services and controllers before the base takes away the session and the role
        // they work with.
        registry.reset();
        activeLanguageObs().set(AppLanguage::Arabic);
        CustomersTest::TearDown();
    }
    // Writes the role only to the cache; the session published by the base keeps its manager type.
    // A test therefore sets the role before it opens a screen, or calls readRoleGates() on one
    // that is already open.
    void setRole(const QString &type, const QStringList &permissions)
    {
        JsonQt::Json perms = JsonQt::Json::array();
        for (const QString &p : permissions)
            perms.push_back(p.toStdString());
        const JsonQt::Json role{{"id", "role-1"}, {"type", type.toStdString()}, {"permissions", perms},
                                {"organization", {{"id", kOrg.toStdString()}}}};
        CacheController().write(QStringLiteral("selectedRole"), role, true);
    }
    CustomersController &controller() { return registry->get<CustomersController>(); }
    // Compares the key of the current snack bar with the key this text would have, so it must be
    // asked before another message takes its place.
    static bool dangerShown(const QString &text)
    {
        return AppSnackBar::currentKey() == AppSnackBar::keyFor(AppSnackBarType::danger, text, std::nullopt);
    }
    // Gives the first match among the window's descendants by type and, if given, object name, or
    // null. Hidden widgets are found too, and a closed dialog is found until it is really deleted,
    // which is why tests poll for null after closing one.
    template <typename T>
    T *shown(const char *name = nullptr)
    {
        return name ? window.findChild<T *>(QString::fromLatin1(name)) : window.findChild<T *>();
    }
    // The events go to the given widget whatever lies on top of it, so this shows how the widget
    // reacts, not that a user could reach it. A null widget fails the assertion and ends only this
    // helper; the calling test goes on.
    static void click(QWidget *w)
    {
        ASSERT_TRUE(w);
        QCoreApplication::processEvents(); // lays out what was just shown
        // Straight to the widget, through the application's event filters as a real tap.
        const QPointF at = QRectF(w->rect()).center();
        // The second button argument is the state after the event: the left button is down after
        // the press and up after the release, hence LeftButton here and NoButton below.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &release);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // rebuilt controls replace the old ones
    }
    // Sends keys, so the field's input checks and edit signals run as they do for a user; setText
    // would not emit textEdited. The text goes in at the cursor and nothing is cleared, so a field
    // that has a value must be cleared or selected first.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // A full customer row with its person.
    void fullCustomer(const QString &id, const QString &name, const QString &createdBy = kUser)
    {
        person(QStringLiteral("u-") + id, name, id + QStringLiteral("@demo.test"));
        customer(id, QStringLiteral("u-") + id, kOrg, createdBy, QStringLiteral("0599000001"));
        // Stores comma-separated ids, one of which belongs to no allergy: a reader must drop
        // "missing" and keep Latex.
        exec("UPDATE customers SET allergy_ids = ?, max_balance_limit = 500 WHERE id = ?",
             {allergyId("Latex") + QStringLiteral(",missing"), id});
    }

    // The registry's services are built from api and network, so these two are declared before it
    // and outlive it.
    NoServer api;
    Offline network;
    std::unique_ptr<Registry> registry;
    QWidget window;
};

TEST_F(CustomerScreensTest, AllergiesTranslateBetweenIdsAndNames)
{
    AllergiesController &allergies = registry->get<AllergiesController>();
    EXPECT_EQ(allergies.allergyNames(), QStringList({"Aspirin", "Latex", "Penicillin"}));
    // The names come in the order of the ids asked for, not in the list's order, and the unknown x
    // is left out.
    EXPECT_EQ(allergies.getAllergyNamesByIds({allergyId("Penicillin"), "x", allergyId("Aspirin")}),
              QStringList({"Penicillin", "Aspirin"}));
    // Case and outer spaces do not count, so the first two names both mean al-latex and give it
    // once. The unknown name gives nothing.
    EXPECT_EQ(allergies.getAllergyIdsByNames({"LATEX", " latex", "nothing"}), QStringList({allergyId("Latex")}));
    // A row without its change time fails the whole load and leaves the list as it was.
    exec("INSERT INTO allergies (id, name, created_at) VALUES ('al-bad', 'Bad', '2025-01-01T00:00:00')");
    // The table now holds four rows, but the list must still have the three from before the failed
    // load. isLoading has to be down again too, or the controller would go on looking busy.
    awaitTask(allergies.loadAllergies());
    EXPECT_TRUE(allergies.error.startsWith("Failed to fetch allergies: ")) << allergies.error.toStdString();
    EXPECT_EQ(allergies.allergies.size(), 3);
    EXPECT_FALSE(allergies.isLoading);
}

TEST_F(CustomerScreensTest, MultiSelectTicksInTapOrderAndClosesOnATapElsewhere)
{
    // The picker's callback writes to these two, so they are declared before the host that owns
    // the picker.
    QStringList seen;
    int calls = 0;
    QWidget host;
    host.resize(600, 600);
    auto *column = new QVBoxLayout(&host);
    // Starts with a choice that is not among the three options. It has no row to tap, but must
    // survive each change.
    auto *picker = new AllergyMultiSelectDropdown({"Unlisted"}, {"A", "B", "C"}, [&](const QStringList &s) {
        seen = s;
        ++calls;
    });
    column->addWidget(picker);
    auto *other = new QPushButton("other");
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    column->addWidget(other);
    column->addStretch();
    host.show();
    QCoreApplication::processEvents();

    click(picker->box());
    ASSERT_TRUE(picker->isOpen());
    ASSERT_EQ(picker->rows().size(), 3);
    // Tapping C and then A appends them in that order behind Unlisted. The second tap on C takes
    // it out again, which leaves Unlisted and A and makes the third call. The list stays open
    // meanwhile, and the rows' ticked property follows.
    click(picker->rows().at(2));
    click(picker->rows().at(0));
    EXPECT_EQ(seen, QStringList({"Unlisted", "C", "A"}));
    click(picker->rows().at(2));
    EXPECT_EQ(seen, QStringList({"Unlisted", "A"}));
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(picker->isOpen());
    EXPECT_TRUE(picker->rows().at(0)->property("ticked").toBool());
    EXPECT_FALSE(picker->rows().at(2)->property("ticked").toBool());

    // The tap outside closes the list and still reaches the button: one click is counted, so
    // closing does not swallow it.
    click(other);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(CustomerScreensTest, AddChecksItsFieldsSavesAndAnswersWithTheLabel)
{
    std::optional<NewCustomerResult> result;
    bool done = false;
    // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine's frame, while captures would live in the lambda object, which is gone at the end
    // of this statement, long before the dialog answers. The other lambdas started this way in
    // these tests keep to the same rule.
    startDetached([](QWidget *context, std::optional<NewCustomerResult> *out, bool *done) -> QCoro::Task<void> {
        *out = co_await AddCustomerScreen::open(context);
        *done = true;
    }(&window, &result, &done));
    auto *screen = shown<AddCustomerScreen>();
    ASSERT_TRUE(screen);
    auto *save = screen->findChild<QWidget *>("customer_form_buttons");
    ASSERT_TRUE(save);

    // The field messages appear once typed in; Save refuses in the Part's order.
    type(screen->balance.input, "5");
    // A digit typed and erased leaves the field empty but edited, which is what brings up its
    // message.
    QTest::keyClick(screen->balance.input, Qt::Key_Backspace);
    EXPECT_EQ(screen->balance.message->text(), "Balance is required!");
    // Name and balance are both empty here and the name is the one reported, so it is checked
    // first.
    awaitTask(screen->_handleSave());
    EXPECT_TRUE(dangerShown("Customer name is required !"));
    type(screen->customerName.input, "Layla Haddad");
    awaitTask(screen->_handleSave());
    ASSERT_EVENTUALLY(dangerShown("Balance is required!"));
    // One hundred million is a cent above the limit of 99,999,999.99.
    type(screen->balance.input, "100000000");
    EXPECT_EQ(screen->balance.message->text(), "The amount is above the maximum allowed (99,999,999.99)");

    screen->balance.input->clear();
    type(screen->balance.input, "25");
    // Letters typed into the maximum balance stay there with their reason, and stop the save.
    type(screen->maxBalance.input, "abc");
    awaitTask(screen->_handleSave());
    EXPECT_TRUE(dangerShown("Only a number can be entered here"));
    EXPECT_EQ(screen->maxBalance.input->text(), "abc");
    // Three saves have been refused by now, and none of them left a row.
    EXPECT_EQ(count("customers"), 0);
    screen->maxBalance.input->clear(); // an empty maximum is saved as 0
    // Set directly, past the dropdown, with a name that resolves and one that does not: latex
    // gives al-latex in spite of its case, Unknown gives nothing, and allergy_ids below holds only
    // the first.
    screen->selectedAllergyNames = {"latex", "Unknown"};
    // Two taps while saving start one save.
    startDetached(screen->_handleSave());
    startDetached(screen->_handleSave());
    ASSERT_EVENTUALLY(done);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->label, "Layla Haddad (Layla Haddad)");
    EXPECT_EQ(count("customers"), 1);
    // Looked up by the id the dialog answered with, so the answer is checked together with the
    // row. No nickname was typed, so the name serves as both, which is why the label repeats it.
    const syncdb::Row row = rows("SELECT * FROM customers WHERE id = ?", {result->id}).first();
    EXPECT_EQ(row.value("type").toString(), "personal");
    EXPECT_EQ(row.value("nickname").toString(), "Layla Haddad");
    EXPECT_EQ(row.value("max_balance_limit").toDouble(), 0);
    EXPECT_EQ(row.value("allergy_ids").toString(), allergyId("Latex"));
    EXPECT_EQ(value("SELECT name FROM users WHERE id = ?", {row.value("user_id")}).toString(), "Layla Haddad");
    // The previous balance is the opening debit.
    EXPECT_EQ(value("SELECT COUNT(*) FROM customer_transactions WHERE customer_id = ? AND transaction_type = 'debit' "
                    "AND CAST(amount AS REAL) = 25 AND description = 'Opening credit'", {result->id}).toInt(), 1);
    EXPECT_TRUE(AppSnackBar::currentKey() ==
                AppSnackBar::keyFor(AppSnackBarType::success, "Customer linked successfully", std::nullopt));
}

// A birth date is never after today: the new customer's birth-date calendar ends at today, as the
// edit form's does.
TEST_F(CustomerScreensTest, TheBirthDateCalendarOffersNoDayAfterToday)
{
    startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(&window));
    auto *screen = shown<AddCustomerScreen>();
    ASSERT_TRUE(screen);
    // Triggering a missing action would crash the run, so its presence is asserted first.
    ASSERT_NE(screen->dob.input->findChild<QAction *>("suffix"), nullptr);
    screen->dob.input->findChild<QAction *>("suffix")->trigger(); // the field's calendar icon
    ASSERT_EVENTUALLY(window.findChild<CustomCalenderWidget *>() != nullptr);
    auto *calendar = window.findChild<CustomCalenderWidget *>();
    EXPECT_EQ(calendar->_lastDay(), Clock::now().date());
    // A day beyond the end is pulled back to the last one allowed: tomorrow gives today.
    EXPECT_EQ(calendar->_clampToBounds(Clock::now().date().addDays(1)), Clock::now().date());
    calendar->cancel();
    ASSERT_EVENTUALLY(window.findChild<CustomCalenderWidget *>() == nullptr);
}

// Follows -200 from the typed text to the ledger and back. The sign is not stored in the amount
// but chooses the kind of row: -200 becomes a credit of 200, the balance is 0 - 200, and the edit
// form turns that row into -200 again.
TEST_F(CustomerScreensTest, ANegativePreviousBalanceIsKeptWithItsSignAsWhatThePharmacyOwes)
{
    bool done = false;
    startDetached([](QWidget *context, bool *done) -> QCoro::Task<void> {
        co_await AddCustomerScreen::open(context);
        *done = true;
    }(&window, &done));
    auto *screen = shown<AddCustomerScreen>();
    ASSERT_TRUE(screen);
    type(screen->customerName.input, "Omar Nasser");
    type(screen->balance.input, "-200");
    EXPECT_EQ(screen->balance.input->text(), "-200");
    // isVisibleTo looks at the label relative to the form, so the answer does not depend on
    // whether the window itself is shown.
    EXPECT_FALSE(screen->balance.message->isVisibleTo(screen));
    clickFormSave(screen);
    ASSERT_EVENTUALLY(done);
    EXPECT_TRUE(AppSnackBar::currentKey() ==
                AppSnackBar::keyFor(AppSnackBarType::success, "Customer linked successfully", std::nullopt));
    // No WHERE is needed, because the customer just saved is the only one in the table.
    const QString id = value("SELECT id FROM customers", {}).toString();
    EXPECT_NEAR(awaitTask(TransactionsService::getCustomerBalance(id)), -200, 1e-9);
    EXPECT_EQ(value("SELECT COUNT(*) FROM customer_transactions WHERE customer_id = ? AND transaction_type = 'credit' "
                    "AND CAST(amount AS REAL) = 200 AND description = 'Opening credit'", {id}).toInt(), 1);
    // The edit form reads it back with its sign.
    const CustomerWithUser row = awaitTask(CustomersRepository().getPage("all", std::nullopt, 0, "balance_desc", std::nullopt)).value().first();
    startDetached(EditCustomerScreen::open(&window, row));
    auto *edit = shown<EditCustomerScreen>();
    ASSERT_TRUE(edit);
    // The opening row is read after the form appears, so the field is looked at only once that has
    // finished.
    ASSERT_EVENTUALLY(edit->openingLoaded());
    EXPECT_EQ(edit->openingBalance.input->text(), "-200");
}

// The mobile's message takes room kept for it: Mobile 2 beside it, the fields below and the dialog's
// width stay, and the number typed next lands in Mobile 2.
TEST_F(CustomerScreensTest, AMobileMessageMovesNothingOfTheAddForm)
{
    startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(&window));
    auto *screen = shown<AddCustomerScreen>();
    ASSERT_TRUE(screen);
    auto *phones = screen->findChild<SupplierPhoneSection *>();
    ASSERT_TRUE(phones);
    // The card belongs to the layer that holds the form, so the dialog's frame is watched along
    // with the fields in it.
    ModalLayer *layer = ModalLayer::topmost(&window);
    ASSERT_TRUE(layer && layer->card());
    // The letters inside the number bring up the mobile's message, which the lambda reads from the
    // field. The last two arguments are the field typed into next and the text meant for it.
    expectNothingMovesWhenAMessageAppears(layer->card(), phones->firstPhone()->field(), "0599abc777",
                                          [phones] { return phones->firstPhone()->shownError(); },
                                          phones->secondPhone()->field(), "0599777888");
    // The same for a field's own line (the maximum balance's).
    QLabel *line = screen->maxBalance.message;
    // isHidden is asked first because a hidden label can still hold its last text; a hidden line
    // counts as no message.
    expectNothingMovesWhenAMessageAppears(layer->card(), screen->maxBalance.input, "5x0",
                                          [line] { return line->isHidden() ? QString() : line->text(); },
                                          screen->address.input, "Nablus");
}

// The table of untidy values over the add and edit forms' fields: each is stored exactly as typed or
// the save is refused with the field's message, the field showing what was typed, nothing written.
TEST_F(CustomerScreensTest, TheFormsStoreWhatWasTypedOrRefuseTheSaveWithTheFieldsMessage)
{
    // This is the customer the Edit rows of the table work on. It is written before the stored
    // copy is read and is then the only one, so first() is sure to be it.
    fullCustomer(QStringLiteral("c-1"), QStringLiteral("Customer 1"));
    // Fills in a valid name and balance, so that they do not stop the save while another field is
    // being tried. Gives null if the form did not open.
    const auto openAdd = [this]() -> QWidget * {
        startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(&window));
        auto *screen = shown<AddCustomerScreen>();
        if (screen) {
            type(screen->customerName.input, "Omar Nasser");
            type(screen->balance.input, "0");
        }
        return screen;
    };
    const CustomerWithUser stored =
        awaitTask(CustomersRepository().getPage("all", std::nullopt, 0, "balance_desc", std::nullopt)).value().first();
    // The row is captured by value: each opening starts from the customer as it was at the
    // beginning, whatever earlier rounds have saved.
    const auto openEdit = [this, stored]() -> QWidget * {
        startDetached(EditCustomerScreen::open(&window, stored));
        return shown<EditCustomerScreen>();
    };
    const auto saveAdd = [](QWidget *form) { clickFormSave(form); };
    const auto saveEdit = saveAdd;
    const auto close = [this](QWidget *) {
        for (int i = 0; i < 3 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
        }
    };
    const auto added = [this] { return count("customers"); };
    // Gives a function and not a value, because the column has to be read after each save. The
    // rowid settles the order of customers with the same creation time. A column name cannot be a
    // bound parameter, so it is put into the SQL text, and since only the pointer is kept it must
    // come from a string literal.
    const auto newest = [this](const char *column) {
        return [this, column]() -> std::optional<QString> {
            const syncdb::Rows r = rows(QStringLiteral("SELECT %1 FROM customers ORDER BY created_at DESC, rowid DESC LIMIT 1")
                                            .arg(QLatin1String(column)), {});
            return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value(QLatin1String(column)).toString());
        };
    };
    // An edit writes the customer's row again: its time of change moves (and is put back after each value).
    const auto edited = [this](const char *column) {
        return [this, column]() -> std::optional<QString> {
            return value(QStringLiteral("SELECT %1 FROM customers WHERE id = 'c-1'").arg(QLatin1String(column)), {}).toString();
        };
    };
    // c-1 is written with both times equal and counts only once a save has moved updated_at.
    // closeEdit makes them equal again, so the next save shows as a new change instead of hiding
    // behind the last one.
    const auto edits = [this] { return value("SELECT COUNT(*) FROM customers WHERE updated_at > created_at", {}).toInt(); };
    const auto closeEdit = [this, close](QWidget *form) {
        close(form);
        exec("UPDATE customers SET updated_at = created_at", {});
    };
    // Takes a way to pick Mobile or Mobile 2 and returns a finder that works on a given form. The
    // section is looked up at each use, because the form of an earlier round may be closed by
    // then.
    const auto phoneOf = [](auto pick) {
        return [pick](QWidget *form) -> QLineEdit * { return pick(form->findChild<SupplierPhoneSection *>())->field(); };
    };
    const auto phoneMessage = [](auto pick) {
        return [pick](QWidget *form) { return pick(form->findChild<SupplierPhoneSection *>())->shownError(); };
    };
    const auto first = [](SupplierPhoneSection *s) { return s->firstPhone(); };
    const auto second = [](SupplierPhoneSection *s) { return s->secondPhone(); };
    // The pointer to member chooses the field, so one helper serves several fields of the add
    // form. The cast is right only for forms from openAdd, which is why the Edit rows carry
    // lambdas of their own.
    const auto messageOf = [](CustomerForm::Field AddCustomerScreen::*f) {
        return [f](QWidget *form) { auto *m = (static_cast<AddCustomerScreen *>(form)->*f).message; return m->isHidden() ? QString() : m->text(); };
    };
    // A row gives, in this order: title, kind of value, how to open the form, the field, how to
    // save, a count that rises with a successful save, the value stored, how to close, and the
    // message shown. The order matters, as the entries are matched by position.
    runTypedValueTable({
        {"Add Customer × Previous Balance", TypedKind::signedMoney, openAdd,
         [](QWidget *f) -> QLineEdit * { return static_cast<AddCustomerScreen *>(f)->balance.input; }, saveAdd, added,
         [this]() -> std::optional<QString> {
             // The opening with the sign the customer's balance gives it.
             const syncdb::Rows r = rows("SELECT CASE transaction_type WHEN 'credit' THEN -CAST(amount AS REAL) ELSE "
                                         "CAST(amount AS REAL) END AS signed FROM customer_transactions "
                                         "ORDER BY created_at DESC, rowid DESC LIMIT 1", {});
             // A credit comes back with a minus: -200 typed is stored as a credit of 200 and read
             // here as -200.
             return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value("signed").toString());
         },
         close, messageOf(&AddCustomerScreen::balance)},
        {"Add Customer × Maximum Balance", TypedKind::money, openAdd,
         [](QWidget *f) -> QLineEdit * { return static_cast<AddCustomerScreen *>(f)->maxBalance.input; }, saveAdd, added,
         newest("max_balance_limit"), close, messageOf(&AddCustomerScreen::maxBalance)},
        {"Add Customer × Mobile", TypedKind::phone, openAdd, phoneOf(first), saveAdd, added, newest("phone_num_1"), close,
         phoneMessage(first)},
        {"Add Customer × Mobile 2", TypedKind::phone, openAdd, phoneOf(second), saveAdd, added, newest("phone_num_2"), close,
         phoneMessage(second)},
        {"Edit Customer × Maximum Balance", TypedKind::money, openEdit,
         [](QWidget *f) -> QLineEdit * { return static_cast<EditCustomerScreen *>(f)->maxBalance.input; }, saveEdit, edits,
         edited("max_balance_limit"), closeEdit, [](QWidget *f) {
             QLabel *m = static_cast<EditCustomerScreen *>(f)->maxBalance.message;
             return m->isHidden() ? QString() : m->text();
         }},
        {"Edit Customer × Phone Number 2", TypedKind::phone, openEdit,
         [](QWidget *f) -> QLineEdit * { return static_cast<EditCustomerScreen *>(f)->phone2.input; }, saveEdit, edits,
         edited("phone_num_2"), closeEdit,
         [](QWidget *f) {
             QLabel *m = static_cast<EditCustomerScreen *>(f)->phone2.message;
             return m->isHidden() ? QString() : m->text();
         }},
    });
}

// Saving with the e-mail of a person already in users links the customer to that person. The
// stored name must not be overwritten by the typed one.
TEST_F(CustomerScreensTest, AddAttachesAnExistingLocalPersonByEmail)
{
    person("u-known", "Known Person", "known@demo.test");
    // Built straight into the window instead of through open(), so the test holds the form itself
    // and no dialog layer is involved.
    auto *screen = new AddCustomerScreen(&window);
    window.layout()->addWidget(screen);
    type(screen->customerName.input, "Typed Name");
    type(screen->balance.input, "0");
    type(screen->email.input, "known@demo.test");
    type(screen->nickName.input, "Abu Known");
    // Answers yes in place of a question that would otherwise wait for a tap. It is asked because
    // the typed name differs from the stored one.
    screen->confirmLinkByEmail = [](QWidget *, QString, QString, QString) -> QCoro::Task<bool> { co_return true; };
    awaitTask(screen->_handleSave());
    EXPECT_EQ(value("SELECT user_id FROM customers").toString(), "u-known");
    EXPECT_EQ(value("SELECT name FROM users WHERE id = 'u-known'").toString(), "Known Person");
    // Apart from the signed-in user only the known person is there, so the save made no second
    // one.
    EXPECT_EQ(count("users", "id <> ?", {kUser}), 1);
}

TEST_F(CustomerScreensTest, EditAsksBeforeChangingTheOpeningBalanceAndSavesOnce)
{
    fullCustomer("c-1", "Omar");
    // The ledger helper writes no description, so the next statement gives this row the Arabic
    // text of an opening balance. The row saved in the negative-balance test carries the English
    // text, and the form reads both as the opening balance.
    ledger("c-1", "debit", "150");
    exec("UPDATE customer_transactions SET description = 'رصيد افتتاحي'");
    const CustomerWithUser row = awaitTask(CustomersRepository().getPage("all", std::nullopt, 0, "balance_desc", std::nullopt)).value().first();
    startDetached(EditCustomerScreen::open(&window, row));
    auto *screen = shown<EditCustomerScreen>();
    ASSERT_TRUE(screen);
    // The stored 500 is shown with a decimal. In the next check the id that belongs to no allergy
    // has been dropped, and only Latex is selected.
    EXPECT_EQ(screen->maxBalance.input->text(), "500.0");
    EXPECT_EQ(screen->selectedAllergyNames, QStringList({"Latex"}));
    // The opening row and the person are two separate loads, and the fields below need both.
    ASSERT_EVENTUALLY(screen->openingLoaded() && screen->personShown());
    EXPECT_EQ(screen->openingBalance.input->text(), "150");
    EXPECT_EQ(screen->email.input->text(), "c-1@demo.test");
    EXPECT_TRUE(screen->email.input->isReadOnly());

    // A stored ID number that is not nine digits blocks the save while the person is shown.
    type(screen->idNumber.input, "12");
    awaitTask(screen->_updateCustomer());
    EXPECT_TRUE(dangerShown("ID number must be exactly 9 digits"));
    screen->idNumber.input->clear();

    // The changed opening balance is what brings up the confirmation. The phone is emptied in the
    // same save to check that a cleared field is written and not taken for an untouched one.
    screen->openingBalance.input->setText("200");
    screen->phone1.input->clear();
    startDetached(screen->_updateCustomer());
    startDetached(screen->_updateCustomer());
    QWidget *confirm = nullptr;
    ASSERT_EVENTUALLY((confirm = shown<QWidget>("confirm_button")) != nullptr);
    EXPECT_EQ(shown<QLabel>("confirm_detail_value_0")->text().contains("150"), true);
    click(confirm);
    ASSERT_EVENTUALLY(!shown<EditCustomerScreen>());
    // 200 and not 350: the new opening balance takes the place of the old 150 instead of being
    // added to it, and one live row is left.
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c-1", kOrg)), 200);
    EXPECT_EQ(count("customer_transactions", "deleted_at IS NULL"), 1);
    // toString() gives empty text for NULL as well, so either way of storing no phone passes.
    EXPECT_EQ(value("SELECT phone_num_1 FROM customers WHERE id = 'c-1'").toString(), "");
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() == AppSnackBar::keyFor(AppSnackBarType::success, "Customer updated successfully", std::nullopt));
}

// A stored ID number of another length than nine (the demo people have ten digits) is shown whole
// and kept by a save that did not touch it; a number the user writes is still checked.
TEST_F(CustomerScreensTest, EditKeepsAStoredIdNumberItsUserDidNotTouch)
{
    fullCustomer("c-1", "Omar");
    // Ten digits, which the nine-digit rule would refuse if it were applied to a field nobody
    // touched.
    exec("UPDATE users SET id_number = '2000000001' WHERE id = 'u-c-1'");
    const CustomerWithUser row = awaitTask(CustomersRepository().getPage("all", std::nullopt, 0, "balance_desc", std::nullopt)).value().first();
    startDetached(EditCustomerScreen::open(&window, row));
    auto *screen = shown<EditCustomerScreen>();
    ASSERT_TRUE(screen);
    ASSERT_EVENTUALLY(screen->openingLoaded() && screen->personShown());
    EXPECT_EQ(screen->idNumber.input->text(), "2000000001");
    screen->nickName.input->clear();
    type(screen->nickName.input, "Abu Omar");
    awaitTask(screen->_updateCustomer());
    ASSERT_EVENTUALLY(!shown<EditCustomerScreen>());
    EXPECT_EQ(value("SELECT nickname FROM customers WHERE id = 'c-1'").toString(), "Abu Omar");
    EXPECT_EQ(value("SELECT id_number FROM users WHERE id = 'u-c-1'").toString(), "2000000001");

    startDetached(EditCustomerScreen::open(&window, row));
    // The old pointer belongs to the form that has closed, so it is assigned again inside the
    // polled condition, and personShown() is asked only once a form has been found.
    ASSERT_EVENTUALLY((screen = shown<EditCustomerScreen>()) && screen->personShown());
    // One typed digit makes the field count as touched. The length rule now applies, the save is
    // refused and the stored number stays.
    type(screen->idNumber.input, "5");
    awaitTask(screen->_updateCustomer());
    EXPECT_TRUE(dangerShown("ID number must be exactly 9 digits"));
    EXPECT_EQ(value("SELECT id_number FROM users WHERE id = 'u-c-1'").toString(), "2000000001");
}

TEST_F(CustomerScreensTest, EditWithoutPersonRightsShowsNoPersonSection)
{
    // SetUp inserts the organization with this right switched on, so it is taken away before the
    // form is built.
    exec("UPDATE organizations SET customer_user_edit_enabled = 0");
    fullCustomer("c-1", "Omar");
    const CustomerWithUser row = awaitTask(CustomersRepository().getPage("all", std::nullopt, 0, "balance_desc", std::nullopt)).value().first();
    auto *screen = new EditCustomerScreen(row, &window);
    window.layout()->addWidget(screen);
    // Once the opening balance is in, the missing person section is a result and not just an early
    // look.
    ASSERT_EVENTUALLY(screen->openingLoaded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->personShown());
    EXPECT_FALSE(screen->findChild<QWidget *>("customer_person_section"));
    EXPECT_FALSE(screen->_pendingUserEdit().has_value());
    // No value means that there is nothing to write, while empty text means that the phone is to
    // be cleared; mixing them up would either lose the clearing or wipe an untouched phone. Spaces
    // around the same number do not make a change.
    EXPECT_EQ(EditCustomerScreen::_changedPhone(" 0599000001 ", QStringLiteral("0599000001")), std::nullopt);
    EXPECT_EQ(EditCustomerScreen::_changedPhone("", QStringLiteral("0599000001")), QString(""));
    // Without the person's fields the customer's own still save (the birth date is not looked for).
    screen->maxBalance.input->setFocus();
    // With the old 500.0 selected, the typed 750 replaces it instead of being added to it.
    screen->maxBalance.input->selectAll();
    QTest::keyClicks(screen->maxBalance.input, "750");
    clickFormSave(screen);
    // The write ends some time after the click, so the table is polled. The cast compares numbers,
    // in whatever text form the limit is stored.
    ASSERT_EVENTUALLY(value("SELECT CAST(max_balance_limit AS REAL) FROM customers WHERE id = 'c-1'", {}).toDouble() == 750);
}

TEST_F(CustomerScreensTest, FilterSheetKeepsChoicesPendingUntilApply)
{
    fullCustomer("c-1", "Omar");
    person("creator-2", "Rana");
    fullCustomer("c-2", "Sami", "creator-2");
    // Sets balance, sort and type away from what Clear leads to, so that Clear has something to
    // change in each of them.
    awaitTask(controller().applyFilters("debtors", std::nullopt, "name_asc", QStringLiteral("company")));
    startDetached(CustomersFilterSheet::show(&window, &controller()));
    auto *sheet = shown<CustomersFilterSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shown<QPushButton>("chip_sort_name_asc")->property("selected").toBool());
    EXPECT_TRUE(shown<QPushButton>("chip_type_company")->property("selected").toBool());
    // This section depends on the list of creators, so it can appear later than the sort and type
    // chips checked above.
    ASSERT_EVENTUALLY(shown<QWidget>("customers_filter_creator") != nullptr);
    EXPECT_TRUE(shown<QPushButton>("chip_creator_creator-2"));

    // Clear moves only the sheet's own chips. They mark balance_desc and "all" at once, while the
    // controller keeps name_asc until Apply.
    click(shown<QPushButton>("customers_filter_clear"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown<QPushButton>("chip_sort_balance_desc")->property("selected").toBool());
    EXPECT_TRUE(shown<QPushButton>("chip_type_all")->property("selected").toBool());
    EXPECT_EQ(controller().sortBy, "name_asc");
    click(shown<QPushButton>("chip_creator_creator-2"));
    QCoreApplication::processEvents();
    click(shown<QPushButton>("customers_filter_apply"));
    ASSERT_EVENTUALLY(!shown<CustomersFilterSheet>());
    // Apply hands over the whole pending state: the cleared sort, balance and type together with
    // the creator chosen after Clear. That creator alone is enough to keep hasActiveFilters()
    // true.
    EXPECT_EQ(controller().sortBy, "balance_desc");
    EXPECT_EQ(controller().balanceFilter, "all");
    EXPECT_EQ(controller().typeFilter, std::nullopt);
    EXPECT_EQ(controller().createdByFilter, QStringLiteral("creator-2"));
    EXPECT_TRUE(controller().hasActiveFilters());

    // A cashier never sees "Added by".
    setRole(QStringLiteral("employee"), {});
    // A new sheet is opened so that it reads the changed role.
    startDetached(CustomersFilterSheet::show(&window, &controller()));
    ASSERT_TRUE(shown<CustomersFilterSheet>());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown<CustomersFilterSheet>()->isManager);
    EXPECT_FALSE(shown<QWidget>("customers_filter_creator"));
}

TEST_F(CustomerScreensTest, ListSearchesOncePerPauseAndShowsDetailsByRight)
{
    for (int i = 0; i < 3; ++i)
        fullCustomer(QStringLiteral("c-%1").arg(i), QStringLiteral("Customer %1").arg(i));
    ledger("c-1", "debit", "40");
    auto *screen = new CustomerScreen(&controller(), &window);
    window.layout()->addWidget(screen);
    // The -1 for a missing or hidden grid keeps that case apart from a visible grid without cards.
    const auto cards = [this] {
        auto *grid = window.findChild<PersonCardGrid *>(QStringLiteral("customers_cards"));
        return grid && grid->isVisible() ? grid->count() : -1;
    };
    ASSERT_EVENTUALLY(cards() == 3);
    auto *grid = window.findChild<PersonCardGrid *>(QStringLiteral("customers_cards"));
    // The balance each card looks up is painted once it arrives.
    const int withDebt = int(std::find_if(controller().customers.cbegin(), controller().customers.cend(),
                                          [](const CustomerWithUser &c) { return c.customer.id == QStringLiteral("c-1"); }) -
                             controller().customers.cbegin());
    // If c-1 were not listed, the search above would stop at the end of the three customers and
    // give the index 3.
    ASSERT_LT(withDebt, 3);
    ASSERT_EVENTUALLY(grid->balanceText(withDebt).contains(QStringLiteral("40")));
    // A tap on a painted card opens that customer's details.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->partsOf(withDebt).box.center());
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    ModalLayer::close(shown<PersonDetailsBottomSheet>());
    ASSERT_EVENTUALLY(!shown<PersonDetailsBottomSheet>());

    // Counts the changes announced while a search is loading. Ten keys are typed, so a count of
    // one shows that they are gathered into a single search.
    int searches = 0;
    QObject::connect(&controller(), &CustomersController::changed, [&] {
        if (controller().isLoading && controller().isSearching())
            ++searches;
    });
    auto *search = shown<QLineEdit>("customers_search");
    QTest::keyClicks(search, "Customer 1");
    // Only c-1 has this text in its name, so three cards become one when the search is done.
    ASSERT_EVENTUALLY(cards() == 1);
    EXPECT_EQ(searches, 1);

    // A manager sees "Added by" and Edit; the balance row carries the looked-up balance.
    const CustomerWithUser row = controller().customers.first();
    awaitTask(screen->showDetails(row));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_TRUE(shown<QPushButton>("customer_edit"));
    EXPECT_TRUE(shown<QPushButton>("customer_statement"));
    // detailRows is static and gets the balance, the manager flag and the allergy names as
    // arguments, so the rows can be checked by position without opening a panel: 5 is allergies, 7
    // the maximum balance, 9 the balance and 10 the creator. With the flag off the creator's row
    // is missing, which leaves ten.
    const QList<QVariantMap> rows = CustomerScreen::detailRows(row, 40, true, {"Latex"});
    // Asserted and not just expected, because the positions read below must exist.
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.at(5).value("value").toString(), "Latex");
    EXPECT_EQ(rows.at(7).value("value").toString(), "500.00");
    EXPECT_EQ(rows.at(9).value("value").toString(), "40.00");
    EXPECT_EQ(rows.at(10).value("value").toString(), "Salma");
    EXPECT_EQ(CustomerScreen::detailRows(row, 0, false, {}).size(), 10);
    // With no allergies the row stays in its place and shows a dash, so the rows behind it do not
    // move up.
    EXPECT_EQ(CustomerScreen::detailRows(row, 0, false, {}).at(5).value("value").toString(), "-");
    CustomerWithUser born = row;
    // The 5th of October would pass as a date in either order, so swapped parts would show as
    // 10/05/1991 and be noticed.
    born.user.birthDate = QDateTime(QDate(1991, 10, 5), QTime(0, 0));
    EXPECT_EQ(CustomerScreen::detailRows(born, 0, false, {}).at(2).value("value").toString(), "05/10/1991");
    ModalLayer::close(shown<PersonDetailsBottomSheet>());
    ASSERT_EVENTUALLY(!shown<PersonDetailsBottomSheet>());

    // Without "customers_edit" the gates, read again on an operator change, hide Edit.
    setRole(QStringLiteral("employee"), {"customers"});
    // setRole changes only the cached role; the open screen learns of it through this call.
    screen->readRoleGates();
    EXPECT_FALSE(screen->canEdit());
    awaitTask(screen->showDetails(row));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    EXPECT_TRUE(shown<QPushButton>("customer_statement"));
    EXPECT_FALSE(shown<QPushButton>("customer_edit"));
}

TEST_F(CustomerScreensTest, SaveLooksAsActiveAsItIsOnTheAddForm)
{
    startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(&window));
    auto *screen = shown<AddCustomerScreen>();
    ASSERT_TRUE(screen);
    expectSaveLooksActive(screen);
}

// A double click on Save saves once, whether its second click comes while the save runs or after
// the dialog has closed, and that second click opens no customer of the list behind the dialog.
TEST_F(CustomerScreensTest, ADoubleClickOnSaveSavesOnceAndOpensNothingBehind)
{
    // More than one page of 30, so the list is long enough to lie behind the dialog and to be
    // scrolled.
    for (int i = 0; i < 40; ++i)
        fullCustomer(QStringLiteral("c-%1").arg(i, 2, 10, QChar('0')), QStringLiteral("Customer %1").arg(i));
    auto *list = new CustomerScreen(&controller(), &window);
    window.layout()->addWidget(list);
    PersonCardGrid *grid = nullptr;
    // The list is built again after each save: its grid is looked up anew.
    const auto listShown = [&] {
        grid = window.findChild<PersonCardGrid *>(QStringLiteral("customers_cards"));
        return grid && grid->isVisible() && grid->count() >= 30;
    };
    ASSERT_EVENTUALLY(listShown());
    // More than one widget can carry this name, so the first visible one is taken.
    const auto saveOf = [](QWidget *form) -> QWidget * {
        for (QWidget *b : form->findChildren<QWidget *>(QStringLiteral("form_save")))
            if (b->isVisible())
                return b;
        return nullptr;
    };
    // The list scrolled, by less than a card, until a card lies where Save is drawn.
    const auto cardUnder = [&](QWidget *save) {
        // Climbs from the grid to the scroll area around it. The point under Save is mapped into
        // the grid again after each pixel of scrolling, because the grid moves beneath it; a gap
        // between cards is passed within one card's height. Without a card at that point, a second
        // click that opens nothing would prove nothing.
        QAbstractScrollArea *scroll = nullptr;
        for (QWidget *w = grid->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QAbstractScrollArea *>(w);
        const QPoint at = save->mapTo(&window, save->rect().center());
        for (int step = 0; scroll && step < grid->cardHeight() && grid->indexAt(grid->mapFrom(&window, at)) < 0; ++step)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 1);
        return grid->indexAt(grid->mapFrom(&window, at)) >= 0;
    };
    struct Case {
        const char *name;
        bool edit;
        bool closedBetween; // the save ends and the dialog closes before the second click
    };
    // The three cases share one window and one list, so each starts from what the case before it
    // saved.
    for (const Case &c : {Case{"add, the second click while saving", false, false},
                          Case{"add, the second click after the close", false, true},
                          Case{"edit, the second click after the close", true, true}}) {
        SCOPED_TRACE(c.name);
        bool done = false;
        const int before = count("customers");
        // Each case gets a text of its own, because each add raises the count: 40 customers give
        // Double 40, then Double 41, and the edit gets Double 42. The query below for exactly one
        // such nickname relies on this.
        const QString typed = QStringLiteral("Double %1").arg(before);
        QWidget *form = nullptr;
        if (c.edit) {
            // The row is passed by value into the coroutine, so a reload of the controller's list
            // while the dialog is open cannot take it away.
            startDetached([](QWidget *context, CustomerWithUser row, bool *done) -> QCoro::Task<void> {
                co_await EditCustomerScreen::open(context, row);
                *done = true;
            }(&window, controller().customers.first(), &done));
            auto *edit = shown<EditCustomerScreen>();
            ASSERT_TRUE(edit);
            ASSERT_EVENTUALLY(edit->openingLoaded() && edit->personShown());
            edit->nickName.input->clear();
            type(edit->nickName.input, typed);
            form = edit;
        } else {
            startDetached([](QWidget *context, bool *done) -> QCoro::Task<void> {
                co_await AddCustomerScreen::open(context);
                *done = true;
            }(&window, &done));
            auto *add = shown<AddCustomerScreen>();
            ASSERT_TRUE(add);
            type(add->customerName.input, typed);
            type(add->balance.input, "10");
            form = add;
        }
        QCoreApplication::processEvents();
        QWidget *save = saveOf(form);
        ASSERT_TRUE(save);
        // Finds the grid again before it is measured, as the list may have been rebuilt since the
        // last case.
        ASSERT_EVENTUALLY(listShown());
        ASSERT_TRUE(cardUnder(save)) << "no card lies under Save";
        // The function passed in runs between the two clicks. Waiting for done there means that
        // the dialog has gone and the second click lands on what was behind it. An assertion that
        // fails inside leaves only that function, so done is awaited again afterwards.
        doubleClickWhereDrawn(&window, save, [&] {
            if (c.closedBetween)
                ASSERT_EVENTUALLY(done);
        });
        ASSERT_EVENTUALLY(done);
        QCoreApplication::processEvents();
        EXPECT_EQ(count("customers"), before + (c.edit ? 0 : 1));
        // In the add cases the nickname is the typed customer name, since none was entered; in the
        // edit it was typed itself.
        EXPECT_EQ(count("customers", QStringLiteral("nickname = '%1'").arg(typed)), 1);
        EXPECT_FALSE(shown<PersonDetailsBottomSheet>()) << "the second click opened a customer behind the dialog";
    }
}

// A name of 300 characters, at 1200×720: the list's bold name is cut with an ellipsis, never left
// empty by its nickname, and the details' buttons keep their whole captions.
TEST_F(CustomerScreensTest, AThreeHundredCharacterNameIsCutNeverEmptied)
{
    window.resize(1200, 720);
    auto *list = new CustomerScreen(&controller(), &window);
    window.layout()->addWidget(list);
    // Numbers the ids (c-long-0, then c-long-1), and the expected card count, one higher each
    // round, tells when the refreshed list has arrived.
    int shownCards = 0;
    // In words, and as one unbroken run of letters.
    for (const QString &longName : {QStringLiteral("Abdulrahman Haddad ").repeated(16).left(300), QStringLiteral("N").repeated(300)}) {
        SCOPED_TRACE(longName.left(20).toStdString());
        const QString id = QStringLiteral("c-long-%1").arg(shownCards);
        fullCustomer(id, longName);
        // The nickname is as long as the name, so both want the card's width, which is where the
        // name could be squeezed to nothing.
        exec("UPDATE customers SET nickname = ? WHERE id = ?", {longName, id});
        // The e-mail made from such a name is one unbroken run.
        exec("UPDATE users SET email = ? WHERE id = ?",
             {longName.toLower().simplified().replace(' ', '.') + QStringLiteral(".681d2ca7@kavelo.app"), QStringLiteral("u-") + id});
        startDetached(controller().refreshCustomers());
        PersonCardGrid *grid = nullptr;
        ASSERT_EVENTUALLY((grid = window.findChild<PersonCardGrid *>(QStringLiteral("customers_cards"))) && grid->isVisible() &&
                          grid->count() == shownCards + 1);
        ++shownCards;
        int index = 0;
        // Finds the card by its full name and not by a fixed place in the list. The same index
        // then picks the customer from the controller, so cards and customers must be in the same
        // order.
        while (index < grid->count() && grid->cardAt(index).name != longName)
            ++index;
        ASSERT_LT(index, grid->count());
        const QString painted = grid->shownName(index);
        EXPECT_GE(painted.size(), 10) << "the bold name is left (almost) empty: \"" << painted.toStdString() << "\"";
        // U+2026 is the ellipsis, a single character. chopped(1) takes off just that, and what
        // remains must be a true beginning of the name.
        EXPECT_TRUE(painted.endsWith(QChar(0x2026))) << painted.toStdString();
        EXPECT_TRUE(longName.startsWith(painted.chopped(1)));

        awaitTask(list->showDetails(controller().customers.at(index)));
        ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
        QCoreApplication::processEvents();
        for (const char *name : {"customer_edit", "customer_statement"}) {
            auto *button = shown<QPushButton>(name);
            ASSERT_TRUE(button) << name;
            EXPECT_FALSE(button->text().isEmpty()) << name;
            // The caption, drawn in the button's middle, stands across the panel's view (the panel
            // scrolls up and down only), and the button is no wider than the panel.
            auto *scroll = shown<QAbstractScrollArea>("person_details_scroll");
            ASSERT_TRUE(scroll);
            const QWidget *view = scroll->viewport();
            // Both are measured in window coordinates, since button and viewport have different
            // parents. In a view from 100 to 500 a middle at 300 passes; a button starting at 100
            // and stretched to a width of 1200 would have its middle near 700 and fail.
            const int middle = button->mapTo(&window, button->rect().center()).x();
            const int viewLeft = view->mapTo(&window, QPoint(0, 0)).x();
            EXPECT_TRUE(middle >= viewLeft && middle < viewLeft + view->width()) << name << "'s caption is out of view";
            EXPECT_LE(button->width(), view->width()) << name;
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the panel scrolls sideways";
        }
        // Closed before the next round, where shown() could otherwise find the old panel first.
        ModalLayer::close(shown<PersonDetailsBottomSheet>());
        ASSERT_EVENTUALLY(!shown<PersonDetailsBottomSheet>());
    }
}

TEST_F(CustomerScreensTest, TheListAndTheDetailsFollowAPaymentWithoutARefresh)
{
    fullCustomer(QStringLiteral("c-1"), QStringLiteral("Customer 1"));
    ledger("c-1", "debit", "150");
    // Started before the screen is built, so that the line about the first count is not missed.
    LogCapture log;
    auto *screen = new CustomerScreen(&controller(), &window);
    window.layout()->addWidget(screen);
    // Looked up at each call, because a rebuilt list has a new grid.
    const auto grid = [this] { return window.findChild<PersonCardGrid *>(QStringLiteral("customers_cards")); };
    ASSERT_EVENTUALLY(grid() && grid()->isVisible() && grid()->count() == 1);
    // Shown, and the watch has given its first count (which looks the balances up again in any case).
    ASSERT_EVENTUALLY(log.contains("Customer count changed") && !controller().isReloading() &&
                      grid()->balanceText(0).contains(QStringLiteral("150")));
    // Cash 60 and 10 off, written elsewhere (the payment screen): the card and the details follow at once.
    ledger("c-1", "credit", "60", "10");
    // 150 - (60 + 10) = 80: the discount on a payment lowers the debt just as the cash does.
    ASSERT_EVENTUALLY(grid()->balanceText(0).contains(QStringLiteral("80")));
    awaitTask(screen->showDetails(controller().customers.first()));
    ASSERT_EVENTUALLY(shown<PersonDetailsBottomSheet>() != nullptr);
    QStringList texts;
    for (QLabel *label : shown<PersonDetailsBottomSheet>()->findChildren<QLabel *>())
        texts << label->text();
    // Both checks are needed: a panel that showed the old balance next to the new one would pass
    // the first alone.
    EXPECT_TRUE(texts.contains(QStringLiteral("80.00"))) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("150.00")));
}

TEST_F(CustomerScreensTest, ANewCustomerSeenByTheCountKeepsEveryPageTheUserScrolledThrough)
{
    // 45 customers make a full page of 30 and a second one of 15.
    for (int i = 0; i < 45; ++i)
        fullCustomer(QStringLiteral("c-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Customer %1").arg(i));
    LogCapture log;
    const auto counts = [] { return LogCapture::lines().filter(QStringLiteral("Customer count changed")).size(); };
    auto *screen = new CustomerScreen(&controller(), &window);
    window.layout()->addWidget(screen);
    const auto grid = [this] { return window.findChild<PersonCardGrid *>(QStringLiteral("customers_cards")); };
    // Waits for the first count as well as the first page, so that a reload started by that count
    // does not mix with the scrolling below.
    ASSERT_EVENTUALLY(counts() > 0 && !controller().isReloading() && grid() && grid()->count() == 30);
    // Scrolled to the end: the second page joins the first.
    auto *list = window.findChild<QAbstractScrollArea *>(QStringLiteral("customers_list"));
    ASSERT_TRUE(list);
    // The cards' height reaches the scroll bar at the list's next layout pass, not with the cards.
    ASSERT_EVENTUALLY(list->verticalScrollBar()->maximum() > 0);
    // Reaching the end of the bar asks for the next page: 30 + 15 = 45, and with nothing left
    // hasMore goes down.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_EVENTUALLY(grid() && grid()->count() == 45 && !controller().hasMore);
    // A customer added elsewhere: the list reads again all it showed, and the new one with it.
    fullCustomer(QStringLiteral("c-new"), QStringLiteral("Customer new"));
    // The new count's own line, not any line: a late notice of the rows read before counts them again.
    ASSERT_EVENTUALLY(!LogCapture::lines().filter(QStringLiteral("Customer count changed: 46")).isEmpty() &&
                      !controller().isReloading() && !controller().isLoadingMore);
    QCoreApplication::processEvents();
    // 46 and not 30: the reload covers the range already scrolled through, instead of falling back
    // to the first page.
    EXPECT_EQ(controller().customers.size(), 46);
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->count(), 46);
    EXPECT_FALSE(controller().hasMore);
}

// Case does not matter for a known key (COMPANY), and the insurance company is known with and
// without its underscore. A key without a label, such as school, is shown as it is stored.
TEST_F(CustomerScreensTest, TypeLabelsFollowTheStoredKey)
{
    for (const auto &[stored, shownText] : std::vector<std::pair<QString, QString>>{
             {"personal", "Personal"}, {"COMPANY", "Company"}, {"InsuranceCompany", "Insurance Company"},
             {"insurance_company", "Insurance Company"}, {"organization", "Organization"}, {"school", "school"}})
        EXPECT_EQ(CustomerScreen::_translateCustomerType(stored), shownText) << stored.toStdString();
}

// The Add New Customer form follows a language switch while open: every caption, hint and button of
// the old language is gone, and what was typed stays.
TEST_F(CustomerScreensTest, TheAddFormFollowsALanguageSwitchAndKeepsWhatWasTyped)
{
    LanguageSwitches switches;
    switchLanguage("ar");
    startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(&window));
    auto *screen = shown<AddCustomerScreen>();
    ASSERT_TRUE(screen);
    // Proves that the helper finds Arabic in this form at all; without it, the empty list after
    // the switch would say nothing.
    ASSERT_FALSE(arabicTextsShown(screen).isEmpty());
    type(screen->customerName.input, "Layla Haddad");
    type(screen->balance.input, "150");
    switchLanguage("en");
    QCoreApplication::processEvents();
    EXPECT_EQ(arabicTextsShown(screen), QStringList());
    EXPECT_EQ(screen->balance.caption->text(), "Previous Balance");
    // Turkish is written in Latin letters, so a search for Arabic text cannot tell whether this
    // switch worked. The caption itself is compared instead, and the English one must be gone.
    switchLanguage("tr");
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->balance.caption->text(), QString::fromUtf8("Önceki Bakiye"));
    EXPECT_FALSE(textsShown(screen).contains("Previous Balance"));
    EXPECT_EQ(screen->customerName.input->text(), "Layla Haddad");
    EXPECT_EQ(screen->balance.input->text(), "150");
}

// A birth date after today, or one that reads as no day, is refused at the field and by the save;
// nothing is written. Today's date is taken.
TEST_F(CustomerScreensTest, ABirthDateInTheFutureIsRefusedAndNothingIsWritten)
{
    // Reckoned from today, so it lies in the future whenever the test runs. The second value has
    // the right form but names no real day, which calls for a different message.
    const QString future = QDate::currentDate().addYears(3).toString("dd/MM/yyyy");
    const struct {
        QString typed;
        QString message;
    } rows[] = {{future, "A birth date cannot be in the future"}, {"31/02/1990", "Write the date as day/month/year (05/03/1990)"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        // The form of the row before is gone first.
        ASSERT_TRUE(eventually([&] {
            // Deferred deletions are run by hand at each poll. Otherwise shown() could still find
            // the closed form, and the test would type into that one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return shown<AddCustomerScreen>() == nullptr;
        }));
        startDetached([](QWidget *context) -> QCoro::Task<void> { co_await AddCustomerScreen::open(context); }(&window));
        // A QPointer turns null when the form is deleted, so the assertion after the typing stops
        // the test before a form that has gone is used.
        QPointer<AddCustomerScreen> screen = shown<AddCustomerScreen>();
        ASSERT_FALSE(screen.isNull());
        type(screen->customerName.input, "Omar Nasser");
        type(screen->balance.input, "0");
        type(screen->dob.input, row.typed);
        ASSERT_FALSE(screen.isNull());
        EXPECT_EQ(screen->dob.message->isHidden() ? QString() : screen->dob.message->text(), row.message);
        const int before = count("customers");
        // Recording begins before the click, so a message that is replaced between two polls is
        // still found.
        SnackRecord snacks;
        clickFormSave(screen);
        ASSERT_TRUE(eventually([&] { return snacks.takeContaining(row.message); })) << snacks.keys().join(", ").toStdString();
        EXPECT_EQ(count("customers"), before);
        // Refused saves leave the dialog open, so it is closed here before the next value opens
        // its own.
        for (int i = 0; i < 3 && ModalLayer::topmost(&window); ++i) {
            ModalLayer::topmost(&window)->finish();
            QCoreApplication::processEvents();
        }
    }
}

// Linking by an e-mail that a person of another name already has says so first: the typed name would
// only be kept as the nickname. Declining writes nothing; the same name asks nothing.
TEST_F(CustomerScreensTest, LinkingByAKnownEmailSaysTheTypedNameStaysOnlyAsTheNickname)
{
    person("u-known", "Known Person", "known@demo.test");
    // Saves one new form with the given name and gathers in asked what the confirmation was asked.
    // The form stands outside a dialog, so nothing else closes it and deleteLater removes it here.
    const auto addWith = [this](const QString &typedName, bool answer, QStringList *asked) {
        auto *screen = new AddCustomerScreen(&window);
        window.layout()->addWidget(screen);
        type(screen->customerName.input, typedName);
        type(screen->balance.input, "0");
        type(screen->email.input, "known@demo.test");
        // Notes its arguments before it answers, so the test sees whether the question came up and
        // with which e-mail, stored name and typed name. The list behind the pointer belongs to
        // the test and outlives the awaited save.
        screen->confirmLinkByEmail = [answer, asked](QWidget *, QString email, QString person, QString typed) -> QCoro::Task<bool> {
            *asked << email + "|" + person + "|" + typed;
            co_return answer;
        };
        awaitTask(screen->_handleSave());
        screen->deleteLater();
    };
    QStringList asked;
    addWith("Typed Name", false, &asked);
    EXPECT_EQ(asked, QStringList{"known@demo.test|Known Person|Typed Name"});
    EXPECT_EQ(count("customers"), 0) << "declined: nothing written";
    asked.clear();
    // Differs from the stored name only in case. The prepared answer is again no, so the customer
    // found below could not have been saved if the question had been asked.
    addWith("known person", false, &asked);
    EXPECT_TRUE(asked.isEmpty()) << "the person's own name asks nothing";
    EXPECT_EQ(value("SELECT user_id FROM customers").toString(), "u-known");
}

// A painted card's e-mail stands right beside its envelope in either direction, and its phone reads as it
// is dialled ("+970…", the plus first) in right to left as in left to right.
TEST(PersonCardGridDrawing, TheEmailStandsBesideItsEnvelopeAndThePhoneReadsAsDialledInEitherDirection)
{
    // The cases after this one find the language and the direction as they were.
    const LanguageAndDirectionScope restore(activeLanguage());
    for (const AppLanguage language : {AppLanguage::Arabic, AppLanguage::English}) {
        // Set before the widgets are built, so they are laid out in this direction from the start.
        useLanguageAndDirection(language);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *grid = new PersonCardGrid([](int) {}, &window);
        column->addWidget(grid);
        // The second card's phone is isolated left to right: the first must be drawn as it is.
        PersonCardGrid::Card plain;
        plain.name = QStringLiteral("Linda Anderson");
        plain.phone = QStringLiteral("+970599011147");
        plain.email = QStringLiteral("customer32@demo.kavelo.test");
        plain.balance = PersonBalancePill::ready(440.7);
        PersonCardGrid::Card isolated = plain;
        // U+2066 and U+2069 are the Unicode left-to-right isolate and its end. Text between them
        // keeps its own order inside a right-to-left line, with the plus in front, so this card is
        // the pattern the plain one is compared with.
        isolated.phone = QChar(0x2066) + *plain.phone + QChar(0x2069);
        grid->setCards({plain, isolated}, QStringLiteral("₪"));
        window.resize(1400, 400);
        window.show();
        // Both cards must lie inside the grid before it is grabbed, or the second card's phone
        // would be missing from the picture.
        ASSERT_EVENTUALLY(grid->isVisible() && grid->cardRect(1).bottom() < grid->height());
        QCoreApplication::processEvents();
        const QImage image = grid->grab().toImage();
        const char *in = language == AppLanguage::Arabic ? "Arabic" : "English";

        const QRect email = grid->partsOf(0).email;
        // Measures the drawn letters and not the area reserved for them, which can be wider than
        // the text.
        const std::vector<int> inked = inkedColumns(image.copy(email), 0, email.height() - 1);
        ASSERT_FALSE(inked.empty()) << in;
        // The envelope stands to the right of the e-mail in Arabic and to the left in English, so
        // the gap is counted from that side. In an area 200 wide with ink from 40 to 197, the
        // Arabic gap is 199 - 197 = 2 and passes; the same ink in English would give 40 and fail.
        const int fromIcon = language == AppLanguage::Arabic ? email.width() - 1 - inked.back() : inked.front();
        EXPECT_LT(fromIcon, 4) << in << ": the e-mail's ink " << inked.front() << ".." << inked.back() << " of " << email.width();

        const QRect phone = grid->partsOf(0).phone, isolatedPhone = grid->partsOf(1).phone;
        // Images of different sizes are never equal, so this keeps a difference in layout apart
        // from a difference in the drawn phone.
        ASSERT_EQ(phone.size(), isolatedPhone.size()) << in;
        EXPECT_TRUE(image.copy(phone) == image.copy(isolatedPhone)) << in << ": the phone is not drawn as dialled";
    }
}
