/*
 * Opens the stock breakdown sheet of one product over a real window and a test database, and reads
 * back what it shows by the object names of its child widgets. A case signs in through pharmacy(),
 * seeds storages and movements, calls open() and then settle(), since the rows, total or message
 * can be read only once the loading indicator is gone. The registry, language, clock, slide
 * duration and sync status are shared by the whole process, so the fixture sets them up before
 * each case and TearDown puts most of them back in a fixed order.
 */
#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/utils/clock.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/tinted_label.h"
#include "views/storages/widgets/product_stock_breakdown_sheet.h"
#include "views/sync/first_sync_gate.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "storages/storages_fixture.h"
#include "support/app_fonts.h"
#include "support/eventually.h"

using namespace storages_test;

namespace {

// A ClampedLabel is asked for its own colour, while other widgets give the WindowText colour of
// their palette. The widget must not be null, because the fallback dereferences it.
QColor textColor(const QWidget *w)
{
    if (auto *clamped = qobject_cast<const ClampedLabel *>(w))
        return clamped->color();
    return w->palette().color(QPalette::WindowText);
}

// The window hosts the sheets and is also where they are searched for, so a sheet counts as closed
// once it is no longer found under the window.
class BreakdownTest : public DatabaseTest {
protected:
    QWidget window;
    // Owned here, while Registry::install() gets only the raw pointer. It therefore has to be
    // uninstalled before it is destroyed.
    std::unique_ptr<Registry> registry;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the set-up would go on with members the base never filled.
        if (HasFatalFailure())
            return;
        // With no slide, the positions and sizes read later are not those of a sheet in motion.
        ModalLayer::slideDurationMs() = 0;
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // Hands out the fixture's own auth service by reference, so pharmacy() signs in the same
        // object the sheet's code gets from the registry. The StoragesService below is created by
        // the registry instead.
        registry->lazyRef<AuthService>([this](Registry &) -> AuthService & { return *auth; });
        registry->lazy<StoragesService>([](Registry &) { return std::make_unique<StoragesService>(); });
        activeLanguageObs().set(AppLanguage::English);
        // Today is pinned to 1 January 2026, so the day counts in the expiry case hold whenever
        // the test runs.
        Clock::setNowForTesting([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); });
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        Clock::setNowForTesting(nullptr);
        // Set to true by the case about the first sync, and cleared here so the next case does not
        // start with the sync layer reported as up.
        PowerSyncManager::isInitializedNotifier().set(false);
        activeLanguageObs().set(AppLanguage::Arabic);
        // The pointer is withdrawn first, then the registry destroyed, and the base torn down
        // last, because the registry's AuthService entry refers to the base fixture's auth.
        Registry::install(nullptr);
        registry.reset();
        DatabaseTest::TearDown();
    }
    // Signs in u1 as manager of the given pharmacy, which makes it the active one. With an open
    // database it also writes the organization, and marks the first download as done unless synced
    // is false. With a closed database only the sign-in happens, as there is nothing to write to.
    void pharmacy(const QString &orgId, bool synced = true)
    {
        if (openDatabase) {
            org(orgId, "mgr", "Pharmacy");
            if (!synced)
                return signIn("u1", roleJson(orgId, "Pharmacy", "mgr"), Json::array({roleJson(orgId, "Pharmacy", "mgr")}));
            // The first download has settled.
            syncdb::SyncStatus status = PowerSyncManager::db().status();
            // The current status is read, changed in one field and set back whole, so its other
            // fields keep their values.
            status.hasSynced = true;
            PowerSyncManager::db().setStatus(status);
        }
        signIn("u1", roleJson(orgId, "Pharmacy", "mgr"), Json::array({roleJson(orgId, "Pharmacy", "mgr")}));
    }
    // The default product is the one the cases record movements for. The result is the first sheet
    // found under the window, or null, so an earlier sheet has to be gone before the next open()
    // or the old one could be returned.
    ProductStockBreakdownSheet *open(const QString &productId = QStringLiteral("op-1"))
    {
        ProductStockBreakdownSheet::show(&window, productId, QStringLiteral("Panadol Extra 500 mg"));
        return window.findChild<ProductStockBreakdownSheet *>();
    }
    // Waits for the query's answer: the loading indicator gives way to the result.
    void settle(ProductStockBreakdownSheet *sheet)
    {
        ASSERT_TRUE(sheet);
        // The indicator goes away for a failure as well as for a list, so this wait also serves
        // the closed database case.
        ASSERT_EVENTUALLY(!sheet->findChild<QWidget *>("stock_breakdown_loading"));
    }
    static QString text(QWidget *in, const char *name)
    {
        auto *w = in->findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text();
        if (auto *clamped = qobject_cast<ClampedLabel *>(w))
            return clamped->text();
        return QStringLiteral("<none>");
    }
    // Rows are numbered from 0 in the order shown, the main storage first. Gives null when there
    // is no such row.
    static QWidget *row(QWidget *sheet, int i) { return sheet->findChild<QWidget *>(QStringLiteral("storage_row_%1").arg(i)); }
};

} // namespace

