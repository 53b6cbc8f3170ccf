/*
 * Checks the cashier's cart from the profit arithmetic up to the painted cards. Plain tests call
 * static helpers with values or build a single card or section. The PosCartTest cases open the
 * whole screen, add lines through the state's own methods or through simulated keys and clicks,
 * and compare cart rows, snack messages and widgets. PosScanTest adds a table of prepared scan
 * answers to that fixture. The data sources behind the screen are shared static state, replaced in
 * SetUp and reset in TearDown.
 */
#include "pos_fixture.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/custom_crud_btn.h"
#include "support/app_fonts.h"
#include "support/language_scope.h"
#include "models/pos/pos_invoice_math.h"
#include "views/pos/widgets/invoice_status_section.h"
#include "views/pos/widgets/pos_invoice_section.h"
#include "views/pos/widgets/pos_item_details_sheet.h"
#include "support/ink_columns.h"

#include <QPushButton>
#include <QValidator>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

using C = PosCartRow::Column;

// The revenue is for the whole line and the cost for one unit: pl(20, 6, 2) is a line sold for 20
// whose goods cost 6 * 2 = 12.
PosProfitLine pl(double revenue, double unitCost, double quantity, const QString &name = {})
{
    return PosProfitLine{revenue, unitCost, quantity, name};
}

TEST(PosInvoiceProfit, ProfitMarginAndTheirText)
{
    English en;
    struct Case {
        const char *what;
        bool isReturn;
        QList<PosProfitLine> lines;
        double discount;
        QString text;
        quint32 colour;
    };
    // The margin is taken on cost, not on revenue: 20 - 12 = 8, and 8 / 12 is 66.67%. In the third
    // case the uncosted line B adds no profit, yet the whole discount of 40 counts against A: 8 -
    // 40 = -32, and -32 / 12 is -266.67%. In the fourth the discount of 100 is cut to the sum of
    // 50, so 40 - 50 = -10. A loss shows its minus on the percent, while the amount is printed
    // without a sign.
    const QList<Case> cases = {
        {"one costed line", false, {pl(20, 6, 2)}, 0, "Total Profit: +66.67% | 8.00", 0xFF07BD74},
        {"with a discount", false, {pl(20, 6, 2)}, 5, "Total Profit: +25.00% | 3.00", 0xFF07BD74},
        {"discount kept under the sum", false, {pl(20, 6, 2, "A"), pl(30, 0, 1, "B")}, 40, "Total Profit: -266.67% | 32.00 *",
         0xFFF75555},
        {"discount clamped to the sum", false, {pl(50, 10, 1)}, 100, "Total Profit: -100.00% | 10.00", 0xFFF75555},
        {"no cost at all", false, {pl(20, 0, 2, "A")}, 0, "Total Profit: —", 0xFFD97706},
        {"cost of quantity 0", false, {pl(20, 6, 0)}, 0, "Total Profit: —", 0xFFD97706},
        {"about zero", false, {pl(1.0005, 1, 1)}, 0, "Total Profit: 0.05% | 0.00", 0xFFD97706},
        {"a return", true, {pl(20, 6, 2)}, 0, "Total Profit: -66.67% | 8.00", 0xFFF75555},
    };
    for (const Case &c : cases) {
        const PosInvoiceProfit profit = PosInvoiceMath::invoiceProfit(c.isReturn, c.lines, c.discount);
        EXPECT_EQ(POSInvoiceSection::profitDisplayText(profit), c.text) << c.what;
        EXPECT_EQ(POSInvoiceSection::profitColors(profit).first, QColor::fromRgba(c.colour)) << c.what;
        // Profit and margin are present or absent together, so code that has found one can rely on
        // the other.
        EXPECT_EQ(profit.profit.has_value(), profit.marginPercent.has_value()) << c.what;
    }
    // The percent sign where each language writes it.
    const PosInvoiceProfit costed = PosInvoiceMath::invoiceProfit(false, {pl(20, 6, 2)}, 0);
    const QList<std::pair<AppLanguage, QString>> languages{
        {AppLanguage::English, "Total Profit: +66.67% | 8.00"},
        {AppLanguage::Turkish, "Toplam Kar: +%66.67 | 8.00"},
        {AppLanguage::Arabic, QString::fromUtf8("الربح الكلي: +66.67% | 8.00")},
    };
    for (const auto &[language, text] : languages) {
        LanguageScope scope(language);
        EXPECT_EQ(POSInvoiceSection::profitDisplayText(costed), text);
    }
    // The name is trimmed on its way into the list: " B " is reported as "B".
    const PosInvoiceProfit mixed = PosInvoiceMath::invoiceProfit(false, {pl(20, 6, 2, "A"), pl(30, 0, 1, " B ")}, 40);
    EXPECT_EQ(mixed.missingCostNames, QStringList{"B"});
    EXPECT_EQ(POSInvoiceSection::_missingCostTooltip(mixed),
              "1 items have no cost worked out yet — their profit is outside the total\nB");
    // A quantity of 0 gives the same dash as a missing cost, but the line has a cost and must not
    // be counted among those without one.
    const PosInvoiceProfit zero = PosInvoiceMath::invoiceProfit(false, {pl(20, 6, 0)}, 0);
    EXPECT_EQ(zero.missingCostCount, 0);

    // Five lines without a cost, two nameless: three names and the rest counted.
    const PosInvoiceProfit five =
        PosInvoiceMath::invoiceProfit(false, {pl(1, 0, 1, "A"), pl(1, 0, 1), pl(1, 0, 1, "B"), pl(1, 0, 1, "  "), pl(1, 0, 1, "C")}, 0);
    // The two blank names count among the 5 but are not listed, so the remainder is 5 - 3 = 2. The
    // names are joined with the Arabic comma under English too.
    EXPECT_EQ(POSInvoiceSection::_missingCostTooltip(five),
              QString::fromUtf8("5 items have no cost worked out yet — their profit is outside the total\nA، B، C … and 2 more"));
}

