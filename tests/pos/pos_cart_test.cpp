#include "pos_fixture.h"

#include "core/localization/app_language.h"
#include "core/widgets/custom_crud_btn.h"
#include "models/pos/pos_invoice_math.h"
#include "views/pos/widgets/invoice_status_section.h"
#include "views/pos/widgets/pos_invoice_section.h"

#include <QPushButton>
#include <QSignalSpy>

namespace {

using C = PosCartRow::Column;

// English texts for the length of a test.
struct English {
    AppLanguage before = activeLanguage();
    English() { activeLanguageObs().set(AppLanguage::English); }
    ~English() { activeLanguageObs().set(before); }
};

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
    const QList<Case> cases = {
        {"one costed line", false, {pl(20, 6, 2)}, 0, "Total Profit: +%66.67 | 8.00", 0xFF07BD74},
        {"with a discount", false, {pl(20, 6, 2)}, 5, "Total Profit: +%25.00 | 3.00", 0xFF07BD74},
        {"discount kept under the sum", false, {pl(20, 6, 2, "A"), pl(30, 0, 1, "B")}, 40, "Total Profit: -%266.67 | 32.00 *",
         0xFFF75555},
        {"discount clamped to the sum", false, {pl(50, 10, 1)}, 100, "Total Profit: -%100.00 | 10.00", 0xFFF75555},
        {"no cost at all", false, {pl(20, 0, 2, "A")}, 0, "Total Profit: —", 0xFFD97706},
        {"cost of quantity 0", false, {pl(20, 6, 0)}, 0, "Total Profit: —", 0xFFD97706},
        {"about zero", false, {pl(1.0005, 1, 1)}, 0, "Total Profit: %0.05 | 0.00", 0xFFD97706},
        {"a return", true, {pl(20, 6, 2)}, 0, "Total Profit: -%66.67 | 8.00", 0xFFF75555},
    };
    for (const Case &c : cases) {
        const PosInvoiceProfit profit = PosInvoiceMath::invoiceProfit(c.isReturn, c.lines, c.discount);
        EXPECT_EQ(POSInvoiceSection::profitDisplayText(profit), c.text) << c.what;
        EXPECT_EQ(POSInvoiceSection::profitColors(profit).first, QColor::fromRgba(c.colour)) << c.what;
        EXPECT_EQ(profit.profit.has_value(), profit.marginPercent.has_value()) << c.what;
    }
    const PosInvoiceProfit mixed = PosInvoiceMath::invoiceProfit(false, {pl(20, 6, 2, "A"), pl(30, 0, 1, " B ")}, 40);
    EXPECT_EQ(mixed.missingCostNames, QStringList{"B"});
    EXPECT_EQ(POSInvoiceSection::_missingCostTooltip(mixed),
              "1 items have no cost worked out yet — their profit is outside the total\nB");
    const PosInvoiceProfit zero = PosInvoiceMath::invoiceProfit(false, {pl(20, 6, 0)}, 0);
    EXPECT_EQ(zero.missingCostCount, 0);

    // Five lines without a cost, two nameless: three names and the rest counted.
    const PosInvoiceProfit five =
        PosInvoiceMath::invoiceProfit(false, {pl(1, 0, 1, "A"), pl(1, 0, 1), pl(1, 0, 1, "B"), pl(1, 0, 1, "  "), pl(1, 0, 1, "C")}, 0);
    EXPECT_EQ(POSInvoiceSection::_missingCostTooltip(five),
              QString::fromUtf8("5 items have no cost worked out yet — their profit is outside the total\nA، B، C … and 2 more"));
}