// The banner follows a single negative storage, the red total only a negative sum: -2 and 5 give
// the banner with a normal 3, while -5 and 2 give the banner with a red -3.
TEST_F(BreakdownTest, QuantitiesBannerAndTotal)
{
    struct Case {
        const char *label;
        std::vector<double> quantities;  // one storage each, the first the main one
        std::vector<const char *> shown;
        const char *total;
        bool banner;
        bool totalRed;
    };
    const std::vector<Case> cases{
        {"never received", {0, 0}, {"0", "0"}, "0", false, false},
        {"one negative", {-2, 5}, {"-2", "5"}, "3", true, false},
        {"negative total", {-5, 2}, {"-5", "2"}, "-3", true, true},
        {"fractions", {1.25, 0.5}, {"1.25", "0.5"}, "1.75", false, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each pass gets a pharmacy of its own. The product is the same throughout, so storages
        // and movements left from the pass before would otherwise end up in the sums.
        const QString orgId = QStringLiteral("org-q%1").arg(n++);
        pharmacy(orgId);
        for (size_t i = 0; i < c.quantities.size(); ++i) {
            const QString id = orgId + QStringLiteral("-s%1").arg(i);
            storage(id, orgId, QStringLiteral("Storage %1").arg(i), i == 0 ? 1 : 0);
            const double q = c.quantities[i];
            // A quantity of zero records no movement at all, which is the never received case. A
            // negative one is an "out" of its absolute value, so -2 becomes out 2. The empty
            // QVariant leaves the expiry out, hence no chip below.
            if (q != 0)
                movement("op-1", id, q > 0 ? "in" : "out", QString::number(std::abs(q)), QVariant(), orgId);
        }
        auto *sheet = open();
        settle(sheet);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            QWidget *line = row(sheet, int(i));
            ASSERT_TRUE(line);
            EXPECT_EQ(text(line, "storage_qty"), QString::fromLatin1(c.shown[i]));
            const double q = c.quantities[i];
            auto *qty = line->findChild<QLabel *>("storage_qty");
            // Red below zero, grey at exactly zero, the normal dark colour above.
            EXPECT_EQ(textColor(qty), q < 0 ? QColor::fromRgba(0xFFF75555)
                                            : (q == 0 ? ColorsManager::grayLight400() : ColorsManager::blackLight900()));
            EXPECT_FALSE(line->findChild<QWidget *>("storage_expiry"));
        }
        EXPECT_EQ(bool(sheet->findChild<QWidget *>("stock_breakdown_banner")), c.banner);
        EXPECT_EQ(text(sheet, "stock_breakdown_total_label"), QStringLiteral("Total"));
        EXPECT_EQ(text(sheet, "stock_breakdown_total"), QString::fromLatin1(c.total));
        EXPECT_EQ(textColor(sheet->findChild<QLabel *>("stock_breakdown_total")),
                  c.totalRed ? QColor::fromRgba(0xFFF75555) : ColorsManager::blackLight900());
        if (c.banner) {
            // The banner stands above the lines.
            EXPECT_LT(sheet->findChild<QWidget *>("stock_breakdown_banner")->mapTo(sheet, QPoint()).y(),
                      row(sheet, 0)->mapTo(sheet, QPoint()).y());
            EXPECT_EQ(text(sheet, "stock_breakdown_banner_text"), QStringLiteral("Negative balance — reconciliation needed"));
        }
        QTest::mouseClick(sheet->findChild<QPushButton *>("stock_breakdown_close"), Qt::LeftButton);
        // The sheet must be gone before the next pass, whose open() takes the first one it finds.
        ASSERT_EVENTUALLY(!window.findChild<ProductStockBreakdownSheet *>());
    }
}

