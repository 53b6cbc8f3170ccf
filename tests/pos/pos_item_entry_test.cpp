/*
 * Checks how a product gets into an invoice line on the point-of-sale screen: the rules for costs,
 * totals and expiry, the order of the item search, and then the entry fields themselves. The first
 * tests call the rules directly, with no window. The later ones open the screen over stubbed cost
 * quotes, fill the entry from a product and read the fields back by object name. Those stubs and
 * the chosen cost basis outlive a single screen, so each test sets the basis it needs before
 * opening one. Quotes arrive through the event loop, which is why the tests process events or wait
 * before reading costs.
 */
#include "pos_fixture.h"

#include "core/utils/money.h"
#include "models/pos/pos_cost_basis.h"
#include "models/pos/pos_invoice_math.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "core/utils/arabic_search.h"
#include "views/categories/widgets/category_dropdown_manual.h"

#include <QLabel>
#include <QPushButton>
#include <QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <random>

namespace {

// A typed empty value, so it can be passed and compared as an optional double without spelling out
// the type.
std::optional<double> none = std::nullopt;

TEST(PosCostBasisRules, ReadWriteAndPureOperations)
{
    // This test has no fixture, so it sets up its own store; the first read then finds no saved
    // basis and must answer "fifo".
    AppStorage::resetForTests();
    awaitTask(AppStorage::init(QStringLiteral("dev")));
    EXPECT_EQ(PosCostBasis::read(), "fifo");
    // "average" is written first, so the values after it prove that an unknown or empty one reads
    // as "fifo" and does not leave the earlier choice standing.
    for (const QString &v : {QString("average"), QString("fifo"), QString("bogus"), QString()}) {
        PosCostBasis::write(v);
        EXPECT_EQ(PosCostBasis::read(), v == "average" ? "average" : "fifo") << v.toStdString();
    }
    // Only "fifo" switches to "average"; anything else, "x" included, switches to "fifo". Likewise
    // activeQuote takes the second quote for "average" alone and the first for any other basis.
    EXPECT_EQ(PosCostBasis::other("fifo"), "average");
    EXPECT_EQ(PosCostBasis::other("x"), "fifo");
    EXPECT_EQ(PosCostBasis::activeQuote("average", 1.0, 2.0), 2.0);
    EXPECT_EQ(PosCostBasis::activeQuote("x", 1.0, 2.0), 1.0);
    // Zero counts as no cost here: 0.0 and the empty value are passed over and 3.0 is the first
    // real one. When all are zero or empty the result is empty, not 0.
    EXPECT_EQ(PosCostBasis::displayCost(0.0, none, 3.0, 4.0), 3.0);
    EXPECT_EQ(PosCostBasis::displayCost(none, 0.0, 0.0, none), none);
    // The second cost wins when it is above zero, here 7.456 rounded to 7.46; at zero the first is
    // used.
    EXPECT_EQ(PosCostBasis::writtenCostText(5.0, 0.0), "5.00");
    EXPECT_EQ(PosCostBasis::writtenCostText(5.0, 7.456), "7.46");
    EXPECT_EQ(PosCostBasis::writtenCostText(none, 0.0), "");
    // This text keeps the number as short as it is (12.5), while the fallback below it pads to two
    // decimals (3.00).
    EXPECT_EQ(PosCostBasis::lastPurchaseText(0.0, 12.5), "12.5");
    EXPECT_EQ(PosCostBasis::lastPurchaseFallback(0.0), std::nullopt);
    EXPECT_EQ(PosCostBasis::lastPurchaseFallback(3.0), QString("3.00"));
    // The last argument is the text already in the field: "0" there counts as nothing and gives
    // way to the fallback, but "9" is kept even though a cost of 4.0 is at hand.
    EXPECT_EQ(PosCostBasis::lastPurchaseDisplay(none, none, QString("2.00"), "0"), "2.00");
    EXPECT_EQ(PosCostBasis::lastPurchaseDisplay(none, 4.0, QString("2.00"), "9"), "9");
    // The cart row's cost cell: the first cost present (0 too), with ".0" on whole numbers.
    EXPECT_EQ(PosCostBasis::writtenLastPurchaseText(0.0, 12.5), "0.0");
    EXPECT_EQ(PosCostBasis::writtenLastPurchaseText(12.0, none), "12.0");
    EXPECT_EQ(PosCostBasis::writtenLastPurchaseText(none, 4.25), "4.25");
    EXPECT_EQ(PosCostBasis::writtenLastPurchaseText(none, none), "");
    // Blank and "0" both mean no cost; a single non-zero text is enough to make the answer false.
    EXPECT_TRUE(PosCostBasis::noCostRecorded("", "0"));
    EXPECT_FALSE(PosCostBasis::noCostRecorded("1", ""));
}

TEST(PosInvoiceMathTotals, TotalsAndDiscountFromPercent)
{
    // 10 % of 123.45 is 12.345, rounded to 12.35. A negative percentage gives no discount instead
    // of a surcharge.
    EXPECT_EQ(PosInvoiceMath::discountFromPercent(10, 123.45), 12.35);
    EXPECT_EQ(PosInvoiceMath::discountFromPercent(10, 200), 20);
    EXPECT_EQ(PosInvoiceMath::discountFromPercent(10, 0), 0);
    EXPECT_EQ(PosInvoiceMath::discountFromPercent(-5, 100), 0);
    // A discount above the gross stops at a net of 0, so the tax has nothing to act on and the
    // total cannot go negative.
    const PosInvoiceTotals over = PosInvoiceMath::totals(100, 150, 15);
    EXPECT_EQ(over.net, 0);
    EXPECT_EQ(over.total, 0);
    const PosInvoiceTotals taxed = PosInvoiceMath::totals(100, 0, 15);
    EXPECT_EQ(taxed.tax, 15);
    EXPECT_EQ(taxed.total, 115);
    // A negative discount given as an amount, unlike a negative percentage, does raise the net:
    // 100 + 10 = 110.
    EXPECT_EQ(PosInvoiceMath::totals(100, -10, 0).net, 110);
    EXPECT_EQ(PosInvoiceMath::totalsList(taxed).size(), 5);
}

TEST(PointOfSalesSelection, ExpiryFlagsAtTheirBoundaries)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
    using S = PointOfSalesScreenState;
    // The pair is (expired, near expiry). Whole days are compared: a product dated today at 00:00
    // is not yet expired at 10:00, while one dated 23:00 yesterday is.
    EXPECT_EQ(S::expiryFlags(QDateTime(QDate(2026, 3, 5), QTime(0, 0)), now), std::make_pair(false, true));
    EXPECT_EQ(S::expiryFlags(QDateTime(QDate(2026, 3, 4), QTime(23, 0)), now), std::make_pair(true, false));
    // 31 days ahead is outside the near-expiry range, so neither flag is set.
    EXPECT_EQ(S::expiryFlags(now.addDays(31), now), std::make_pair(false, false));
    EXPECT_EQ(S::_fmtExpiry(QDateTime(QDate(2027, 3, 5), QTime(0, 0))), "5/3/2027");
}