TEST(PosInvoiceProfit, CartRowsBecomeProfitLines)
{
    struct Case {
        CartRow row;
        double revenue, cost, quantity;
    };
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
    EXPECT_EQ(PosInvoiceItemCard::profitText(PosInvoiceItemCard::shownProfit(costed, true)), "-8.00");
    EXPECT_EQ(PosInvoiceItemCard::profitColor(-8.0), QColor::fromRgba(0xFFF75555));
    EXPECT_EQ(PosInvoiceItemCard::profitText(std::nullopt), "—");
    EXPECT_EQ(PosInvoiceItemCard::profitColor(std::nullopt), QColor::fromRgba(0xFFD97706));
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", "--"}}), "--");
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", " "}}), "--");
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", "abc"}}), "abc");
    EXPECT_EQ(PosInvoiceItemCard::avgCostDisplay({{"__avg_cost_price__", "6"}}), "6.00");
    EXPECT_EQ(POSInvoiceSection::_serials({{{"Item", "a"}}, {}, {{"Item", "b"}}}), (QList<int>{1, 0, 2}));
    EXPECT_EQ(POSInvoiceSection::_lastItemIndex({{{"Item", "a"}}, {}, {{"Item", "b"}}, {}}), 2);
    EXPECT_EQ(POSInvoiceSection::_lastItemIndex({{}}), -1);
}

TEST(PosTotalsSection, FormatAmountAndTheListWithoutItsLastFigure)
{
    EXPECT_EQ(BuildRow::_formatAmount(1234.5, ""), "1234.50");
    EXPECT_EQ(BuildRow::_formatAmount(1234.5, "   "), "1234.50");
    EXPECT_EQ(BuildRow::_formatAmount(1234.5, " TL "), "1234.50 TL");
    EXPECT_EQ(BuildRow::_formatAmount(-3, ""), "-3.00");
    EXPECT_EQ(BuildRow::_formatAmount(1234567.891, ""), "1234567.89");

    English en;
    InvoiceStatusSection section({});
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
        stubCostSources();
        PointOfSalesScreenState::sources().productById = [](QString, QString) -> QCoro::Task<std::optional<OrganizationProductModel>> {
            co_return std::nullopt;
        };
    }
    void TearDown() override
    {
        PosScreenTest::TearDown();
        PointOfSalesScreenState::resetSources();
    }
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
        st()._fillFieldsFromProduct(p, false);
        st().entry.boxes = boxes;
        st().entry.strips = strips;
        st().entry.unitPrice = price;
        st()._calculateTotals();
        awaitTask(st()._addItemToInvoice());
    }
    QString cell(int row, C column) { return PosCartRow::text(st().cart.at(row), column); }
    static QString titleOf(const QVariantList &snack) { return snack.at(1).toString(); }
};

TEST_F(PosCartTest, AddingMergesReplacesOrAppends)
{
    English en;
    openPos();
    QSignalSpy snacks(&st(), &PointOfSalesScreenState::snackRequested);
    const OrganizationProductModel panadol = product("Panadol", 50, "op-1");
    addLine(panadol, "1", "10");
    addLine(panadol, "1", "12");
    ASSERT_EQ(st().cart.size(), 1);
    EXPECT_EQ(cell(0, C::boxes), "2");
    EXPECT_EQ(cell(0, C::price), "12");
    EXPECT_EQ(cell(0, C::amount), "22.00");
    EXPECT_EQ(titleOf(snacks.last()), "This item already exists. Existing item selected.");
    EXPECT_EQ(st().entry.item, ""); // the fields are emptied
    EXPECT_TRUE(st().cartHasLines);

    addLine(panadol, "1.5", "10", "3");
    EXPECT_EQ(cell(0, C::boxes), "3.50");
    EXPECT_EQ(cell(0, C::strips), "3");
    EXPECT_EQ(cell(0, C::actualTotal), "3.8");

    // A line loaded for editing replaces itself, even when its product sits in another row.
    const OrganizationProductModel brufen = product("Brufen", 50, "op-2");
    addLine(brufen, "1", "5");
    ASSERT_EQ(st().cart.size(), 2);
    awaitTask(st()._editItemInInvoice(1, panadol));
    EXPECT_EQ(st().editIndex, 1);
    EXPECT_EQ(st().entry.boxes, "1"); // the row's values are written back over the product's
    EXPECT_EQ(st().entry.unitPrice, "5");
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

TEST_F(PosCartTest, RefusalsKeepTheFieldsAndWarningsNeverStopASale)
{
    English en;
    openPos();
    QSignalSpy snacks(&st(), &PointOfSalesScreenState::snackRequested);
    awaitTask(st()._addItemToInvoice());
    EXPECT_EQ(titleOf(snacks.last()), "Please select the category");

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
        EXPECT_EQ(titleOf(snacks.last()), c.title);
        EXPECT_TRUE(st().cart.isEmpty());
        EXPECT_EQ(st().entry.item, "Panadol"); // the fields stay filled
        EXPECT_EQ(st().entry.strips, c.strips);
    }

    addLine(noStrips, "2", "10");
    ASSERT_EQ(st().cart.size(), 1);
    bool warned = false;
    for (const QVariantList &s : snacks)
        if (titleOf(s) == "Warning: Sale quantity exceeds stock") {
            warned = true;
            EXPECT_EQ(s.at(2).value<std::optional<QString>>().value_or(QString()),
                      "What is required?: 2 | Available: 1 | Quantity after sale: -1\n"
                      "The process will be completed and the quantity will be recorded as negative.");
        }
    EXPECT_TRUE(warned);
    // The view shows the state's snack bars.
    QTest::qWait(20);
    EXPECT_TRUE(snack().startsWith("danger|") || snack().startsWith("warning|")) << snack().toStdString();
}