TEST(PosInvoiceProfit, CartRowsBecomeProfitLines)
{
    struct Case {
        CartRow row;
        double revenue, cost, quantity;
    };
    // The average cost comes first, and an empty one gives way to the plain cost price. An Amount
    // of 0 falls back to price times quantity, 10 * 2 = 20. Text that is no number, such as "x" or
    // a missing cell, counts as 0.
    const QList<Case> cases = {
        {{{"Amount", "20"}, {"Actual Total", "2"}, {"__avg_cost_price__", "6"}}, 20, 6, 2},
        {{{"Amount", "20"}, {"Actual Total", "2"}, {"__avg_cost_price__", ""}, {"__cost_price__", "6"}}, 20, 6, 2},
        {{{"Amount", "0"}, {"Price", "10"}, {"Actual Total", "2"}, {"__avg_cost_price__", "abc"}, {"__cost_price__", "0"}}, 20, 0, 2},
        {{{"Amount", "x"}}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const PosProfitLine line = PosInvoiceItemCard::profitLine(c.row);
        EXPECT_DOUBLE_EQ(line.revenue, c.revenue);
        EXPECT_DOUBLE_EQ(line.unitCost, c.cost);
        EXPECT_DOUBLE_EQ(line.quantity, c.quantity);
    }
    const CartRow costed{{"Amount", "20"}, {"Actual Total", "2"}, {"__avg_cost_price__", "6"}};
    EXPECT_EQ(PosInvoiceItemCard::profitText(PosInvoiceItemCard::shownProfit(costed, false)), "8.00");
    // The same line on a return turns its 20 - 12 = 8 into -8.00. Here the minus stands on the
    // amount, unlike in the invoice's total profit text.
    EXPECT_EQ(PosInvoiceItemCard::profitText(PosInvoiceItemCard::shownProfit(costed, true)), "-8.00");
    EXPECT_EQ(PosInvoiceItemCard::profitColor(-8.0), QColor::fromRgba(0xFFF75555));
    EXPECT_EQ(PosInvoiceItemCard::profitText(std::nullopt), "—");
    EXPECT_EQ(PosInvoiceItemCard::profitColor(std::nullopt), QColor::fromRgba(0xFFD97706));
    // A blank average cost shows as two hyphens, a number gets two decimals, and other text is
    // shown as it stands.
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", "--"}}), "--");
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", " "}}), "--");
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", "abc"}}), "abc");
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", "6"}}), "6.00");
    // A row without an item gets serial 0 and uses up no number, so "b" in the third row is serial
    // 2. The last item index below is a position in the cart instead: trailing empty rows are
    // skipped, and -1 means that no row has an item.
    EXPECT_EQ(POSInvoiceSection::_serials({{{"Item", "a"}}, {}, {{"Item", "b"}}}), (QList<int>{1, 0, 2}));
    EXPECT_EQ(POSInvoiceSection::_lastItemIndex({{{"Item", "a"}}, {}, {{"Item", "b"}}, {}}), 2);
    EXPECT_EQ(POSInvoiceSection::_lastItemIndex({{}}), -1);
}

TEST(PosTotalsSection, FormatAmountAndTheListWithoutItsLastFigure)
{
    EXPECT_EQ(BuildRow::_formatAmount(1234.5, ""), "1234.50");
    EXPECT_EQ(BuildRow::_formatAmount(1234.5, "   "), "1234.50");
    // The currency is trimmed and set after one space; a currency of blanks leaves no space behind
    // the number. Amounts are rounded to cents and written without thousands separators.
    EXPECT_EQ(BuildRow::_formatAmount(1234.5, " TL "), "1234.50 TL");
    EXPECT_EQ(BuildRow::_formatAmount(-3, ""), "-3.00");
    EXPECT_EQ(BuildRow::_formatAmount(1234567.891, ""), "1234567.89");

    English en;
    InvoiceStatusSection section({});
    // 100 less the discount of 10 is 90, and 15% tax on 90 is 13.50, which gives 103.50. The last
    // figure of the list goes to the grand total and the ones before it become the rows, so a list
    // with a single figure leaves no rows.
    section.setTotals(PosInvoiceMath::totalsList(PosInvoiceMath::totals(100, 10, 15)), "");
    QStringList labels;
    for (BuildRow *row : section.list()->rows())
        labels << row->labelText();
    EXPECT_EQ(labels, QStringList({"Total Amount", "Discount", "Total", "Tax"}));
    EXPECT_EQ(section.grandTotal()->labelText(), "Total after tax");
    EXPECT_EQ(section.grandTotal()->amountText(), "103.50");
    section.setTotals({Quantities{"Only", 1}}, "");
    EXPECT_TRUE(section.list()->rows().isEmpty());
}

class PosCartTest : public PosScreenTest {
protected:
    void SetUp() override
    {
        PosScreenTest::SetUp();
        // The stubs go in after the base SetUp and before a test calls openPos, so the screen
        // meets them from its first request on.
        stubEntrySources();
    }
    void TearDown() override
    {
        PosScreenTest::TearDown();
        // The sources are static and outlive the screen: a stub left here would answer in the
        // tests that follow.
        PointOfSalesScreenState::resetSources();
    }
    // With the default of 10 strips a box, 3 strips are 0.3 of a box. Passing 0 gives a product
    // whose strips cannot be converted into boxes.
    static OrganizationProductModel product(const QString &name, double qty, const QString &id, qint64 strips = 10, qint64 pills = 0)
    {
        OrganizationProductModel p;
        p.name = name;
        p.quantity = qty;
        p.id = id;
        p.productId = "prod-" + id;
        p.productStripsCount = strips;
        p.productPillsCount = pills;
        p.sellPrice = 10;
        return p;
    }
    PointOfSalesScreenState &st() { return screen->state(); }
    // Chooses the product, types the quantities and price as the cashier would, and adds the line.
    void addLine(const OrganizationProductModel &p, const QString &boxes, const QString &price, const QString &strips = {})
    {
        // The order matters: choosing the product fills the entry fields, so the typed figures
        // must come after it or they would be overwritten. The totals are then worked out by hand,
        // because writing to the entry members directly does not trigger that.
        st()._fillFieldsFromProduct(p, false);
        st().entry.boxes = boxes;
        st().entry.strips = strips;
        st().entry.unitPrice = price;
        st()._calculateTotals();
        awaitTask(st()._addItemToInvoice());
    }
    // The row must exist, since at() does not check the index in a release build; tests assert the
    // cart's size before they read a cell.
    QString cell(int row, C column) { return PosCartRow::text(st().cart.at(row), column); }
    // A recorded snack holds its title at index 1 and an optional message at index 2.
    static QString titleOf(const QVariantList &snack) { return snack.at(1).toString(); }
};

TEST_F(PosCartTest, ALineWithALongNameKeepsEveryCardWithinTheCartColumn)
{
    openPos();
    addLine(product("Panadol", 50, "op-1"), "1", "5");
    addLine(product("Paracetamol 500 mg film-coated tablets in a box of twenty-four, for adults and children over twelve", 50,
                    "op-2"),
            "1", "5");
    QCoreApplication::processEvents();
    // The widths are held against the parent, because a card that is too wide could stretch the
    // column with it and a comparison with the column would then still pass.
    const QWidget *room = child("pos_cart_column")->parentWidget(); // the cart's scrolled view
    const QList<PosInvoiceItemCard *> cards = child<POSInvoiceSection>("pos_invoice_section")->cards();
    ASSERT_EQ(cards.size(), 2);
    for (const PosInvoiceItemCard *card : cards)
        EXPECT_LE(card->width(), room->width());
    EXPECT_EQ(cards[0]->width(), cards[1]->width());
}

// A card whose name wraps over several lines stands above the invoice's totals, never over them.
TEST_F(PosCartTest, ACardWithAWrappedNameStandsAboveTheTotals)
{
    // The size is set before the screen opens, so that the layout starts out narrow enough for the
    // name to wrap.
    window.resize(1200, 720);
    LanguageScope arabic(AppLanguage::Arabic);
    openPos();
    addLine(product("Acetylsalicylic acid 20 mg Syrup", 50, "op-1"), "1", "200");
    QCoreApplication::processEvents();
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    ASSERT_EQ(section->cards().size(), 1);
    const PosInvoiceItemCard *card = section->cards().first();
    const QWidget *totals = section->totals();
    // Both edges are mapped into the section so that they can be compared, and the check is
    // repeated because wrapped text can take several layout passes to settle.
    ASSERT_TRUE(eventually([&] {
        return card->mapTo(section, QPoint(0, card->height())).y() <= totals->mapTo(section, QPoint(0, 0)).y();
    })) << "card bottom " << card->mapTo(section, QPoint(0, card->height())).y() << " totals top "
        << totals->mapTo(section, QPoint(0, 0)).y();
}

TEST_F(PosCartTest, AddingMergesReplacesOrAppends)
{
    English en;
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    const OrganizationProductModel panadol = product("Panadol", 50, "op-1");
    addLine(panadol, "1", "10");
    addLine(panadol, "1", "12");
    ASSERT_EQ(st().cart.size(), 1);
    // The merged line adds the quantities and the amounts but takes over the newer price: 1 + 1 =
    // 2 boxes at 12.00 with an amount of 10 + 12 = 22.00, not 2 * 12 = 24.00.
    EXPECT_EQ(cell(0, C::boxes), "2");
    EXPECT_EQ(cell(0, C::price), "12.00");
    EXPECT_EQ(cell(0, C::amount), "22.00");
    EXPECT_EQ(titleOf(requested.last()), "This item already exists. Existing item selected.");
    EXPECT_EQ(st().entry.item, ""); // the fields are emptied
    EXPECT_TRUE(st().cartHasLines);

    // 2 boxes and 1.5 more make 3.50. The 3 strips keep their own cell and count as 3 / 10 of a
    // box, so the actual total is 3.8.
    addLine(panadol, "1.5", "10", "3");
    EXPECT_EQ(cell(0, C::boxes), "3.50");
    EXPECT_EQ(cell(0, C::strips), "3");
    EXPECT_EQ(cell(0, C::actualTotal), "3.8");

    // A line loaded for editing replaces itself, even when its product sits in another row.
    const OrganizationProductModel brufen = product("Brufen", 50, "op-2");
    addLine(brufen, "1", "5");
    ASSERT_EQ(st().cart.size(), 2);
    // Row 1 holds Brufen, but the fields are loaded with Panadol, which row 0 holds as well.
    // Adding must then overwrite row 1: merging into row 0 would change a line the cashier had not
    // opened.
    awaitTask(st()._editItemInInvoice(1, panadol));
    EXPECT_EQ(st().editIndex, 1);
    EXPECT_EQ(st().entry.boxes, "1"); // the row's values are written back over the product's
    EXPECT_EQ(st().entry.unitPrice, "5.00");
    st().entry.boxes = "4";
    st()._calculateTotals();
    awaitTask(st()._addItemToInvoice());
    ASSERT_EQ(st().cart.size(), 2);
    EXPECT_EQ(cell(1, C::item), "Panadol");
    EXPECT_EQ(cell(1, C::boxes), "4");
    EXPECT_FALSE(st().editIndex.has_value());
    // The stored draft has the cart.
    const std::optional<PosDraftData> draft = storedDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->tabs.at(0).invoiceItems.size(), 2);
}

