/*
 * Exercises the inventory screen, its cards, header and dialogs against a test database, with the
 * real controller and service and with replaceable hooks for export, approval, preview and
 * withdrawal. A typical case inserts its rows with SQL, calls open() to build the controller and
 * the screen inside a shared window, calls the screen's handlers directly and polls until a card,
 * dialog or snack bar appears. Language, registry, session, exporter and snack bar timing are
 * process-wide, so the fixture sets them before a case and puts them back after it. The approval
 * cases also depend on the queue of unsent changes: each sql() write can fill it, and it has to be
 * emptied before a later check can be reached.
 */
#include <QGuiApplication>
#include "bindings/registry.h"
#include "controllers/header/header_controller.h"
#include "core/utils/detach.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/modal_layer.h"
#include "storages_fixture.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "support/shown_snack_bars.h"
#include "views/inventory/inventory_screen.h"
#include "views/inventory/widgets/addition_inventory.h"
#include "views/inventory/widgets/desktop_inventory_header.h"
#include "views/inventory/widgets/edit_inventory_employees_dialog.h"
#include "views/inventory/widgets/employee_status_bottom_sheet.h"
#include "views/inventory/widgets/inventory_card.h"
#include "services/stocktaking/stocktaking_service.h"
#include "support/await_task.h"
#include "views/shell/desktop_layout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace storages_test;

namespace {

// Every label's and button's text under a widget.
QStringList textsIn(const QWidget *root)
{
    // Labels are listed before buttons, whatever their place on screen. findChildren() goes down
    // to any depth, counts hidden children too, and leaves out root itself.
    QStringList out;
    for (const QLabel *l : root->findChildren<QLabel *>())
        out << l->text();
    for (const QAbstractButton *b : root->findChildren<QAbstractButton *>())
        out << b->text();
    return out;
}

// Matches by containment, so "2/3" is found inside a longer label. The root is used without a null
// check, which is why the polling condition in the search case tests empty() before it calls this.
bool hasText(const QWidget *root, const QString &text)
{
    const QStringList texts = textsIn(root);
    return std::any_of(texts.begin(), texts.end(), [&text](const QString &t) { return t.contains(text); });
}

// Looks through the widgets of the whole application rather than under the window, so a dialog is
// found whatever its parent is. Hidden ones are skipped; null means that no visible T exists, and
// callers poll on that both for opening and for closing.
template <typename T>
T *modal()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Shared state of the screen cases: user u1 of org-1 signed in as a manager, two storages and
// three employees. No stocktaking is inserted here, so a case that adds none sees the empty state.
class InventoryScreenTest : public DatabaseTest {
protected:
    // The base class goes first because the storage() and sql() calls below need its database.
    // Session, sign-in and rows must all be in place before open(), which starts the first load.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ShownSnackBars::clear();
        // Installed on the application object, the filter sees the events of every object in the
        // main thread. It is a member of the fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        QCoreApplication::instance()->installEventFilter(&shownBars);
        activeLanguageObs().set(AppLanguage::English);
        // With no slide time, dialogs need not be waited for through an animation. The cases still
        // poll after opening or closing one.
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 1, 60});
        DesktopPageScaffold::desktopForTests() = true;
        showPageStackWindow(window);
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
        signInAs("manager");
        storage("main-1", "org-1", "Main storage", 1);
        storage("fridge", "org-1", "Pharmacy fridge");
        // Two employees share the name Karim on purpose: u2 is e2 and u3 is e3. Code that works by
        // name has to pick one of them; the employee filter takes e2, while the employees dialog
        // takes e3.
        sql("INSERT INTO users (id, name) VALUES ('u1', 'Mona'), ('u2', 'Karim'), ('u3', 'Karim')");
        sql("INSERT INTO employees (id, organization_id, user_id, created_at) VALUES ('e1', 'org-1', 'u1', '1'), "
            "('e2', 'org-1', 'u2', '2'), ('e3', 'org-1', 'u3', '3')");
        // Cases replace hooks such as approve on the service they get from the registry and expect
        // the controller built in open() to call them, so both must receive the same instance.
        registry.lazy<StocktakingService>([](Registry &) { return std::make_unique<StocktakingService>(); });
        Registry::install(&registry);
        // Stands in for the real export: it keeps the arguments of the latest call and counts the
        // calls. exportResult is read when the call runs, so a case can change the answer between
        // two exports. The arguments are taken by value because a coroutine keeps only a reference
        // to what is passed by reference.
        InventoryScreen::exporter() = [this](QString kind, QString base, QStringList columns, QList<QStringList> rows,
                                             QString title) -> QCoro::Task<ExportResult> {
            exported = {kind, base, columns, rows, title};
            ++exports;
            co_return exportResult;
        };
    }
    // The order matters. The exporter captures the fixture and is dropped first; the screen holds
    // a raw pointer to the controller and goes before it; the controller uses the service and goes
    // before the registry is uninstalled. The database closes last, when none of them can use it
    // any more.
    void TearDown() override
    {
        InventoryScreen::exporter() = {};
        screen.reset();
        controller.reset();
        Registry::install(nullptr);
        SessionContext::clear();
        DesktopPageScaffold::desktopForTests().reset();
        AppSnackBar::setTiming({});
        QCoreApplication::instance()->removeEventFilter(&shownBars);
        activeLanguageObs().set(AppLanguage::Arabic);
        DatabaseTest::TearDown();
    }
    ShownSnackBars shownBars;
    // Changes only the role type; the user stays u1 and the organization org-1. A case may call it
    // again to switch roles, and then needs a new open() to see the screen built for the new role.
    void signInAs(const char *type) { signIn("u1", roleJson("org-1", "Pharmacy", "", type), Json::array()); }
    // The organization is fixed to org-1. Notes and storage default to an invalid QVariant, which
    // is bound as SQL NULL. The status is stored exactly as given, letter case included.
    void stocktaking(const QString &id, const QString &title, const QString &type, const QString &status,
                     const QString &created, const QVariant &notes = QVariant(), const QVariant &storage = QVariant())
    {
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at, notes, storage_id) VALUES "
            "(?, 'org-1', ?, ?, ?, ?, ?, ?)",
            {id, title, type, status, created, notes, storage});
    }
    // May be called more than once in a case, but the previous screen must be reset first:
    // assigning the new controller destroys the old one while an old screen would still point to
    // it. It returns once loading has ended, the columns are known and all three employees have
    // arrived.
    InventoryScreen &open()
    {
        controller = std::make_unique<StocktakingController>(*auth, registry.get<StocktakingService>());
        controller->firstLoadHoldMs = 0;
        controller->refreshHoldMs = 0;
        screen = std::make_unique<InventoryScreen>(controller.get(), &storages, nullptr, &window);
        window.layout()->addWidget(screen.get());
        screen->show();
        // An ASSERT macro returns from its function without a value, which a function returning a
        // reference cannot do, hence the void lambda. A failure is recorded but ends only the
        // lambda, not open().
        [&] { ASSERT_EVENTUALLY(!controller->isLoading && !screen->allColumns().isEmpty() && controller->employees.size() == 3); }();
        QTest::qWait(20);
        return *screen;
    }
    QWidget *empty() { return screen->findChild<AppEmptyState *>("inventory_empty"); }
    struct Exported {
        QString kind, base;
        QStringList columns;
        QList<QStringList> rows;
        QString title;
    } exported;
    int exports = 0;
    ExportResult exportResult{true, false, std::nullopt};
    // Members are destroyed in reverse order, so the screen goes before the window. The window is
    // the screen's parent; destroyed first, it would delete a widget that the unique_ptr owns as
    // well.
    QWidget window;
    Registry registry;
    StoragesService storages;
    std::unique_ptr<StocktakingController> controller;
    std::unique_ptr<InventoryScreen> screen;
};

} // namespace