TEST_F(PosCartTest, NoStockWarningOnTheReturnScreen)
{
    English en;
    PointOfSalesScreen::Args args;
    args.state.screenType = PurchasingItemsScreenType::refund;
    openPos(args);
    QSignalSpy snacks(&st(), &PointOfSalesScreenState::snackRequested);
    addLine(product("Panadol", 1, "op-1"), "2", "10");
    EXPECT_EQ(st().cart.size(), 1);
    for (const QVariantList &s : snacks)
        EXPECT_NE(titleOf(s), "Warning: Sale quantity exceeds stock");
}

TEST_F(PosCartTest, StockMessagesOfAChosenProduct)
{
    English en;
    openPos();
    QSignalSpy snacks(&st(), &PointOfSalesScreenState::snackRequested);
    st()._showOutOfStockSnackbar(0);
    st()._showOutOfStockSnackbar(-2);
    st()._showReorderSnackbar();
    ASSERT_EQ(snacks.size(), 3);
    const auto message = [&](int i) { return snacks.at(i).at(2).value<std::optional<QString>>().value_or(QString()); };
    EXPECT_EQ(titleOf(snacks.at(0)), "Warning: Out of stock");
    EXPECT_EQ(message(0), "Out of stock (quantity = 0) — It will be sold and the quantity will become negative.");
    EXPECT_EQ(message(1), "Current Quantity: -2 (With the negative) — It will be sold and the quantity will become negative.");
    EXPECT_EQ(titleOf(snacks.at(2)), "The request limit has been reached");
    EXPECT_EQ(message(2), "This item has reached minimum stock.");
}