// A sale line of ten times the product's usual quantity or more (the middle one of its five newest
// sale lines, returns and deleted sales left out) joins the cart only once the cashier says so, asked in
// the active language; declined, the typed figure stays. A usual quantity, less than usual, or a
// product never sold asks nothing.
TEST_F(PosCartTest, AQuantityTenTimesTheProductsUsualOneAsksBeforeTheLineIsAdded)
{
    // Newest first: 1, 2, 2, 3, 3 (usual 2), then four older lines of 40 that would make it 3.
    const QList<std::pair<QString, double>> sold = {{"2026-03-04", 1}, {"2026-03-03", 2}, {"2026-03-02", 2}, {"2026-03-01", 3},
                                                    {"2026-02-28", 3}, {"2026-01-04", 40}, {"2026-01-03", 40},
                                                    {"2026-01-02", 40}, {"2026-01-01", 40}};
    for (int i = 0; i < sold.size(); ++i) {
        const QString order = QStringLiteral("s%1").arg(i), at = sold[i].first + QStringLiteral("T10:00:00");
        exec("INSERT INTO orders (id, organization_id, type, status, total, created_at) VALUES (?, ?, 'purchase', 'completed', 1, ?)",
             {order, kOrg, at});
        exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, created_at) "
             "VALUES (?, ?, ?, 'op-1', ?, ?)",
             {order + "-l", order, kOrg, sold[i].second, at});
    }
    exec("INSERT INTO orders (id, organization_id, type, status, total, created_at, deleted_at) VALUES "
         "('r', ?, 'return', 'completed', 1, '2026-03-05T09:00:00', NULL), "
         "('x', ?, 'purchase', 'completed', 1, '2026-03-05T09:30:00', '2026-03-05T09:40:00')",
         {kOrg, kOrg});
    exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, created_at) VALUES "
         "('r-l', 'r', ?, 'op-1', 500, '2026-03-05T09:00:00'), ('x-l', 'x', ?, 'op-1', 700, '2026-03-05T09:30:00')",
         {kOrg, kOrg});
    openPos();
    // The stock of 5000 covers the largest line typed below, 500 boxes, so stock warnings stay out
    // of this test.
    const OrganizationProductModel panadol = product("Panadol", 5000, "op-1"); // 10 strips a box
    // Looked up afresh on each call, since the dialog goes away once it is answered and a kept
    // pointer would dangle.
    const auto question = [this]() -> ConfirmDialogBody * { return window.findChild<ConfirmDialogBody *>(); };
    const auto typeLine = [&](const OrganizationProductModel &p, const QString &boxes, const QString &strips) {
        st()._fillFieldsFromProduct(p, false);
        QCoreApplication::processEvents();
        // The usual quantity arrives some time after the product is chosen, and a click before
        // that would have nothing to compare with. A failing assertion in here leaves this lambda,
        // not the test.
        if (p.id == "op-1")
            ASSERT_EVENTUALLY(screen->usualQuantity() == 2.0);
        // The keys are typed into the fields as they stand, so a declined line must be cleared
        // away before the next call or the new digits would join the old ones.
        QTest::keyClicks(field("pos_box"), boxes);
        QTest::keyClicks(field("pos_strip"), strips);
        QTest::mouseClick(child<QPushButton>("pos_add_item"), Qt::LeftButton);
        QCoreApplication::processEvents();
    };

    const struct {
        AppLanguage language;
        const char16_t *asked;
    } languages[] = {
        {AppLanguage::Arabic, u"أدخلت 20، وهو بعيد عن المعتاد 2 بعشرة أضعاف أو أكثر. هل تسجله كما أدخلته؟"},
        {AppLanguage::Turkish, u"20 girdiniz; bu, olağan 2 değerinden on kat ya da daha fazla uzak. Girildiği gibi kaydedilsin mi?"},
        {AppLanguage::English, u"You entered 20, ten times or more away from the usual 2. Record it as entered?"},
    };
    for (const auto &row : languages) {
        LanguageScope language(row.language);
        // 20 against the usual 2 is exactly ten times, so this also shows that the limit itself
        // already asks.
        typeLine(panadol, "20", "");
        ASSERT_EVENTUALLY(question() != nullptr);
        QString shown;
        // The text of all the dialog's labels is joined, so the test does not depend on which
        // label carries the question.
        for (const QLabel *label : question()->findChildren<QLabel *>())
            shown += label->text() + "\n";
        EXPECT_TRUE(shown.contains(QString::fromUtf16(row.asked))) << shown.toStdString();
        question()->finish(false);
        ASSERT_EVENTUALLY(question() == nullptr);
        EXPECT_TRUE(st().cart.isEmpty()) << "declined: no line";
        EXPECT_EQ(field("pos_box")->text(), "20") << "the typed quantity stays to be corrected";
        st()._clearInputFields();
        QCoreApplication::processEvents();
    }

    English en;
    const struct {
        const char *product, *boxes, *strips;
        bool asks, recordAsEntered;
        // The cases share one cart and build on each other: 20 recorded, the next 20 declined,
        // then 20 + 19 = 39. The typed quantity alone is weighed, not the merged line, or the 39
        // boxes would have raised the question. The single strip goes into the strips cell and
        // leaves the boxes at 39.
        const char *cartBoxes; // the product's line after the add
    } cases[] = {
        {"op-1", "20", "", true, true, "20"},        // ten times: asked, then recorded as entered
        {"op-1", "", "200", true, false, "20"},      // 200 strips are 20 boxes: asked, declined
        {"op-1", "19", "", false, false, "39"},      // under ten times
        {"op-1", "", "1", false, false, "39"},       // a tenth of a box, far below the usual: no slip to ask about
        {"op-2", "500", "", false, false, "500"},    // never sold
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + c.boxes + "/" + c.strips);
        const OrganizationProductModel p = c.product == QLatin1String("op-1") ? panadol : product("Brufen", 5000, "op-2");
        typeLine(p, c.boxes, c.strips);
        if (c.asks) {
            ASSERT_EVENTUALLY(question() != nullptr);
            question()->finish(c.recordAsEntered);
            ASSERT_EVENTUALLY(question() == nullptr);
            QCoreApplication::processEvents();
            // Declining keeps the typed figures in the fields, so they are emptied by hand for the
            // next case.
            if (!c.recordAsEntered)
                st()._clearInputFields();
        }
        EXPECT_EQ(question(), nullptr);
        int at = -1;
        // The line is found by its hidden product id, as its place in the cart depends on the
        // cases before it.
        for (int i = 0; i < st().cart.size(); ++i)
            if (PosCartRow::hidden(st().cart[i], PosCartRow::kOrgProductId) == QLatin1String(c.product))
                at = i;
        ASSERT_GE(at, 0);
        EXPECT_EQ(cell(at, C::boxes), c.cartBoxes);
    }
}

