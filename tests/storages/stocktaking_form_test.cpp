/*
 * Drives the real stocktaking form against a seeded test database, then checks both what the form
 * shows and the rows it writes. Rows go in by SQL, a live list in the controller picks them up,
 * and a form opened on that controller is worked by clicks or by direct calls to its handlers.
 * Saving runs as a coroutine, so results are polled for through snack bars, form visibility and
 * queries. A form that edits a stocktaking takes it from the controller's list, so the list must
 * be watched before such a form opens. The last test drives a second form, whose expiry calendar
 * opens as a panel or as a dialog depending on window width.
 */
#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/image_picker_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_text_field.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"
#include "storages_fixture.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/customers/widgets/allergy_multi_select_dropdown.h"
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/widgets/addition_inventory.h"
#include "views/inventory/widgets/stocktaking_notes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryFile>
#include <QTest>

using namespace storages_test;

namespace {

// Seeds one organization with two storages, two employees and a signed-in manager. Helpers that
// use ASSERT macros return void, and a failed assertion leaves the helper but not the test that
// called it.
class StocktakingFormTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Language is global state: the expected labels below are English, so it is set before any
        // form exists and put back to Arabic in TearDown for the tests that follow.
        activeLanguageObs().set(AppLanguage::English);
        ModalLayer::slideDurationMs() = 0;
        AppSnackBar::setTiming({50, 1, 60});
        showPageStackWindow(window);
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
        signIn("u1", roleJson("org-1", "Pharmacy", "", "manager"), Json::array());
        org("org-1", QVariant(), "Pharmacy", 1, 1);
        storage("main-1", "org-1", "Main storage", 1);
        storage("fridge", "org-1", "Fridge");
        StoragesService::invalidate("org-1");
        sql("INSERT INTO users (id, name) VALUES ('u1', 'Mona'), ('u2', 'Karim')");
        sql("INSERT INTO employees (id, organization_id, user_id, created_at) VALUES ('e1', 'org-1', 'u1', '1'), "
            "('e2', 'org-1', 'u2', '2')");
        controller = std::make_unique<StocktakingController>(*auth, service);
        controller->firstLoadHoldMs = 0;
        // The names are handed to the controller directly, and their ids match the employees rows
        // above. A form lists them in this order, so index 1 in the employee chooser is Karim, e2.
        controller->employees = {QVariantMap{{"id", "e1"}, {"name", "Mona"}}, QVariantMap{{"id", "e2"}, {"name", "Karim"}}};
    }
    void TearDown() override
    {
        // The controller holds the auth object and a live list on the database, so it goes before
        // the base class takes those down.
        controller.reset();
        SessionContext::clear();
        AppSnackBar::setTiming({});
        activeLanguageObs().set(AppLanguage::Arabic);
        DatabaseTest::TearDown();
    }
    // The defaults give a full count with no parent, and a NULL storage_ids, which the form treats
    // as covering every storage. Status and creation time are left to the caller because the
    // parent list, the ordering and the pending check depend on them.
    void stocktaking(const QString &id, const QString &title, const QString &type, const QString &status,
                     const QString &created, int partial = 0, const QVariant &parent = QVariant(),
                     const QVariant &storageIds = QVariant(), const QVariant &image = QVariant())
    {
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at, is_partial, "
            "parent_stocktaking_id, storage_ids, image, storage_id) VALUES (?, 'org-1', ?, ?, ?, ?, ?, ?, ?, ?, 'main-1')",
            {id, title, type, status, created, partial, parent, storageIds, image});
    }
    // A line may have a NULL storage; the test that drops the fridge shows such a line staying
    // with the main storage. The cost is twice the difference, so a difference of 3 gives 6.
    void line(const QString &id, const QString &stocktakingId, const QVariant &storageId, double difference = 1)
    {
        sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, storage_id, difference, "
            "difference_cost, created_at) VALUES (?, ?, 'org-1', 'p', ?, ?, ?, '2026-01-02T10:00:00')",
            {id, stocktakingId, storageId, difference, difference * 2});
    }
    // Starts the controller's live list once the rows are in.
    void watch(int expected)
    {
        awaitTask(controller->startWatchingStocktakings());
        // Waits for the exact number of rows, not just for the end of loading, so a test never
        // opens a form on a half-filled list.
        ASSERT_EVENTUALLY(!controller->isLoading && controller->allStocktakings().size() == expected);
    }
    // Without an id the form creates; with one it edits the controller's copy of that stocktaking,
    // so watch() has to come first. It returns once the storages are loaded and the form is
    // visible, which lets callers read storage labels straight away.
    QPointer<AdditionInventory> open(const std::optional<QString> &editId = std::nullopt, bool desktop = true)
    {
        std::optional<StocktakingModel> editing;
        if (editId)
            editing = controller->stocktakingById(*editId);
        auto *form = new AdditionInventory(editing, controller.get(), desktop, &storages);
        // The host and card are parameters instead of captures: captures live in the temporary
        // lambda, which is gone after this statement, while parameters are kept in the coroutine's
        // own frame.
        startDetached([](QWidget *host, QWidget *card) -> QCoro::Task<void> {
            co_await CustomAlertMixin::showAlert(host, card, 0.5);
        }(&window, form), &window);
        // The assertion macro returns without a value on failure, which this non-void function
        // cannot do, so it sits in a void lambda that is called on the spot.
        [&] { ASSERT_EVENTUALLY(!form->isLoadingStorages && form->isVisible()); }();
        QCoreApplication::processEvents();
        return QPointer<AdditionInventory>(form);
    }
    // A closed form may already be deleted or merely hidden. The QPointer turns null on deletion,
    // so it is tested before the form is touched.
    static bool closed(const QPointer<AdditionInventory> &form) { return !form || !form->isVisible(); }
    static void click(QWidget *w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    static void pick(CustomOneSelectDropdown *dropdown, int index)
    {
        ASSERT_TRUE(dropdown);
        dropdown->_showDropdown();
        ASSERT_TRUE(dropdown->body());
        click(dropdown->body()->row(index));
    }
    // The position is looked up each time because the options shift: Custom is at index 1 when
    // Primary is not offered and at index 2 when it is. The label must be in the language that is
    // active.
    static void pickType(const QPointer<AdditionInventory> &form, const QString &label)
    {
        const int index = form->_typeOptions().indexOf(label);
        ASSERT_GE(index, 0) << label.toStdString();
        pick(form->findChild<CustomOneSelectDropdown *>("inventory_form_type"), index);
    }
    // Ticks or unticks the option at index of a multi-choice.
    static void toggle(AllergyMultiSelectDropdown *chooser, int index)
    {
        ASSERT_TRUE(chooser);
        // The chooser stays open after a row is clicked, so it is closed again at the end; the
        // next call, or a click on another widget, then starts from a closed chooser.
        if (!chooser->isOpen())
            chooser->_showOverlay();
        ASSERT_LT(index, chooser->rows().size());
        click(chooser->rows().at(index));
        chooser->_removeOverlay();
    }
    // A null bar reads as an empty string. Bars come and go on a timer, so the tests poll this
    // value instead of reading it once after a save.
    QString lastSnack() const { return AppSnackBar::currentBar() ? AppSnackBar::currentBar()->title() : QString(); }
    bool hidden(const QPointer<AdditionInventory> &form, const char *name) const
    {
        // isVisibleTo asks whether the widget would show if the form did, so the state of the
        // window does not matter. A widget that was never built counts as hidden too.
        QWidget *w = form->findChild<QWidget *>(name);
        return !w || !w->isVisibleTo(form);
    }
    // The dialog is searched for under the window, not under the form, because it is a layer of
    // its own. Null means that no question is being asked.
    ConfirmDialogBody *confirmDialog() const { return window.findChild<ConfirmDialogBody *>(); }
    int stocktakingsCount() { return query("SELECT id FROM stocktakings").size(); }

    QWidget window;
    StocktakingService service;
    StoragesService storages;
    // Declared last, so it is destroyed before the service it refers to even when TearDown has not
    // reset it.
    std::unique_ptr<StocktakingController> controller;
};

} // namespace

