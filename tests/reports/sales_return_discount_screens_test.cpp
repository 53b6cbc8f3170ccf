// The sales return and sales discount report screens: the three forms of their columns, their key
// figures, the filter dialog, the export and the export gate.

#include "report_kit/report_kit_fixture.h"
#include "support/held_pool.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/session/session_context.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/pos_compact_table.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/sales_reports/sales_return_discount_reports_screens.h"
#include "views/reports/widgets/charts/custom_labeled_bar_chart.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

namespace {

using Dates = std::optional<QDate>;
constexpr AppLanguage kEn = AppLanguage::English;

// Flattens a table row to its shown texts in column order. Other keys of a cell are ignored, so
// styling can change without touching the expectations.
QStringList values(const TableRow &row)
{
    QStringList out;
    for (const QVariantMap &cell : row)
        out << cell.value("value").toString();
    return out;
}

// The same flattening for a card, taken from its detail lines rather than from its key figures.
QStringList detailValues(const ReportCardData &card)
{
    QStringList out;
    for (const ReportTextMap &m : card.details)
        out << m.value("value");
    return out;
}

// One return with its optional parts switchable: named = false empties both names, dated = false
// leaves the date at its default. The reason is empty in either case, so "-" is expected for it in
// every form.
SalesReturnRowModel returnRow(bool named = true, bool dated = true)
{
    SalesReturnRowModel r;
    r.invoiceNumber = "R-1";
    r.itemName = "Panadol, Brufen";
    r.employeeName = named ? "Sara" : "";
    r.customerName = named ? "Ali" : "";
    if (dated)
        r.returnDate = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    r.returnQuantity = 3;
    r.returnValue = 12.5;
    r.returnReason = "";
    // A list of method tokens, shown as "Cash + Debit" once translated and joined.
    r.returnMethod = "cash,debt";
    r.returnStatement = "completed";
    return r;
}

SalesDiscountRowModel discountRow(bool named = true, bool dated = true)
{
    SalesDiscountRowModel r;
    r.invoiceNumber = "S-9";
    r.itemName = "Panadol";
    r.employeeName = named ? "Sara" : "";
    r.customerName = named ? "Ali" : "";
    if (dated)
        r.invoiceDate = QDateTime(QDate(2024, 3, 6), QTime(9, 0));
    r.invoiceValue = 80;
    r.paymentMethod = "bank";
    r.discountPercentage = 12.5;
    r.discountValue = 10;
    r.notes = "";
    return r;
}

} // namespace