// The limit counts the 90th day in. From 1 January, 1 April is 31 + 28 + 31 = 90 days ahead and
// red, 2 April is 91 and grey.
TEST_F(BreakdownTest, ExpiryChipIsRedWithinNinetyDaysAndWhenPast)
{
    pharmacy("org-1");
    storage("s-a", "org-1", "A", 1);
    storage("s-b", "org-1", "B");
    storage("s-c", "org-1", "C");
    movement("op-1", "s-a", "in", "1", "2026-04-01");  // 90 whole days ahead
    // A second, later date in the same storage: the chip has to show the earlier of the two.
    movement("op-1", "s-a", "in", "1", "2026-06-01");
    // The spaces around the date are deliberate, and the chip is expected to show it without them.
    movement("op-1", "s-b", "in", "1", " 2026-04-02 ");  // 91 days ahead
    movement("op-1", "s-c", "in", "1", "2025-12-01");  // already past
    auto *sheet = open();
    settle(sheet);
    const struct {
        int row;
        const char *date;
        QColor color;
    } expected[] = {{0, "2026-04-01", QColor::fromRgba(0xFFF75555)},
                    {1, "2026-04-02", ColorsManager::grayLight400()},
                    {2, "2025-12-01", QColor::fromRgba(0xFFF75555)}};
    for (const auto &e : expected) {
        QWidget *chip = row(sheet, e.row)->findChild<QWidget *>("storage_expiry");
        ASSERT_TRUE(chip) << e.row;
        EXPECT_EQ(text(chip, "storage_expiry_text"), QString::fromLatin1(e.date));
        EXPECT_EQ(textColor(chip->findChild<QLabel *>("storage_expiry_text")), e.color) << e.date;
    }
}

// The caption joins type and code with a dot, shows the code alone when the type is empty, and is
// left out when neither is set.
TEST_F(BreakdownTest, CaptionsAndAnInactiveMainStorage)
{
    pharmacy("org-1");
    // The last two arguments are the main flag and the active flag, so this storage is main but
    // inactive.
    storage("s-main", "org-1", "Main store", 1, 0);
    storage("s-both", "org-1", "B both");
    storage("s-code", "org-1", "C code");
    storage("s-none", "org-1", "D none");
    // The storage() calls here set neither type nor code, so both are written straight to the
    // table before the sheet reads it.
    sql("UPDATE organization_storages SET type = 'fridge', code = 'F-1' WHERE id = 's-both'");
    sql("UPDATE organization_storages SET code = 'C-2', type = '' WHERE id = 's-code'");
    auto *sheet = open();
    settle(sheet);
    EXPECT_EQ(text(row(sheet, 1), "storage_caption"), QStringLiteral("fridge • F-1"));
    EXPECT_EQ(text(row(sheet, 2), "storage_caption"), QStringLiteral("C-2"));
    EXPECT_FALSE(row(sheet, 3)->findChild<QWidget *>("storage_caption"));

    QWidget *main = row(sheet, 0);
    EXPECT_EQ(text(main, "storage_badge_main"), QStringLiteral("Main"));
    EXPECT_EQ(text(main, "storage_badge_inactive"), QStringLiteral("inactive"));
    QWidget *icon = main->findChild<QWidget *>("storage_icon");
    // Being inactive takes the colour from the main storage, not its star: icon and name turn grey
    // and both badges show.
    EXPECT_EQ(icon->property("iconName").toString(), QStringLiteral("star"));
    EXPECT_EQ(icon->property("iconColor").value<QColor>(), ColorsManager::grayLight400());
    EXPECT_EQ(qobject_cast<TintedLabel *>(icon)->backgroundColor(), withOpacity(ColorsManager::grayLight300(), 0.4));
    EXPECT_EQ(textColor(main->findChild<QWidget *>("storage_name")), ColorsManager::grayLight400());
    // An active other storage: the box on the primary tint, the name in the normal colour.
    QWidget *other = row(sheet, 1)->findChild<QWidget *>("storage_icon");
    EXPECT_EQ(other->property("iconName").toString(), QStringLiteral("box"));
    EXPECT_EQ(other->property("iconColor").value<QColor>(), ColorsManager::brandBlue());
    EXPECT_EQ(textColor(row(sheet, 1)->findChild<QWidget *>("storage_name")), ColorsManager::blackLight900());
    EXPECT_FALSE(row(sheet, 1)->findChild<QWidget *>("storage_badge_main"));
}