// Primary is offered while the organization has no primary count, and also when the stocktaking
// being edited is that primary count itself, which must be able to keep its type.
TEST_F(StocktakingFormTest, TypeOptionsFollowThePrimaryRule)
{
    stocktaking("open", "Opening", "primary", "approved", "2026-01-01T09:00:00");
    stocktaking("seas", "Seasonal count", "seasonal", "approved", "2026-01-03T09:00:00");
    watch(2);
    struct Case {
        std::optional<QString> edit;
        bool withPrimary;
        QStringList options;
    };
    const QStringList withPrimary{"Primary", "Seasonal", "Custom", "Partial stocktaking"};
    const QStringList withoutPrimary{"Seasonal", "Custom", "Partial stocktaking"};
    // With an approved opening count in place, creating gives three options, editing the opening
    // count gives four, and editing the seasonal one gives three again.
    for (const Case &c : {Case{std::nullopt, true, withoutPrimary}, Case{QString("open"), true, withPrimary},
                          Case{QString("seas"), true, withoutPrimary}}) {
        QPointer<AdditionInventory> form = open(c.edit);
        EXPECT_EQ(form->_typeOptions(), c.options) << c.edit.value_or("create").toStdString();
        // Each form is closed before the next opens, so one case cannot leave a layer above the
        // next.
        ModalLayer::close(form);
        ASSERT_EVENTUALLY(closed(form));
    }
    // Without an opening count the creation offers Primary; the labels follow the active language.
    sql("UPDATE stocktakings SET status = 'canceled' WHERE id = 'open'");
    // The SQL update reaches the controller through its live list, so the test waits for it; a
    // form opened sooner could still see the old primary count. A canceled count no longer blocks
    // Primary.
    ASSERT_EVENTUALLY(!controller->hasPrimaryStocktaking());
    activeLanguageObs().set(AppLanguage::Turkish);
    QPointer<AdditionInventory> form = open();
    EXPECT_EQ(form->_typeOptions(), (QStringList{"Birincil", "Sezonluk", "Özel", "Kısmi sayım"}));
    EXPECT_EQ(form->typeText(), "Envanter Türü");
}