// The forms differ mostly where a value is absent. An empty name stays blank in the table but
// becomes "-" on the card and in the export. An absent date shows a hint text in the table and "-"
// elsewhere.
TEST(SalesReturnDiscountColumns, TheThreeFormsOfEveryColumn)
{
    LanguageScope english{kEn};
    // The money texts come from the same helper the screen's amounts are held to, so a change of
    // currency format does not break the column checks.
    const QString m80 = CurrencyHelper::formatAmount(80.0);
    const QString m10 = CurrencyHelper::formatAmount(10.0);
    const QString m0 = CurrencyHelper::formatAmount(0.0);
    const auto &returns = SalesReturnReportsScreen::design();
    const auto &discounts = SalesDiscountReportsScreen::design();
    struct Case {
        const char *what;
        QStringList got;
        QStringList expected;
    };
    // Return values are plain numbers ("12.50"), whereas discount amounts carry the currency
    // format. The percent sign appears on the discount card alone; table and export keep the bare
    // "12.50". The placeholder rows come from passing no row at all, and there the return quantity
    // reads "0.00" instead of a whole number.
    const QList<Case> cases{
        {"return table", values(returns.tableRow(kEn, returnRow())),
         {"R-1", "Panadol, Brufen", "Sara", "Ali", "05/03/2024", "3", "12.50", "-", "Cash + Debit", "completed"}},
        {"return table, no names or date", values(returns.tableRow(kEn, returnRow(false, false))),
         {"R-1", "Panadol, Brufen", "", "", "day/month/year", "3", "12.50", "-", "Cash + Debit", "completed"}},
        {"return card, no names or date", detailValues(returns.card(kEn, returnRow(false, false))),
         {"R-1", "Panadol, Brufen", "-", "-", "-", "3", "12.50", "-", "Cash + Debit", "completed"}},
        {"return export, no names or date", returns.exportCells(kEn, returnRow(false, false)),
         {"R-1", "Panadol, Brufen", "-", "-", "-", "3", "12.50", "-", "Cash + Debit", "completed"}},
        {"return placeholder", values(SalesReturnReportsScreen::_buildRowData(kEn, std::nullopt)),
         {"-", "-", "-", "-", "day/month/year", "0.00", "0.00", "-", "-", "-"}},
        {"discount table", values(discounts.tableRow(kEn, discountRow())),
         {"S-9", "Panadol", "Sara", "Ali", "06/03/2024", m80, "Bank", "12.50", m10, "-"}},
        {"discount table, no names or date", values(discounts.tableRow(kEn, discountRow(false, false))),
         {"S-9", "Panadol", "", "", "Invoice Date", m80, "Bank", "12.50", m10, "-"}},
        {"discount card", detailValues(discounts.card(kEn, discountRow(false, false))),
         {"S-9", "Panadol", "-", "-", "-", m80, "Bank", "12.50%", m10, "-"}},
        {"discount export", discounts.exportCells(kEn, discountRow(false, false)),
         {"S-9", "Panadol", "-", "-", "-", m80, "Bank", "12.50", m10, "-"}},
        {"discount placeholder", values(SalesDiscountReportsScreen::_buildRowData(kEn, std::nullopt)),
         {"-", "-", "-", "-", "Invoice Date", m0, "-", "0.00", m0, "-"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // The cards' key figures and titles.
    const ReportCardData card = discounts.card(kEn, discountRow());
    EXPECT_EQ(card.title, "S-9");
    ASSERT_EQ(card.fields.size(), 4);
    // The key figure carries the percent sign just as the card's detail line does.
    EXPECT_EQ(card.fields.at(1).value("value"), "12.50%");
    // A return without an invoice number takes its item names as the card's title, so the card is
    // never left without a heading here.
    SalesReturnRowModel unnumbered = returnRow();
    unnumbered.invoiceNumber.clear();
    EXPECT_EQ(returns.card(kEn, unnumbered).title, "Panadol, Brufen");
    // Named but undated: the fourth key figure falls back to "-", not to the table's
    // "day/month/year" hint.
    EXPECT_EQ(returns.card(kEn, returnRow(true, false)).fields.at(3).value("value"), "-");
    // Headers and cells are matched by position: index 6 is where the return rows above hold
    // "12.50", and index 9 is the last discount column, the notes. Moving a column has to move
    // both.
    EXPECT_EQ(returns.headers(AppLanguage::Turkish).at(6), "İade Değeri");
    EXPECT_EQ(discounts.headers(AppLanguage::Arabic).at(9), "ملاحظات (إن وجدت)");
}

TEST(SalesReturnDiscountColumns, FiguresOfAnEmptyPeriod)
{
    // A figure without a value becomes an empty text, so it shows up as a mismatch in the
    // comparison instead of throwing.
    auto texts = [](const QList<Report> &items) {
        QStringList out;
        for (const Report &r : items)
            out << r.value.value_or("");
        return out;
    };
    const QString zero = CurrencyHelper::formatAmount(0.0);
    EXPECT_EQ(texts(SalesReturnReportsScreen::summaryItems(kEn, {})),
              (QStringList{zero, "0 Items", "0 Customers", "0 Invoices"}));
    SalesDiscountSummaryModel none;
    EXPECT_EQ(texts(SalesDiscountReportsScreen::summaryItems(kEn, none)), (QStringList{zero, "0.00%", zero, "-"}));
    // The default summary already gives "-" for the name. An emptied name has to give the same.
    none.topDiscountEmployeeName.clear();
    EXPECT_EQ(texts(SalesDiscountReportsScreen::summaryItems(kEn, none)).at(3), "-");
    SalesReturnSummaryModel some;
    // The count is a fractional number, shown rounded to a whole one: 2.6 reads "3 Items".
    some.returnedItemsCount = 2.6;
    EXPECT_EQ(texts(SalesReturnReportsScreen::summaryItems(kEn, some)).at(1), "3 Items");
}

// Runs the real screens and controllers against canned reports. The fetch and export hooks record
// their arguments and answer from the fields below, so a test sets those fields before the step
// that reads them and then checks what was recorded.
class SalesReturnDiscountScreenTest : public ReportKitTest {
protected:
    struct Fetch {
        Dates from;
        Dates to;
        std::optional<QStringList> tokens;
    };
    Registry registry;
    QList<Fetch> returnFetches;
    QList<Fetch> discountFetches;
    // Copied at each fetch, so a change made after a screen has loaded does not reach it until the
    // next load.
    SalesReturnReportDataModel returns;
    SalesDiscountReportDataModel discounts;
    // The first text joins kind, file base name and title with "|", as in
    // "pdf|sales_return_report|Sales Return Reports".
    QList<std::pair<QString, QStringList>> exports; // kind and headers
    // Runs parallel to exports: entry i holds the rows handed over with the headers of entry i.
    QList<QList<QStringList>> exportedRows;
    ExportResult nextResult{true, false, std::nullopt};

    // The order matters: the controllers and the exporter must be in place before a test opens a
    // screen. The manager role set here is what lets the export menu show; a test of the gate
    // publishes another role first.
    void SetUp() override
    {
        ReportKitTest::SetUp();
        publishRole("manager", {});
        // One full row and one without names or date. openReturns waits for exactly these two.
        returns.rows = {returnRow(), returnRow(false, false)};
        discounts.rows = {discountRow()};
        registry.lazy<SalesReturnReportController>([this](Registry &) {
            auto c = std::make_unique<SalesReturnReportController>();
            // Viewing is always granted, so tests that change the role affect the export right and
            // not the loading.
            c->canView = [] { return true; };
            c->fetchReport = [this](Dates from, Dates to, std::optional<QStringList> tokens) {
                returnFetches.append({from, to, tokens});
                // The report is passed as a parameter and not captured: a coroutine keeps its
                // parameters in its own frame, while the captures of this temporary lambda would
                // be gone once the statement ends.
                return [](SalesReturnReportDataModel d) -> QCoro::Task<SalesReturnReportDataModel> { co_return d; }(returns);
            };
            return c;
        });
        registry.lazy<SalesDiscountReportController>([this](Registry &) {
            auto c = std::make_unique<SalesDiscountReportController>();
            c->canView = [] { return true; };
            c->fetchReport = [this](Dates from, Dates to, std::optional<QStringList> tokens) {
                discountFetches.append({from, to, tokens});
                return [](SalesDiscountReportDataModel d) -> QCoro::Task<SalesDiscountReportDataModel> { co_return d; }(discounts);
            };
            return c;
        });
        // Installed by address, and the factories hold this fixture, so the screens have to be
        // closed before the fixture goes away. TearDown does that.
        Registry::install(&registry);
        // Replaces the step that would write or print a file. The hook outlives a single test and
        // captures this fixture, which is why TearDown resets it.
        SalesPeriodReportParts::exporterForTests() = [this](QString kind, QString base, QStringList headers, QList<QStringList> rows,
                                                            QString title) -> QCoro::Task<ExportResult> {
            exports.append({kind + "|" + base + "|" + title, headers});
            exportedRows.append(rows);
            return [](ExportResult r) -> QCoro::Task<ExportResult> { co_return r; }(nextResult);
        };
    }
    void TearDown() override
    {
        SalesPeriodReportParts::exporterForTests() = nullptr;
        closeScreens();
    }
    SalesReturnReportsScreen *openReturns()
    {
        auto *screen = place(new SalesReturnReportsScreen);
        // ASSERT macros return without a value, which a function returning a pointer does not
        // allow, so they sit in a lambda of their own. A failed wait ends the lambda only; the
        // screen is returned all the same.
        [&] {
            // Expects the first fetch and two rows, so this helper suits one call per test with
            // the default number of returns.
            ASSERT_EVENTUALLY(returnFetches.size() == 1 && !screen->controller()->isLoading.get() &&
                              table("salesReturnsTable") && table("salesReturnsTable")->dataRowCount() == 2);
        }();
        return screen;
    }
    // Null until the section exists, which lets the waiting conditions test for it before asking
    // for its rows.
    CompactTableModel *table(const QString &name) const
    {
        auto *t = find<TableSection>(name);
        return t ? t->table()->model() : nullptr;
    }
    ModalLayer *layer() const { return ModalLayer::topmost(&window); }
    CustomFilterDatePickerWidget *dialog() const { return find<CustomFilterDatePickerWidget>("salesReportFilterDialog"); }
};

// Seven returned packs top the quantities (a top of 8.4): ticks at whole counts, two apart, never a
// "1" or a "3" standing at 1.68 or 3.36; the rate chart writes each employee's share of the 200
// returned in percent; both axes name their unit.
TEST_F(SalesReturnDiscountScreenTest, TheQuantityAxisCountsWholeAndTheRateAxisShowsPercent)
{
    // The total has to be set along with the employees' values, since it is the divisor of the
    // shares: 150 / 200 = 75 % and 50 / 200 = 25 %.
    returns.summary.totalReturnValue = 200;
    returns.mostReturnedItems = {{"Panadol", 7}, {"Cetirizine", 3}};
    returns.employeeReturns = {{"Omar", 150}, {"Sara", 50}};
    openReturns();
    auto *quantity = find<CustomLabeledBarChart>("salesReturnsMostReturnedChart");
    auto *rate = find<CustomLabeledBarChart>("salesReturnsEmployeeChart");
    ASSERT_TRUE(quantity && rate);
    // The labels are not there as soon as the chart exists, so both charts are waited for before
    // their texts are read.
    ASSERT_EVENTUALLY(!quantity->chart()->valueLabels().isEmpty() && !rate->chart()->valueLabels().isEmpty());
    const auto texts = [](CustomLabeledBarChart *c) {
        QStringList out;
        for (const CustomBarChart::ValueLabel &l : c->chart()->valueLabels())
            out << l.text;
        return out;
    };
    EXPECT_EQ(texts(quantity), (QStringList{"0", "2", "4", "6", "8"}));
    // The axis tops out at 75 * 1.2 = 90, the same headroom that takes 7 to 8.4, and is cut into
    // five steps of 18.
    EXPECT_EQ(texts(rate), (QStringList{"0%", "18%", "36%", "54%", "72%", "90%"}));
    EXPECT_EQ(rate->chart()->args().pages.first().first().bars.first().value, 75); // Omar: 150 of 200
    const auto title = [](CustomLabeledBarChart *c) {
        auto *l = c->findChild<QLabel *>("chartValueTitle");
        return l && l->isVisible() ? l->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(title(quantity), "Returned Quantity");
    EXPECT_EQ(title(rate), "Share of Return Value %");
}

TEST_F(SalesReturnDiscountScreenTest, ShowFiguresChartsAndTheirTablesWithThePlaceholderRow)
{
    openReturns();
    EXPECT_TRUE(find<QWidget>("salesReportFigures"));
    EXPECT_TRUE(find<QWidget>("salesReturnsMostReturnedChart"));
    EXPECT_TRUE(find<QWidget>("salesReturnsEmployeeChart"));
    auto *section = find<CustomReportMovementLowerSection>("salesReturnsTableSection");
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->header()->exportMenu());

    // A screen of the discounts without discounted sales shows the placeholder row.
    discounts.rows.clear();
    // Opened after its rows were cleared, because the fetch copies the report when the screen
    // loads.
    auto *other = place(new SalesDiscountReportsScreen);
    ASSERT_EVENTUALLY(discountFetches.size() == 1 && !other->controller()->isLoading.get() && table("salesDiscountsTable"));
    EXPECT_TRUE(find<QWidget>("salesDiscountsEmployeeChart"));
    // The single data row is the placeholder, not a sale. Code that counts rows cannot take 1 to
    // mean one discount.
    EXPECT_EQ(table("salesDiscountsTable")->dataRowCount(), 1);
    CompactTableModel *placeholder = table("salesDiscountsTable");
    EXPECT_EQ(CompactTableModel::cellValueFor(placeholder->rowData(placeholder->totalRows() - 1), "Invoice Date"), "Invoice Date");

    // Narrow windows list cards; a registered controller is taken again without a new load.
    showAt(700, 900);
    auto *narrow = place(new SalesReturnReportsScreen);
    ASSERT_EVENTUALLY(find<ReportCardList>("salesReturnsTableCards"));
    // Still the one load of the first screen: the second screen finds the controller already made
    // and shows its data.
    EXPECT_EQ(returnFetches.size(), 1);
    EXPECT_EQ(narrow->controller(), &registry.controller<SalesReturnReportController>());
}

TEST_F(SalesReturnDiscountScreenTest, TheFilterAppliesParsedDatesAndMethodsResetsAndForgetsWhatWasNotApplied)
{
    // The fetch count is the thread through this test: 1 after opening, 2 and 3 after the two
    // applies, 4 after the direct filter, unchanged by the barrier, 5 after the reset.
    auto *screen = openReturns();
    // The dialog's task ends when the dialog closes, so it is started without waiting. Blocking on
    // it here would leave no one to press the buttons.
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(dialog());
    screen->fromDateController.set("01/03/2024");
    screen->toDateController.set("");
    auto *cash = dialog()->findChild<QWidget *>("methodChip_cash");
    ASSERT_TRUE(cash);
    QTest::mouseClick(cash, Qt::LeftButton);
    // Lets the click take effect before Apply reads the chosen methods.
    turns();
    auto *apply = dialog()->findChild<QPushButton *>("reportFilterApply");
    ASSERT_TRUE(apply);
    apply->click();
    // Waits for the dialog to be gone as well as for the load; otherwise the next dialog() could
    // still find the old one.
    ASSERT_EVENTUALLY(returnFetches.size() == 2 && !dialog());
    // The day comes first: 01/03/2024 is 1 March, not 3 January.
    EXPECT_EQ(returnFetches.last().from, QDate(2024, 3, 1));
    // An emptied field is an open bound, not an error.
    EXPECT_EQ(returnFetches.last().to, std::nullopt);
    EXPECT_EQ(returnFetches.last().tokens, QStringList{"cash"});

    // A date not written day/month/year is no bound.
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(dialog());
    EXPECT_EQ(screen->fromDateController.get(), "01/03/2024");
    screen->fromDateController.set("2024-03-01");
    dialog()->findChild<QPushButton *>("reportFilterApply")->click();
    ASSERT_EVENTUALLY(returnFetches.size() == 3 && !dialog());
    // The rejected text drops the earlier bound of 1 March too, while the chosen method stays in
    // force.
    EXPECT_EQ(returnFetches.last().from, std::nullopt);
    EXPECT_EQ(returnFetches.last().tokens, QStringList{"cash"});

    // Closing by the barrier applies nothing; the next opening fills the fields from the controller.
    screen->controller()->applyDateFilter(QDate(2024, 2, 1), QDate(2024, 2, 29), {"bank"});
    ASSERT_EVENTUALLY(returnFetches.size() == 4);
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(dialog());
    screen->fromDateController.set("09/09/2024");
    // Closes the layer from outside, past both of the dialog's buttons.
    layer()->finish();
    ASSERT_EVENTUALLY(!dialog());
    EXPECT_EQ(returnFetches.size(), 4);
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(dialog());
    // The applied 1 February is back in day/month/year form, and the typed 09/09/2024 is gone.
    EXPECT_EQ(screen->fromDateController.get(), "01/02/2024");
    EXPECT_EQ(screen->toDateController.get(), "29/02/2024");

    // Reset clears the fields and the methods and loads all time.
    dialog()->findChild<QPushButton *>("reportFilterReset")->click();
    ASSERT_EVENTUALLY(returnFetches.size() == 5 && !dialog());
    EXPECT_EQ(returnFetches.last().from, std::nullopt);
    EXPECT_EQ(returnFetches.last().to, std::nullopt);
    // Cleared methods reach the fetch as no filter at all, not as an empty list.
    EXPECT_EQ(returnFetches.last().tokens, std::nullopt);
    EXPECT_TRUE(screen->fromDateController.get().isEmpty());
    EXPECT_TRUE(screen->controller()->selectedPaymentMethods.get().isEmpty());
}

TEST_F(SalesReturnDiscountScreenTest, ExportsTheChosenColumnsInTableOrderAndReportsFailures)
{
    auto *screen = openReturns();
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_EQ(exports.at(0).first, "pdf|sales_return_report|Sales Return Reports");
    // With no column chosen, the export holds all ten.
    EXPECT_EQ(exports.at(0).second.size(), 10);
    // The second return has no employee. The export writes "-" where the table leaves the cell
    // blank, so its cells are not simply copied from the table.
    EXPECT_EQ(exportedRows.at(0).at(1).at(2), "-");

    // Chosen in reverse of the table's order on purpose: headers and cells must both come out as
    // Item Name, then Return Value.
    screen->setSelectedColumns({"Return Value", "Item Name"});
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 2);
    EXPECT_EQ(exports.at(1).second, (QStringList{"Item Name", "Return Value"}));
    EXPECT_EQ(exportedRows.at(1).at(0), (QStringList{"Panadol, Brufen", "12.50"}));
    // The table shows the chosen columns only.
    EXPECT_EQ(table("salesReturnsTable")->visibleLabels(), (QStringList{"Item Name", "Return Value"}));

    // An unsuccessful result without an error text. The screen has to supply the reason itself in
    // the message below.
    nextResult = ExportResult{false, false, std::nullopt};
    QCoro::connect(screen->_handleExport("print"), screen, [] {});
    // The hook records the call before it answers, so a failing export is counted as well.
    ASSERT_EVENTUALLY(exports.size() == 3);
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::danger, "Export failed: no viewer available", std::nullopt));
}