// With no id given, the name serves as the product id; two products of the same name therefore
// need an id passed in to stay distinct. An empty quantity means that none is recorded.
OrganizationProductModel product(const QString &name, std::optional<double> qty, const QString &id = QString())
{
    OrganizationProductModel p;
    p.name = name;
    p.quantity = qty;
    p.productId = id.isEmpty() ? name : id;
    return p;
}

TEST(PointOfSalesItemSearch, OrderRepeatsSelectedFirstAndSearchTexts)
{
    PointOfSalesScreenState state({});
    // In stock come a (5) and b (3, then 9), next the negative c, and last the zero A. The name b
    // is listed once and keeps the stock of its first product, "3" and not "9".
    auto all = std::make_shared<const QList<OrganizationProductModel>>(QList<OrganizationProductModel>{
        product("b", 3), product("A", 0), product("c", -1), product("a", 5), product("b", 9, "b2")});
    state._refreshDropdownData(all, nullptr, {}, QString());
    EXPECT_EQ(state.localNames, QStringList({"a", "b", "c", "A"}));
    EXPECT_EQ(state.stockTexts.value("b"), "3");
    // Without search results the search names are absent, which differs from a search that found
    // nothing.
    EXPECT_FALSE(state.searchNames.has_value());
    state._refreshDropdownData(all, nullptr, {}, "c");
    EXPECT_EQ(state.localNames.first(), "c");
    OrganizationProductModel found = product("z", 1, "pz");
    found.barCode = "123";
    found.qrCode = "QR";
    found.alternativeBarcodes = QStringList{"A1", "A2"};
    std::optional<QList<OrganizationProductModel>> results = QList<OrganizationProductModel>{found};
    // The name mapped to the id pz goes into the search text, followed by the bar code, QR code
    // and alternative codes, so a scan or a translated name finds z. The selected c leads the
    // search names although it is not among the results.
    state._refreshDropdownData(all, &results, {{"pz", "Paracetamol"}}, "c");
    EXPECT_EQ(state.searchNames, QStringList({"c", "z"}));
    EXPECT_EQ(state.searchTexts.value("z"), ArabicSearch::normalizeTerm("Paracetamol 123 QR A1 A2"));
    EXPECT_EQ(state.stockTexts.value("z"), "1");
}