TEST_F(StocktakingFormTest, PartialChooserTransitionsAndTheDestinationNote)
{
    stocktaking("a1", "Shelf", "seasonal", "approved", "2026-01-05T09:00:00");
    stocktaking("abcdef99", "Shelf", "seasonal", "approved", "2026-01-05T12:00:00");
    stocktaking("pp", "Opening", "primary", "approved", "2026-01-02T09:00:00");
    // This row is the newest and is approved, so being partial is the one thing that keeps it out
    // of the parent options.
    stocktaking("part", "Followed", "seasonal", "approved", "2026-01-06T09:00:00", 1, "a1");
    watch(4);
    QPointer<AdditionInventory> form = open();
    EXPECT_TRUE(hidden(form, "jard_destination_note"));
    EXPECT_TRUE(hidden(form, "inventory_form_partial"));

    // Newest first; a repeated label takes the first six characters of the id; partial ones never follow.
    QStringList labels;
    for (const auto &[label, s] : form->_parentOptions())
        labels << label;
    // Both Shelf counts share a type and a day. The one from 12:00 comes first and keeps the plain
    // label; the one from 09:00 repeats it and gets its id added. That id, a1, is shorter than six
    // characters and appears whole.
    EXPECT_EQ(labels, (QStringList{"Shelf · Seasonal · 2026-01-05", "Shelf · Seasonal · 2026-01-05 · a1",
                                   "Opening · Primary · 2026-01-02"}));

    pickType(form, "Custom");
    EXPECT_EQ(form->canonicalType, "custom");
    EXPECT_FALSE(hidden(form, "jard_destination_note"));
    EXPECT_EQ(form->findChild<_JardDestinationNote *>()->text(), "Goes to: stocktaking surplus / deficit — affects profit");

    // Partial clears the type and waits for a parent before the note shows again.
    pickType(form, "Partial stocktaking");
    EXPECT_TRUE(form->isPartial);
    EXPECT_TRUE(form->canonicalType.isEmpty());
    EXPECT_FALSE(hidden(form, "inventory_form_partial"));
    EXPECT_TRUE(hidden(form, "jard_destination_note"));
    EXPECT_EQ(form->typeText(), "Partial stocktaking");
    // Index 2 is the opening count in the list checked above. A partial count has no type of its
    // own: it takes the parent's, here primary, and the destination note follows from that type.
    pick(form->findChild<CustomOneSelectDropdown *>("inventory_form_parent"), 2);
    EXPECT_EQ(form->parentStocktakingId, QString("pp"));
    EXPECT_EQ(form->canonicalType, "primary");
    EXPECT_FALSE(hidden(form, "jard_destination_note"));
    EXPECT_EQ(form->findChild<_JardDestinationNote *>()->text(), "Goes to: capital — opening stock, does not affect profit");
    EXPECT_EQ(form->findChild<CustomOneSelectDropdown *>("inventory_form_parent")->value(), QString("Opening · Primary · 2026-01-02"));

    // Partial again keeps type and parent; another type drops both.
    pickType(form, "Partial stocktaking");
    EXPECT_EQ(form->parentStocktakingId, QString("pp"));
    EXPECT_EQ(form->canonicalType, "primary");
    pickType(form, "Seasonal");
    EXPECT_FALSE(form->isPartial);
    EXPECT_FALSE(form->parentStocktakingId.has_value());
    EXPECT_EQ(form->canonicalType, "seasonal");
    EXPECT_TRUE(hidden(form, "inventory_form_partial"));
}