TEST_F(InventoryScreenTest, EmptyStatesWithAndWithoutSearchAndTheManagersAction)
{
    InventoryScreen &s = open();
    ASSERT_TRUE(s.showsEmptyState());
    EXPECT_TRUE(hasText(empty(), "No stocktaking yet"));
    EXPECT_TRUE(empty()->findChild<QWidget *>("app_empty_state_action"));
    // From here on s refers to a destroyed screen, so the rest of the case goes through the screen
    // member. The reset must also come before the next open(), which replaces the controller this
    // screen points to.
    screen.reset();

    signInAs("employee");
    open();
    ASSERT_TRUE(screen->showsEmptyState());
    EXPECT_TRUE(hasText(empty(), "No stocktaking yet"));
    EXPECT_FALSE(empty()->findChild<QWidget *>("app_empty_state_action"));
    EXPECT_FALSE(screen->findChild<QWidget *>("inventory_add"));

    // A non-manager who reaches the add action anyway gets "Access denied" and no form.
    startDetached(screen->_showAddStocktakingDialog(), screen.get());
    // A key joins type, text and an optional third part with bars. The bar at the end stands for
    // that third part being absent.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() == std::optional<QString>("warning|Access denied|"));
    EXPECT_FALSE(modal<AdditionInventory>());
    screen.reset();

    // One stored row makes the next empty state a matter of the search alone, with its own wording
    // instead of "No stocktaking yet".
    stocktaking("a", "Year end", "primary", "approved", "2026-01-05T10:00:00");
    // The no-results texts are expected in Arabic although Turkish is active, which pins the
    // wording these two strings have in that language.
    activeLanguageObs().set(AppLanguage::Turkish);
    open();
    auto *search = screen->findChild<QLineEdit *>("inventory_search");
    QTest::keyClicks(search, "zzz");
    ASSERT_EVENTUALLY(screen->showsEmptyState() && empty() && hasText(empty(), "لم يتم العثور على منتجات"));
    EXPECT_TRUE(hasText(empty(), "حاول تعديل البحث أو الفلاتر"));
    search->clear();
    ASSERT_EVENTUALLY(screen->cards().size() == 1);
}

// Compares what the screen shows with what it exports: the card list stops at 50, while the export
// holds all 60 rows. Both run from the newest to the oldest.
TEST_F(InventoryScreenTest, FiftyCardsTheWholeExportAndItsColumns)
{
    // Creation times are one minute apart, so Count 59 is the newest. Ids are padded to two
    // digits, st-00 to st-59. Only row 0 is primary and only row 59 has notes, which lets single
    // cells be checked at both ends of the export.
    for (int i = 0; i < 60; ++i)
        stocktaking(QString("st-%1").arg(i, 2, 10, QChar('0')), QString("Count %1").arg(i), i == 0 ? "primary" : "seasonal",
                    "approved", QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(i * 60).toString(Qt::ISODate),
                    i == 59 ? QVariant("Shelf B") : QVariant());
    open();
    ASSERT_EVENTUALLY(screen->cards().size() == 50);
    EXPECT_EQ(screen->cards().first()->stocktaking().title, "Count 59");

    awaitTask(screen->_handleExport("pdf"));
    ASSERT_EQ(exports, 1);
    EXPECT_EQ(exported.base, "inventory_report");
    EXPECT_EQ(exported.title, "Inventory");
    ASSERT_EQ(exported.rows.size(), 60);
    EXPECT_EQ(exported.columns.size(), 9);
    EXPECT_EQ(exported.columns.first(), "Inventory");
    const QStringList newest = exported.rows.first();
    EXPECT_EQ(newest.at(0), "Count 59");
    EXPECT_EQ(newest.at(1), "st-59");
    EXPECT_EQ(newest.at(2), "Seasonal");
    EXPECT_EQ(newest.at(3), "-");
    EXPECT_EQ(newest.at(6), "Shelf B");
    EXPECT_EQ(newest.at(7), "-"); // not an opening count
    // The last row is Count 0, the oldest and the only primary one, so it alone has a value at
    // index 7 where the others carry a dash.
    EXPECT_NE(exported.rows.last().at(7), "-");

    // Only "Notes" chosen: the title and the notes.
    screen->setSelectedColumns({"Notes"});
    awaitTask(screen->_handleExport("excel"));
    EXPECT_EQ(exported.kind, "excel");
    EXPECT_EQ(exported.columns, (QStringList{"Inventory", "Notes"}));
    EXPECT_EQ(exported.rows.first(), (QStringList{"Count 59", "Shelf B"}));
    awaitTask(screen->_handleExport("csv")); // any other kind does nothing
    // The pdf and excel exports make two calls; csv returned before reaching the exporter.
    EXPECT_EQ(exports, 2);

    // A failure without a text of its own gets the "no viewer available" wording. The handler is
    // started without waiting, since currentKey() knows only the bar that is on screen at the
    // moment of the poll.
    exportResult = ExportResult::failed(std::nullopt);
    startDetached(screen->_handleExport("print"), screen.get());
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() == std::optional<QString>("danger|Export failed: no viewer available|"));
}

