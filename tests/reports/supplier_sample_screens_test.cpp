// The supplier reports menu and its three sample screens, opened by their route names: zero cards,
// the sample chart and row, a search nothing reads, paging that keeps the one row, a filter whose
// buttons do nothing, and the discount screen's two tiles.

#include "report_kit/report_kit_fixture.h"

#include "bindings/registry.h"
#include "controllers/reports/reports_controller.h"
#include "core/helper/currency_helper.h"
#include "core/routers/route_table.h"
#include "core/widgets/custom_gird_view.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "core/widgets/search_with_scanner.h"
#include "views/reports/reports_routes.h"
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"
#include "views/reports/screens/supplier_reports/supplier_sample_report_screens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Opens screens through the route table, as the app's navigation names them, with a registry that
// belongs to the test. SetUp installs the registry and the routes before a test calls open, which
// builds a screen, places it and lets pending events run, so that a test sees it laid out.
class SupplierSampleScreensTest : public ReportKitTest {
protected:
    Registry registry;

    void SetUp() override
    {
        ReportKitTest::SetUp();
        // The controller is made by the factory when a screen first asks for it, so tests that
        // never need it do not build it.
        registry.lazy<ReportsController>([](Registry &) { return std::make_unique<ReportsController>(); });
        Registry::install(&registry);
        registerReportsRoutes();
        // Without a resolver there is no country to take a currency symbol from, which is why
        // plain amounts read "0.00".
        CurrencyHelper::setCountryResolver(nullptr);
    }
    // The screens close here while the registry still exists, since the fixture's members are
    // destroyed only after TearDown.
    void TearDown() override { closeScreens(); }
    template <typename S>
    S *open(const QString &route)
    {
        // The route decides which screen is built and S is only what the test expects. For another
        // type the cast gives null, which is reported with the route, so callers check the result
        // before using it.
        QWidget *built = _screenForRoute(route);
        auto *screen = qobject_cast<S *>(built);
        EXPECT_TRUE(screen) << route.toStdString();
        place(built);
        turns();
        return screen;
    }
    static int tableRows(const QWidget *screen)
    {
        // Counts the data rows in the table's model, so it does not depend on which rows are
        // scrolled into view.
        return screen->findChild<TableSection *>("lowerSectionTable")->table()->model()->dataRowCount();
    }
};

} // namespace

TEST_F(SupplierSampleScreensTest, TheMenuTilesOpenTheirScreensWithZeroCardsAChartAndASearch)
{
    struct Case {
        QString route;
        QString screen;
        QStringList cardValues;
    };
    // Without a currency symbol the amounts are "0.00" alone; the returns' value card keeps its "IL".
    const QList<Case> cases{{"/supplier_batch_reports_screen", "SupplierBatchReportsScreen", {"0 voucher", "0.00", "0.00", "0.00"}},
                            {"supplier_discount_reports_screen", "SupplierDiscountReportsScreen", {"0.00", "0.00", "0 invoices", "0.00"}},
                            {"supplier_return_reports_screen", "SupplierReturnReportsScreen",
                             {"0 supplier", "0 return process", "0.00 IL", "0"}}};
    QStringList menuRoutes;
    // The routes are taken from the menu's own entries, so each case must match a tile's route
    // exactly, including the leading slash that only the batch route has.
    for (const DepartmentEntity &e : SupplierReportDashboard::entries())
        menuRoutes << e.routeName;
    for (const Case &c : cases) {
        EXPECT_TRUE(menuRoutes.contains(c.route)) << c.route.toStdString();
        // Opened as the shared base class, which offers the cards and column titles; the object
        // name then tells which screen was built.
        auto *screen = open<PlaceholderReportScreen>(c.route);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->objectName(), c.screen);
        QStringList values;
        // A card without a value reads as an empty text, so it would differ from the expected zero
        // and not be skipped.
        for (const Report &r : screen->cards())
            values << r.value.value_or(QString());
        EXPECT_EQ(values, c.cardValues) << c.route.toStdString();
        EXPECT_EQ(screen->columnTitles(), PlaceholderReportScreen::placeholderColumns());
        EXPECT_TRUE(screen->findChild<QWidget *>("placeholderChart")) << c.route.toStdString();
        EXPECT_TRUE(screen->findChild<SearchHeader *>()) << c.route.toStdString();
        EXPECT_EQ(tableRows(screen), 1);
        // Removed before the next route opens, so that one screen is open at a time.
        delete screen;
    }
}

TEST_F(SupplierSampleScreensTest, SearchPagingAndTheFilterChangeNoFigure)
{
    auto *screen = open<SupplierBatchReportsScreen>("/supplier_batch_reports_screen");
    // A copy from before any input, compared again after paging and after the filter's buttons.
    const QList<Report> cards = screen->cards();
    ASSERT_TRUE(screen->findChild<MyTextField *>());
    QTest::keyClicks(screen->findChild<MyTextField *>(), "acme");
    turns();
    EXPECT_EQ(screen->searchController.get(), "acme");
    // The page size arrives as text and is kept as the number 100, while the table still has its
    // one row.
    screen->setPageSize("100");
    turns();
    EXPECT_EQ(screen->rowsPerPage(), 100);
    EXPECT_EQ(tableRows(screen), 1);
    EXPECT_EQ(screen->cards(), cards);
    // What was typed stays through the redraw.
    EXPECT_EQ(screen->findChild<MyTextField *>()->text(), "acme");

    screen->openFilterDialog();
    turns();
    QWidget *dialog = screen->supplierFilterDialog();
    ASSERT_TRUE(dialog);
    // Both buttons are looked up in the dialog fetched before the loop, so the dialog must survive
    // the click on "filterApply" for "filterReset" to be found.
    for (const char *button : {"filterApply", "filterReset"}) {
        auto *b = dialog->findChild<QPushButton *>(button);
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        turns();
        ASSERT_TRUE(screen->supplierFilterDialog());
        EXPECT_TRUE(screen->supplierFilterDialog()->isVisible());
    }
    EXPECT_EQ(screen->cards(), cards);
    EXPECT_EQ(screen->supplierOptions, QStringList{"Supplier 1"});
}

TEST_F(SupplierSampleScreensTest, TheDiscountTilesLeadToTheRouteTablesPageThatNamesThem)
{
    auto *screen = open<SupplierDiscountReportsScreen>("supplier_discount_reports_screen");
    ASSERT_TRUE(screen->findChild<CustomGirdView *>("supplierDiscountTiles"));
    QStringList routes;
    for (const DepartmentEntity &tile : SupplierDiscountReportsScreen::tiles()) {
        routes << tile.routeName;
        EXPECT_FALSE(tile.isNotReady);
        // These pages are never placed in a window, so the pointer owns each one and deletes it at
        // the end of its turn.
        std::unique_ptr<QWidget> page(_screenForRoute(tile.routeName));
        auto *unknown = qobject_cast<_UnknownRouteScreen *>(page.get());
        // The route table has no screen for these tiles and answers with its page for unknown
        // routes, whose text ends with the route asked for.
        ASSERT_TRUE(unknown);
        EXPECT_TRUE(unknown->text().endsWith(tile.routeName));
    }
    // Compared as a list, so the order of the two tiles is checked too.
    EXPECT_EQ(routes, (QStringList{"reports_invoice_disputes_screen", "reports_corporate_disputes_screen"}));
}