// Each save below mends just the previous refusal, so the next message shows which check comes
// after it: date, title, parent, then storages. No refusal may write a row or leave the form
// marked as saving.
TEST_F(StocktakingFormTest, NothingToFollowShowsTheOrangeTextAndSaveRefusesInOrder)
{
    QPointer<AdditionInventory> form = open();
    pickType(form, "Partial stocktaking");
    EXPECT_FALSE(hidden(form, "inventory_form_no_parent"));
    EXPECT_FALSE(form->findChild<CustomOneSelectDropdown *>("inventory_form_parent"));
    EXPECT_EQ(form->findChild<QLabel *>("inventory_form_no_parent")->text(),
              "No approved stocktaking to follow yet — approve a stocktaking first.");

    // The refusals, in the order they are checked.
    form->fromDateController->clear();
    awaitTask(form->_onSave());
    EXPECT_EQ(form->findChild<QLabel *>("inventory_form_date_error")->text(), "Inventory date is required");
    EXPECT_FALSE(hidden(form, "inventory_form_date_error"));
    form->fromDateController->setText("01/02/2026");
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "Title is required");
    form->titleController->setText("  Fridge check ");
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "Follows stocktaking is required");
    // Leaving partial mode lifts the need for a parent and supplies a type, so the storages are
    // the next thing that can be refused.
    pickType(form, "Custom");
    // Unticking every storage.
    auto *storagesChooser = form->findChild<AllergyMultiSelectDropdown *>("inventory_form_storages");
    ASSERT_EQ(form->storageLabels(), (QStringList{"Main storage", "Fridge"}));
    toggle(storagesChooser, 0);
    toggle(storagesChooser, 1);
    EXPECT_TRUE(form->selectedStorageLabels.isEmpty());
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "Storage is required");
    EXPECT_EQ(stocktakingsCount(), 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isSaving);

    // In Arabic the refusal reads in Arabic.
    activeLanguageObs().set(AppLanguage::Arabic);
    QPointer<AdditionInventory> arabic = open();
    // A new form already has a date filled in, so the first refusal is the title; with the title
    // set, the unchosen type comes next.
    awaitTask(arabic->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "العنوان مطلوب");
    arabic->titleController->setText("جرد");
    awaitTask(arabic->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "نوع الجرد مطلوب");
}

