/*
 * Opens the inventory screen as the signed-in demo manager, starts editing the seeded pending
 * stocktaking and checks what the form is filled with. Sign-in and sync come first, then the
 * cards, then the form with its storages and employees; the screen and form load asynchronously,
 * so each stage is awaited before it is used.
 */
#include "start_flow/start_fixture.h"

#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/modal_layer.h"
#include "crypto.h"
#include "support/eventually.h"
#include "views/inventory/inventory_screen.h"
#include "views/inventory/widgets/addition_inventory.h"
#include "views/inventory/widgets/inventory_card.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

// Against the stand-in: the demo manager edits the seeded pending stocktaking and the form shows
// the demo pharmacy's storages, the assigned employees and the approved opening count to follow.

namespace {

class StocktakingFormStandinTest : public StartFlowTest {
protected:
    void TearDown() override
    {
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
};

// Searches the application's widgets for a visible form and gives null until there is one, so
// callers can poll it.
AdditionInventory *shownForm()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<AdditionInventory *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

TEST_F(StocktakingFormStandinTest, EditingThePendingCountShowsTheDemoStoragesAndEmployees)
{
    activeLanguageObs().set(AppLanguage::English);
    signInPublishAndSync(kDemoManager);
    std::unique_ptr<QWidget> page(getScreenForRoute("/inventory_screen"));
    page->resize(1280, 720);
    page->show();
    // The route may return the screen itself or a page that wraps it.
    auto *screen = qobject_cast<InventoryScreen *>(page.get());
    if (!screen)
        screen = page->findChild<InventoryScreen *>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EVENTUALLY(screen->cards().size() >= 2);
    // The id is derived from the seed's key, so the card is found by identity and not by its place
    // in the list.
    const QString pending = QString::fromStdString(standin::stableUuid("stocktaking:demo:pending"));
    int index = -1;
    for (int i = 0; i < screen->cards().size(); ++i)
        if (screen->cards().at(i)->stocktaking().id == std::optional<QString>(pending))
            index = i;
    ASSERT_GE(index, 0);

    // Started without waiting for its end, as the checks run while the dialog is open.
    startDetached(screen->_showAddStocktakingDialog(index), screen);
    ASSERT_EVENTUALLY(shownForm() && !shownForm()->isLoadingStorages);
    // Turns null if closing deletes the form, so the last wait accepts a form that is deleted or
    // merely hidden.
    QPointer<AdditionInventory> form(shownForm());
    EXPECT_EQ(form->titleController->text(), QString::fromUtf8("جرد موسمي - الرف والثلاجة"));
    EXPECT_EQ(form->typeText(), "Seasonal");
    EXPECT_EQ(form->_typeOptions(), (QStringList{"Seasonal", "Custom", "Partial stocktaking"}));
    EXPECT_TRUE(form->showsStorageChooser());
    EXPECT_EQ(form->storageLabels(), (QStringList{"Main storage", "Pharmacy fridge"}));
    EXPECT_EQ(form->selectedStorageLabels, (QStringList{"Main storage", "Pharmacy fridge"}));
    // Employees can arrive after the storages, so they get their own wait.
    ASSERT_EVENTUALLY(form->employeeNames.size() >= 2);
    EXPECT_EQ(form->selectedEmployeeNames.size(), 2);
    EXPECT_TRUE(form->selectedEmployeeNames.contains("Demo Manager"));
    // The approved stocktakings, newest first, can be followed; the opening count is the oldest.
    QStringList parents;
    for (const auto &[label, s] : form->_parentOptions())
        parents << label;
    ASSERT_FALSE(parents.isEmpty());
    EXPECT_EQ(parents.last(), QString::fromUtf8("الجرد الافتتاحي · Primary · 2026-01-01"));
    ModalLayer::close(form);
    ASSERT_EVENTUALLY(!form || !form->isVisible());
    activeLanguageObs().set(AppLanguage::Arabic);
}