TEST_F(InventoryScreenTest, EmployeeFilterAllClearsAndSameNamesFilterByTheFirst)
{
    stocktaking("a", "Front", "custom", "approved", "2026-01-05T10:00:00");
    stocktaking("b", "Back", "custom", "approved", "2026-01-06T10:00:00");
    // Front is assigned to e2 and Back to e3, the two employees named Karim, so the card left
    // after filtering tells which of them the name was taken for.
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('r1', 'a', 'e2', 'org-1', 'pending'), ('r2', 'b', 'e3', 'org-1', 'pending')");
    open();
    ASSERT_EVENTUALLY(screen->cards().size() == 2);
    QStringList labels;
    for (const DropdownItem &item : screen->_employeeDropdownItems())
        labels << item.name;
    // The list starts with the fixed entry "all", followed by the employees in order of creation.
    // Equal names are not merged.
    EXPECT_EQ(labels, (QStringList{"all", "Mona", "Karim", "Karim"}));
    // The handler receives a name, not an id. Karim resolves to the first match, e2, so only Front
    // stays. The card list is checked without polling, so the filter has to take effect before the
    // call returns.
    screen->_onSelectEmployee("Karim");
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_EQ(screen->cards().first()->stocktaking().title, "Front");
    EXPECT_EQ(screen->selectedEmployeeLabel(), "Karim");
    screen->_onSelectEmployee("all");
    EXPECT_EQ(screen->cards().size(), 2);
}

TEST_F(InventoryScreenTest, ThePendingCautionAndEditingAPendingOne)
{
    // The status is in capitals to show that the check for a pending stocktaking ignores letter
    // case.
    stocktaking("a", "Open count", "custom", "PENDING", "2026-01-05T10:00:00");
    open();
    ASSERT_EVENTUALLY(screen->cards().size() == 1);
    // Called without an index, the handler starts a new stocktaking. It is started detached
    // because it may stay suspended while its dialog is open; awaiting it here would keep the test
    // from reaching the click that closes the dialog.
    startDetached(screen->_showAddStocktakingDialog(), screen.get());
    ASSERT_EVENTUALLY(screen->window()->findChild<QWidget *>("pending_caution"));
    QWidget *caution = screen->window()->findChild<QWidget *>("pending_caution");
    EXPECT_TRUE(hasText(caution, "Finish the pending inventory before starting a new one"));
    EXPECT_FALSE(modal<AdditionInventory>());
    QTest::mouseClick(caution->findChild<QPushButton *>("pending_caution_ok"), Qt::LeftButton);
    ASSERT_EVENTUALLY(!screen->window()->findChild<QWidget *>("pending_caution"));

    // An index means editing the card at that position. The caution applies to new stocktakings
    // only, so the pending one itself can still be opened, with its title and type filled in.
    startDetached(screen->_showAddStocktakingDialog(0), screen.get());
    ASSERT_EVENTUALLY(modal<AdditionInventory>());
    AdditionInventory *form = modal<AdditionInventory>();
    EXPECT_EQ(form->titleController->text(), "Open count");
    EXPECT_EQ(form->canonicalType, "custom");
    ModalLayer::close(form);
    ASSERT_EVENTUALLY(!modal<AdditionInventory>());
    // The creation form starts empty on today's date.
    AdditionInventory fresh(std::nullopt, controller.get(), true);
    EXPECT_TRUE(fresh.canonicalType.isEmpty());
    EXPECT_FALSE(fresh.isPartial || fresh.isSaving || fresh.parentStocktakingId || fresh.pickedImage);
    EXPECT_EQ(fresh.stocktakingDate.date(), QDate::currentDate());
    EXPECT_TRUE(fresh.selectedEmployeeNames.isEmpty() && fresh.storageLabelToId.isEmpty());
}

// The sheet needs a details controller, registered under the stocktaking's id. It removes the one
// created for it, and leaves alone one that was there before.
TEST_F(InventoryScreenTest, TheReadinessSheetLeavesADetailScreensControllerRegistered)
{
    stocktaking("a", "Open count", "custom", "pending", "2026-01-05T10:00:00");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status, created_at) VALUES "
        "('r1', 'a', 'e1', 'org-1', 'pending', '2026-01-05T10:00:00'), ('r2', 'a', 'e2', 'org-1', 'ready', '2026-01-05T11:00:00')");
    open();
    ASSERT_EVENTUALLY(screen->cards().size() == 1);
    // A copy, not a reference: the card behind it may be rebuilt when the employees' rows change,
    // and the same model is needed for the second sheet below.
    const StocktakingModel s = screen->cards().first()->stocktaking();

    // Created for the sheet: removed when it closes.
    startDetached(screen->_showReadyStatusSheet(s), screen.get());
    ASSERT_EVENTUALLY(modal<EmployeeStatusBottomSheet>() &&
                      modal<EmployeeStatusBottomSheet>()->findChildren<QWidget *>("employee_status_row").size() == 2);
    EXPECT_TRUE(registry.findTagged<StocktakingDetailsController>("a"));
    EmployeeStatusBottomSheet *sheet = modal<EmployeeStatusBottomSheet>();
    // Ready employees over all assigned ones: r2 is ready and r1 is pending, hence 1/2.
    EXPECT_EQ(sheet->findChild<QLabel *>("employee_status_count")->text(), "1/2");
    // A manager moves a pending employee to ready; the sheet follows the stored row.
    QPushButton *first = sheet->findChildren<QWidget *>("employee_status_row").first()->findChild<QPushButton *>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), "Mark as Ready");
    QTest::mouseClick(first, Qt::LeftButton);
    // The sheet is looked up afresh on each poll. The count goes from 1/2 to 2/2 once the click
    // has been stored as r1's new status.
    ASSERT_EVENTUALLY(modal<EmployeeStatusBottomSheet>()->findChild<QLabel *>("employee_status_count")->text() == "2/2");
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees WHERE id = 'r1'").first().value("status").toString(), "ready");
    ModalLayer::close(modal<EmployeeStatusBottomSheet>());
    ASSERT_EVENTUALLY(!registry.findTagged<StocktakingDetailsController>("a"));

    // Registered by a detail screen before: kept.
    StocktakingDetailsController &own =
        registry.putTagged("a", std::make_unique<StocktakingDetailsController>(nullptr, "a", registry.get<StocktakingService>()));
    startDetached(screen->_showReadyStatusSheet(s), screen.get());
    ASSERT_EVENTUALLY(modal<EmployeeStatusBottomSheet>());
    ModalLayer::close(modal<EmployeeStatusBottomSheet>());
    ASSERT_EVENTUALLY(!modal<EmployeeStatusBottomSheet>());
    // That something is not removed cannot be polled for. Running the event loop a little longer
    // gives a late removal the chance to happen before the check.
    QTest::qWait(20);
    // Compares addresses, so a new controller put under the same tag would fail here as well as a
    // removed one.
    EXPECT_EQ(registry.findTagged<StocktakingDetailsController>("a"), &own);
}