// Only the total's label is translated into Turkish; caption, badges, button and tooltip are
// expected in English. The single storage is main and inactive, so both badges can be looked up
// from the sheet without going through a row.
TEST_F(BreakdownTest, TurkishShowsEnglishButTheTotal)
{
    activeLanguageObs().set(AppLanguage::Turkish);
    pharmacy("org-1");
    storage("s-main", "org-1", "Depo", 1, 0);
    auto *sheet = open();
    settle(sheet);
    EXPECT_EQ(text(sheet, "stock_breakdown_caption"), QStringLiteral("Stock by storage"));
    EXPECT_EQ(text(sheet, "stock_breakdown_total_label"), QStringLiteral("Toplam"));
    EXPECT_EQ(text(sheet, "storage_badge_main"), QStringLiteral("Main"));
    EXPECT_EQ(text(sheet, "storage_badge_inactive"), QStringLiteral("inactive"));
    EXPECT_EQ(sheet->findChild<QPushButton *>("stock_breakdown_close")->text(), QStringLiteral("Close"));
    EXPECT_EQ(sheet->findChild<QWidget *>("sheet_close")->toolTip(), QStringLiteral("Close"));
}

TEST_F(BreakdownTest, APharmacyWithoutStoragesShowsTheEmptyTextOrTheSyncLine)
{
    // Signs in without marking the first download as done, which is what keeps the gate closed.
    pharmacy("org-1", false);
    PowerSyncManager::isInitializedNotifier().set(true);  // the sync layer is up, the first download not done
    syncdb::SyncStatus status = PowerSyncManager::db().status();
    auto *sheet = open();
    // The query answers even while the gate is shut, so the loading indicator goes although the
    // empty text is still held back.
    settle(sheet);
    auto *gate = sheet->findChild<FirstSyncGate *>();
    ASSERT_TRUE(gate);
    EXPECT_FALSE(gate->showsChild());
    status.hasSynced = true;
    // The open sheet has to react to the new status by itself; it is neither reopened nor asked to
    // reload.
    PowerSyncManager::db().setStatus(status);
    ASSERT_EVENTUALLY(gate->showsChild());
    EXPECT_EQ(text(gate, "stock_breakdown_message"), QStringLiteral("No stock movements yet for this product."));
    // An empty list has no total line, rather than a total of 0.
    EXPECT_FALSE(sheet->findChild<QWidget *>("stock_breakdown_total"));
}

// Nobody is signed in here. The message is checked right after open() without settle(), so it must
// be there from the start, with no loading phase.
TEST_F(BreakdownTest, NoPharmacySelectedRunsNoQuery)
{
    auto *sheet = open();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QWidget *>("stock_breakdown_loading"));
    EXPECT_EQ(text(sheet, "stock_breakdown_message"), QStringLiteral("No active pharmacy selected."));
}

// Thirty storages make the list long enough to reach the card's height limit in both layouts, so
// the heights checked are those limits and not the content's.
TEST_F(BreakdownTest, DesktopDialogLimitsAndANarrowDraggableSheet)
{
    pharmacy("org-1");
    for (int i = 0; i < 30; ++i)
        storage(QStringLiteral("s-%1").arg(i, 2, 10, QLatin1Char('0')), "org-1", QStringLiteral("Storage %1").arg(i), i == 0);
    window.resize(1600, 1000);
    auto *sheet = open();
    settle(sheet);
    auto *card = window.findChild<SheetCard *>();
    ASSERT_EVENTUALLY(card->height() == 640);
    EXPECT_EQ(card->width(), 560);
    EXPECT_EQ(card->corners(), BorderRadiusDirectional::all(20));
    EXPECT_FALSE(sheet->findChild<QWidget *>("dragHandle"));
    // Escape is sent to a button inside the sheet, which does not use the key itself, so the sheet
    // must close on a key that travels up from a child.
    QTest::keyClick(sheet->findChild<QPushButton *>("stock_breakdown_close"), Qt::Key_Escape);
    ASSERT_EVENTUALLY(!window.findChild<SheetCard *>());

    // Resized while no sheet is open, so the second one is built for the narrow window from the
    // start.
    window.resize(800, 700);
    sheet = open();
    settle(sheet);
    card = window.findChild<SheetCard *>();
    ASSERT_TRUE(window.findChild<DraggableSheetFrame *>());
    EXPECT_EQ(card->height(), 385);
    EXPECT_EQ(card->corners(), BorderRadiusDirectional::top(20));
    EXPECT_TRUE(sheet->findChild<QWidget *>("dragHandle"));
    // The point near the window's top left corner lies outside the card, so this is a click on the
    // layer around it, which must dismiss the sheet.
    QTest::mouseClick(window.findChild<ModalLayer *>(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EVENTUALLY(!window.findChild<SheetCard *>());
}

TEST_F(BreakdownTest, ASheetClosedBeforeItsAnswerChangesNothing)
{
    pharmacy("org-1");
    storage("s-main", "org-1", "Main", 1);
    auto *sheet = open();
    ASSERT_TRUE(sheet);
    // Proves that the answer is still outstanding; if it had come already, the case would test
    // nothing.
    EXPECT_TRUE(sheet->findChild<QWidget *>("stock_breakdown_loading"));
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(!window.findChild<ProductStockBreakdownSheet *>());
    // Running the event loop gives the late answer its chance to arrive. Code that still touched
    // the destroyed sheet would show up here.
    QTest::qWait(50);  // the answer arrives for a sheet that is gone
    EXPECT_FALSE(window.findChild<ProductStockBreakdownSheet *>());
}

namespace {
class ClosedDatabaseBreakdownTest : public BreakdownTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that the flag already holds while the fixture is built.
        // pharmacy() reads it too and then skips its database writes.
        openDatabase = false;
        BreakdownTest::SetUp();
    }
};
}