TEST_F(PosCartTest, InPlaceEdits)
{
    English en;
    openPos();
    QSignalSpy snacks(&st(), &PointOfSalesScreenState::snackRequested);
    CartRow row{{"Item", "Panadol"}, {"Number of Boxes", "1"}, {"Number of Strips", "5"}, {"Price", "10"}, {"Amount", "15.00"},
                {"__strips_per_box__", "10"}, {"__pills_per_box__", "20"}, {"__org_product_id__", "op-x"}};
    st().cart = {row};
    // Nothing changed: nothing is written, not even the draft.
    st()._inlineEditInvoiceItem(0, " 10 ", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(st().cart.at(0), row);
    EXPECT_FALSE(storedDraft() && !storedDraft()->tabs.value(0).invoiceItems.isEmpty());

    st()._inlineEditInvoiceItem(0, std::nullopt, "3", std::nullopt, std::nullopt);
    st()._inlineEditInvoiceItem(0, "12.5", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(cell(0, C::actualTotal), "3.5"); // appended cell
    EXPECT_EQ(cell(0, C::amount), "43.75");
    EXPECT_EQ(storedDraft()->tabs.value(0).invoiceItems.size(), 1);

    // A prefilled return row without packaging, its product not in the catalogue: strips are refused,
    // boxes go through.
    st().cart.append(CartRow{{"Item", "Old"}, {"Number of Boxes", "1"}, {"Price", "4"}, {"__product_id__", "gone"}});
    st()._inlineEditInvoiceItem(1, std::nullopt, std::nullopt, "2", std::nullopt);
    EXPECT_EQ(titleOf(snacks.last()), "Direct edit unavailable for this line — use the edit button");
    EXPECT_EQ(cell(1, C::strips), "");
    st()._inlineEditInvoiceItem(1, std::nullopt, "2", std::nullopt, std::nullopt);
    EXPECT_EQ(cell(1, C::amount), "8.00");
    st().cart.removeLast();
    // A price of 0 is refused except for the auto-add.
    st()._inlineEditInvoiceItem(0, "0", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(titleOf(snacks.last()), "Price: Must be greater than zero");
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
    st().cartHasLines = true;
    st().editIndex = 2;
    st()._deleteItemFromInvoice(0);
    EXPECT_EQ(st().editIndex, 1);
    EXPECT_EQ(PosCartRow::text(st().cart.at(*st().editIndex), C::item), "c");
    st().entry.item = "c";
    st()._deleteItemFromInvoice(1);
    EXPECT_FALSE(st().editIndex.has_value());
    EXPECT_EQ(st().entry.item, "");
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
    QTest::qWait(10);
    EXPECT_EQ(PosCartRow::text(st().cart.at(1), C::boxes), "3");
    EXPECT_EQ(section->cards().at(1)->figureText("amount"), "15.00");
    EXPECT_EQ(section->totals()->grandTotal()->amountText(), "25.00");
    EXPECT_EQ(screen->lastLineFocusedField, std::optional<QString>("box"));

    // A repaint while typing keeps the typed text; the focus loss commits it.
    QTest::keyClicks(boxes, "1"); // "31"
    st()._inlineEditInvoiceItem(1, "6", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(boxes->text(), "31");
    EXPECT_EQ(last->box("price")->text(), "6");
    last->box("price")->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(PosCartRow::text(st().cart.at(1), C::boxes), "31");
    EXPECT_EQ(screen->lastLineFocusedField, std::optional<QString>("price"));
    // Only digits and a point go in.
    QTest::keyClicks(last->box("price"), "a,5");
    EXPECT_EQ(last->box("price")->text(), "65");

    // Focus requests by field and nonce reach only the last card.
    screen->setFocus();
    screen->_requestLastLineFocus("strip");
    EXPECT_TRUE(last->box("strip")->hasFocus());
    section->cards().at(0)->box("box")->setFocus();
    screen->_requestLastLineFocus("strip");
    EXPECT_TRUE(last->box("strip")->hasFocus());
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

TEST_F(PosCartTest, TotalsFieldsAndProfitFollowTheCart)
{
    English en;
    openPos();
    auto *section = child<POSInvoiceSection>("pos_invoice_section");
    EXPECT_FALSE(section->totals()->isVisible()); // an empty cart shows no totals
    EXPECT_TRUE(section->cards().isEmpty());
    OrganizationProductModel p = product("Panadol", 50, "op-1");
    addLine(p, "2", "10");
    st().cart[0][9].value = "6"; // the line's unit cost
    screen->state().refresh(PointOfSalesScreenState::Cart);
    QCoreApplication::processEvents();
    ASSERT_TRUE(section->totals()->isVisible());
    EXPECT_EQ(section->profitChip()->label(), "Total Profit: +%66.67 | 8.00");

    // Discount typed: totals, profit and the mirrored percent follow; Enter moves to the percent, then the tax.
    QLineEdit *discount = section->totals()->discountField();
    discount->setFocus();
    QTest::keyClicks(discount, "5");
    QCoreApplication::processEvents();
    EXPECT_EQ(st().entry.discount, "5");
    EXPECT_EQ(section->profitChip()->label(), "Total Profit: +%25.00 | 3.00");
    EXPECT_EQ(section->totals()->discountPercentField()->text(), "25");
    QTest::keyClick(discount, Qt::Key_Return);
    EXPECT_TRUE(section->totals()->discountPercentField()->hasFocus());
    QTest::keyClick(section->totals()->discountPercentField(), Qt::Key_Return);
    EXPECT_TRUE(section->totals()->taxField()->hasFocus());
    QTest::keyClicks(section->totals()->taxField(), "10");
    QTest::keyClick(section->totals()->taxField(), Qt::Key_Return);
    EXPECT_FALSE(QApplication::focusWidget() && QApplication::focusWidget()->inherits("QLineEdit"));
    EXPECT_EQ(section->totals()->grandTotal()->amountText(), "16.50");
}

} // namespace