// The dialog works with names and translates them to employee ids only when saving. The case
// covers employees that arrive after the dialog was built, and what saving does to the rows
// already stored.
TEST_F(InventoryScreenTest, EmployeesDialogPreselectsALateListAndSaves)
{
    stocktaking("a", "Open count", "custom", "pending", "2026-01-05T10:00:00");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('r1', 'a', 'e1', 'org-1', 'ready'), ('r2', 'a', 'e2', 'org-1', 'pending')");
    open();
    ASSERT_EVENTUALLY(screen->cards().size() == 1);
    StocktakingModel s = screen->cards().first()->stocktaking();

    // Opened before the employees arrived: preselected when they do.
    const QList<QVariantMap> employees = controller->employees;
    controller->employees.clear();
    EditInventoryEmployeesDialog late(s, controller.get(), true);
    EXPECT_TRUE(late.selectedNames().isEmpty());
    controller->employees = employees;
    // The signal makes the open dialog read the employee list again. Assigning the public list
    // alone does not announce the change.
    emit controller->changed();
    // Karim is named twice: the name stands for the last of the two (e3), so e2 is not preselected.
    EXPECT_EQ(late.selectedNames(), QStringList{"Mona"});
    EXPECT_EQ(late.names(), (QStringList{"Mona", "Karim"}));
    // ...but not over a choice the manager already made.
    controller->employees.clear();
    EditInventoryEmployeesDialog changedFirst(s, controller.get(), true);
    // Choosing nobody is a choice too: the empty list must survive the employees' arrival,
    // although it looks the same as a dialog that has not been touched.
    changedFirst.choose({});
    controller->employees = employees;
    emit controller->changed();
    EXPECT_TRUE(changedFirst.selectedNames().isEmpty());

    // The first dialog has been listening through the second round of clearing and refilling as
    // well, and still holds Mona, who is e1.
    EXPECT_EQ(late._getSelectedEmployeeIds(), QStringList{"e1"});
    awaitTask(late._onSave());
    // An employee left out of the selection keeps a row, marked "removed", instead of having it
    // deleted. Later checks have to skip that status.
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees WHERE id = 'r2'").first().value("status").toString(), "removed");
    // Saving leaves the row of an employee who stays selected as it was; e1 does not fall back
    // from ready to pending.
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees WHERE id = 'r1'").first().value("status").toString(), "ready");
    EXPECT_EQ(controller->successMessage, "Stocktaking employees updated successfully");
}

namespace {

// Adds nothing to the fixture; it gives the card cases a suite name of their own while they reuse
// its rows and open().
class InventoryCardTest : public InventoryScreenTest {};

} // namespace