TEST_F(StocktakingFormTest, CreatesWithTheChosenStoragesEmployeesPictureAndDate)
{
    QPointer<AdditionInventory> form = open();
    EXPECT_FALSE(hidden(form, "inventory_form_storage_section"));
    EXPECT_EQ(form->selectedStorageLabels, (QStringList{"Main storage", "Fridge"}));
    form->titleController->setText(" Fridge check ");
    pickType(form, "Custom");
    // A new form starts with all storages ticked, so this click unticks the main storage and
    // leaves the fridge. The employee chooser starts empty, so the click on it further down ticks
    // Karim.
    toggle(form->findChild<AllergyMultiSelectDropdown *>("inventory_form_storages"), 0);
    auto *employees = form->findChild<AllergyMultiSelectDropdown *>("inventory_form_employees");
    toggle(employees, 1);
    EXPECT_EQ(form->_getSelectedEmployeeIds(), QStringList{"e2"});
    form->notesController->setPlainText("  cold items \n");

    // The calendar panel opens beside the field on desktop; a picked day becomes the date.
    auto *dateField = form->findChild<OverlayTextField *>("inventory_form_date_field");
    ASSERT_TRUE(dateField);
    dateField->toggle();
    ASSERT_TRUE(dateField->isOpen());
    auto *calendar = dateField->panel()->findChild<CustomCalenderWidget *>("inventory_form_calendar");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    calendar->selectDay(QDate::currentDate().addDays(-3));
    calendar->save();
    EXPECT_FALSE(dateField->isOpen());
    EXPECT_EQ(form->fromDateController->text(), QDate::currentDate().addDays(-3).toString("dd/MM/yyyy"));
    // Typing changes only the text.
    form->fromDateController->setText("01/01/2020");

    QTemporaryFile picture;
    ASSERT_TRUE(picture.open());
    picture.write("PNGDATA");
    // The form is given only a file name and reads the picture from disk, so the buffered bytes
    // must be written out before the save.
    picture.flush();
    form->pickedImage = picture.fileName();

    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(closed(form));
    ASSERT_EVENTUALLY(lastSnack() == "Stocktaking added successfully");
    const syncdb::Rows rows = query("SELECT * FROM stocktakings");
    ASSERT_EQ(rows.size(), 1);
    const syncdb::Row &r = rows.first();
    EXPECT_EQ(r.value("title").toString(), "Fridge check");
    EXPECT_EQ(r.value("type").toString(), "custom");
    EXPECT_EQ(r.value("storage_ids").toString(), "[\"fridge\"]");
    EXPECT_EQ(r.value("notes").toString(), "cold items");
    EXPECT_EQ(r.value("image").toString(), QString::fromLatin1(QByteArray("PNGDATA").toBase64()));
    // The stored day is the one picked in the calendar, three days back, and not the 01/01/2020
    // typed into the field afterwards.
    EXPECT_TRUE(r.value("created_at").toString().startsWith(QDate::currentDate().addDays(-3).toString(Qt::ISODate)));
    EXPECT_EQ(query("SELECT employee_id FROM stocktaking_employees").size(), 1);
    EXPECT_EQ(query("SELECT employee_id FROM stocktaking_employees").first().value("employee_id").toString(), "e2");
}