TEST_F(SalesReturnDiscountScreenTest, TheExportMenuFollowsTheActingOperator)
{
    // Takes back the manager role of SetUp before the screen is built, so the menu is absent from
    // the start.
    publishRole("employee", {});
    auto *screen = openReturns();
    auto *section = find<CustomReportMovementLowerSection>("salesReturnsTableSection");
    ASSERT_TRUE(section);
    EXPECT_FALSE(section->header()->exportMenu());
    // The gate covers the export alone: column choice and filter stay available.
    EXPECT_FALSE(section->header()->args().columns.isEmpty());
    EXPECT_TRUE(section->header()->args().showFilter);
    // No export runs without the right, even when started.
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    // Gives a wrongly started export the chance to reach the hook, without which the empty list
    // would prove little.
    turns();
    EXPECT_TRUE(exports.isEmpty());

    // Publishing the right is followed by a change of the acting operator, and the open screen has
    // to pick up both without being reopened.
    publishRole("employee", {"item_reports_export"});
    TerminalOperator other;
    other.terminalUserId = "terminal";
    other.organizationId = "org-1";
    other.employeeId = "emp-2";
    other.userId = "u2";
    TerminalOperatorState::active().set(other);
    ASSERT_EVENTUALLY(screen->canExport());
    // Looked up again rather than read through the earlier pointer, since the section may have
    // been rebuilt when the right changed.
    auto *after = find<CustomReportMovementLowerSection>("salesReturnsTableSection");
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->header()->exportMenu());
}