// Builds cards directly from Args instead of through the screen, so each combination of status,
// rights and columns can be tried on one stored stocktaking.
TEST_F(InventoryCardTest, StatusRightsAndColumns)
{
    // The blanks around the title are deliberate: the child card further down must name its parent
    // as "Year end" without them. The primary type makes this an opening count, which decides
    // whether the opening total row appears.
    stocktaking("parent", "  Year end  ", "primary", "approved", "2026-01-01T10:00:00");
    open();
    ASSERT_EVENTUALLY(controller->stocktakingById("parent").has_value());
    // An empty lambda still makes a std::function that tests true, so a card given this sees the
    // action as available.
    const auto noop = [] {};
    // The field edit stands for the right to edit together with its three callbacks, del for the
    // delete callback alone and canDelete for the right to delete. A callback is not enough by
    // itself: the second case passes onDelete with canDelete false, and the menu has no
    // menu_delete.
    struct Case {
        const char *name;
        QString status;
        bool edit, del, canDelete;
        QStringList columns;
        bool menu;
        QStringList buttons;
        QStringList menuEntries;
    } cases[] = {
        {"pending, no rights", "pending", false, true, false, {}, false, {"card_employee_status", "card_report"}, {}},
        {"pending, edit but no delete", "pending", true, true, false, {}, true, {"card_confirm", "card_report"},
         {"menu_edit", "menu_employees"}},
        {"pending, all rights", "pending", true, true, true, {}, true, {"card_confirm", "card_report"},
         {"menu_edit", "menu_employees", "menu_delete"}},
        {"approved with rights", "approved", true, true, true, {}, false, {"card_unapprove", "card_report"}, {}},
        {"approved without", "approved", false, true, true, {}, false, {"card_report"}, {}},
        {"Cancelled", "Cancelled", false, false, false, {"Notes"}, false, {"card_employee_status", "card_report"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each round, so callbacks set for one case cannot carry over into the next.
        InventoryCard::Args a;
        // Args holds its own copy, so the status set on the next line does not touch the stored
        // row or the controller's list.
        a.stocktaking = *controller->stocktakingById("parent");
        a.stocktaking.status = c.status;
        a.controller = controller.get();
        a.canEditPharmacy = c.edit;
        if (c.edit) {
            a.onEdit = noop;
            a.onEditEmployees = noop;
            a.onUnapprove = noop;
        }
        if (c.del)
            a.onDelete = noop;
        a.canDelete = c.canDelete;
        a.visibleColumns = c.columns;
        InventoryCard card(a);
        EXPECT_EQ(card.hasMenu(), c.menu);
        EXPECT_EQ(bool(card.findChild<QPushButton *>("card_menu")), c.menu);
        QStringList buttons;
        // The names are tried in this fixed order, so the result follows this list and not the
        // layout. The expected lists must keep the same order.
        for (const char *name : {"card_confirm", "card_employee_status", "card_unapprove", "card_report"})
            if (card.findChild<QPushButton *>(name))
                buttons << name;
        EXPECT_EQ(buttons, c.buttons);
        if (c.menu) {
            // The menu is looked up under the window, so the card has to be placed in it first.
            // That makes the window its parent, and the card, a local variable, is taken out again
            // at the end of the round.
            window.layout()->addWidget(&card);
            card._showMenu();
            QWidget *menu = nullptr;
            [&] { ASSERT_EVENTUALLY((menu = window.findChild<QWidget *>("inventory_card_menu"))); }();
            QStringList entries;
            for (QPushButton *b : menu->findChildren<QPushButton *>())
                if (b->objectName().startsWith("menu_"))
                    entries << b->objectName();
            EXPECT_EQ(entries, c.menuEntries);
            ModalLayer::close(menu);
            [&] { ASSERT_EVENTUALLY(!window.findChild<QWidget *>("inventory_card_menu")); }();
            card.setParent(nullptr);
        }
        // An empty column list stands for all columns. With only "Notes" chosen, the number and
        // opening total rows disappear; the notes row stays in both situations, even though this
        // stocktaking has no notes.
        const bool allRows = c.columns.isEmpty();
        EXPECT_EQ(bool(card.findChild<QWidget *>("row_number")), allRows);
        EXPECT_EQ(bool(card.findChild<QWidget *>("row_total_opening")), allRows); // an opening count
        EXPECT_TRUE(card.findChild<QWidget *>("row_notes"));
        const QString chip = card.findChild<QLabel *>("card_status")->text();
        // The chip does not repeat the stored word: "Cancelled" reads "Rejected".
        EXPECT_EQ(chip, c.status == "approved" ? "Approved" : c.status == "Cancelled" ? "Rejected" : "Pending");
    }

    // The type line with and without its parent loaded; the ready chip; a broken picture.
    InventoryCard::Args partial;
    // The child exists only in this copy and is never stored. The card looks up its parent by id
    // through the controller, which has loaded "parent".
    partial.stocktaking = *controller->stocktakingById("parent");
    partial.stocktaking.id = "child";
    partial.stocktaking.type = "seasonal";
    partial.stocktaking.isPartial = true;
    partial.stocktaking.parentStocktakingId = "parent";
    partial.stocktaking.image = "%%%not base64";
    partial.controller = controller.get();
    partial.readyLabel = "2/3";
    partial.storageName = "Pharmacy fridge";
    partial.visibleColumns = {"Inventory Type", "Inventory Image"};
    InventoryCard withParent(partial);
    // The title comes from the parent, trimmed, while the type in brackets is the child's own: the
    // parent is primary, yet the line says Seasonal.
    EXPECT_EQ(withParent.findChild<QWidget *>("row_type")->findChild<QLabel *>("row_value")->text(),
              QString::fromUtf8("Partial stocktaking · Follows: Year end (Seasonal)"));
    EXPECT_EQ(withParent.findChild<QWidget *>("row_goes_to")->findChild<QLabel *>("row_value")->text(), "Surplus / deficit");
    EXPECT_TRUE(withParent.findChild<QWidget *>("row_storage"));
    EXPECT_FALSE(withParent.findChild<QWidget *>("card_ready_chip")); // the employees row is not chosen
    EXPECT_TRUE(withParent.findChild<QWidget *>("card_image_broken"));
    // With an id the controller does not know there is no title to show, so the line falls back to
    // the shorter wording with the type alone.
    partial.stocktaking.parentStocktakingId = "missing";
    partial.visibleColumns = {};
    InventoryCard orphan(partial);
    EXPECT_EQ(orphan.findChild<QWidget *>("row_type")->findChild<QLabel *>("row_value")->text(),
              QString::fromUtf8("Partial stocktaking · Follows stocktaking Seasonal"));
    EXPECT_TRUE(hasText(&orphan, "2/3"));
    EXPECT_FALSE(orphan.findChild<QWidget *>("row_total_opening")); // partial: no opening balance
}

// Uses the header without the inventory screen, passing plain lambdas as its callbacks, so each
// click can be traced to the value it delivers.
TEST_F(InventoryScreenTest, HeaderExportMenuColumnsAndTheActionlessButton)
{
    // Starts with a value that is not a column, so the later comparison proves that the callback
    // replaced it.
    QStringList chosen{"x"};
    QString exportedKind;
    HeaderController header;
    // A process-wide hook that captures a local variable. It is cleared below, before header goes
    // out of scope.
    CustomMultiSelectDropdown::selectionStore() = [&header](const QString &key, const QStringList &selected) {
        header.setHiddenFields(key, selected);
    };
    DesktopInventoryHeader::Args a;
    a.columns = {"A", "B"};
    a.selectedColumns = {};
    a.onColumnsChanged = [&chosen](const QStringList &c) { chosen = c; };
    a.onExport = [&exportedKind](const QString &k) { exportedKind = k; };
    DesktopInventoryHeader h(a, &window);
    h.show();
    EXPECT_EQ(h.columnChooser()->selected(), (QStringList{"A", "B"})); // none given: every column
    // All columns start as selected, so toggling B takes it out and leaves A.
    h.columnChooser()->toggle("B");
    EXPECT_EQ(chosen, QStringList{"A"});
    // Despite the name hiddenFields, the list stored under the key is the one of columns still
    // selected: A, not the B that was just switched off.
    EXPECT_EQ(header.hiddenFields("inventory_main_columns"), QStringList{"A"});
    CustomMultiSelectDropdown::selectionStore() = {};

    h.exportMenu()->toggleDropdown();
    ASSERT_TRUE(h.exportMenu()->menu());
    QWidget *print = nullptr;
    // The entry is found by its English label, but the click goes to the label's parent, the
    // widget that stands for the whole entry.
    for (QLabel *l : h.exportMenu()->menu()->findChildren<QLabel *>())
        if (l->text() == "Print")
            print = l->parentWidget();
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(exportedKind, "print");

    bool opened = false;
    // Replaces the process-wide function that opens the screen, so a click only sets a flag. It is
    // emptied at the end because it captures that local flag.
    openTransitionInventoryScreen() = [&opened](InventoryViewType, std::optional<QString>, std::optional<StocktakingModel>) {
        opened = true;
    };
    // A click on this button must leave the hook uncalled, while the report button next to be
    // clicked calls it.
    QTest::mouseClick(h.findChild<QPushButton *>("header_confirm_inventory"), Qt::LeftButton);
    EXPECT_FALSE(opened);
    QTest::mouseClick(h.findChild<QPushButton *>("header_inventory_report"), Qt::LeftButton);
    EXPECT_TRUE(opened);
    openTransitionInventoryScreen() = {};
}

// Runs without the fixture: no database rows, session or installed registry are prepared here. The
// route has to be registered before it can be looked up.
TEST(InventoryRouteTest, TheDrawersRouteOpensTheInventoryScreen)
{
    registerInventoryRoutes();
    EXPECT_TRUE(RouteTable::hasScreen(QStringLiteral("/inventory_screen")));
    // The function returns a raw pointer; the unique_ptr takes over the page and deletes it at the
    // end.
    std::unique_ptr<QWidget> page(getScreenForRoute(QStringLiteral("/inventory_screen")));
    ASSERT_TRUE(page);
    // findChild() does not consider the page itself, so both forms are accepted: a page that wraps
    // the screen and a page that is the screen.
    EXPECT_TRUE(page->findChild<InventoryScreen *>() || qobject_cast<InventoryScreen *>(page.get()));
}

namespace {

// The bar on screen, or one shown in the case since.
bool snackIs(AppSnackBarType type, const QString &text)
{
    const QString key = AppSnackBar::keyFor(type, text, std::nullopt);
    // A bar can be gone again before a poll looks, so the keys recorded since SetUp count too. A
    // text shown earlier in the same case therefore also matches; steps need to differ in text or
    // at least in type, which is part of the key.
    return AppSnackBar::currentKey() == key || ShownSnackBars::keys().contains(key);
}

ConfirmDialogBody *confirmDialog() { return modal<ConfirmDialogBody>(); }

// The handlers take a position, not an id, and positions may change when the list reloads, so the
// index is looked up right before each call. It is -1 when no card has the id, which also serves
// to wait for a card to appear or to go.
int cardIndex(InventoryScreen &s, const QString &id)
{
    for (int i = 0; i < s.cards().size(); ++i)
        if (s.cards()[i]->stocktaking().id == std::optional<QString>(id))
            return i;
    return -1;
}

} // namespace

// Walks one stocktaking through the checks one by one: queued changes, uncounted products,
// employees not ready, the acknowledgement and only then the request. Each step removes the
// obstacle just tested so the next check is reached, and the request count stays at zero until the
// end.
TEST_F(InventoryScreenTest, ApprovalChecksInTheirOrderBeforeAnythingIsSent)
{
    StocktakingService &service = registry.get<StocktakingService>();
    service.awaitApprovedLimitMs = 100;
    int requests = 0;
    StocktakingApprovalResult answer;
    answer.reason = "lines_changed";
    // Holds references to the counter and the answer, so changing answer later in the case changes
    // what the next request gets back.
    service.approve = [&requests, &answer](QStringList, QString) -> QCoro::Task<StocktakingApprovalResult> {
        ++requests;
        co_return answer;
    };
    stocktaking("full", "Full count", "custom", "pending", "2026-01-05T10:00:00");
    // The covered storages are a JSON list. Its order, fridge before main-1, is the order in which
    // the confirmation names them.
    sql("UPDATE stocktakings SET storage_ids = '[\"fridge\",\"main-1\"]' WHERE id = 'full'");
    sql("INSERT INTO organization_products (id, organization_id, product_id) VALUES ('op-a', 'org-1', 'p-a'), "
        "('op-b', 'org-1', 'p-b'), ('op-c', 'org-1', 'p-c')");
    sql("INSERT INTO products (id, name) VALUES ('p-a', 'A'), ('p-b', 'B'), ('p-c', 'C')");
    sql("INSERT INTO organization_storages (id, organization_id, name) VALUES ('back', 'org-1', 'Back room')");
    // m1 brings in op-a without a storage, which counts as the main storage; m2 brings in op-c in
    // the back room, which the stocktaking does not cover. op-b has no stock movement. That leaves
    // one uncounted product, and the quantity 2 does not matter because products are counted, not
    // units.
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
        "quantity) VALUES ('m1', 'org-1', 'op-a', NULL, 'in', '2'), ('m2', 'org-1', 'op-c', 'back', 'in', '1')");
    open();
    ASSERT_EVENTUALLY(cardIndex(*screen, "full") >= 0);

    // Queued changes stop the approval with their count.
    const int queued = query("SELECT count(*) AS c FROM ps_crud")[0].value("c").toInt();
    // The inserts above went through the same database and left entries in ps_crud, the queue of
    // local changes waiting for upload.
    ASSERT_GT(queued, 0);
    awaitTask(screen->_onApprove(cardIndex(*screen, "full")));
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::warning, QString("Waiting for %1 pending operation(s) to sync — keep the app open "
                                                          "until syncing completes, then approve.")
                                                      .arg(queued)));
    // Emptying the queue plays the part of a finished sync. It is repeated after the later writes,
    // since one queued change would stop the approval at the first check again.
    sql("DELETE FROM ps_crud");

    // One uncounted product in the main storage: no storage list; the back room is not covered.
    awaitTask(screen->_onApprove(cardIndex(*screen, "full")));
    const QString uncounted = "Uninventoried Items (1). All items of the organization must be inventoried before certification.";
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::danger, uncounted));
    // A refused attempt must release its mark, or the next tap would be ignored as a second tap on
    // a running approval.
    EXPECT_TRUE(screen->approvalsInFlight.isEmpty());
    // Two storages: the list follows.
    sql("UPDATE organization_product_transactions SET storage_id = 'fridge' WHERE id = 'm2'");
    sql("DELETE FROM ps_crud");
    awaitTask(screen->_onApprove(cardIndex(*screen, "full")));
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::danger,
                        QString::fromUtf8("Uninventoried Items (2). All items of the organization must be inventoried before "
                                          "certification.\nMain storage: 1، Pharmacy fridge: 1")));
    sql("DELETE FROM organization_product_transactions");
    sql("DELETE FROM ps_crud");

    // An employee who is not ready blocks; the pharmacy's manager does not.
    sql("INSERT OR IGNORE INTO organizations (id, name) VALUES ('org-1', 'Pharmacy')");
    // u1 is employee e1, so r1 belongs to the manager. Both rows are pending, but only r2 holds up
    // the approval.
    sql("UPDATE organizations SET manager_id = 'u1' WHERE id = 'org-1'");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('r1', 'full', 'e1', 'org-1', 'pending'), ('r2', 'full', 'e2', 'org-1', 'pending')");
    sql("DELETE FROM ps_crud");
    awaitTask(screen->_onApprove(cardIndex(*screen, "full")));
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::warning, "All employees must be ready before approval"));
    // With r2 removed, only the manager's pending row is left, and the approval gets as far as the
    // confirmation.
    sql("UPDATE stocktaking_employees SET status = 'removed' WHERE id = 'r2'");
    sql("DELETE FROM ps_crud");

    // The confirmation: Confirm waits for the acknowledgement; a refusal without message shows the
    // fallback text.
    startDetached(screen->_onApprove(cardIndex(*screen, "full")), screen.get());
    ASSERT_EVENTUALLY(confirmDialog() != nullptr);
    EXPECT_TRUE(hasText(confirmDialog(), "Approve stocktaking"));
    EXPECT_TRUE(hasText(confirmDialog(), QString::fromUtf8("Pharmacy fridge، Main storage")));
    EXPECT_TRUE(hasText(confirmDialog(), "Full"));
    EXPECT_FALSE(confirmDialog()->gateOpen());
    confirmDialog()->finish(true); // refused while the box is not ticked
    EXPECT_FALSE(confirmDialog()->isClosed());
    // A second tap while this one runs does nothing.
    awaitTask(screen->_onApprove(cardIndex(*screen, "full")));
    EXPECT_EQ(requests, 0);
    confirmDialog()->toggleAcknowledged();
    confirmDialog()->finish(true);
    // The answer carries a reason but no message, so the fixed fallback text appears, in Arabic
    // even though English is active.
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::danger, QString::fromUtf8("تعذّر إتمام طلب الاعتماد. أعد المحاولة.")));
    EXPECT_EQ(requests, 1);
    // The next attempt may start only when the mark is released and the dialog gone; otherwise it
    // would be ignored, or confirmDialog() could return the old dialog.
    ASSERT_EVENTUALLY(screen->approvalsInFlight.isEmpty() && !ModalLayer::topmost(screen.get()));

    // Twelve invalid expiry dates: eight rows and "and 4 more".
    answer.reason = "invalid_expiry";
    answer.message = "Fix dates";
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (int i = 0; i < 12; ++i)
        lines.push_back({{"id", "l" + std::to_string(i)}, {"product_name", i == 0 ? " " : "P"}, {"expire_date", i == 1 ? "2026-02-30x" : "2026-05-31"}});
    answer.meta = {{"lines", lines}};
    startDetached(screen->_onApprove(cardIndex(*screen, "full")), screen.get());
    ASSERT_EVENTUALLY(confirmDialog() != nullptr);
    confirmDialog()->toggleAcknowledged();
    confirmDialog()->finish(true);
    QWidget *dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = window.findChild<QWidget *>("invalid_expiry_dialog")) != nullptr);
    EXPECT_EQ(dialog->findChildren<QWidget *>("invalid_expiry_row").size(), 8);
    EXPECT_EQ(dialog->findChild<QLabel *>("invalid_expiry_more")->text(), "and 4 more");
    const auto dates = dialog->findChildren<QLabel *>("invalid_expiry_date");
    EXPECT_EQ(dates[0]->text(), "31/05/2026");
    EXPECT_EQ(dates[1]->text(), "2026-02-30x");
    EXPECT_EQ(dialog->findChildren<QLabel *>("invalid_expiry_name")[0]->text(), QString::fromUtf8("•  —"));
    // The limit of eight applies to the dialog only; the controller keeps all twelve lines.
    EXPECT_EQ(controller->invalidExpiryLines.size(), 12);
    QTest::mouseClick(dialog->findChild<QPushButton *>("invalid_expiry_ok"), Qt::LeftButton);
}