TEST_F(ClosedDatabaseBreakdownTest, ShowsTheFailureInPlaceOfTheList)
{
    pharmacy("org-1");
    auto *sheet = open();
    settle(sheet);
    // The error's own text takes the place of the list, and the sheet can still be closed.
    EXPECT_EQ(text(sheet, "stock_breakdown_message"),
              QStringLiteral("PowerSync not initialized. Call PowerSyncManager.initialize() first."));
    EXPECT_TRUE(sheet->findChild<QPushButton *>("stock_breakdown_close")->isEnabled());
}

// Checks the mirrored order of the parts and saves one picture per look: Arabic in light, English
// in dark.
TEST_F(BreakdownTest, MirroredInArabicAndRenderedInBothLooks)
{
    loadAppFontsForShots();
    pharmacy("org-1");
    storage("s-main", "org-1", QString::fromUtf8("المخزن الرئيسي"), 1);
    storage("s-fridge", "org-1", QString::fromUtf8("الثلاجة"));
    storage("s-old", "org-1", QString::fromUtf8("مستودع قديم"), 0, 0);
    sql("UPDATE organization_storages SET type = 'fridge', code = 'FR-1' WHERE id = 's-fridge'");
    movement("op-1", "s-main", "in", "12", "2026-09-30");
    movement("op-1", "s-fridge", "in", "4", "2026-02-15");
    // Leaves the inactive storage at -2, so the pictures include a negative row, with a total of
    // 12 + 4 - 2 = 14.
    movement("op-1", "s-old", "out", "2");
    for (const bool arabic : {true, false}) {
        activeLanguageObs().set(arabic ? AppLanguage::Arabic : AppLanguage::English);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setIsDarkMode(!arabic);
        // Direction, language and look are all set before open(), so the sheet is built with them.
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto *sheet = open();
        settle(sheet);
        QTest::qWait(20);
        // Gives a widget's left edge in window coordinates, which count from the left in both
        // directions. In Arabic the leading part therefore has the larger x, and each comparison
        // below turns false.
        const auto x = [this](const char *name, QWidget *in) {
            return in->findChild<QWidget *>(QString::fromLatin1(name))->mapTo(&window, QPoint()).x();
        };
        // Leading parts at the start edge: the right one in Arabic.
        const bool tileFirst = x("stock_breakdown_tile", sheet) < x("stock_breakdown_caption", sheet);
        const bool iconFirst = x("storage_icon", row(sheet, 0)) < x("storage_qty", row(sheet, 0));
        const bool labelFirst = x("stock_breakdown_total_label", sheet) < x("stock_breakdown_total", sheet);
        EXPECT_EQ(tileFirst, !arabic);
        EXPECT_EQ(iconFirst, !arabic);
        EXPECT_EQ(labelFirst, !arabic);
        EXPECT_TRUE(window.grab().save(shotPath(arabic ? QStringLiteral("ar-light") : QStringLiteral("en-dark"), QStringLiteral("kit4-stock-breakdown-"))));
        ModalLayer::close(sheet);
        ASSERT_EVENTUALLY(!window.findChild<ProductStockBreakdownSheet *>());
    }
    // TearDown resets the language but neither the look nor the layout direction, so the case puts
    // these back itself.
    setIsDarkMode(false);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