TEST_F(StocktakingFormTest, StorageChooserHiddenCasesStoreEveryStorage)
{
    // Multi-storage off: no chooser, every storage, and a pending one now blocks the next creation.
    sql("UPDATE organizations SET multi_storage_enabled = 0");
    // Emptied before the form opens, because the form builds its employee options from this list.
    controller->employees.clear();
    QPointer<AdditionInventory> form = open();
    EXPECT_TRUE(hidden(form, "inventory_form_storage_section"));
    // No employees: the single option "-", which assigns nobody.
    auto *employees = form->findChild<AllergyMultiSelectDropdown *>("inventory_form_employees");
    employees->_showOverlay();
    ASSERT_EQ(employees->rows().size(), 1);
    click(employees->rows().first());
    EXPECT_EQ(form->selectedEmployeeNames, QStringList{"-"});
    EXPECT_TRUE(form->_getSelectedEmployeeIds().isEmpty());
    form->titleController->setText("All");
    pickType(form, "Primary");
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(closed(form));
    // NULL, and not a list of both ids, is how a stocktaking that covers every storage is stored.
    EXPECT_TRUE(query("SELECT storage_ids FROM stocktakings").first().value("storage_ids").isNull());
    EXPECT_TRUE(query("SELECT id FROM stocktaking_employees").isEmpty());
    watch(1);

    QPointer<AdditionInventory> next = open();
    next->titleController->setText("Another");
    pickType(next, "Seasonal");
    awaitTask(next->_onSave());
    ASSERT_EVENTUALLY(lastSnack() == "Finish the pending inventory before starting a new one");
    EXPECT_EQ(stocktakingsCount(), 1);
    ModalLayer::close(next);
}

TEST_F(StocktakingFormTest, ASaveWhileTheStoragesLoadStoresEveryStorage)
{
    // Built directly, because open() waits for the storages to load and this test needs the time
    // before that.
    auto *form = new AdditionInventory(std::nullopt, controller.get(), true, &storages, &window);
    QPointer<AdditionInventory> guard(form);
    EXPECT_TRUE(form->isLoadingStorages);
    // The form has not been shown, so isVisible would be false for any widget in it; isHidden
    // tells whether the section itself was hidden.
    EXPECT_TRUE(form->findChild<QWidget *>("inventory_form_storage_section")->isHidden());
    form->titleController->setText("Early");
    form->_onTypeSelected("Seasonal");
    // An empty choice made by the user is refused, but while the storages load nothing could be
    // chosen, so the save goes through and covers every storage.
    startDetached(form->_onSave(), form);
    ASSERT_EVENTUALLY(stocktakingsCount() == 1);
    EXPECT_TRUE(query("SELECT storage_ids FROM stocktakings").first().value("storage_ids").isNull());
    // The load runs on after the save and uses the fixture's storages service, so the test lasts
    // until the load ends or the form is gone.
    ASSERT_EVENTUALLY(!guard || !guard->isLoadingStorages);
}

TEST_F(StocktakingFormTest, DuplicateStorageNamesTakeTheirIdsAndAnInactiveCoveredStorageIsKept)
{
    storage("cold-aaa1", "org-1", "Cold");
    storage("cold-bbb2", "org-1", "Cold");
    storage("old-shelf", "org-1", "Old shelf", 0, 0);
    stocktaking("st-1", "Count", "seasonal", "pending", "2026-01-05T09:00:00", 0, QVariant(),
                "[\"main-1\",\"old-shelf\"]", "OLDIMAGE");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status, created_at) VALUES "
        "('r1', 'st-1', 'e2', 'org-1', 'ready', '1'), ('r2', 'st-1', 'gone', 'org-1', 'pending', '2')");
    watch(1);
    QPointer<AdditionInventory> form = open(QString("st-1"));
    // Both Cold ids shorten to cold: the first storage takes the short form, and the second,
    // finding it used, takes its whole id. The inactive shelf is not offered but is remembered in
    // hiddenStorageIds.
    EXPECT_EQ(form->storageLabels(), (QStringList{"Main storage", "Cold (cold)", "Cold (cold-bbb2)", "Fridge"}));
    EXPECT_EQ(form->selectedStorageLabels, QStringList{"Main storage"});
    EXPECT_EQ(form->hiddenStorageIds, QSet<QString>{"old-shelf"});
    // Employee ids without a name are left out of the preselection.
    EXPECT_EQ(form->selectedEmployeeNames, QStringList{"Karim"});
    EXPECT_EQ(form->titleController->text(), "Count");
    EXPECT_EQ(form->fromDateController->text(), "05/01/2026");

    // A picture picked and removed again keeps the stocktaking's own.
    QTemporaryFile picture;
    ASSERT_TRUE(picture.open());
    form->pickedImage = picture.fileName();
    click(form->findChild<ImagePickerField *>("inventory_form_image")->removeButton());
    EXPECT_FALSE(form->pickedImage.has_value());
    // Index 3 is Fridge in the labels above. The save writes the ticked storages in label order,
    // main-1 then fridge, and adds the hidden old-shelf at the end, so editing does not drop a
    // storage the user could not see.
    toggle(form->findChild<AllergyMultiSelectDropdown *>("inventory_form_storages"), 3);
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(closed(form));
    ASSERT_EVENTUALLY(lastSnack() == "Stocktaking updated successfully");
    const syncdb::Row r = query("SELECT storage_ids, image FROM stocktakings").first();
    EXPECT_EQ(r.value("storage_ids").toString(), "[\"main-1\",\"fridge\",\"old-shelf\"]");
    EXPECT_EQ(r.value("image").toString(), "OLDIMAGE");
}