// Covers the partial kind, which skips the check for uncounted stock but needs at least one line.
// The stubbed server answers before the row changes, so the success message has to wait for the
// row.
TEST_F(InventoryScreenTest, APartialStocktakingNeedsALineAndApprovedMeansTheSyncedRow)
{
    StocktakingService &service = registry.get<StocktakingService>();
    // Leaves ample room for the row to change, which the stub below brings about after 50 ms.
    service.awaitApprovedLimitMs = 5000;
    service.approve = [this](QStringList ids, QString id) -> QCoro::Task<StocktakingApprovalResult> {
        // The request carries the ids of the counted lines, here the single l1 inserted further
        // down, and not product ids.
        EXPECT_EQ(ids, QStringList{"l1"});
        // The server's change arrives by sync a little later.
        QTimer::singleShot(50, [this, id] { sql("UPDATE stocktakings SET status = 'approved' WHERE id = ?", {id}); });
        co_return StocktakingApprovalResult{true, std::nullopt, std::nullopt, nlohmann::ordered_json::object()};
    };
    stocktaking("part", "Shelf A", "custom", "pending", "2026-01-05T10:00:00");
    sql("UPDATE stocktakings SET is_partial = 1 WHERE id = 'part'");
    // Uncounted stock does not matter for a partial stocktaking.
    sql("INSERT INTO organization_products (id, organization_id, product_id) VALUES ('op-a', 'org-1', 'p-a')");
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity) "
        "VALUES ('m1', 'org-1', 'op-a', 'in', '2')");
    sql("DELETE FROM ps_crud");
    open();
    ASSERT_EVENTUALLY(cardIndex(*screen, "part") >= 0);
    sql("DELETE FROM ps_crud");
    awaitTask(screen->_onApprove(cardIndex(*screen, "part")));
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::warning, "Add at least one item before approving a partial stocktaking."));

    sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, created_at) VALUES "
        "('l1', 'part', 'org-1', 'p-a', '1')");
    sql("DELETE FROM ps_crud");
    startDetached(screen->_onApprove(cardIndex(*screen, "part")), screen.get());
    ASSERT_EVENTUALLY(confirmDialog() != nullptr);
    EXPECT_TRUE(hasText(confirmDialog(), "Partial"));
    EXPECT_TRUE(hasText(confirmDialog(), "Partial stocktaking: only the counted items are adjusted."));
    confirmDialog()->toggleAcknowledged();
    confirmDialog()->finish(true);
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::success, "Stocktaking approved successfully"));
    EXPECT_EQ(query("SELECT status FROM stocktakings WHERE id = 'part'")[0].value("status").toString(), "approved");
}