TEST_F(PosCartTest, RefusalsKeepTheFieldsAndWarningsNeverStopASale)
{
    English en;
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    awaitTask(st()._addItemToInvoice());
    EXPECT_EQ(titleOf(requested.last()), "Please select the category");

    // No strips per box and a stock of 1: the first serves the refusal of strips, the second the
    // sale beyond the stock further down.
    const OrganizationProductModel noStrips = product("Panadol", 1, "op-1", 0, 0);
    struct Case {
        QString boxes, strips, price, title;
    };
    const QList<Case> cases = {
        {"", "", "10", "Number of Boxes / Number of Strips / Number of Pills: You must enter a value in at least one field"},
        {"", "2", "10", "Strips per box is not defined for this item"},
        {"1", "", "0", "Price: Must be greater than zero"},
        {"1", "", "", "Price: Must be greater than zero"},
    };
    for (const Case &c : cases) {
        addLine(noStrips, c.boxes, c.price, c.strips);
        EXPECT_EQ(titleOf(requested.last()), c.title);
        EXPECT_TRUE(st().cart.isEmpty());
        // A refused line must leave the cashier's input in place for correction; an accepted one
        // empties the fields.
        EXPECT_EQ(st().entry.item, "Panadol"); // the fields stay filled
        EXPECT_EQ(st().entry.strips, c.strips);
    }

    addLine(noStrips, "2", "10");
    ASSERT_EQ(st().cart.size(), 1);
    bool warned = false;
    // The warning need not be the last snack of the add, so the whole record is searched. Its
    // figures are 2 asked, 1 in stock and 1 - 2 = -1 afterwards.
    for (const QVariantList &s : requested)
        if (titleOf(s) == "Warning: Sale quantity exceeds stock") {
            warned = true;
            EXPECT_EQ(s.at(2).value<std::optional<QString>>().value_or(QString()),
                      "What is required?: 2 | Available: 1 | Quantity after sale: -1\n"
                      "The process will be completed and the quantity will be recorded as negative.");
        }
    EXPECT_TRUE(warned);
    // The view shows the state's snack bars.
    ASSERT_EVENTUALLY(snacks.takeContaining("danger|") || snacks.takeContaining("warning|"));
}

TEST_F(PosCartTest, NoStockWarningOnTheReturnScreen)
{
    English en;
    PointOfSalesScreen::Args args;
    // The screen type has to be set before the screen opens. The line below is the one that warns
    // on a sale, 2 boxes against a stock of 1, but goods coming back do not use up stock.
    args.state.screenType = PurchasingItemsScreenType::refund;
    openPos(args);
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    addLine(product("Panadol", 1, "op-1"), "2", "10");
    EXPECT_EQ(st().cart.size(), 1);
    for (const QVariantList &s : requested)
        EXPECT_NE(titleOf(s), "Warning: Sale quantity exceeds stock");
}

TEST_F(PosCartTest, StockMessagesOfAChosenProduct)
{
    English en;
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    st()._showOutOfStockSnackbar(0);
    // A quantity of 0 and one already below 0 take different texts; the second names the negative
    // figure.
    st()._showOutOfStockSnackbar(-2);
    st()._showReorderSnackbar();
    ASSERT_EQ(requested.size(), 3);
    const auto message = [&](int i) { return requested.at(i).at(2).value<std::optional<QString>>().value_or(QString()); };
    EXPECT_EQ(titleOf(requested.at(0)), "Warning: Out of stock");
    EXPECT_EQ(message(0), "Out of stock (quantity = 0) — It will be sold and the quantity will become negative.");
    EXPECT_EQ(message(1), "Current Quantity: -2 (With the negative) — It will be sold and the quantity will become negative.");
    EXPECT_EQ(titleOf(requested.at(2)), "The request limit has been reached");
    EXPECT_EQ(message(2), "This item has reached minimum stock.");
}