// Lists whose stock moved (the kept order is updated) give the data a fresh order gives: through
// changes of tier, repeated names in any case, blank names, a selected name, search results, and a
// product added or renamed.
TEST(PointOfSalesItemSearch, ChangedListsGiveTheDataOfAFreshOrder)
{
    // The fixed seed gives the same changes on each run, so a failing round can be repeated.
    std::mt19937 random(41);
    QList<OrganizationProductModel> list;
    // Names repeat every 170 products, and some differ only in case: i = 13 gives "n13" and i =
    // 183 gives "N13". Every 23rd name is blank, every 17th quantity is unset, and the others run
    // from -2 to 2, so all tiers are filled.
    for (int i = 0; i < 400; ++i)
        list << product(i % 23 == 0 ? QString() : QStringLiteral("%1%2").arg(i % 13 ? "N" : "n").arg(i % 170),
                        i % 17 ? std::optional<double>(double(i * 7 % 5) - 2) : std::nullopt, QStringLiteral("p%1").arg(i));
    // The order as a stable sort of the whole list gives it.
    const auto reference = [](const QList<OrganizationProductModel> &products, const QString &selected) {
        QList<int> order;
        for (int i = 0; i < products.size(); ++i)
            order << i;
        // Positive stock first, then negative, then zero; an unset quantity counts as zero.
        const auto tier = [&](int i) {
            const double q = products[i].quantity.value_or(0);
            return q > 0 ? 0 : (q < 0 ? 1 : 2);
        };
        // Names are compared in lower case, and the stable sort keeps equal ones in list order, so
        // which of two products with the same name comes first is fixed.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return tier(a) != tier(b) ? tier(a) < tier(b) : products[a].name.toLower() < products[b].name.toLower();
        });
        QStringList names;
        // Repeats are dropped by exact spelling, so "N13" and "n13" both stay in the list.
        for (int i : order)
            if (!products[i].name.isEmpty() && !names.contains(products[i].name))
                names << products[i].name;
        if (!selected.isEmpty()) {
            // If the selected name is not in the list, nothing is removed and it is still put in
            // front.
            names.removeOne(selected);
            names.prepend(selected);
        }
        return names;
    };
    // This state lives through all rounds and updates the order it kept, while a new one is built
    // in each round to compare with.
    PointOfSalesScreenState kept({});
    std::optional<QList<OrganizationProductModel>> results = QList<OrganizationProductModel>{product("zz", 4, "pz"), list[5]};
    for (int round = 0; round < 40; ++round) {
        // Every fifth round changes no stock. This also lets the added product of round 25, the
        // renaming in 30 and the removal in 35 each stand as the only change to the list.
        const int changes = round % 5 == 0 ? 0 : int(random() % 60);
        for (int c = 0; c < changes; ++c) {
            auto &p = list[int(random() % list.size())];
            const int pick = int(random() % 4);
            // Gives -1, 0 or 1, at times half a unit more, or no quantity at all, so products
            // cross between the tiers in every direction.
            p.quantity = pick == 3 ? std::nullopt : std::optional<double>(double(pick) - 1 + (random() % 2 ? 0.5 : 0));
        }
        if (round == 25)
            list << product("N3", 6, "added");
        if (round == 30)
            list[7].name = QStringLiteral("renamed");
        // Products put in and taken out, as the live list adds and removes them in its order:
        // a name of its own, a name others share, a blank one, several at once.
        if (round == 27)
            list.insert(120, product("Aspirin", 2, "put-in"));
        if (round == 29)
            list.insert(3, product("n5", std::nullopt, "shared"));
        if (round == 31)
            list.removeAt(120);
        if (round == 33) {
            // Two insertions and a removal in one round: the length grows by one only, so a length
            // check alone would not show what changed.
            list.insert(0, product(QString(), 1, "blank"));
            list.removeAt(200);
            list.insert(300, product("N7", -1, "another"));
        }
        if (round == 35)
            list.removeAt(4);
        if (round == 37)
            for (int k = 0; k < 3; ++k)
                list.insert(50 + k, product(QStringLiteral("run%1").arg(k), k, QStringLiteral("run%1").arg(k)));
        // Each round hands over its own snapshot. Qt copies the list's data on the next change, so
        // editing the list later leaves the snapshot held by the kept state as it was.
        const auto shared = std::make_shared<const QList<OrganizationProductModel>>(list);
        // Rounds divisible by 3 have a selected name and rounds 1, 5, 9 and so on have search
        // results; round 9 is the first with both.
        const QString selected = round % 3 ? QString() : QStringLiteral("N%1").arg(round);
        const std::optional<QList<OrganizationProductModel>> *search = round % 4 == 1 ? &results : nullptr;
        kept._refreshDropdownData(shared, search, {}, selected);
        PointOfSalesScreenState fresh({});
        fresh._refreshDropdownData(shared, search, {}, selected);
        // The independent sort catches an error that the kept and the fresh state would share; the
        // comparisons after it catch one that comes from updating.
        ASSERT_EQ(kept.localNames, reference(list, selected)) << round;
        ASSERT_EQ(kept.localNames, fresh.localNames) << round;
        ASSERT_EQ(kept.stockTexts, fresh.stockTexts) << round;
        ASSERT_EQ(kept.searchNames, fresh.searchNames) << round;
    }
}