TEST_F(SalesReturnDiscountScreenTest, ThePdfHoldsEveryRowInTheListsOrderAndAClosedScreenExportsNothing)
{
    // More rows than a page of the table draws, some without names or a date.
    returns.rows.clear();
    // Every third return has no names and every fourth no date, so the 250 rows mix the four
    // combinations. Number and value follow i, which makes a swapped or dropped row visible.
    for (int i = 0; i < 250; ++i) {
        SalesReturnRowModel r = returnRow(i % 3 != 0, i % 4 != 0);
        r.invoiceNumber = QStringLiteral("R-%1").arg(i);
        r.returnValue = i + 0.25;
        returns.rows << r;
    }
    // Not opened through openReturns, which waits for two rows.
    auto *screen = place(new SalesReturnReportsScreen);
    ASSERT_EVENTUALLY(table("salesReturnsTable") && table("salesReturnsTable")->dataRowCount() == 250);
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    // A reference into the recorded list, so nothing may be appended while it is in use.
    const QList<QStringList> &pdf = exportedRows.at(0);
    ASSERT_EQ(pdf.size(), 250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(pdf.at(i), SalesReturnReportsScreen::design().exportCells(kEn, returns.rows.at(i))) << i;
    EXPECT_EQ(pdf.at(7).at(0), "R-7");
    // Row 8 is one of the undated ones (8 % 4 = 0), hence "-" in the date column.
    EXPECT_EQ(pdf.at(8).at(4), "-");
    EXPECT_EQ(pdf.at(9).at(6), "9.25");

    // A screen closed while its cells are made (the worker held until then) hands nothing to the exporter.
    {
        // The pool is released when this block ends, after the screen has been deleted, so the
        // export resumes with its screen already gone.
        HeldPool held;
        // Tied to the window and not to the screen, because the context object has to outlive the
        // deletion below.
        QCoro::connect(screen->_handleExport("pdf"), &window, [] {});
        delete screen;
    }
    turns();
    // Still the export from the first half of the test.
    EXPECT_EQ(exports.size(), 1);
}