TEST_F(PosCartTest, InPlaceEdits)
{
    English en;
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    // The row has no "Actual Total" cell, as a prefilled line may lack it; the first real edit has
    // to append it.
    CartRow row{{"Item", "Panadol"}, {"Number of Boxes", "1"}, {"Number of Strips", "5"}, {"Price", "10"}, {"Amount", "15.00"},
                {"__strips_per_box__", "10"}, {"__pills_per_box__", "20"}, {"__org_product_id__", "op-x"}};
    st().cart = {row};
    // Nothing changed: nothing is written, not even the draft.
    st()._inlineEditInvoiceItem(0, " 10 ", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(st().cart.at(0), row);
    EXPECT_FALSE(storedDraft() && !storedDraft()->tabs.value(0).invoiceItems.isEmpty());

    st()._inlineEditInvoiceItem(0, std::nullopt, "3", std::nullopt, std::nullopt);
    st()._inlineEditInvoiceItem(0, "12.5", std::nullopt, std::nullopt, std::nullopt);
    // 3 boxes and 5 strips of 10 are 3.5 boxes, and 3.5 * 12.50 = 43.75.
    EXPECT_EQ(cell(0, C::actualTotal), "3.5"); // appended cell
    EXPECT_EQ(cell(0, C::amount), "43.75");
    EXPECT_EQ(storedDraft()->tabs.value(0).invoiceItems.size(), 1);

    // A prefilled return row without packaging, its product not in the catalogue: strips are refused,
    // boxes go through.
    st().cart.append(CartRow{{"Item", "Old"}, {"Number of Boxes", "1"}, {"Price", "4"}, {"__product_id__", "gone"}});
    // Without a strips-per-box figure, 2 strips have no share of a box and no amount can follow.
    // Boxes need no conversion: 2 * 4 = 8.00.
    st()._inlineEditInvoiceItem(1, std::nullopt, std::nullopt, "2", std::nullopt);
    EXPECT_EQ(titleOf(requested.last()), "Direct edit unavailable for this line — use the edit button");
    EXPECT_EQ(cell(1, C::strips), "");
    st()._inlineEditInvoiceItem(1, std::nullopt, "2", std::nullopt, std::nullopt);
    EXPECT_EQ(cell(1, C::amount), "8.00");
    st().cart.removeLast();
    // A price of 0 is refused except for the auto-add.
    st()._inlineEditInvoiceItem(0, "0", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(titleOf(requested.last()), "Price: Must be greater than zero");
    // The last argument lets a price of 0 through; the same call without it has just been refused.
    st()._inlineEditInvoiceItem(0, "0", std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(cell(0, C::amount), "0.00");
    // Out of range does nothing.
    st()._inlineEditInvoiceItem(4, "1", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(st().cart.size(), 1);
}

TEST_F(PosCartTest, DeletesKeepTheEditedLine)
{
    openPos();
    st().cart = {{{"Item", "a"}}, {{"Item", "b"}}, {{"Item", "c"}}};
    // The cart is assigned directly here, so the flag that normally follows the adds is set by
    // hand.
    st().cartHasLines = true;
    st().editIndex = 2;
    st()._deleteItemFromInvoice(0);
    // Removing a row above the edited one moves the line from index 2 to 1; an unchanged index
    // would point past the end and the next save would miss the line.
    EXPECT_EQ(st().editIndex, 1);
    EXPECT_EQ(PosCartRow::text(st().cart.at(*st().editIndex), C::item), "c");
    st().entry.item = "c";
    st()._deleteItemFromInvoice(1);
    // Deleting the edited line itself ends the edit and empties the fields, so a later add cannot
    // write to a row that is gone.
    EXPECT_FALSE(st().editIndex.has_value());
    EXPECT_EQ(st().entry.item, "");
    // An index past the end is ignored; one row is still there, so the flag stays set until that
    // row goes too.
    st()._deleteItemFromInvoice(5);
    EXPECT_TRUE(st().cartHasLines);
    st()._deleteItemFromInvoice(0);
    EXPECT_FALSE(st().cartHasLines);
}

TEST_F(PosCartTest, CardBoxesCommitFollowRepaintsAndFocusRequests)
{
    English en;
    openPos();
    const OrganizationProductModel panadol = product("Panadol", 50, "op-1");
    addLine(panadol, "1", "10");
    addLine(product("Brufen", 50, "op-2"), "2", "5");
    QCoreApplication::processEvents();
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    ASSERT_TRUE(section);
    ASSERT_EQ(section->cards().size(), 2);
    PosInvoiceItemCard *last = section->cards().at(1);
    EXPECT_EQ(last->figureText("amount"), "10.00");

    // Enter commits the box; the line and the totals follow.
    QLineEdit *boxes = last->box("box");
    boxes->setFocus();
    boxes->selectAll();
    QTest::keyClicks(boxes, "3");
    QTest::keyClick(boxes, Qt::Key_Return);
    // The short wait lets the event loop deliver the commit before the cart is read.
    QTest::qWait(10);
    EXPECT_EQ(PosCartRow::text(st().cart.at(1), C::boxes), "3");
    EXPECT_EQ(section->cards().at(1)->figureText("amount"), "15.00");
    // Panadol's 10.00 and Brufen's 3 * 5 = 15.00.
    EXPECT_EQ(section->totals()->grandTotal()->amountText(), "25.00");
    EXPECT_EQ(screen->lastLineFocusedField, std::optional<QString>("box"));

    // A repaint while typing keeps the typed text; the focus loss commits it.
    QTest::keyClicks(boxes, "1"); // "31"
    // The price of the same line changes from outside while "31" is typed but not committed: the
    // price box must follow and the box being typed in must not.
    st()._inlineEditInvoiceItem(1, "6", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(boxes->text(), "31");
    EXPECT_EQ(last->box("price")->text(), "6.00");
    last->box("price")->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(PosCartRow::text(st().cart.at(1), C::boxes), "31");
    EXPECT_EQ(screen->lastLineFocusedField, std::optional<QString>("price"));
    // Only digits and a point go in.
    QTest::keyClicks(last->box("price"), "a,5");
    // The letter and the comma are dropped and the 5 is appended to the 6.00 already there.
    EXPECT_EQ(last->box("price")->text(), "6.005");

    // Focus requests by field and nonce reach only the last card.
    screen->setFocus();
    screen->_requestLastLineFocus("strip");
    EXPECT_TRUE(last->box("strip")->hasFocus());
    section->cards().at(0)->box("box")->setFocus();
    // The same field is asked for twice in a row. The second request must still count as new,
    // which the nonce makes possible, since the field name alone would be no change.
    screen->_requestLastLineFocus("strip");
    EXPECT_TRUE(last->box("strip")->hasFocus());
    // A request for a field name that no box answers to leaves the focus where it is, even with a
    // fresh nonce.
    screen->lastLineFocusRequest.set(LastLineFocusRequest{"qty", 99});
    EXPECT_TRUE(last->box("strip")->hasFocus());

    // Removing the last line makes the first card the last one.
    screen->setFocus();
    QTest::qWait(10);
    st()._deleteItemFromInvoice(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(section->cards().size(), 1);
    EXPECT_FALSE(screen->lastLineFocusedField.has_value());
    screen->_requestLastLineFocus("price");
    EXPECT_TRUE(section->cards().at(0)->box("price")->hasFocus());
}

TEST_F(PosCartTest, ACardPutAsideShowsTheNextLineAndARefusedEditPutsTheFigureBack)
{
    English en;
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    addLine(product("Panadol", 50, "op-1"), "1", "10");
    addLine(product("Aspirin", 50, "op-3"), "4", "2");
    QCoreApplication::processEvents();
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    ASSERT_EQ(section->cards().size(), 2);
    st()._deleteItemFromInvoice(1);
    st()._deleteItemFromInvoice(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(section->cards().isEmpty());
    // A removed card may remain a child of the section, but it has to be hidden; cards() lists
    // just those that show a line.
    for (auto *card : section->findChildren<PosInvoiceItemCard *>())
        EXPECT_FALSE(card->isVisible());

    addLine(product("Brufen", 50, "op-2"), "2", "5");
    QCoreApplication::processEvents();
    ASSERT_EQ(section->cards().size(), 1);
    PosInvoiceItemCard *card = section->cards().at(0);
    // The card now shows Brufen, and its name, figures and object name must all belong to that
    // line, with nothing left over from the Panadol or Aspirin cards put aside before.
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->objectName(), "pos_line_card_0");
    EXPECT_EQ(card->findChild<QLabel *>("pos_line_name")->text(), "Brufen");
    EXPECT_EQ(card->figureText("amount"), "10.00");
    EXPECT_EQ(card->box("box")->text(), "2");
    EXPECT_EQ(card->box("price")->text(), "5.00");
    EXPECT_EQ(section->totals()->grandTotal()->amountText(), "10.00");

    // Its boxes commit to the new line, and focus requests reach it as the last card.
    QLineEdit *boxes = card->box("box");
    boxes->setFocus();
    boxes->selectAll();
    QTest::keyClicks(boxes, "3");
    QTest::keyClick(boxes, Qt::Key_Return);
    QTest::qWait(10);
    EXPECT_EQ(PosCartRow::text(st().cart.at(0), C::boxes), "3");
    EXPECT_EQ(card->figureText("amount"), "15.00");
    screen->setFocus();
    screen->_requestLastLineFocus("price");
    EXPECT_TRUE(card->box("price")->hasFocus());

    // A refused price leaves the line as it was, and its box shows the line's price again.
    QLineEdit *price = card->box("price");
    price->selectAll();
    QTest::keyClicks(price, "0");
    QTest::keyClick(price, Qt::Key_Return);
    QTest::qWait(10);
    EXPECT_EQ(titleOf(requested.last()), "Price: Must be greater than zero");
    // The refused 0 does not reach the cart. The typed text is replaced once the box has lost the
    // focus, which is why the focus is moved away before the box is read.
    EXPECT_EQ(PosCartRow::text(st().cart.at(0), C::price), "5.00");
    screen->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(price->text(), "5.00");
}

// A price typed by hand, in the entry fields or in a card's price box, shows in cents as every price
// the cart fills in itself; one finer than a cent is kept as typed, as it is charged.
TEST_F(PosCartTest, AHandTypedPriceShowsInTheCartInCents)
{
    English en;
    openPos();
    addLine(product("Panadol", 50, "op-1"), "1", "150");
    QCoreApplication::processEvents();
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    ASSERT_EQ(section->cards().size(), 1);
    EXPECT_EQ(section->cards().at(0)->box("price")->text(), "150.00");
    EXPECT_EQ(cell(0, C::price), "150.00");

    struct Case {
        // With one box the amount is the price in cents: 0.125 keeps its three decimals as a
        // price, but the amount is rounded to 0.13.
        const char *typed, *shown, *amount;
    } cases[] = {{"77", "77.00", "77.00"}, {"12.5", "12.50", "12.50"}, {"0.125", "0.125", "0.13"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit *price = section->cards().at(0)->box("price");
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, c.typed);
        QTest::keyClick(price, Qt::Key_Return);
        QTest::qWait(10);
        // Moving the focus away ends the typing, after which the box can show the price as the
        // cart writes it.
        screen->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(0, C::price), c.shown);
        EXPECT_EQ(section->cards().at(0)->box("price")->text(), c.shown);
        EXPECT_EQ(section->cards().at(0)->figureText("amount"), c.amount);
    }
}

// A line written under one language's titles counts in the invoice's totals after a switch of language:
// the sale is checked out with its real amount.
TEST_F(PosCartTest, ALineAddedInOneLanguageCountsInTheTotalsOfAnother)
{
    openPos();
    {
        // The inner block ends the English scope before the loop starts, so the line keeps its
        // English titles while the totals are read under another language. A look-up of cells by
        // the current titles alone would find nothing and give 0 instead of 2 * 100 = 200.
        English en;
        addLine(product("Panadol", 50, "op-1"), "2", "100");
    }
    for (const AppLanguage language : {AppLanguage::Turkish, AppLanguage::Arabic, AppLanguage::English}) {
        LanguageScope scope(language);
        SCOPED_TRACE(int(language));
        EXPECT_DOUBLE_EQ(st().currentTotals().subtotal, 200);
    }
}

TEST_F(PosCartTest, TotalsFieldsAndProfitFollowTheCart)
{
    English en;
    openPos();
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    EXPECT_FALSE(section->totals()->isVisible()); // an empty cart shows no totals
    EXPECT_TRUE(section->cards().isEmpty());
    OrganizationProductModel p = product("Panadol", 50, "op-1");
    addLine(p, "2", "10");
    // The cell is reached by its position, so a change in the order of the row's cells would put
    // the 6 somewhere else. The direct write tells nobody, hence the explicit refresh after it.
    st().cart[0][9].value = "6"; // the line's unit cost
    screen->state().refresh(PointOfSalesScreenState::Cart);
    QCoreApplication::processEvents();
    ASSERT_TRUE(section->totals()->isVisible());
    EXPECT_EQ(section->profitChip()->label(), "Total Profit: +66.67% | 8.00");

    // Discount typed: totals, profit and the mirrored percent follow; Enter moves to the percent, then the tax.
    QLineEdit *discount = section->totals()->discountField();
    discount->setFocus();
    QTest::keyClicks(discount, "5");
    QCoreApplication::processEvents();
    EXPECT_EQ(st().entry.discount, "5");
    // The two figures of 25 agree by chance: the margin is (8 - 5) / 12 on the cost, the mirrored
    // percent is 5 / 20 on the subtotal.
    EXPECT_EQ(section->profitChip()->label(), "Total Profit: +25.00% | 3.00");
    EXPECT_EQ(section->totals()->discountPercentField()->text(), "25");
    QTest::keyClick(discount, Qt::Key_Return);
    EXPECT_TRUE(section->totals()->discountPercentField()->hasFocus());
    QTest::keyClick(section->totals()->discountPercentField(), Qt::Key_Return);
    EXPECT_TRUE(section->totals()->taxField()->hasFocus());
    QTest::keyClicks(section->totals()->taxField(), "10");
    QTest::keyClick(section->totals()->taxField(), Qt::Key_Return);
    // After the tax there is no further field, so Enter has to leave the line edits altogether.
    EXPECT_FALSE(QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit"));
    // 20 less 5 is 15, and 10% tax on 15 gives 16.50.
    EXPECT_EQ(section->totals()->grandTotal()->amountText(), "16.50");
}

} // namespace

namespace {

class PosScanTest : public PosCartTest {
protected:
    void SetUp() override
    {
        PosCartTest::SetUp();
        // The lambda reads this fixture's members, so it must not stay in the static sources after
        // the test; PosCartTest::TearDown removes it. A code missing from the table yields a
        // default-built answer, which serves as nothing found.
        PointOfSalesScreenState::sources().resolveScan = [this](QString, QString code) -> QCoro::Task<Result<PosScanResolution>> {
            ++lookups;
            co_return resolutions.value(code);
        };
        PointOfSalesScreenState::sources().scanExpiry = [](QString, QString, QString) -> QCoro::Task<std::optional<QDateTime>> {
            co_return std::nullopt;
        };
    }
    void TearDown() override
    {
        // The switch is kept in AppStorage, which outlives the screen, so it is turned off here or
        // later tests would add scanned items by themselves.
        AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), false);
        PosCartTest::TearDown();
    }
    static void autoAdd(bool on) { AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), on); }
    void byCode(const QString &code, QList<OrganizationProductModel> products, QList<int> types = {2})
    {
        // The last value marks an answer found by the code itself. With false the products come
        // from a text search and need closer checking, as the "alt-1" and "zzz" scans show.
        resolutions[code] = PosScanResolution{products, types, true};
    }
    // Waits until the scan has been dealt with completely. Tests that must act while a scan is
    // still running start it detached instead.
    void scan(const QString &code) { awaitTask(st()._handleScannedCode(code)); }
    QHash<QString, PosScanResolution> resolutions;
    int lookups = 0;
};

TEST_F(PosScanTest, AutoAddIncrementsAppendsOrAsksForAPrice)
{
    English en;
    autoAdd(true);
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    OrganizationProductModel panadol = product("Panadol", 50, "op-1");
    byCode("111", {panadol});
    scan("111");
    ASSERT_EQ(st().cart.size(), 1);
    EXPECT_EQ(cell(0, C::boxes), "1");
    scan("111");
    EXPECT_EQ(cell(0, C::boxes), "2");
    EXPECT_EQ(titleOf(requested.last()), "This item already exists. Existing item selected.");
    st()._inlineEditInvoiceItem(0, std::nullopt, "1.5", std::nullopt, std::nullopt);
    scan("111");
    // The scan adds one whole box to a quantity edited by hand: 1.5 + 1 = 2.50.
    EXPECT_EQ(cell(0, C::boxes), "2.50");

    // Without a sell price the stock's average cost prices the line.
    OrganizationProductModel costed = product("Costed", 4, "op-2");
    costed.sellPrice.reset();
    byCode("222", {costed});
    scan("222");
    ASSERT_EQ(st().cart.size(), 2);
    EXPECT_EQ(cell(1, C::price), "7.46");

    // Without price nor cost: refused, and further scans only repeat the price message.
    PointOfSalesScreenState::sources().averageQuote = [](QString, QString, double) -> QCoro::Task<std::optional<double>> {
        co_return std::nullopt;
    };
    OrganizationProductModel bare = product("Bare", 0, "op-3");
    bare.sellPrice.reset();
    byCode("333", {bare});
    scan("333");
    EXPECT_EQ(st().cart.size(), 2);
    EXPECT_TRUE(st().priceNeeded);
    EXPECT_EQ(titleOf(requested.last()), "Price: Must be greater than zero");
    EXPECT_TRUE(field("pos_unit_price")->hasFocus());
    // While a price is needed, a scan must not disturb the waiting item: Panadol could be added,
    // yet its line stays at 2.50 boxes.
    scan("111");
    EXPECT_EQ(cell(0, C::boxes), "2.50"); // not used
    EXPECT_EQ(titleOf(requested.last()), "Price: Must be greater than zero");
    // Once the price is typed and the line added, the flag clears and scans count again. The cart
    // then holds Panadol, Costed and Bare.
    st().entry.unitPrice = "4";
    st()._calculateTotals();
    awaitTask(st()._addItemToInvoice());
    EXPECT_EQ(st().cart.size(), 3);
    EXPECT_FALSE(st().priceNeeded);
}

TEST_F(PosScanTest, NothingFoundFirstSyncAndTextSearchResults)
{
    English en;
    openPos();
    QSignalSpy requested(&st(), &PointOfSalesScreenState::snackRequested);
    const int opened = screen->itemSearchOpenSignal.get();
    // The blanks around the code are trimmed, as the message shows, and the item search opens so
    // the cashier can look by hand.
    scan(" 999 ");
    EXPECT_EQ(titleOf(requested.last()), "There is no item in the barcode: 999");
    EXPECT_EQ(screen->itemSearchOpenSignal.get(), opened + 1);
    // During the first sync an unknown code may just not have arrived yet, so the message says so
    // and the search is not opened a second time.
    st().firstSyncPending = [] { return true; };
    scan("999");
    EXPECT_EQ(titleOf(requested.last()), "First sync in progress…");
    EXPECT_EQ(screen->itemSearchOpenSignal.get(), opened + 1);

    // Found by the text search: only a product that owns the code as an alternative barcode is taken.
    autoAdd(true);
    OrganizationProductModel other = product("Other", 5, "op-9");
    OrganizationProductModel alt = product("Alt", 5, "op-8");
    alt.alternativeBarcodes = QStringList{"ALT-1"};
    // The scanned "alt-1" matches the product's "ALT-1" regardless of case. The unrelated product
    // comes first in the answer, so taking the first result would add the wrong one.
    resolutions["alt-1"] = PosScanResolution{{other, alt}, {}, false};
    scan("alt-1");
    ASSERT_EQ(st().cart.size(), 1);
    EXPECT_EQ(cell(0, C::item), "Alt");
    resolutions["zzz"] = PosScanResolution{{other}, {}, false};
    scan("zzz");
    EXPECT_EQ(st().cart.size(), 1); // an unrelated search result is never added by itself
    // The code is left in the item field as search text, for the cashier to choose from the
    // results.
    EXPECT_EQ(st().entry.item, "zzz");
}

TEST_F(PosScanTest, TwoProductsOnOneBarcodeAskTheCashier)
{
    English en;
    openPos();
    // The two differ in name and id alone, so nothing in their data can settle which one is meant.
    OrganizationProductModel a = product("Alpha", 5, "op-a"), b = product("Beta", 5, "op-b");
    a.productStatus = b.productStatus = "accepted";
    EXPECT_EQ(PointOfSalesScreenState::_scanEligibilityRank(a), 7);
    byCode("555", {a, b}, {2, 2});
    const auto pick = [&](const char *button) {
        // The scan is started detached because it waits for the cashier's answer; waiting for it
        // here would keep the click below from being made.
        startDetached(st()._handleScannedCode("555"), screen.data());
        QTest::qWait(20);
        auto *choice = child<QPushButton>(button);
        EXPECT_TRUE(choice);
        if (choice)
            QTest::mouseClick(choice, Qt::LeftButton);
        QTest::qWait(20);
    };
    pick("pos_scan_tie_cancel");
    EXPECT_FALSE(st().selectedProduct);
    pick("pos_scan_tie_second");
    ASSERT_TRUE(st().selectedProduct);
    EXPECT_EQ(st().selectedProduct->name, "Beta");
    pick("pos_scan_tie_first");
    EXPECT_EQ(st().selectedProduct->name, "Alpha");
    // The second without stock: the first is taken with no prompt.
    b.quantity = 0;
    // The table holds copies of the products, so the changed stock has to be stored again before
    // the scan can see it.
    byCode("555", {a, b}, {2, 2});
    st()._clearInputFields();
    scan("555");
    EXPECT_EQ(child<QPushButton>("pos_scan_tie_first"), nullptr);
    EXPECT_EQ(st().selectedProduct->name, "Alpha");
}

TEST_F(PosScanTest, OnlyTheLaterOfTwoQuickCodesFillsTheFields)
{
    openPos();
    byCode("1", {product("First", 5, "op-1")});
    byCode("2", {product("Second", 5, "op-2")});
    // Code 1 is held up for 40 ms after its look-up, so code 2, scanned later, finishes first. The
    // 80 ms wait then gives the first scan time to come back, and it must not write over the
    // fields of the second.
    PointOfSalesScreenState::sources().scanExpiry = [](QString, QString, QString code) -> QCoro::Task<std::optional<QDateTime>> {
        if (code == "1") {
            QTimer t;
            t.setSingleShot(true);
            t.start(40);
            co_await t;
        }
        co_return std::nullopt;
    };
    startDetached(st()._handleScannedCode("1"), screen.data());
    scan("2");
    QTest::qWait(80);
    EXPECT_EQ(st().selectedProduct->name, "Second");
}

TEST_F(PosScanTest, TheBusyLayerGoesUpOnlyWhileALookUpWaitsAndTakesClicksFromItsStart)
{
    autoAdd(true);
    openPos();
    QWidget *layer = child("pos_scan_busy_overlay");
    QSignalSpy layerShown(&screen->scanBusy, &ObservableBase::changed);
    byCode("111", {product("Panadol", 50, "op-1")});
    byCode("222", {product("Brufen", 50, "op-2")});
    // Answered at once: nothing goes up or down (each would repaint the whole screen).
    scan("111");
    QCoreApplication::processEvents();
    EXPECT_EQ(layerShown.count(), 0);
    EXPECT_FALSE(layer->isVisible());
    ASSERT_EQ(st().cart.size(), 1);

    // A look-up that waits (until the test lets it answer): the layer is up meanwhile.
    bool answer = false;
    PointOfSalesScreenState::sources().resolveScan = [this, &answer](QString, QString code) -> QCoro::Task<Result<PosScanResolution>> {
        // The loop waits at least once, for 20 ms, so this look-up cannot answer at once even when
        // the flag is already set.
        do {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(20);
            co_await wait;
        } while (!answer);
        co_return resolutions.value(code);
    };
    startDetached(st()._handleScannedCode("222"), screen.data());
    ASSERT_EVENTUALLY(layer->isVisible());
    answer = true;
    ASSERT_EVENTUALLY(!layer->isVisible());
    // The scan went on to its end after the wait: with auto-add on, Brufen is the second line.
    EXPECT_EQ(st().cart.size(), 2);

    // Until the layer is up, its guard takes the clicks on the screen.
    QSignalSpy add(screen.data(), &PointOfSalesScreen::addItemRequested);
    auto *button = child<QPushButton>("pos_add_item");
    const QPoint at = button->mapTo(&window, button->rect().center());
    // No events are processed between the signal and the click, so the layer is not visible yet
    // and the guard alone has to stop the click.
    emit st().scanBusyChanged(true);
    EXPECT_FALSE(layer->isVisible());
    // The click goes to the native window, which finds its target by position as for a real mouse.
    // Sent straight to the button, it would get past the guard.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(add.count(), 0);
    emit st().scanBusyChanged(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(layer->isVisible());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(add.count(), 1);
}

TEST_F(PosScanTest, AWedgeBurstIntoTheDiscountFieldLeavesItAsItWas)
{
    autoAdd(true);
    openPos();
    byCode("4711", {product("Panadol", 5, "op-1")});
    st().cart = {};
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    QLineEdit *discount = section->totals()->discountField();
    st().cart = {CartRow{{"Item", "x"}, {"Amount", "10"}}};
    // The row was assigned to the cart directly, so the view is told to redraw; the discount field
    // shows just when there is a line.
    st().refresh(PointOfSalesScreenState::Cart);
    QCoreApplication::processEvents();
    discount->setFocus();
    discount->setText("3");
    // Keys 5 ms apart count as a scanner and keys 200 ms apart as a person. The speed decides
    // whether the digits are taken for a code or left as a typed discount.
    clockStepMs = 5; // scanner speed
    for (const QChar c : QStringLiteral("4711"))
        key(Qt::Key_0 + (c.unicode() - '0'), QString(c));
    key(Qt::Key_Return, "\r");
    clockStepMs = 200;
    QTest::qWait(30);
    EXPECT_EQ(discount->text(), "3");
    // The four digits and Enter make up one code, so there is a single look-up and not one for
    // each key.
    EXPECT_EQ(lookups, 1);
    ASSERT_EQ(st().cart.size(), 2);
    EXPECT_EQ(cell(1, C::item), "Panadol");
}

TEST_F(PosScanTest, TheReturnScreenAutoAddsWithoutTheSwitch)
{
    autoAdd(true);
    PointOfSalesScreen::Args args;
    args.state.screenType = PurchasingItemsScreenType::refund;
    openPos(args);
    // The toggle is hidden on the return screen, while the stored setting is on and scans are
    // added as on a sale.
    EXPECT_FALSE(child("pos_auto_add_toggle")->isVisible());
    byCode("111", {product("Panadol", 5, "op-1")});
    scan("111");
    EXPECT_EQ(st().cart.size(), 1);
}

} // namespace

namespace {

TEST_F(PosCartTest, ATapOnACardOpensItsDetailsWithoutHiddenCells)
{
    English en;
    openPos();
    addLine(product("Panadol", 50, "op-1"), "2", "10");
    QCoreApplication::processEvents();
    PosInvoiceItemCard *card = child<POSInvoiceSection>("pos_invoice_section")->cards().at(0);
    // The point is near the card's corner, away from its boxes and buttons, which would take the
    // click for themselves.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::qWait(20);
    auto *sheet = child<ItemDetailsSheet>("pos_item_details");
    ASSERT_TRUE(sheet);
    for (const QString &label : sheet->listedLabels())
        EXPECT_TRUE(st().visibleColumns.contains(label) && !label.startsWith("__")) << label.toStdString();
    // Asking for a hidden cell by name does not bring it up: names starting with two underscores
    // are left out of the list.
    sheet->setSelected({"Item", "Amount", "__cost_price__"});
    EXPECT_EQ(sheet->listedLabels(), QStringList({"Item", "Amount"}));
}

// A product's name with a word longer than the card's name column leaves the card as narrow as a short
// name does, and shows the whole word across its lines: at 1200x720 "Acetylsalicylic" pushed the
// card's amounts and buttons, and the invoice's totals, past the panel's edge.
TEST(PosInvoiceItemCard, ALongWordInTheNameNeverWidensTheCard)
{
    // English, left to right, in the application's own faces (as a case before this one may have left them).
    const LanguageAndDirectionScope english(AppLanguage::English);
    loadAppFontsForShots();
    QWidget window; // a desktop window: the card lays its figures out in one row beside the name
    window.resize(1200, 720);
    const auto card = [&window](const QString &name) {
        CartRow row;
        for (const QString &title : PosCartRow::titles())
            row << CartCell{title, title == PosCartRow::title(C::item) ? name : QStringLiteral("412.00")};
        PosInvoiceItemCard::Args args;
        args.row = row;
        // The card is a child of the window and owned by the returned pointer as well. That works
        // because the cards are destroyed before the window, and a child that goes first takes
        // itself off its parent's list.
        return std::make_unique<PosInvoiceItemCard>(args, &window);
    };
    const auto shortName = card("Caffeine 10 mg Tablets");
    for (const QString &name : {QStringLiteral("Acetylsalicylic acid 10 mg Drops"), QStringLiteral("Hydroxychloroquinesulfate 200 mg")}) {
        const auto longName = card(name);
        const int width = shortName->minimumSizeHint().width();
        EXPECT_EQ(longName->minimumSizeHint().width(), width) << name.toStdString();
        // A widget without a height for its width reports -1, and the size hint's height is used
        // in that case.
        longName->resize(width, longName->heightForWidth(width) > 0 ? longName->heightForWidth(width) : longName->sizeHint().height());
        window.show();
        longName->show();
        QCoreApplication::processEvents();
        QLabel *label = longName->findChild<QLabel *>("pos_line_name");
        const QImage ink = label->grab().toImage();
        const std::vector<int> columns = inkedColumns(ink, 0, ink.height() - 1);
        ASSERT_FALSE(columns.empty()) << name.toStdString();
        // The rightmost inked column must lie inside the label's last one; ink at the very edge
        // would mean that the word is cut off there.
        EXPECT_LT(columns.back(), label->width() - 1) << name.toStdString() << ": the word runs out of its label, " << label->width()
                                                       << " wide";
        // The label must be tall enough for all its wrapped lines, or the lower ones would be
        // hidden although the width is right.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name.toStdString();
    }
}

// A card's boxes take digits and points only, typed or set.
TEST(PosInvoiceItemCard, BoxesTakeDigitsAndPointsOnly)
{
    PosInvoiceItemCard::Args args;
    args.row = CartRow{{PosCartRow::title(C::boxes), "2"}};
    args.onBoxesCommitted = [](const QString &) {};
    PosInvoiceItemCard card(args);
    QLineEdit *box = card.box("box");
    ASSERT_TRUE(box);
    // Each key is judged by itself, so a refused one drops out and the others stay: "1e3" becomes
    // 13 and "-2" becomes 2.
    const QList<std::pair<QString, QString>> typed = {
        {"12.5", "12.5"}, {"a,5", "5"}, {"-2", "2"}, {"1e3", "13"}, {" 7", "7"}};
    for (const auto &[keys, shown] : typed) {
        box->clear();
        QTest::keyClicks(box, keys);
        EXPECT_EQ(box->text(), shown) << keys.toStdString();
    }
    QString given = "3.25";
    int at = 0;
    EXPECT_EQ(box->validator()->validate(given, at), QValidator::Acceptable);
    // The second text is the Arabic-Indic digit three, which a general Unicode digit test would
    // accept. The third ends in a blank.
    for (const QString &refused : {QStringLiteral("3,25"), QStringLiteral("\u0663"), QStringLiteral("1 ")}) {
        given = refused;
        EXPECT_EQ(box->validator()->validate(given, at), QValidator::Invalid) << refused.toStdString();
    }
    given.clear();
    // Empty text is acceptable, so a box can be cleared before a new figure is typed.
    EXPECT_EQ(box->validator()->validate(given, at), QValidator::Acceptable);
}

// Card figures and names keep their measures per text across cards: each must still measure as a
// plain label of its font and text would, for texts first shown by another card, after a font change.
TEST(PosInvoiceItemCard, KeptTextMeasuresMatchAFreshLabel)
{
    const auto card = [](const QString &name, const QString &amount) {
        CartRow row;
        for (const QString &title : PosCartRow::titles())
            row << CartCell{title, title == PosCartRow::title(C::item) ? name : title == PosCartRow::title(C::amount) ? amount : "1"};
        PosInvoiceItemCard::Args args;
        args.row = row;
        return std::make_unique<PosInvoiceItemCard>(args);
    };
    const auto expectLikeFresh = [](QLabel *label) {
        // A plain label with the same text, font and wrapping is the yardstick, since it has no
        // kept measures to draw on.
        QLabel fresh(label->text());
        fresh.setFont(label->font());
        fresh.setWordWrap(label->wordWrap());
        EXPECT_EQ(label->sizeHint(), fresh.sizeHint()) << label->text().toStdString();
        // A name may be narrower than its longest word (it then breaks inside it); where its words fit,
        // it measures as the plain label.
        const bool isName = label->objectName() == QLatin1String("pos_line_name");
        if (isName) {
            EXPECT_LE(label->minimumSizeHint().width(), fresh.minimumSizeHint().width()) << label->text().toStdString();
            EXPECT_EQ(label->minimumSizeHint().height(), fresh.minimumSizeHint().height()) << label->text().toStdString();
        } else {
            EXPECT_EQ(label->minimumSizeHint(), fresh.minimumSizeHint()) << label->text().toStdString();
        }
        if (label->wordWrap())
            for (int width : {40, 90, 300})
                if (!isName || width >= fresh.minimumSizeHint().width())
                    EXPECT_EQ(label->heightForWidth(width), fresh.heightForWidth(width)) << label->text().toStdString() << " " << width;
    };
    const auto first = card("Augmentin 1g film coated tablets", "1,250.75");
    const auto second = card("Panadol", "3.50");
    const auto amount = [](const std::unique_ptr<PosInvoiceItemCard> &c) { return c->findChild<QLabel *>("pos_line_amount"); };
    const auto name = [](const std::unique_ptr<PosInvoiceItemCard> &c) { return c->findChild<QLabel *>("pos_line_name"); };
    // An initializer list copies its elements and a unique_ptr cannot be copied, hence the
    // references.
    for (const auto &c : {std::cref(first), std::cref(second)}) {
        expectLikeFresh(amount(c));
        expectLikeFresh(name(c));
    }
    // The second card shows what the first measured, then both change font.
    amount(second)->setText(amount(first)->text());
    name(second)->setText(name(first)->text());
    expectLikeFresh(amount(second));
    expectLikeFresh(name(second));
    for (QLabel *label : {amount(second), name(second)}) {
        QFont bigger = label->font();
        // The text stays the same while the font grows to 30 pixels: a measure kept by text alone
        // would return the old, smaller size here.
        bigger.setPixelSize(30);
        label->setFont(bigger);
        expectLikeFresh(label);
    }
}

} // namespace