TEST(FifoCogsRows, RowsBecomeEvents)
{
    // A row with no quantity or of an unknown kind gives no event.
    EXPECT_FALSE(FifoCogsService::_toEvent({{"qty", 0}, {"kind", "issue"}}));
    EXPECT_FALSE(FifoCogsService::_toEvent({{"qty", 1}, {"kind", "other"}}));
    const auto acq = FifoCogsService::_toEvent({{"qty", 2}, {"kind", "acquisition"}, {"unit_cost", QVariant()}});
    ASSERT_TRUE(acq);
    // An acquisition with a NULL cost stays an event with the cost left empty. Reading it as 0
    // would make the goods look free.
    EXPECT_FALSE(acq->unitCost);
    EXPECT_EQ(awaitTask(FifoCogsService::quoteUnitCost(QString())), std::nullopt);
}

class PosItemEntryTest : public PosScreenTest {
protected:
    void SetUp() override
    {
        PosScreenTest::SetUp();
        // The sources are shared by all screens, so they are replaced before a test opens one. The
        // average quote then answers 7.456, and the fifo and last-known quotes answer nothing.
        stubCostSources();
    }
    void TearDown() override
    {
        // The base closes the screen first; only then are the real sources put back, so no open
        // screen is left working with them.
        PosScreenTest::TearDown();
        PointOfSalesScreenState::resetSources();
    }
};