TEST_F(StocktakingFormTest, DroppingACountedStorageAsksFirst)
{
    stocktaking("st-1", "Count", "seasonal", "pending", "2026-01-05T09:00:00");
    line("l1", "st-1", "fridge", 2);
    line("l2", "st-1", "fridge", 3);
    line("l3", "st-1", QVariant(), 5);
    watch(1);
    QPointer<AdditionInventory> form = open(QString("st-1"));
    EXPECT_EQ(form->selectedStorageLabels, (QStringList{"Main storage", "Fridge"}));
    auto *chooser = form->findChild<AllergyMultiSelectDropdown *>("inventory_form_storages");
    toggle(chooser, 1);

    // Cancel: nothing saved, the form stays open with the choice.
    startDetached(form->_onSave(), form);
    ASSERT_EVENTUALLY(confirmDialog());
    QStringList texts;
    for (const QLabel *l : confirmDialog()->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Remove counted storages?"));
    EXPECT_TRUE(texts.contains("The counted storage \"Fridge\" will be removed from this stocktaking."));
    // This is the number of fridge lines, l1 and l2, not their summed difference of 5. The list
    // search matches a whole label text, so a 2 inside another text would not count.
    EXPECT_TRUE(texts.contains("2"));
    EXPECT_TRUE(form->isSaving);
    confirmDialog()->finish(false);
    ASSERT_EVENTUALLY(!form->isSaving);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(query("SELECT id FROM stocktaking_products WHERE deleted_at IS NULL").size(), 3);
    EXPECT_TRUE(query("SELECT storage_ids FROM stocktakings").first().value("storage_ids").isNull());

    // A second press while saving does nothing; Delete drops the fridge's lines and rewrites the totals.
    startDetached(form->_onSave(), form);
    ASSERT_EVENTUALLY(confirmDialog());
    startDetached(form->_onSave(), form);
    // Gives a second dialog the chance to appear before the dialogs are counted; isSaving is still
    // set from the first press, so there is one.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.findChildren<ConfirmDialogBody *>().size(), 1);
    confirmDialog()->finish(true);
    ASSERT_EVENTUALLY(closed(form));
    // Removed lines keep their rows and get a deleted_at, hence the filter. Of the differences 2,
    // 3 and 5, only the 5 of the line without a storage remains, and the stocktaking's total
    // becomes 5.
    EXPECT_EQ(query("SELECT id FROM stocktaking_products WHERE deleted_at IS NULL").size(), 1);
    const syncdb::Row r = query("SELECT storage_ids, difference FROM stocktakings").first();
    EXPECT_EQ(r.value("storage_ids").toString(), "[\"main-1\"]");
    EXPECT_DOUBLE_EQ(r.value("difference").toDouble(), 5);
}

// The question depends on counted lines, not on the unticking itself: the one line here belongs to
// the main storage, so the fridge can go at once.
TEST_F(StocktakingFormTest, UncheckingAStorageWithoutLinesAsksNothing)
{
    stocktaking("st-1", "Count", "seasonal", "pending", "2026-01-05T09:00:00");
    line("l1", "st-1", "main-1", 2);
    watch(1);
    QPointer<AdditionInventory> form = open(QString("st-1"), false);
    // Below desktop width the date is a date-mode field validated on save.
    EXPECT_FALSE(form->findChild<OverlayTextField *>());
    toggle(form->findChild<AllergyMultiSelectDropdown *>("inventory_form_storages"), 1);
    form->fromDateController->clear();
    awaitTask(form->_onSave());
    QStringList texts;
    // findChildren also returns labels that are hidden, so they are filtered out; an error text
    // that exists but is not shown must not pass.
    for (const QLabel *l : form->findChildren<QLabel *>())
        if (l->isVisibleTo(form))
            texts << l->text();
    EXPECT_TRUE(texts.contains("Inventory date is required"));
    form->fromDateController->setText("05/01/2026");
    awaitTask(form->_onSave());
    ASSERT_EVENTUALLY(closed(form));
    EXPECT_FALSE(confirmDialog());
    EXPECT_EQ(query("SELECT storage_ids FROM stocktakings").first().value("storage_ids").toString(), "[\"main-1\"]");
    EXPECT_EQ(query("SELECT id FROM stocktaking_products WHERE deleted_at IS NULL").size(), 1);
}

TEST_F(StocktakingFormTest, TheExpiryCalendarOpensOnThePreferredDateAsAPanelOrADialog)
{
    AddCategoryToInventory::Args args;
    args.stocktakingId = "st-1";
    args.organizationId = "org-1";
    args.userId = "u1";
    args.service = &service;
    auto *form = new AddCategoryToInventory(args, &window);
    window.layout()->addWidget(form);
    form->show();
    QCoreApplication::processEvents();

    // Desktop: a panel over the window, anchored to the field.
    form->_openExpiryCalendar();
    QWidget *panel = form->expiryCalendarPanel();
    ASSERT_TRUE(panel);
    auto *calendar = qobject_cast<CustomCalenderWidget *>(panel);
    ASSERT_TRUE(calendar);
    // With no preferred date yet, the calendar starts on today. After a save it starts on the
    // saved day, which the dialog below checks.
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    const QDate day = QDate::currentDate().addMonths(6);
    calendar->selectDay(day);
    calendar->save();
    EXPECT_FALSE(form->expiryCalendarPanel());
    // This form writes its date as year-month-day, unlike the day/month/year text of the
    // stocktaking form.
    EXPECT_EQ(form->fromDateController->text(), day.toString(Qt::ISODate));
    EXPECT_EQ(form->preferredExpiryDate(), day);

    // Narrow window: the calendar dialog, again on the preferred date.
    window.resize(900, 720);
    // Lets the resize reach the form first, since the width decides between panel and dialog at
    // the moment the calendar is opened.
    QCoreApplication::processEvents();
    form->_openExpiryCalendar();
    EXPECT_FALSE(form->expiryCalendarPanel());
    CustomCalenderWidget *dialog = nullptr;
    // The dialog appears some turns of the event loop later, so the lookup is repeated inside the
    // condition and the pointer is kept from the round that succeeds.
    ASSERT_EVENTUALLY((dialog = window.findChild<CustomCalenderWidget *>()) != nullptr && dialog->isVisible());
    EXPECT_EQ(dialog->selectedDate(), day);
    dialog->selectDay(day.addDays(1));
    dialog->save();
    ASSERT_EVENTUALLY(form->fromDateController->text() == day.addDays(1).toString(Qt::ISODate));
    EXPECT_EQ(form->preferredExpiryDate(), day.addDays(1));
}