// Deleting a stocktaking also takes along products created through it, while an approved one is
// refused without a confirmation.
TEST_F(InventoryScreenTest, DeletionTellsTheCreatedItemsAndIsRefusedOnceApproved)
{
    stocktaking("d", "Spring", "custom", "pending", "2026-01-05T10:00:00");
    stocktaking("ok", "Winter", "custom", "approved", "2026-01-04T10:00:00");
    // p-new is a pending product, created a day after the stocktaking "Spring" and listed on its
    // line l1. It is the one item the confirmation warns about and the success message counts.
    sql("INSERT INTO products (id, name, status, created_at) VALUES ('p-new', 'New', 'pending', '2026-01-06T00:00:00')");
    sql("INSERT INTO organization_products (id, organization_id, product_id, created_at) VALUES "
        "('op-new', 'org-1', 'p-new', '2026-01-06T00:00:00')");
    sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, created_at) VALUES "
        "('l1', 'd', 'org-1', 'p-new', '1')");
    open();
    ASSERT_EVENTUALLY(cardIndex(*screen, "d") >= 0 && cardIndex(*screen, "ok") >= 0);
    // Awaited directly, which works because the refusal opens no dialog that would have to be
    // answered first.
    awaitTask(screen->_onDeleteStocktaking(cardIndex(*screen, "ok")));
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::danger, "Not authorized to delete this inventory"));

    startDetached(screen->_onDeleteStocktaking(cardIndex(*screen, "d")), screen.get());
    ASSERT_EVENTUALLY(confirmDialog() != nullptr);
    EXPECT_TRUE(hasText(confirmDialog(), "Delete \"Spring\"?"));
    EXPECT_TRUE(hasText(confirmDialog(), "Items added through this stocktaking"));
    EXPECT_TRUE(hasText(confirmDialog(), "will be removed with it."));
    // No box has to be ticked here: unlike the approval, this confirmation accepts finish(true) at
    // once.
    confirmDialog()->finish(true);
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::success, "Stocktaking deleted, along with 1 item(s) added through it"));
    ASSERT_EVENTUALLY(cardIndex(*screen, "d") < 0);
    // The product is deleted softly: its row is still there, with deleted_at set.
    EXPECT_FALSE(query("SELECT deleted_at FROM products WHERE id = 'p-new'")[0].value("deleted_at").isNull());
}