TEST_F(PosItemEntryTest, ChosenProductFillsFieldsAndCostRow)
{
    PosCostBasis::write("average");
    openPos();
    // 0.0004 is above zero yet counts as out of stock and shows as "0". With ten strips but no
    // pill count, the strip field can be edited and the pill field cannot.
    OrganizationProductModel p = product("Panadol", 0.0004, "prod-1");
    p.id = "op-1";
    p.productStripsCount = 10;
    p.productPillsCount = 0;
    p.expireDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    screen->state()._fillFieldsFromProduct(p, false);
    // The quotes are coroutines whose answers and redraws take a few passes of the event loop.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(screen->state().isOutOfStock);
    // The product expires on the very day the fixture's clock stands at, so it is near expiry and
    // not expired.
    EXPECT_TRUE(screen->state().isNearExpiry);
    EXPECT_EQ(field("pos_current_qty")->text(), "0");
    EXPECT_EQ(field("pos_expiry")->text(), "5/3/2026");
    EXPECT_EQ(field("pos_average_cost_box")->text(), "7.46");
    EXPECT_EQ(child<QLabel>("pos_average_cost_label")->text(), QString::fromUtf8("متوسط الرف"));
    // No sell price: the unit price is filled from the cost.
    EXPECT_EQ(field("pos_unit_price")->text(), "7.46");
    EXPECT_TRUE(field("pos_pill")->isReadOnly());
    EXPECT_FALSE(field("pos_strip")->isReadOnly());
    EXPECT_TRUE(child<QLabel>("pos_strip_label")->text().contains(QString::fromUtf8("(10 / علبة)")));
    EXPECT_TRUE(child<QLabel>("pos_pill_label")->text().contains(QString::fromUtf8("لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف")));
    // The swap changes the label and also saves the basis, which the read below confirms.
    QTest::mouseClick(child<QPushButton>("pos_cost_basis_swap"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QLabel>("pos_average_cost_label")->text(), QString::fromUtf8("تكلفة العلبة القادمة"));
    EXPECT_EQ(PosCostBasis::read(), "fifo");
    EXPECT_TRUE(child<QLabel>("pos-no-cost-recorded")->isVisible()); // fifo has no cost, nor the product
}

TEST_F(PosItemEntryTest, APublicPriceShowsTwoDecimalsInTheFieldAndTheCart)
{
    openPos();
    // Whole, one-decimal and three-decimal prices, the last rounded: 7.456 shows as 7.46.
    for (const auto &[price, shown] : {std::pair{23.0, "23.00"}, std::pair{97.5, "97.50"}, std::pair{7.456, "7.46"}}) {
        OrganizationProductModel p = product("Panadol", 5, "prod-1");
        p.sellPrice = price;
        p.costPrice = price;
        screen->state()._fillFieldsFromProduct(p, false);
        EXPECT_EQ(field("pos_unit_price")->text(), shown) << price;
        // The cost box may not exist until the cost row is drawn, so it is looked up again on each
        // try and tested for null first.
        ASSERT_EVENTUALLY(field("pos_last_purchase_box") && field("pos_last_purchase_box")->text() == shown);
        // The cart row is built from the entry without adding it, to show that both places write
        // the price alike.
        EXPECT_EQ(PosCartRow::text(screen->state()._buildInvoiceRow(), PosCartRow::Column::price), shown) << price;
    }
}

TEST_F(PosItemEntryTest, LineFiguresAndPriceFromTotal)
{
    openPos();
    OrganizationProductModel p = product("Panadol", 5, "prod-1");
    p.productStripsCount = 10;
    p.sellPrice = 12;
    screen->state()._fillFieldsFromProduct(p, false);
    EXPECT_EQ(field("pos_unit_price")->text(), "12.00");
    // Typed as keys, since QLineEdit sends textEdited for typing but not for setText.
    QTest::keyClicks(field("pos_box"), "2");
    QTest::keyClicks(field("pos_strip"), "5");
    // 2 boxes and 5 of 10 strips make 2.5 boxes, and 2.5 × 12 = 30.00.
    EXPECT_EQ(field("pos_total_qty")->text(), "2.5");
    EXPECT_EQ(field("pos_line_total")->text(), "30.00");
    field("pos_line_total")->clear();
    // Typing a total works backwards to the price and leaves the quantity alone: 25 / 2.5 = 10.00.
    QTest::keyClicks(field("pos_line_total"), "25");
    EXPECT_EQ(field("pos_unit_price")->text(), "10.00");
}

TEST_F(PosItemEntryTest, QuotesOfAnEarlierProductAreDropped)
{
    std::shared_ptr<std::function<void()>> releaseA = std::make_shared<std::function<void()>>();
    // The quote for A answers after 30 ms and any other at once, so A's 99 arrives when B is
    // already chosen.
    PointOfSalesScreenState::sources().averageQuote = [](QString, QString product, double) -> QCoro::Task<std::optional<double>> {
        if (product == "A") {
            QTimer t;
            t.setSingleShot(true);
            t.start(30);
            co_await t;
            co_return 99.0;
        }
        co_return 4.0;
    };
    PosCostBasis::write("average");
    openPos();
    screen->state()._fillFieldsFromProduct(product("A", 1), false);
    screen->state()._fillFieldsFromProduct(product("B", 1), false);
    // Longer than A's delay, so the late answer has surely come in before the check. If it were
    // not matched to its product, the cost would read 99.00.
    QTest::qWait(80);
    EXPECT_EQ(screen->state().entry.averageCost, "4.00");
    EXPECT_EQ(screen->state().quoteProductId, "B");
}

} // namespace

// Keys typed into the open item search at a person's pace reach the window together after a busy
// moment (their platform times apart), while the screen redraws its entry between them as search
// answers do: the field ends with exactly what was typed.
TEST_F(PosItemEntryTest, ItemSearchKeepsEveryKeyTypedWhileTheEntryRedraws)
{
    clockStepMs = 0; // the keys are handled at one moment, as after a busy one
    openPos();
    auto *search = child<CategoryDropdownManual>("pos_item_search");
    ASSERT_NE(search, nullptr);
    // Ends in a space, so a key that is not a letter must get through to the text as well.
    const QString typed = QStringLiteral("Amoxicillin ");
    for (int paceMs : {30, 60, 100, 150}) {
        SCOPED_TRACE(testing::Message() << paceMs << " ms a key");
        // Closing and reopening starts each pace with a new, empty search; the final comparison
        // needs that.
        search->close();
        search->open();
        ASSERT_EVENTUALLY(search->isOpen() && QApplication::focusWidget() &&
                          QApplication::focusWidget()->objectName() == "dropdownSearchField");
        auto *input = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // Static, so the time stamps keep rising from one pace to the next. The slowest run lasts
        // 11 × 150 + 10 = 1,660 ms, well inside the step of 5,000.
        static ulong stamp = 10'000;
        stamp += 5'000;
        for (int i = 0; i < typed.size(); ++i) {
            // Qt's codes for Latin letter keys equal the capital letters, so the code comes from
            // the upper case while the event's text keeps the typed case.
            const int k = typed[i] == ' ' ? int(Qt::Key_Space) : typed[i].toUpper().unicode();
            QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(typed[i]));
            // Only the stamps tell the pace: all events are sent in one go with the clock standing
            // still.
            down.setTimestamp(stamp + ulong(i * paceMs));
            QApplication::sendEvent(window.windowHandle(), &down);
            QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(typed[i]));
            up.setTimestamp(stamp + ulong(i * paceMs + 10));
            QApplication::sendEvent(window.windowHandle(), &up);
            if (i % 3 == 1) // an answer lands: the entry is drawn again
                emit screen->state().refresh(PointOfSalesScreenState::All);
            QCoreApplication::processEvents();
        }
        ASSERT_EVENTUALLY(input->text() == typed);
        EXPECT_TRUE(search->isOpen());
        // The redraws must keep the same input widget in focus. A replaced one would lose the keys
        // sent after it, even if the search stayed open.
        EXPECT_EQ(QApplication::focusWidget(), input);
    }
}

// The strips note names the box by its own name in each language ("(3 / Kutu)" in Turkish), never by
// a translation of an English word that only looks like one.
TEST_F(PosItemEntryTest, TheStripsNoteNamesTheBoxInEachLanguage)
{
    openPos();
    OrganizationProductModel p = product("Panadol", 0.0004, "prod-1");
    p.id = "op-1";
    p.productStripsCount = 3;
    p.productPillsCount = 0;
    screen->state()._fillFieldsFromProduct(p, false);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The language is shared by the whole program, so it is put back at the end. The checks in the
    // loop use EXPECT, which does not leave the test early, so the last line is still reached.
    const AppLanguage before = activeLanguage();
    const struct {
        AppLanguage language;
        const char16_t *note;
    } rows[] = {{AppLanguage::Turkish, u"(3 / Kutu)"}, {AppLanguage::English, u"(3 / Box)"}, {AppLanguage::Arabic, u"(3 / علبة)"}};
    for (const auto &row : rows) {
        activeLanguageObs().set(row.language);
        // The event is also sent to the screen directly, and the passes after it give the label
        // time to be written again.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(screen, &change);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString label = child<QLabel>("pos_strip_label")->text();
        EXPECT_TRUE(label.contains(QString::fromUtf16(row.note))) << label.toStdString();
        EXPECT_FALSE(label.contains("olabilmek") || label.contains("can)")) << label.toStdString();
    }
    activeLanguageObs().set(before);
}