// The preview decides what happens: a confirmation with warnings, a dialog that only explains the
// block, or no dialog at all. It is captured by reference, so each step changes a field and taps
// again.
TEST_F(InventoryScreenTest, WithdrawalShowsThePreviewsWarningsOrItsBlock)
{
    StocktakingService &service = registry.get<StocktakingService>();
    service.awaitPendingLimitMs = 100;
    StocktakingUnapprovalPreview preview;
    preview.ok = true;
    preview.reversalCount = 3;
    preview.restorableCount = 2;
    preview.negativeCount = 1;
    service.preview = [&preview](QString) -> QCoro::Task<StocktakingUnapprovalPreview> { co_return preview; };
    int withdrawals = 0;
    // The stub writes nothing to the database, so the stored row stays approved and the same card
    // can be used for the further attempts below.
    service.unapprove = [&withdrawals](int, QString) -> QCoro::Task<StocktakingUnapprovalResult> {
        ++withdrawals;
        co_return StocktakingUnapprovalResult{true, 3, std::nullopt, std::nullopt};
    };
    stocktaking("a", "Year end", "custom", "approved", "2026-01-05T10:00:00");
    open();
    ASSERT_EVENTUALLY(cardIndex(*screen, "a") >= 0);
    sql("DELETE FROM ps_crud");

    startDetached(screen->_onUnapprove(cardIndex(*screen, "a")), screen.get());
    ASSERT_EVENTUALLY(confirmDialog() != nullptr);
    EXPECT_TRUE(hasText(confirmDialog(), "1 item(s) will go into negative stock (sold since the approval)."));
    EXPECT_FALSE(confirmDialog()->gateOpen());
    awaitTask(screen->_onUnapprove(cardIndex(*screen, "a"))); // a second tap does nothing
    confirmDialog()->toggleAcknowledged();
    confirmDialog()->finish(true);
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::success, "Stocktaking unapproved successfully"));
    EXPECT_EQ(withdrawals, 1);
    // Waits for the mark to be released, since a tap on a withdrawal still in flight does nothing.
    ASSERT_EVENTUALLY(screen->withdrawalsInFlight.isEmpty() && !ModalLayer::topmost(screen.get()));

    // Blocked, with its reason and then without one.
    preview.blocked = true;
    preview.blockReason = "A newer stocktaking counted these items.";
    startDetached(screen->_onUnapprove(cardIndex(*screen, "a")), screen.get());
    QWidget *blocked = nullptr;
    ASSERT_EVENTUALLY((blocked = window.findChild<QWidget *>("stocktaking_blocked_dialog")) != nullptr);
    EXPECT_TRUE(hasText(blocked, "Unapproval is blocked"));
    EXPECT_EQ(blocked->findChild<QLabel *>("blocked_reason")->text(), "A newer stocktaking counted these items.");
    QTest::mouseClick(blocked->findChild<QPushButton *>("blocked_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(screen->withdrawalsInFlight.isEmpty() && !window.findChild<QWidget *>("stocktaking_blocked_dialog"));
    // A reason made only of blanks counts as none: the dialog still opens, but without the reason
    // label.
    preview.blockReason = "  ";
    startDetached(screen->_onUnapprove(cardIndex(*screen, "a")), screen.get());
    ASSERT_EVENTUALLY((blocked = window.findChild<QWidget *>("stocktaking_blocked_dialog")) != nullptr);
    EXPECT_FALSE(blocked->findChild<QLabel *>("blocked_reason"));
    QTest::mouseClick(blocked->findChild<QPushButton *>("blocked_close"), Qt::LeftButton);
    ASSERT_EVENTUALLY(screen->withdrawalsInFlight.isEmpty());

    // Already withdrawn on the server: the success text as a warning and no request.
    preview.blocked = false;
    preview.alreadyUnapproved = true;
    // Can be awaited because no dialog opens on this path. The text equals that of the earlier
    // success; only the warning type in the key tells the two bars apart, and the count of 1 shows
    // that no further request was made.
    awaitTask(screen->_onUnapprove(cardIndex(*screen, "a")));
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::warning, "Stocktaking unapproved successfully"));
    EXPECT_EQ(withdrawals, 1);
}

// A card in each language at the smallest and a large window: every row's name stands whole in its
// place (on two lines when it must), and a title that opens in the other script still stands at the
// start edge of the card.
TEST_F(InventoryCardTest, RowNamesStandWholeAndTheTitleFollowsTheLayoutDirection)
{
    stocktaking("mixed", QString::fromUtf8("جرد مارس — March count"), "primary", "approved", "2026-03-01T10:00:00");
    open();
    ASSERT_EVENTUALLY(controller->stocktakingById("mixed").has_value());
    // Language and layout direction belong to the whole application, so both are set back after
    // the loops.
    const AppLanguage before = activeLanguage();
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const AppLanguage lang : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
            SCOPED_TRACE(testing::Message() << size.width() << " " << int(lang));
            const bool rtl = lang == AppLanguage::Arabic;
            activeLanguageObs().set(lang);
            // Set by hand along with the language, so that the card is laid out from right to left
            // for Arabic and from left to right for the other two.
            QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            window.resize(size);
            InventoryCard::Args a;
            a.stocktaking = *controller->stocktakingById("mixed");
            a.controller = controller.get();
            // Created on the heap because the window's layout takes it as a child. It is deleted
            // at the end of each round, so the next card has the layout to itself.
            auto *card = new InventoryCard(a);
            window.layout()->addWidget(card);
            card->show();
            // Lets the resize and the layout take effect; measured earlier, the labels would not
            // have their final sizes yet.
            QCoreApplication::processEvents();
            int names = 0;
            for (QLabel *name : card->findChildren<QLabel *>("row_label")) {
                if (!name->isVisible())
                    continue;
                ++names;
                // Computes the space the text needs when wrapped to the label's present width,
                // with a height limit too large to matter. A greater width means a single word
                // does not fit; a greater height means that wrapped lines are cut off.
                const QRect needed = name->fontMetrics().boundingRect(QRect(0, 0, name->width(), 10'000), Qt::TextWordWrap,
                                                                        name->text());
                EXPECT_LE(needed.width(), name->width()) << name->text().toStdString();
                EXPECT_LE(needed.height(), name->height()) << name->text().toStdString();
            }
            // Keeps the loop from passing without having measured anything, for example if the
            // labels were hidden or renamed.
            EXPECT_GE(names, 5);
            auto *title = card->findChild<QLabel *>("card_title");
            // isRightToLeft() goes by the first character with a strong direction. The stored
            // title opens with an Arabic letter, so in English and Turkish the label's text must
            // begin with something that sets the direction from left to right, while the title's
            // words stay in it.
            EXPECT_EQ(title->text().isRightToLeft(), rtl);
            EXPECT_TRUE(title->text().contains(QStringLiteral("March count")));
            delete card;
        }
    activeLanguageObs().set(before);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
