/*
 * Checks the checkout at three levels: rules called directly as static functions, the payment
 * dialog alone, and the whole hand-off from the point of sale screen. In the dialog tests the
 * fixture seeds a small database and swaps the dialog's save calls for recorders, so a tap on Save
 * ends as an entry in saves and sources that the test reads back. Tests that begin with
 * resetCalls() put the real saves back and read the orders tables instead. Much of the code under
 * test runs as coroutines, so a result that arrives later is awaited with ASSERT_EVENTUALLY before
 * anything that depends on it.
 */
#include "pos_fixture.h"
#include "support/alert_geometry.h"
#include "support/eventually.h"
#include "support/typed_values.h"
#include "support/visual_order.h"

#include "core/config/guest_account.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "models/pos/cart_row.h"
#include "models/pos/customer_credit_limit.h"
#include "models/pos/pos_cost_basis.h"
#include "services/customer_picker_service/customer_picker_service.h"
#include "services/pos/credit_limit_service.h"
#include "services/storages/storages_service.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/financial_department/widgets/bank_dropdown_field.h"
#include "views/pos/screens/refund_pos_screen.h"
#include "views/pos/widgets/custom_payment_way.h"
#include "views/pos/widgets/custom_payment_ways/customer_payment_content.h"
#include "views/pos/widgets/custom_payment_ways/pos_bank_payment_content.h"
#include "views/pos/widgets/customer_last_transactions_dialog.h"
#include "views/pos/widgets/pos_invoice_item_card.h"
#include "views/pos/widgets/pos_invoice_section.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

namespace {

using C = PosCartRow::Column;

// --- Rules without widgets ---

TEST(PosCheckoutRules, SplitRefundCashPart)
{
    // The refund takes the same share of cash as the source sale had: 80 × 50 / 200 = 20. The
    // result is rounded to cents (10 × 1 / 3 gives 3.33, and 0.05 × 1 / 2 = 0.025 gives 0.03) and
    // never exceeds the refund, so 80 × 300 / 200 = 120 is cut to 80. A source total or paid cash
    // of 0.005 counts as zero and gives no cash part.
    struct Case {
        double total, paidCash, sourceTotal, expected;
    } cases[] = {
        {80, 50, 200, 20},   {200, 50, 200, 50},  {200, 200, 200, 200}, {80, 0, 200, 0},      {80, 50, 0, 0},
        {80, 0.005, 200, 0}, {80, 300, 200, 80},  {10, 1, 3, 3.33},     {0.05, 1, 2, 0.03},   {80, 50, 0.005, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(splitRefundCashPart(c.total, c.paidCash, c.sourceTotal), c.expected)
            << c.total << " " << c.paidCash << " " << c.sourceTotal;
}

TEST(PosCheckoutRules, SwappedBankPair)
{
    // One sign is enough to call the pair swapped: a name made up of digits and phone punctuation,
    // even with an empty number, or a number that is written in letters, even with an empty name.
    // A mixed name such as "12a" does not count as a number, and a blank name beside a real number
    // is in its right place.
    struct Case {
        const char *name, *number;
        bool swapped;
    } cases[] = {
        {"0599123456", "Arab Bank", true}, {"+970 (59) 1-2", "", true}, {"Arab Bank", "0599", false},
        {"", "Arab Bank", true},           {"", "", false},             {"  ", "12", false},
        {"Quds", "بنك", true},             {"12a", "34", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomPaymentWay::_isLegacySwappedBankPair(QString::fromUtf8(c.name), QString::fromUtf8(c.number)), c.swapped)
            << c.name << " / " << c.number;
}

TEST(PosCheckoutRules, CashPartIssue)
{
    // The cash part has to lie strictly between 0.005 and the total minus 0.005, so that both the
    // cash and the bank side keep at least a cent. With a total of 100, 0.01 and 99.99 pass, while
    // 0.005 is missing and 99.995 is too high. Text that is no number, such as a lone point, is
    // treated as missing.
    struct Case {
        const char *text;
        std::optional<CashPartIssue> issue;
    } cases[] = {
        {"", CashPartIssue::missing},      {"0", CashPartIssue::missing},      {"0.005", CashPartIssue::missing},
        {"0.01", std::nullopt},            {"99.99", std::nullopt},            {"99.995", CashPartIssue::tooHigh},
        {"100", CashPartIssue::tooHigh},   {"150", CashPartIssue::tooHigh},    {".", CashPartIssue::missing},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosBankPaymentContent::cashPartIssue(c.text, 100), c.issue) << c.text;
    // Totals whose bound carries binary noise: total − 0.005 is still the bound.
    EXPECT_EQ(PosBankPaymentContent::cashPartIssue("1", 1.005), CashPartIssue::tooHigh);
    // For 1.005 the bound is 1.000: the 1 above sits exactly on it and is refused, while 0.995 is
    // below it and passes.
    EXPECT_EQ(PosBankPaymentContent::cashPartIssue("0.995", 1.005), std::nullopt);
    // An amount equal to the bound is already too high: 10.1 − 0.005 = 10.095 is refused, and
    // 10.09 is accepted.
    EXPECT_EQ(PosBankPaymentContent::cashPartIssue("10.095", 10.1), CashPartIssue::tooHigh);
    EXPECT_EQ(PosBankPaymentContent::cashPartIssue("10.09", 10.1), std::nullopt);
}

TEST(PosCheckoutRules, FormatInitialNumberAndSourceLineCost)
{
    // Zero is handled like no value, whatever its type, so a field filled from it stays empty
    // instead of showing "0". Numbers and numeric texts come out in their shortest form: 15.0
    // becomes "15" and " 2.50 " becomes "2.5".
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber(QVariant()), std::nullopt);
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber(0), std::nullopt);
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber(0.0), std::nullopt);
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber(12.5), "12.5");
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber(15.0), "15");
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber("5"), "5");
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber(" 2.50 "), "2.5");
    EXPECT_EQ(PointOfSalesScreenState::_formatInitialNumber("abc"), std::nullopt);

    using P = std::pair<QString, std::optional<double>>;
    // Basis and cost are taken together or not at all. A cost of 0, a cost that cannot be read or
    // an empty basis drops both halves, so a line never carries a basis without its cost or the
    // other way round.
    const P none{QString(), std::nullopt};
    EXPECT_EQ(PointOfSalesScreenState::_sourceLineCost({{"unit_cost", 4.2}, {"cost_basis", "average"}}), (P{"average", 4.2}));
    EXPECT_EQ(PointOfSalesScreenState::_sourceLineCost({{"unit_cost", "4.2"}, {"cost_basis", " fifo "}}), (P{"fifo", 4.2}));
    EXPECT_EQ(PointOfSalesScreenState::_sourceLineCost({{"unit_cost", 0}, {"cost_basis", "fifo"}}), none);
    EXPECT_EQ(PointOfSalesScreenState::_sourceLineCost({{"unit_cost", 3}, {"cost_basis", ""}}), none);
    EXPECT_EQ(PointOfSalesScreenState::_sourceLineCost({{"unit_cost", "x"}, {"cost_basis", "fifo"}}), none);
    EXPECT_EQ(PointOfSalesScreenState::_sourceLineCost({}), none);
}

TEST(PosCheckoutRules, ApplyPrefilledQuotes)
{
    // Builds a row with or without the two cost cells. With withCells off the row has just its
    // name and product id, which is how the last row below shows that a quote is written into
    // existing cells and adds none.
    const auto row = [](const QString &id, const QString &basis, bool withCells = true) {
        CartRow r{{"Item", "X"}, {PosCartRow::kOrgProductId, id}};
        if (withCells)
            r << CartCell{PosCartRow::kAvgCostPrice, "9"} << CartCell{PosCartRow::kCostBasis, basis};
        return r;
    };
    QList<CartRow> rows{row("op-a", ""), row(" op-a ", ""), row("op-b", "average"), row("op-c", ""), row("op-a", "", false)};
    // The return value tells whether a row was changed. Here the two op-a rows with an empty basis
    // take 4.5 and "fifo", which is enough for true even though the other three stay as they were.
    EXPECT_TRUE(PosCostBasis::applyPrefilledQuotes({{"op-a", 4.5}, {"op-b", 3}}, rows));
    EXPECT_EQ(PosCartRow::hidden(rows[0], PosCartRow::kAvgCostPrice), "4.5");
    EXPECT_EQ(PosCartRow::hidden(rows[0], PosCartRow::kCostBasis), "fifo");
    EXPECT_EQ(PosCartRow::hidden(rows[1], PosCartRow::kAvgCostPrice), "4.5"); // the id is trimmed
    EXPECT_EQ(PosCartRow::hidden(rows[2], PosCartRow::kAvgCostPrice), "9");   // a basis is kept
    EXPECT_EQ(PosCartRow::hidden(rows[3], PosCartRow::kAvgCostPrice), "9");   // no quote
    EXPECT_EQ(rows[4].size(), 2);                                             // missing cells are not added
    QList<CartRow> untouched{row("op-z", "")};
    // The quote is for another product, so no row changes and the answer is false.
    EXPECT_FALSE(PosCostBasis::applyPrefilledQuotes({{"op-a", 4.5}}, untouched));
}

TEST(PosCheckoutRules, InvoiceItemFromACartRow)
{
    // The order of the cells matters further down, where the test reaches them by index: the
    // average cost is cell 7 and the cost basis cell 8. The "x" for pills stands for unreadable
    // text, which has to become 0 rather than stop the sale, and the spaces around "fifo" have to
    // be trimmed.
    CartRow r{{"Number of Boxes", "2"},    {"Number of Strips", "1"}, {"Number of Pills", "x"}, {"Actual Total", "2.5"},
              {"Price", "10"},             {"Amount", "25"},          {PosCartRow::kCostPrice, "4"},
              {PosCartRow::kAvgCostPrice, "3.5"}, {PosCartRow::kCostBasis, " fifo "}};
    PosInvoiceItem item = PointOfSalesScreenState::_invoiceItemFor(r, "op-1");
    EXPECT_EQ(item.organizationProductId, "op-1");
    EXPECT_EQ(item.boxes, 2);
    EXPECT_EQ(item.pills, 0);
    EXPECT_EQ(item.totalQuantity, 2.5);
    EXPECT_EQ(item.amount, 25);
    EXPECT_EQ(item.costBasis, "fifo");
    EXPECT_EQ(item.averageCost, 3.5);
    // An empty basis hands over no average cost; a row without the basis cell no basis at all.
    r[8].value = "";
    item = PointOfSalesScreenState::_invoiceItemFor(r, "op-1");
    EXPECT_EQ(item.costBasis, std::nullopt);
    EXPECT_EQ(item.averageCost, std::nullopt);
    // Takes the basis cell out altogether, which differs from the empty cell above: a cart row
    // built without that column must also give an item without a basis.
    r.removeAt(8);
    EXPECT_EQ(PointOfSalesScreenState::_invoiceItemFor(r, "op-1").costBasis, std::nullopt);
}

TEST(PosCheckoutRules, CreditLimitExceededAtItsBoundaries)
{
    // The limit is passed when balance plus unpaid part goes above it, not when it is just
    // reached: 900 + 100 = 1000 is fine, 900 + 100.01 is not. A limit of 0, or one as small as
    // 0.005, means no limit. An unpaid part of 0.004 counts as nothing owed, so it raises no alarm
    // even for a balance already far over. A negative balance is credit: −300 + 350 = 50, under
    // 100.
    struct Case {
        double limit, balance, unpaid;
        bool exceeded;
    } cases[] = {
        {0, 5000, 100, false},   {1000, 900, 100, false}, {1000, 900, 100.01, true}, {100, -300, 350, false},
        {1000, 1200, 10, true},  {1000, 5000, 0.004, false}, {0.005, 10, 10, false}, {1000, 1000, 0.006, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ((CustomerCreditLimit{c.limit, c.balance, c.unpaid}.exceeded()), c.exceeded)
            << c.limit << " " << c.balance << " " << c.unpaid;
    // overBy() is balance + unpaid − limit. 900 + 100.01 − 1000 leaves binary noise behind the
    // 0.01, hence the tolerance; 1200 + 10 − 1000 = 210 comes out exact enough for the stricter
    // check.
    EXPECT_NEAR((CustomerCreditLimit{1000, 900, 100.01}.overBy()), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ((CustomerCreditLimit{1000, 1200, 10}.overBy()), 210);
}

TEST(PosCheckoutRules, BadgesNotesAndInitials)
{
    English en;
    using CPC = CustomerPaymentContent;
    // Three ways to get no badge: the flag is off, the balance is not known, or the ceiling is 0.
    // The arguments after the flag are balance, ceiling and the amount being added.
    EXPECT_EQ(CPC::_ceilingBadge(false, 600, 500, 100), std::nullopt);
    EXPECT_EQ(CPC::_ceilingBadge(true, std::nullopt, 500, 100), std::nullopt);
    EXPECT_EQ(CPC::_ceilingBadge(true, 600, 0, 100), std::nullopt);
    // The balance of 600 is above the ceiling of 500 before this sale adds anything, which is the
    // hard case.
    const auto over = CPC::_ceilingBadge(true, 600, 500, 100);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->label, "Over limit");
    EXPECT_TRUE(over->isHard);
    // Here it is this sale that crosses the ceiling: 450 + 100 = 550, so the badge gives the
    // excess of 50.00 and stays soft. With a balance of 400 the sum is exactly 500, and no badge
    // shows.
    const auto warn = CPC::_ceilingBadge(true, 450, 500, 100);
    ASSERT_TRUE(warn);
    EXPECT_TRUE(warn->label.startsWith("Exceeds by 50.00"));
    EXPECT_FALSE(warn->isHard);
    EXPECT_EQ(CPC::_ceilingBadge(true, 400, 500, 100), std::nullopt);

    EXPECT_EQ(CPC::_creditLimitNote(true, 0, 450, 100), std::nullopt);
    EXPECT_EQ(CPC::_creditLimitNote(false, 500, 450, 100), std::nullopt);
    // The arguments are now limit, balance and unpaid part, with the limit first. The pair holds
    // the text and whether the limit is passed: 450 + 100 = 550 is over 500. With 40 unpaid the
    // sum is 490, so the note stays but only informs.
    const auto red = CPC::_creditLimitNote(true, 500, 450, 100);
    ASSERT_TRUE(red);
    EXPECT_TRUE(red->second);
    EXPECT_TRUE(red->first.startsWith("Over the credit limit (500.00")) << red->first.toStdString();
    const auto grey = CPC::_creditLimitNote(true, 500, 450, 40);
    ASSERT_TRUE(grey);
    EXPECT_FALSE(grey->second);
    EXPECT_TRUE(grey->first.contains("balance after this invoice 490.00")) << grey->first.toStdString();

    // Initials come from the first two words left after bracketed parts are dropped, so "Omar
    // (vip) Khalil" gives OK and not O(. A name that is entirely in brackets leaves no word and
    // falls back to "?".
    EXPECT_EQ(RecentCustomersRow::_initials("ahmad ali hasan"), "AH");
    EXPECT_EQ(RecentCustomersRow::_initials("salma"), "S");
    EXPECT_EQ(RecentCustomersRow::_initials("(vip)"), "?");
    EXPECT_EQ(RecentCustomersRow::_initials("Omar (vip) Khalil"), "OK");
}

// A recent customer's chip shows the initials at its reading side whatever the name's script: an
// Arabic name in English showed them at the chip's far end, a Latin one in Arabic at its left.
TEST(PosCheckoutRules, ARecentCustomersInitialsStandAtTheChipsReadingSideWhateverTheNamesScript)
{
    // One name per script, because text direction is resolved from the characters: each name has
    // to be tried in both layout directions to cover the two mixed cases, Arabic in a
    // left-to-right chip and Latin in a right-to-left one.
    const QStringList names{QString::fromUtf8("رامز العطارى (أبو رامز)"), QStringLiteral("Noura Barakat (Noura)")};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        RecentCustomersRow row(names, QString(), {}, Qt::blue, Qt::white, {});
        row.setLayoutDirection(direction);
        for (int i = 0; i < names.size(); ++i) {
            const auto *chip = row.findChild<QPushButton *>(QStringLiteral("pos_recent_customer_%1").arg(i));
            const QString text = chip->text();
            const qsizetype initials = text.indexOf(RecentCustomersRow::_initials(names[i]));
            const qsizetype name = text.indexOf(names[i]);
            // In the stored text the initials come first in both directions. What differs is where
            // they are drawn, so the positions found here are indexes into the string, and
            // showsLeftOf works out their place on screen.
            ASSERT_TRUE(initials >= 0 && name > initials) << text.toStdString();
            const bool leftToRight = direction == Qt::LeftToRight;
            // The reading side is the left edge in a left-to-right layout and the right edge
            // otherwise, so the two positions change places in the second call: there the name has
            // to stand left of the initials.
            EXPECT_TRUE(leftToRight ? showsLeftOf(text, initials, name, chip->font(), direction)
                                    : showsLeftOf(text, name, initials, chip->font(), direction))
                << text.toStdString() << (leftToRight ? " left to right" : " right to left");
        }
    }
}

TEST(PosCheckoutRules, LastTransactionsHelpers)
{
    // A 36-character id is cut to its first eight characters and an ellipsis, while one of twelve
    // is shown whole.
    EXPECT_EQ(CustomerLastTransactionsDialog::_shortId(QString(36, 'a')), "aaaaaaaa…");
    EXPECT_EQ(CustomerLastTransactionsDialog::_shortId("abcdefghijkl"), "abcdefghijkl");
    // The time loses its seconds and the T. Text that is no date comes back unchanged, so an odd
    // stored value is still visible to the cashier.
    EXPECT_EQ(CustomerLastTransactionsDialog::_formatIso("2026-03-05T14:07:00"), "2026-03-05 14:07");
    EXPECT_EQ(CustomerLastTransactionsDialog::_formatIso("soon"), "soon");
    // The stored value is a JSON string whose content is JSON again, so it has to be unwrapped
    // twice before is_visa can be read. Valid JSON that is not an object, such as an array, gives
    // an empty map.
    EXPECT_EQ(CustomerLastTransactionsDialog::_decodeBlob(QString(R"("{\"is_visa\":\"1\"}")")).value("is_visa"), "1");
    EXPECT_TRUE(CustomerLastTransactionsDialog::_decodeBlob(QString("[1]")).isEmpty());
}

// --- The dialog and the hand-off over a database ---

class PosCheckoutTest : public PosScreenTest {
protected:
    static inline const QString kGuest = QStringLiteral("cust-guest");
    static inline const QString kSalma = QStringLiteral("cust-salma");
    static inline const QString kSalma2 = QStringLiteral("cust-salma-2");
    // What the replaced save calls received, in order. Both lists grow together, one entry per
    // save, so saves[i] and sources[i] belong to the same save; a plain sale adds an empty source.
    QList<PosInvoiceSave> saves;
    QList<std::optional<QString>> sources;
    // The answer of the replaced guest lookup. A test resets it to see what the dialog does when
    // the organization has no guest customer.
    std::optional<QString> guest = kGuest;

    void SetUp() override
    {
        PosScreenTest::SetUp();
        // Drops what the service holds for this organization before the test's own storage is
        // inserted. TearDown does it again, so that nothing read here is carried into the next
        // test.
        StoragesService::invalidate(kOrg);
        exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES ('store', ?, 'Main', 1, 1)",
             {kOrg});
        // The walk-in user is marked by the guest account's email, not by the name. The other two
        // users share the name Salma, so tests must tell them apart by customer id or by position.
        exec("INSERT INTO users (id, name, email) VALUES ('u-g', 'Walk-in', ?), ('u-s', 'Salma', 's@x'), ('u-s2', 'Salma', 's2@x')",
             {QString::fromLatin1(kGuestAccountEmail)});
        // The limits and dates are used by the tests below: Salma has a limit of 500, the second
        // Salma has none (0) and no last transaction, which keeps her out of the recent list.
        exec("INSERT INTO customers (id, organization_id, user_id, max_balance_limit, last_transaction_at) VALUES "
             "(?, ?, 'u-g', 0, '2026-03-01'), (?, ?, 'u-s', 500, '2026-03-02'), (?, ?, 'u-s2', 0, NULL)",
             {kGuest, kOrg, kSalma, kOrg, kSalma2, kOrg});
        // This debit gives Salma a balance of 450, leaving 50 before her limit of 500. The credit
        // limit tests count on these two figures.
        exec("INSERT INTO customer_transactions (id, organization_id, customer_id, transaction_type, amount, discount) "
             "VALUES ('ct1', ?, ?, 'debit', 450, 0)",
             {kOrg, kSalma});
        exec("INSERT INTO products (id, name) VALUES ('prod-a', 'Amoxil')");
        exec("INSERT INTO organization_products (id, organization_id, product_id, reorder_limit) VALUES ('op-a', ?, 'prod-a', 0)",
             {kOrg});
        // calls() hands out the shared set of functions the dialog saves through, so assigning
        // here changes what every dialog does. The lambdas capture this fixture, which is why
        // TearDown has to put the originals back before the fixture goes away.
        auto &c = CustomPaymentWay::calls();
        c.saveInvoice = [this](PosInvoiceSave s) -> QCoro::Task<void> {
            saves << s;
            sources << std::nullopt;
            co_return;
        };
        c.saveRefundInvoice = [this](PosInvoiceSave s, std::optional<QString> source) -> QCoro::Task<void> {
            saves << s;
            sources << source;
            co_return;
        };
        c.guestCustomerId = [this](QString) -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> copy = guest; // a member would be moved from
            co_return copy;
        };
    }
    void TearDown() override
    {
        CustomPaymentWay::resetCalls();
        StoragesService::invalidate(kOrg);
        PosScreenTest::TearDown();
    }

    // Counts calls of onSaved, which is the dialog's report to its opener. It is kept apart from
    // saves so a test can tell a write that was tried from a save that was reported as done.
    int savedCount = 0;
    // Opens the dialog and returns it once it is shown. A total of 0 stands for "use the
    // defaults": 110 − 10 discount = 100. A caller that sets its own total keeps its own subtotal
    // and discount as well, and organization, employee and onSaved are overwritten in either case.
    CustomPaymentWay *openDialog(CustomPaymentWay::Args args = {})
    {
        if (args.total == 0) {
            args.total = 100;
            args.subtotal = 110;
            args.discount = 10;
        }
        args.organizationId = kOrg;
        args.employeeId = QStringLiteral("emp-1");
        args.onSaved = [this] { ++savedCount; };
        // show() is a coroutine that goes on for as long as the dialog is open, so it is started
        // detached and the test continues beside it. The window is then made active, since Qt
        // gives keyboard focus to widgets of the active window, and one round of events lets the
        // dialog appear.
        startDetached(CustomPaymentWay::show(&window, std::move(args)), &window);
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        return dialog();
    }
    // The open checkout dialog (a closed one waits for its deferred delete).
    CustomPaymentWay *dialog()
    {
        for (CustomPaymentWay *d : window.findChildren<CustomPaymentWay *>("pos_payment_dialog"))
            if (ModalLayer *layer = ModalLayer::of(d); layer && !layer->isClosed())
                return d;
        return nullptr;
    }
    // A widget of the open dialog (or of the window when none is open).
    template <typename T>
    T *in(const QString &name)
    {
        if (CustomPaymentWay *d = dialog())
            if (T *w = d->findChild<T *>(name))
                return w;
        return window.findChild<T *>(name);
    }
    // click() acts on the button itself, wherever it is drawn, and does nothing on a disabled one.
    // Tests that care about where a click lands send mouse events to the window instead. The
    // ASSERT ends this helper, not the test that called it.
    void tap(const QString &name)
    {
        auto *b = in<QPushButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        QCoreApplication::processEvents();
    }
    // Answers the question on top by finishing its body directly, without looking for its buttons.
    // The body is looked up in the topmost layer, so the question has to be open already when this
    // is called.
    void confirmTopDialog(bool confirm)
    {
        ModalLayer *layer = ModalLayer::topmost(&window);
        ASSERT_NE(layer, nullptr);
        auto *body = layer->findChild<ConfirmDialogBody *>();
        ASSERT_NE(body, nullptr);
        body->finish(confirm);
        QCoreApplication::processEvents();
    }
};

// The three modes run one after another in the same fixture, so saves keeps growing and its
// expected size goes 1, 2, 3. Each part opens a new dialog, as a successful save closes the one
// before.
TEST_F(PosCheckoutTest, EachModeCallsTheSaveWithItsArguments)
{
    English en;
    // Cash.
    openDialog();
    tap("pos_payment_save");
    ASSERT_EQ(saves.size(), 1);
    PosInvoiceSave s = saves.last();
    EXPECT_EQ(s.paymentMethod, PosPaymentMethod::cash);
    EXPECT_EQ(s.customerId, kGuest);
    EXPECT_EQ(s.paymentAmount, 100);
    EXPECT_EQ(s.paymentType, "cash");
    EXPECT_EQ(s.orderDiscount, 10);
    EXPECT_EQ(s.subTotal, 110);
    EXPECT_EQ(s.employeeId, "emp-1");
    EXPECT_EQ(s.bankNumber, std::nullopt);
    EXPECT_EQ(s.notes, std::nullopt);
    EXPECT_EQ(s.invoiceDate, std::nullopt);
    EXPECT_EQ(savedCount, 1);
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("success|Done successfully|The invoice has been saved successfully ✓")));

    // Bank with a cash part.
    CustomPaymentWay *d = openDialog();
    tap("pos_payment_mode_2");
    d->bankWalletController->setText("0599");
    d->bankReceivingNameController->setText("Arab Bank");
    d->bankNotesController->setPlainText("n");
    // With the switch on, 30 of the 100 is paid in cash and the label shows the remaining 70 for
    // the bank. The saved paymentAmount stays the full 100; the cash share travels separately in
    // cashPart.
    in<QCheckBox>("pos-cash-part-toggle")->setChecked(true);
    d->guestCashPartController->setText("30");
    QCoreApplication::processEvents();
    EXPECT_EQ(in<QLabel>("pos-cash-part-split")->text(), "Bank: 70.00 · Cash: 30.00");
    tap("pos_payment_save");
    ASSERT_EQ(saves.size(), 2) << snack().toStdString() << " " << in<QLabel>("pos_payment_field_error")->text().toStdString();
    s = saves.last();
    EXPECT_EQ(s.paymentMethod, PosPaymentMethod::bank);
    EXPECT_EQ(s.customerId, kGuest);
    EXPECT_EQ(s.cashPart, 30);
    EXPECT_EQ(s.paymentAmount, 100);
    EXPECT_EQ(s.bankNumber, "0599");
    // The bank the money goes to is handed over as receivingBankName, and the wallet field as
    // bankNumber; bankName stays empty for a new sale.
    EXPECT_EQ(s.bankName, std::nullopt);
    EXPECT_EQ(s.receivingBankName, "Arab Bank");
    EXPECT_EQ(s.paymentType, "bank");
    EXPECT_EQ(s.notes, "n");
    EXPECT_FALSE(s.bankTransferDate->isEmpty());

    // Customer account, with part paid now.
    d = openDialog();
    tap("pos_payment_mode_1");
    auto *panel = d->customerPanel();
    ASSERT_NE(panel, nullptr);
    // The panel reads its customers after it is shown. Picking by index before the list has
    // arrived would reach into an empty list.
    ASSERT_EVENTUALLY(!panel->customers.isEmpty());
    awaitTask(panel->_onCustomerSelected(1)); // the second "Salma": chosen by position, not by name
    EXPECT_EQ(d->customer.customerId, kSalma2);
    // 40 paid now out of 100 leaves 60.00 on the account. The save then gets the 40, not the
    // total, and the type "cash" for that part.
    panel->cashAmountController->setText("40");
    EXPECT_EQ(panel->remainingBalanceController->text(), "60.00");
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(saves.size() == 3);
    s = saves.last();
    EXPECT_EQ(s.paymentMethod, PosPaymentMethod::customer);
    EXPECT_EQ(s.customerId, kSalma2);
    EXPECT_EQ(s.paymentAmount, 40);
    EXPECT_EQ(s.paymentType, "cash");
    EXPECT_EQ(s.bankNumber, std::nullopt);
}

// Goes through the stops one by one in a single dialog. That works only if each refused save
// leaves the dialog usable, so every step also tests the recovery from the one before it.
TEST_F(PosCheckoutTest, EachStopOfTheSaveLeavesTheDialogOpenAndWritesNothing)
{
    English en;
    guest.reset();
    openDialog();
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("danger|mistake|Pilot customer not found")));
    EXPECT_TRUE(saves.isEmpty());
    ASSERT_NE(dialog(), nullptr);
    // The flag has to be cleared after a refusal, since a save under way takes no second one and
    // the taps below would then do nothing.
    EXPECT_FALSE(dialog()->saveUnderWay);

    guest = kGuest;
    tap("pos_payment_mode_2");
    dialog()->bankWalletController->setText("0599");
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("danger|mistake|Please select the receiving bank")));

    // A cash part of 100 is the whole total, so nothing would be left for the bank. This refusal
    // is shown in the dialog's own error label, unlike the others here, which arrive as a snack.
    in<QCheckBox>("pos-cash-part-toggle")->setChecked(true);
    dialog()->bankReceivingNameController->setText("Arab Bank");
    dialog()->guestCashPartController->setText("100");
    tap("pos_payment_save");
    EXPECT_TRUE(in<QLabel>("pos_payment_field_error")->isVisible());
    EXPECT_TRUE(in<QLabel>("pos_payment_field_error")->text().startsWith("The cash amount must be less"));

    tap("pos_payment_mode_1");
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("danger|mistake|Please select a customer")));
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(savedCount, 0);

    // A failing write: the message with the error's text, the dialog open for another try.
    CustomPaymentWay::calls().saveInvoice = [](PosInvoiceSave) -> QCoro::Task<void> {
        throw std::runtime_error("disk full");
        // Never reached, but the co_return makes the lambda a coroutine. The exception is then
        // kept in the task and comes out where the dialog awaits it, as with a real failing write,
        // rather than at the call.
        co_return;
    };
    tap("pos_payment_mode_0");
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("danger|mistake|An error occurred while saving: disk full")));
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(savedCount, 0);
}

// In Arabic the dialog's invoice day reads year first as it does on the point of sale (not "04-03-2026"),
// and its total carries the pharmacy's currency after two decimals as every amount does.
TEST_F(PosCheckoutTest, InArabicTheDialogsDayReadsYearFirstAndItsTotalCarriesTheCurrency)
{
    // The language and the currency are global, so the old language is remembered here. Both are
    // put back right after the dialog is built and before the first ASSERT, which could leave the
    // test early and pass Arabic on to the tests after it.
    const AppLanguage before = activeLanguage();
    activeLanguageObs().set(AppLanguage::Arabic);
    CurrencyHelper::setCountryResolver([] { return std::optional<CurrencySource>(CurrencySource{QStringLiteral("ILS"), QString::fromUtf8("₪")}); });
    CustomPaymentWay::Args a;
    a.invoiceDate = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    a.total = 412;
    openDialog(a);
    CurrencyHelper::setCountryResolver({});
    activeLanguageObs().set(before);
    auto *day = in<QPushButton>("pos_payment_invoice_date");
    ASSERT_NE(day, nullptr);
    const QString text = day->text();
    // Index order in the string says nothing about the order on screen once the text is laid out
    // right to left, so the drawn positions of year and day are compared. lastIndexOf picks the
    // day at the end of the date.
    EXPECT_TRUE(showsLeftOf(text, text.indexOf("2026"), text.lastIndexOf("04"), day->font())) << text.toStdString();
    ASSERT_NE(in<QLabel>("pos_payment_total"), nullptr);
    EXPECT_TRUE(in<QLabel>("pos_payment_total")->text().endsWith(QString::fromUtf8("412.00 ₪"))) << in<QLabel>("pos_payment_total")->text().toStdString();
}

TEST_F(PosCheckoutTest, BackDatingAndPriorRefundQuestions)
{
    English en;
    CustomPaymentWay::Args a;
    a.invoiceDate = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    openDialog(a);
    ASSERT_NE(in<QWidget>("pos_payment_invoice_date_note"), nullptr);
    EXPECT_TRUE(in<QWidget>("pos_payment_invoice_date_note")->isVisible());
    // An invoice day other than today is asked about first. Declining returns to the same open
    // dialog, so the second tap below repeats the save without opening anything.
    tap("pos_payment_save");
    confirmTopDialog(false);
    EXPECT_TRUE(saves.isEmpty());
    tap("pos_payment_save");
    confirmTopDialog(true);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].invoiceDate, QDate(2026, 3, 4));

    // Without the permission the tab's day is not applied and no row shows.
    signIn("employee", {});
    openDialog(a);
    EXPECT_EQ(in<QWidget>("pos_payment_invoice_date"), nullptr);
    tap("pos_payment_save");
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[1].invoiceDate, std::nullopt);

    // A return of a sale returned before asks once more; its source order is passed on.
    CustomPaymentWay::Args r;
    // Only the source invoice tells the dialog that the sale was returned before, through
    // source_has_return. No invoice date is set, so the single question answered below is the one
    // about the earlier return.
    r.refund = true;
    r.sourceInvoice = QVariantMap{{"source_has_return", true}, {"source_order_id", "ord-9"}};
    openDialog(r);
    EXPECT_EQ(in<QLabel>("pos_payment_title")->text(), "How to recover returns");
    tap("pos_payment_save");
    confirmTopDialog(true);
    ASSERT_EQ(saves.size(), 3);
    // This is the third save of the test, and the two lists grow together, so its source is at
    // index 2.
    EXPECT_EQ(sources[2], "ord-9");
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("success|Done successfully|The return has been saved successfully ✓")));
}

TEST_F(PosCheckoutTest, CreditLimitWarningOnlyAcknowledges)
{
    English en;
    CustomPaymentWay *d = openDialog();
    tap("pos_payment_mode_1");
    CustomerPaymentContent *panel = d->customerPanel();
    ASSERT_EVENTUALLY(!panel->customers.isEmpty());
    // Finds the customer by id and not by name, as two of them are called Salma. The index stays
    // −1 if she is missing, which the ASSERT_GE catches before it is used.
    int salma = -1;
    for (int i = 0; i < panel->customers.size(); ++i)
        if (panel->customers[i].id == kSalma)
            salma = i;
    ASSERT_GE(salma, 0);
    awaitTask(panel->_onCustomerSelected(salma));
    EXPECT_EQ(panel->currentBalanceController->text(), "450.00");
    auto *note = in<QLabel>("pos_credit_limit_note");
    // Nothing is paid yet, so all 100 is owed: 450 + 100 = 550 passes the limit of 500. Paying 60
    // leaves 40 and a balance of 490, which clears the mark; emptying the field sets it again, so
    // that the save below has something to warn about.
    EXPECT_TRUE(note->property("exceeded").toBool());
    panel->cashAmountController->setText("60");
    EXPECT_FALSE(note->property("exceeded").toBool());
    panel->cashAmountController->setText("");
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window)->findChild<ConfirmDialogBody *>() != nullptr);
    EXPECT_TRUE(saves.isEmpty());
    confirmTopDialog(false); // dismissed: the sale goes on anyway
    ASSERT_EVENTUALLY(saves.size() == 1);
    EXPECT_EQ(saves[0].customerId, kSalma);
    // With the amount left empty nothing is paid now, so the save gets 0 and no payment type at
    // all, instead of "cash" with a zero amount.
    EXPECT_EQ(saves[0].paymentAmount, 0);
    EXPECT_EQ(saves[0].paymentType, std::nullopt);
}

TEST_F(PosCheckoutTest, PrefillOfAReturn)
{
    CustomPaymentWay::Args a;
    a.refund = true;
    a.total = 80;
    // The stored pair is swapped here, with the number under bank_name and the bank under
    // bank_number, and the dialog has to put the number into the wallet field. The method in
    // capitals must still lead to bank mode. The cash part follows the source's share: 80 × 50 /
    // 200 = 20.00.
    a.sourceInvoice = QVariantMap{{"customer_id", kGuest},       {"is_guest_customer", true},   {"payment_method", "BANK"},
                                  {"bank_name", "0599 123"},     {"bank_number", "Arab Bank"},  {"receiving_bank", "Arab Bank"},
                                  {"bank_transfer_date", "2026-03-01"}, {"notes", "old"},      {"organization_bank_id", "acc-1"},
                                  {"source_total", 200},         {"source_paid_cash", 50}};
    CustomPaymentWay *d = openDialog(a);
    EXPECT_EQ(d->mode, 2);
    EXPECT_EQ(d->bankWalletController->text(), "0599 123");
    EXPECT_EQ(d->bankReceivingNameController->text(), "Arab Bank");
    EXPECT_EQ(d->bankTransferDateController->text(), "2026-03-01");
    EXPECT_EQ(d->receivingOrganizationBankId, "acc-1");
    EXPECT_TRUE(d->cashPartOn);
    EXPECT_EQ(d->guestCashPartController->text(), "20.00");
    closeModals();

    // Now the source was paid entirely in cash, so the share is 200 × 200 / 200 = 200, the full
    // refund. A cash part must stay below the total, so none is prefilled.
    a.total = 200;
    a.sourceInvoice->insert("source_paid_cash", 200);
    d = openDialog(a);
    EXPECT_FALSE(d->cashPartOn); // all cash: the switch stays off
    closeModals();

    a.sourceInvoice = QVariantMap{{"customer_id", kSalma}, {"payment_method", "customer"}};
    d = openDialog(a);
    EXPECT_EQ(d->mode, 1);
    // The panel picks the customer once its list has been read. Salma has a limit of 500 in the
    // database, so the 0 checked next shows that a return does not ask for it.
    ASSERT_EVENTUALLY(d->customerPanel()->selectedCustomerId == std::optional<QString>(kSalma));
    EXPECT_EQ(d->customerPanel()->limit, 0); // a return reads no limit
    closeModals();

    // The guest account with a cash method leads to cash mode, although a customer id is present:
    // the id alone does not switch to the customer account.
    a.sourceInvoice = QVariantMap{{"customer_id", kGuest}, {"is_guest_customer", true}, {"payment_method", "cash"}};
    EXPECT_EQ(openDialog(a)->mode, 0);
}

TEST_F(PosCheckoutTest, EnterSavesOnlyWhenItsConditionsHold)
{
    CustomPaymentWay *d = openDialog();
    tap("pos_payment_mode_2");
    d->bankReceivingNameController->setText("Arab Bank");
    // In the notes Enter is a line break.
    d->bankNotesController->setFocus();
    // The key is sent to the text box itself, so this covers the way an ordinary key press
    // travels: the box uses it for a line break and the dialog must not save as well.
    QTest::keyClick(d->bankNotesController, Qt::Key_Return);
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(d->bankNotesController->toPlainText().contains('\n'));
    // Under a calendar nothing is saved.
    startDetached(d->_selectBankTransferDate(), d);
    QCoreApplication::processEvents();
    // Makes sure the calendar really is the top layer. Without this check the key press below
    // could go to the dialog and the test would no longer be about the calendar.
    ASSERT_NE(ModalLayer::topmost(&window), ModalLayer::of(d));
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : ModalLayer::topmost(&window);
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_TRUE(saves.isEmpty());
    // Closes whatever is above the dialog, one layer at a time, with a round of events after each
    // so that the layer beneath becomes the topmost before the loop looks again.
    while (ModalLayer::topmost(&window) != ModalLayer::of(d)) {
        ModalLayer::topmost(&window)->finish();
        QCoreApplication::processEvents();
    }
    // From a one-line field it saves once, however often it is pressed while the save runs.
    d->bankWalletController->setFocus();
    // The handler is called directly with the same event twice, with no event loop turn between.
    // The return value tells whether the key was taken as a save: true the first time, false while
    // that save runs or after it has closed the dialog.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(d->_handleEnterToSave(press));
    EXPECT_FALSE(d->_handleEnterToSave(press)); // under way already, or closed
    QCoreApplication::processEvents();
    EXPECT_EQ(saves.size(), 1);
}

TEST_F(PosCheckoutTest, EnterRepeatsAndReleasesDoNotSave)
{
    CustomPaymentWay *d = openDialog();
    // The last argument marks the event as an auto-repeat, as sent while a key is held down.
    // Accepting it would let one long press on the screen before carry on into a save here.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Enter, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_FALSE(d->_handleEnterToSave(repeat));
    EXPECT_FALSE(d->_handleEnterToSave(release));
    EXPECT_FALSE(d->_handleEnterToSave(other));
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so the two need
    // separate checks. The three refused events above must not have blocked this one.
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(d->_handleEnterToSave(keypad));
    QCoreApplication::processEvents();
    EXPECT_EQ(saves.size(), 1);
}

TEST_F(PosCheckoutTest, ClosingIsRefusedWhileTheSaveWrites)
{
    bool released = false;
    // A save that stays unfinished until the test sets released, looking every 5 ms without
    // blocking the event loop. The captures live in the lambda object and not in the coroutine, so
    // this entry must not be replaced while the save is waiting, and released has to outlive it;
    // the test therefore waits for the end of the save before it returns.
    CustomPaymentWay::calls().saveInvoice = [this, &released](PosInvoiceSave s) -> QCoro::Task<void> {
        QTimer wait;
        while (!released) {
            wait.start(5);
            co_await qCoro(&wait, &QTimer::timeout);
        }
        saves << s;
    };
    CustomPaymentWay *d = openDialog();
    tap("pos_payment_save");
    ASSERT_TRUE(d->saving);
    QTest::keyClick(d, Qt::Key_Escape);
    ModalLayer *layer = ModalLayer::of(d);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isClosed());
    // A click near the corner of the layer, away from the dialog's card. Escape, this click and
    // the close button are the ways out tried here, and each has to be blocked while the write is
    // running.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(layer->isClosed());
    EXPECT_FALSE(in<QPushButton>("pos_payment_close")->isEnabled());
    // Lets the save finish. The dialog then closes by itself, which shows that the refusals above
    // held back the user's attempts and not the dialog's own end.
    released = true;
    ASSERT_EVENTUALLY(saves.size() == 1);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    EXPECT_EQ(savedCount, 1);
}

TEST_F(PosCheckoutTest, BankPanelVisaFollowsThePick)
{
    CustomPaymentWay *d = openDialog();
    tap("pos_payment_mode_2");
    PosBankPaymentContent *bank = d->bankPanel();
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->acceptsVisa());
    // The second value of the pick says whether the account takes visa, and the panel follows it
    // at once.
    bank->_onReceivingBankPicked(BankPick{QStringLiteral("acc-v"), true});
    EXPECT_TRUE(bank->acceptsVisa());
    EXPECT_EQ(d->receivingOrganizationBankId, "acc-v");
    // Visa is switched on while the account allows it. Picking an account that does not has to
    // clear the flag, or the sale would be saved as a visa payment to an account that takes none.
    d->bankVisa = true;
    bank->setFlags(true, false);
    bank->_onReceivingBankPicked(BankPick{QStringLiteral("acc-n"), false});
    EXPECT_FALSE(d->bankVisa);
    EXPECT_FALSE(bank->acceptsVisa());
    EXPECT_EQ(d->receivingOrganizationBankId, "acc-n");
    // Switching modes keeps the bank values; the panel comes back with them.
    d->bankWalletController->setText("0599");
    tap("pos_payment_mode_0");
    tap("pos_payment_mode_2");
    EXPECT_EQ(d->bankWalletController->text(), "0599");
    // The fields belong to the dialog and are placed in the panel when bank mode is shown. The
    // text surviving is not enough: the field must also sit inside the current panel, or the
    // cashier would not see it.
    EXPECT_TRUE(d->bankPanel()->isAncestorOf(d->bankWalletController));
}

TEST_F(PosCheckoutTest, RecentCustomersAndCreditLimitReads)
{
    const QList<PartyOption> recent = awaitTask(CustomerPickerService::loadRecent(kOrg));
    ASSERT_EQ(recent.size(), 1); // the guest and the customer without activity are left out
    EXPECT_EQ(recent[0].id, kSalma);
    // The balance comes from the customer's transactions, here the single debit of 450 with no
    // discount.
    EXPECT_DOUBLE_EQ(*recent[0].balance, 450);
    EXPECT_TRUE(awaitTask(CustomerPickerService::loadRecent(QString())).isEmpty());
    EXPECT_DOUBLE_EQ(awaitTask(CreditLimitService::readLimit(kSalma)), 500);
    // A blank id and an unknown customer both read as 0, which the limit rules treat as no limit,
    // so neither can stop or warn about a sale.
    EXPECT_DOUBLE_EQ(awaitTask(CreditLimitService::readLimit("  ")), 0);
    EXPECT_DOUBLE_EQ(awaitTask(CreditLimitService::readLimit("nobody")), 0);
    const CustomerCreditLimit check = awaitTask(CreditLimitService::checkCustomerDebt(kSalma, 100));
    EXPECT_TRUE(check.exceeded());
    // 450 already owed + 100 new − 500 limit = 50.
    EXPECT_DOUBLE_EQ(check.overBy(), 50);
}

TEST_F(PosCheckoutTest, LastTransactionsSkipInvoicePaymentsAndReturns)
{
    // The payment that has to be found is the older one: p2 is newer but belongs to an order. The
    // orders below are set up the same way, with the return newer than the purchase, so picking
    // simply the latest row would fail both checks.
    exec("INSERT INTO payments (id, organization_id, customer_id, order_id, amount, payment_type, created_at) VALUES "
         "('p1', ?, ?, NULL, 20, 'cash', '2026-03-01T10:00:00.000'), ('p2', ?, ?, 'o1', 30, 'cash', '2026-03-03T10:00:00.000')",
         {kOrg, kSalma, kOrg, kSalma});
    exec("INSERT INTO orders (id, organization_id, customer_id, type, status, total, created_at) VALUES "
         "('o1', ?, ?, 'purchase', 'completed', 30, '2026-03-03T10:00:00.000'), "
         "('o2', ?, ?, 'return', 'completed', 5, '2026-03-04T10:00:00.000')",
         {kOrg, kSalma, kOrg, kSalma});
    const auto payment = awaitTask(CustomerLastTransactionsService::lastPayment(kSalma));
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->value("id"), "p1");
    const auto invoice = awaitTask(CustomerLastTransactionsService::lastInvoice(kSalma));
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->value("id"), "o1");
    // A customer without any order gives an empty result, not a row with empty values.
    EXPECT_FALSE(awaitTask(CustomerLastTransactionsService::lastInvoice(kSalma2)));
}

// The hand-off through the screen: a sale's rows linked and written, the tab emptied after the save.
TEST_F(PosCheckoutTest, SaveTapHandsTheCartToTheDialogAndClearsTheTab)
{
    English en;
    CustomPaymentWay::resetCalls(); // the real save
    stubCostSources();
    openPos();
    // The test changes this line by index further down: cell 5 is the price and cell 6 the amount.
    // Both start at 0 so that the first checkout is refused.
    CartRow cartLine{{"Item", "Amoxil"},     {"Number of Boxes", "2"}, {"Number of Strips", "0"}, {"Number of Pills", "0"},
                {"Actual Total", "2"},  {"Price", "0"},           {"Amount", "0"},          {PosCartRow::kCostPrice, "4"},
                {PosCartRow::kOrgProductId, "op-a"}};
    // The visible cart and the items of the tab are separate copies, so both are set. The cart is
    // what the screen shows, the tab is what goes into the stored draft.
    screen->state().cart = {cartLine};
    screen->state().tabs[0].invoiceItems = {cartLine};
    emit screen->checkoutRequested();
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("danger|Price: Must be greater than zero|")));
    EXPECT_EQ(dialog(), nullptr);
    // A refused checkout must release the busy flag again, or the corrected line below could not
    // be checked out.
    EXPECT_FALSE(screen->state().busy);

    cartLine[5].value = "10";
    cartLine[6].value = "20";
    screen->state().cart = {cartLine};
    screen->state().tabs[0].invoiceItems = {cartLine};
    emit screen->checkoutRequested();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    // The screen stays busy for as long as its dialog is open, not only while rows are written.
    EXPECT_TRUE(screen->state().busy);
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(dialog() == nullptr);
    ASSERT_EVENTUALLY(!screen->state().busy);
    EXPECT_TRUE(screen->state().cart.isEmpty());
    // The draft in storage has to be emptied along with the cart on screen. If it kept its lines,
    // the next opening would bring back a sale that is already recorded.
    EXPECT_FALSE(storedDraft()->tabs[0].hasData());
    const syncdb::Rows orders = rows("SELECT * FROM orders ORDER BY rowid DESC LIMIT 1");
    ASSERT_EQ(orders.size(), 1);
    const syncdb::Row order = orders.first();
    EXPECT_EQ(order.value("customer_id"), kGuest);
    EXPECT_EQ(order.value("type"), "purchase");
    EXPECT_EQ(value("SELECT COUNT(*) FROM order_items WHERE order_id = ?", {order.value("id")}).toInt(), 1);
}

TEST_F(PosCheckoutTest, WhileTheDialogIsOpenOnlyTheSaveButtonShowsTheBusyFlag)
{
    English en;
    stubCostSources();
    openPos();
    CartRow line{{"Item", "Amoxil"},     {"Number of Boxes", "2"}, {"Number of Strips", "0"}, {"Number of Pills", "0"},
                 {"Actual Total", "2"},  {"Price", "10"},          {"Amount", "20"},         {PosCartRow::kCostPrice, "4"},
                 {PosCartRow::kOrgProductId, "op-a"}};
    screen->state().cart = {line, line};
    screen->state().tabs[0].invoiceItems = {line, line};
    // Assigning to the state does not redraw anything by itself; refresh() makes the cart build
    // its cards, which the lookups below need.
    screen->state().refresh(PointOfSalesScreenState::Cart);
    QCoreApplication::processEvents();
    auto *save = window.findChild<QPushButton *>(QStringLiteral("pos_save"));
    ASSERT_NE(save, nullptr);
    // The cards found here are kept as pointers for the comparison at the end. The pattern matches
    // the numbered cards alone, not widgets inside them with longer names.
    const QList<PosInvoiceItemCard *> cards = window.findChildren<PosInvoiceItemCard *>(QRegularExpression(QStringLiteral("^pos_line_card_\\d+$")));
    ASSERT_EQ(cards.size(), 2);

    emit screen->checkoutRequested();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("⏳"));
    // A second tap meanwhile opens nothing more.
    save->click();
    QCoreApplication::processEvents();
    // The tap above goes to a disabled button, and the busy flag guards the screen as well. Still
    // one dialog object under the window means that nothing was opened twice.
    EXPECT_EQ(window.findChildren<CustomPaymentWay *>(QStringLiteral("pos_payment_dialog")).size(), 1);

    tap("pos_payment_cancel");
    ASSERT_EVENTUALLY(!screen->state().busy);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    EXPECT_EQ(screen->state().cart.size(), 2);
    // Compares pointers, so it holds only if the very same card widgets are still there.
    // Rebuilding the cart when the flag changes would give equal-looking cards at new addresses
    // and fail here.
    EXPECT_EQ(window.findChildren<PosInvoiceItemCard *>(QRegularExpression(QStringLiteral("^pos_line_card_\\d+$"))), cards);
    EXPECT_TRUE(cards[0]->isVisible() && cards[1]->isVisible());
}

// Save of the checkout is held from its first click until the sale ends: two fast clicks where it is
// drawn store one sale, and nothing falls through to the screen behind; a refused save gives it back.
TEST_F(PosCheckoutTest, TwoFastClicksOnSaveStoreOneSale)
{
    English en;
    CustomPaymentWay::resetCalls(); // the real save
    stubCostSources();
    openPos();
    const CartRow line{{"Item", "Amoxil"},  {"Number of Boxes", "2"}, {"Number of Strips", "0"}, {"Number of Pills", "0"},
                       {"Actual Total", "2"}, {"Price", "50"},         {"Amount", "100"},        {PosCartRow::kCostPrice, "4"},
                       {PosCartRow::kOrgProductId, "op-a"}};
    // Waits for the previous sale to end before filling the cart, because the end of a sale
    // empties it and would take the new line along.
    const auto fillCart = [&] {
        ASSERT_EVENTUALLY(!screen->state().busy);
        screen->state().cart = {line};
        screen->state().tabs[0].invoiceItems = {line};
        emit screen->state().refresh(PointOfSalesScreenState::Cart);
        QCoreApplication::processEvents();
    };
    const auto shown = [this](const char *name) {
        auto *w = in<QWidget>(name);
        return w && w->isVisible();
    };
    // A double click, as the platform gives one: a click, then a second press read as a double click.
    const auto clickTwiceAt = [this](QWidget *button) {
        ASSERT_TRUE(button && button->isVisible());
        const QPoint at = button->mapTo(&window, button->rect().center());
        // The clicks are sent to the window at a point, and whatever lies there gets them. This
        // check proves the button is the one on top at first; the second press may then meet
        // something else, which is the situation under test.
        ASSERT_EQ(window.childAt(at), button) << "the click on " << button->objectName().toStdString() << " would land elsewhere";
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    const auto openedDialogs = [this] { return window.findChildren<CustomPaymentWay *>("pos_payment_dialog").size(); };
    // The item search opens by itself after the first frame; the cashier closes it.
    auto *search = window.findChild<CategoryDropdownManual *>("pos_item_search");
    ASSERT_EVENTUALLY(search->isOpen());
    search->close();
    // Closed popups are deleted through a deferred event that processEvents() does not deliver, so
    // it is flushed here. Otherwise the closed search could still lie over the button that is
    // clicked next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    fillCart();
    clickTwiceAt(window.findChild<QPushButton *>("pos_save"));
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_EQ(openedDialogs(), 1);
    // Dated yesterday: the save asks first, and Save stays held while it asks.
    dialog()->invoiceDay = Clock::now().date().addDays(-1);
    // The first click starts the save, which stops at the question about the date. The second must
    // not start another save or answer that question.
    clickTwiceAt(in<QPushButton>("pos_payment_save"));
    ASSERT_NE(ModalLayer::topmost(&window), ModalLayer::of(dialog())) << "the back-dating question";
    EXPECT_FALSE(shown("pos_payment_save")) << "Save is not held while the save runs";
    EXPECT_TRUE(shown("pos_payment_loading"));
    confirmTopDialog(true);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    ASSERT_EVENTUALLY(!screen->state().busy);
    // Counts rows actually written, as the real save is in use: one order for two clicks, after
    // the question was confirmed once.
    EXPECT_EQ(count("orders"), 1);
    EXPECT_EQ(value("SELECT customer_id FROM orders").toString(), kGuest);
    EXPECT_EQ(dialog(), nullptr) << "a click fell through to the screen behind";
    EXPECT_TRUE(screen->state().cart.isEmpty());

    // Refused (no customer chosen): Save is back, nothing written.
    fillCart();
    emit screen->checkoutRequested();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    tap("pos_payment_mode_1");
    clickTwiceAt(in<QPushButton>("pos_payment_save"));
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("danger|mistake|Please select a customer")));
    ASSERT_EVENTUALLY(shown("pos_payment_save"));
    EXPECT_FALSE(shown("pos_payment_loading"));
    // Counts the dialog objects under the window, closed ones not yet deleted included. One
    // therefore means that the first dialog is gone and that no second one was opened for this
    // sale.
    EXPECT_EQ(openedDialogs(), 1);
    EXPECT_EQ(count("orders"), 1);
}

// A quantity changed in a cart card's own box is asked about as one typed in the entry is, when the
// sale is recorded: at checkout, before anything is written. Declined, nothing is written and the
// card's box has the focus with its figure selected; said to stand, it is recorded as typed and not
// asked about again.
TEST_F(PosCheckoutTest, AQuantityTypedInACardTenTimesTheUsualOneIsAskedAboutBeforeTheSaleIsRecorded)
{
    English en;
    CustomPaymentWay::resetCalls(); // the real save
    stubCostSources();
    // Five earlier sales of 2 make 2 the usual quantity. Their ids start with h, which the last
    // check of the test uses to leave them out.
    for (int i = 0; i < 5; ++i) { // Amoxil usually sells 2 boxes a line
        const QString order = QStringLiteral("h%1").arg(i), at = QStringLiteral("2026-03-0%1T09:00:00").arg(i + 1);
        exec("INSERT INTO orders (id, organization_id, type, status, total, created_at) VALUES (?, ?, 'purchase', 'completed', 100, ?)",
             {order, kOrg, at});
        exec("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, created_at) "
             "VALUES (?, ?, ?, 'op-a', 2, ?)",
             {order + "-l", order, kOrg, at});
    }
    const int before = count("orders");
    openPos();
    auto *search = window.findChild<CategoryDropdownManual *>("pos_item_search");
    ASSERT_EVENTUALLY(search->isOpen());
    search->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A click where the widget is drawn, scrolled into view first as the user would (the cart column
    // is taller than the window at 720 pixels).
    const auto clickAt = [this](QWidget *w) {
        ASSERT_TRUE(w && w->isVisible());
        // Scrolls every scroll area around the widget, since they can be nested, and only then
        // works out its point in the window. The point is computed anew on each call, because
        // scrolling and layout move the widget.
        const auto drawnAt = [this, w] {
            for (QWidget *up = w->parentWidget(); up; up = up->parentWidget())
                if (auto *scroll = qobject_cast<QScrollArea *>(up))
                    scroll->ensureWidgetVisible(w, 0, 0);
            return w->mapTo(&window, w->rect().center());
        };
        // The scroll range follows the cart's layout once the event loop turns.
        ASSERT_EVENTUALLY(window.childAt(drawnAt()) == w);
        const QPoint at = drawnAt();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    // Gives the question on top, or null if the top layer is none. It is looked up on every call,
    // so no pointer to a question that has been closed is kept.
    const auto question = [this]() -> ConfirmDialogBody * {
        ModalLayer *top = ModalLayer::topmost(&window);
        return top ? top->findChild<ConfirmDialogBody *>() : nullptr;
    };
    // Waits for the button, clicks it where it is drawn, then waits until the question is gone, so
    // that the next step does not find the old one still open.
    const auto answer = [&](const char *name) {
        const auto button = [&] { return question() ? question()->findChild<QWidget *>(name) : nullptr; };
        ASSERT_EVENTUALLY(button() && button()->isVisible());
        clickAt(button());
        ASSERT_EVENTUALLY(question() == nullptr);
    };
    const auto save = [this] { return window.findChild<QPushButton *>("pos_save"); };
    // Closes the checkout without saving and waits for the busy flag as well, since until then the
    // screen would not take another Save.
    const auto closeCheckout = [this] {
        ModalLayer::close(dialog());
        ASSERT_EVENTUALLY(dialog() == nullptr && !screen->state().busy);
    };

    // Twenty boxes typed in the entry, said to stand when added: the checkout asks nothing more.
    OrganizationProductModel amoxil;
    amoxil.name = "Amoxil";
    amoxil.id = "op-a";
    amoxil.productId = "prod-a";
    amoxil.quantity = 500;
    amoxil.productStripsCount = 10;
    amoxil.sellPrice = 10;
    screen->state()._fillFieldsFromProduct(amoxil, false);
    // The usual quantity is read in the background after a product is chosen. Typing before it has
    // arrived would leave nothing to compare the entry with, and no question would come.
    ASSERT_EVENTUALLY(screen->usualQuantity() == 2.0);
    // 20 is exactly ten times the usual 2, so the entry asks. Once it is confirmed there, the line
    // counts as answered, and the checkout further down must open without asking again.
    QTest::keyClicks(window.findChild<QLineEdit *>("pos_box"), "20");
    clickAt(window.findChild<QPushButton *>("pos_add_item"));
    answer("confirm_button");
    ASSERT_EVENTUALLY(screen->state().cart.size() == 1);
    clickAt(save());
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_EQ(question(), nullptr);
    closeCheckout();

    // The card's own box: what is typed there is asked about when the sale is to be recorded.
    const auto boxes = [this] { return window.findChild<PosInvoiceItemCard *>("pos_line_card_0")->box("box"); };
    // Clicks into the box as a user would and selects its content, so the typed figure replaces
    // the old one instead of being added to it.
    const auto typeInCard = [&](const char *typed) {
        clickAt(boxes());
        boxes()->selectAll();
        QTest::keyClicks(boxes(), typed);
    };
    typeInCard("25");
    clickAt(save()); // the focus leaves the box as the click lands
    ASSERT_EVENTUALLY(question() != nullptr);
    // Joins the texts of all labels in the question, so the check does not depend on which label
    // holds the sentence.
    QString shown;
    for (const QLabel *label : question()->findChildren<QLabel *>())
        shown += label->text() + "\n";
    EXPECT_TRUE(shown.contains("You entered 25, ten times or more away from the usual 2. Record it as entered?"))
        << shown.toStdString();
    answer("cancel_button");
    ASSERT_EVENTUALLY(!screen->state().busy);
    EXPECT_EQ(dialog(), nullptr) << "declined: the checkout does not open";
    EXPECT_EQ(count("orders"), before);
    EXPECT_TRUE(boxes()->hasFocus()) << "the line's quantity box is there to correct";
    // The refused figure is selected, so typing replaces it at once. The keys sent below rely on
    // this: without the selection 30 would be added to the 25.
    EXPECT_EQ(boxes()->selectedText(), "25");
    EXPECT_EQ(PosCartRow::text(screen->state().cart.at(0), C::boxes), "25") << "what was typed stays";

    QTest::keyClicks(boxes(), "30"); // over the selected figure
    clickAt(save());
    answer("confirm_button");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(dialog() == nullptr && !screen->state().busy);
    ASSERT_EQ(count("orders"), before + 1);
    // Leaves out the five seeded orders and reads the line just sold. 30 is again more than ten
    // times the usual 2, so it was asked about once more as a new figure, confirmed, and written
    // unchanged.
    EXPECT_EQ(value("SELECT total_quantity FROM order_items WHERE order_id NOT LIKE 'h%'").toDouble(), 30.0);
}

} // namespace

#include "support/app_fonts.h"

// The checkout dialog in its three modes, for people to look at: build/tests/shots/pos-checkout-*.png.
TEST_F(PosCheckoutTest, ScreenshotsOfTheThreeModes)
{
    loadAppFontsForShots();
    English en;
    CustomPaymentWay *d = openDialog();
    window.grab().save(shotPath(QStringLiteral("pos-checkout-cash")));
    tap("pos_payment_mode_1");
    // Waits for the recent customers, which are read after the panel opens, so that the picture
    // shows them and not an empty row.
    ASSERT_EVENTUALLY(!d->customerPanel()->recent.isEmpty());
    window.grab().save(shotPath(QStringLiteral("pos-checkout-customer")));
    tap("pos_payment_mode_2");
    in<QCheckBox>("pos-cash-part-toggle")->setChecked(true);
    d->guestCashPartController->setText("30");
    QCoreApplication::processEvents();
    window.grab().save(shotPath(QStringLiteral("pos-checkout-bank")));
}

// The credit-sale dialog at the desktop sizes a pharmacy uses: its Save and Cancel stand whole
// inside the dialog's card and the window, once its customer list is in.
TEST_F(PosCheckoutTest, TheCreditSaleDialogShowsItsButtonsWholeAtDesktopSizes)
{
    English en;
    // One roomy size and one low one. At 720 pixels of height the customer mode is the tightest,
    // as its list takes up space above the buttons.
    for (const QSize size : {QSize(1600, 1000), QSize(1200, 720)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QCoreApplication::processEvents();
        CustomPaymentWay *d = openDialog();
        ASSERT_NE(d, nullptr);
        tap("pos_payment_mode_1");
        ASSERT_EVENTUALLY(!d->customerPanel()->recent.isEmpty());
        QCoreApplication::processEvents();
        window.grab().save(shotPath(QStringLiteral("pos-checkout-customer-%1").arg(size.width())));
        for (const char *name : {"pos_payment_save", "pos_payment_cancel"})
            expectWholeInAlert(window, in<QPushButton>(name), name);
        // The dialog is closed before the window is resized for the next round, so each size is
        // tested with a dialog that was opened at it.
        ModalLayer::close(d);
        ASSERT_EVENTUALLY(dialog() == nullptr);
    }
}

// A resale asks one quote per product row and stamps it on its lines; a return keeps the sold cost.
TEST_F(PosCheckoutTest, PrefilledRowsTheirPinsAndQuotes)
{
    English en;
    QStringList asked;
    auto &s = PointOfSalesScreenState::sources();
    stubCostSources();
    // Notes each product asked about and has a quote for op-a alone, so the same run covers a line
    // that gets a quote and one that does not. The lambda holds a reference to the local list,
    // which is why the sources are reset before the test ends.
    s.fifoQuote = [&asked](QString id) -> QCoro::Task<std::optional<double>> {
        asked << id;
        co_return id == QLatin1String("op-a") ? std::optional<double>(3.25) : std::nullopt;
    };
    const QVariantMap lineA{{"product_name", "Amoxil"}, {"organization_product_id", "op-a"}, {"packs_quantity", 2.0},
                            {"unit_price", 10.0},      {"total", 20.0},                   {"org_avg_cost_price", 2.5}};
    const QVariantMap lineB{{"product_name", "Other"}, {"organization_product_id", "op-b"}, {"unit_price", 0},
                            {"unit_cost", 4.2},        {"cost_basis", "average"}};
    PointOfSalesScreen::Args resale;
    // The same product is on two lines, yet it must be asked about once: the check below expects
    // op-a and op-b, in that order, for three rows. Both op-a lines then get the quoted 3.25.
    resale.state.resaleSourceRows = {lineA, lineA, lineB};
    resale.state.resaleSourceInvoice = {{"discount", 12.5}, {"tax_percentage", 15.0}};
    openPos(resale);
    ASSERT_EVENTUALLY(screen->state().cart.size() == 3);
    EXPECT_EQ(screen->state().entry.discount, "12.5");
    EXPECT_EQ(screen->state().entry.tax, "15");
    // The quotes arrive after the rows are in the cart, so the second line is awaited separately.
    // It is the one that would stay empty if the quote reached just the first row of its product.
    ASSERT_EVENTUALLY(PosCartRow::hidden(screen->state().cart[1], PosCartRow::kCostBasis) == QStringLiteral("fifo"));
    EXPECT_EQ(asked, (QStringList{"op-a", "op-b"}));
    EXPECT_EQ(PosCartRow::hidden(screen->state().cart[0], PosCartRow::kAvgCostPrice), "3.25");
    EXPECT_EQ(PosCartRow::hidden(screen->state().cart[2], PosCartRow::kCostBasis), ""); // no quote: kept
    EXPECT_EQ(PosCartRow::text(screen->state().cart[0], C::boxes), "2");
    EXPECT_EQ(screen->state().cart[0].size(), 12);
    closeScreen();

    asked.clear();
    PointOfSalesScreen::Args refund;
    refund.state.screenType = PurchasingItemsScreenType::refund;
    refund.state.returnSourceRows = {lineA, lineB};
    refund.state.returnSourceInvoice = {{"discount", 0}, {"tax_percentage", 0}};
    openPos(refund);
    ASSERT_EVENTUALLY(screen->state().cart.size() == 2);
    // A source discount of 0 leaves the field empty, as the number rule gives no text for zero.
    EXPECT_EQ(screen->state().entry.discount, "");
    // A return takes the cost the item was sold at: op-b brings 4.2 and "average" from its line.
    // The op-a line has no unit cost of its own, so its average cost cell falls back to the 2.5 of
    // the product.
    EXPECT_EQ(PosCartRow::hidden(screen->state().cart[1], PosCartRow::kAvgCostPrice), "4.2");
    EXPECT_EQ(PosCartRow::hidden(screen->state().cart[1], PosCartRow::kCostBasis), "average");
    EXPECT_EQ(PosCartRow::hidden(screen->state().cart[0], PosCartRow::kAvgCostPrice), "2.5");
    EXPECT_TRUE(screen->state().refundPricePins.contains("op-a"));
    EXPECT_FALSE(screen->state().refundPricePins.contains("op-b")); // price 0: no pin
    EXPECT_TRUE(asked.isEmpty());                                   // a return asks no quotes
    PointOfSalesScreenState::resetSources();
}

// A resale fills the cart in the form the cart writes the lines it adds itself: quantities in their
// shortest form, prices and amounts with two decimals, whether the invoice stored numbers or texts.
TEST_F(PosCheckoutTest, AResaleFillsTheCartInTheCartsOwnNumberForm)
{
    English en;
    stubCostSources();
    // The total of 195 is not 1 × 23, so the check on the amount shows that the stored total is
    // copied and not worked out again from quantity and price.
    const QVariantMap stored{{"product_name", "Amoxil"}, {"organization_product_id", "op-a"}, {"packs_quantity", 1.0},
                             {"strips_quantity", 0.0},   {"pills_quantity", 0.0},          {"total_quantity", 1.0},
                             {"unit_price", 23.0},       {"total", 195.0}};
    // Here the numbers are texts, and strips, pills and total quantity are missing. Missing
    // quantities appear as "0", including the actual total, which is not derived from the 2.50
    // boxes.
    const QVariantMap typed{{"product_name", "Panadol"}, {"organization_product_id", "op-b"}, {"packs_quantity", "2.50"},
                            {"unit_price", "97.5"},      {"total", "243.75"}};
    PointOfSalesScreen::Args resale;
    resale.state.resaleSourceRows = {stored, typed};
    openPos(resale);
    ASSERT_EVENTUALLY(screen->state().cart.size() == 2);
    const struct {
        C column;
        const char *first, *second;
    } cases[] = {{C::boxes, "1", "2.5"},         {C::strips, "0", "0"},          {C::pills, "0", "0"},
                 {C::actualTotal, "1", "0"},     {C::price, "23.00", "97.50"},   {C::amount, "195.00", "243.75"}};
    for (const auto &c : cases) {
        EXPECT_EQ(PosCartRow::text(screen->state().cart[0], c.column), c.first) << int(c.column);
        EXPECT_EQ(PosCartRow::text(screen->state().cart[1], c.column), c.second) << int(c.column);
    }
    closeScreen();
    PointOfSalesScreenState::resetSources();
}

// The main road with the keyboard only: a sale's line, Enter to the checkout, Enter to save; then
// that sale returned from its rows in the return screen the same way, with the real saves.
TEST_F(PosCheckoutTest, SaleAndPrefilledReturnWithTheKeyboardOnly)
{
    English en;
    CustomPaymentWay::resetCalls();
    stubCostSources();
    openPos();
    CartRow cartLine{{"Item", "Amoxil"},    {"Number of Boxes", "1"}, {"Number of Strips", "0"}, {"Number of Pills", "0"},
                     {"Actual Total", "1"}, {"Price", "12.5"},       {"Amount", "12.5"},        {PosCartRow::kCostPrice, "4"},
                     {PosCartRow::kAvgCostPrice, "4"}, {PosCartRow::kCostBasis, "fifo"}, {PosCartRow::kOrgProductId, "op-a"}};
    screen->state().cart = {cartLine};
    screen->state().tabs[0].invoiceItems = {cartLine};
    // With the focus in a field Enter would belong to that field. Clearing it lets the key reach
    // the screen, where it starts the checkout.
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    key(Qt::Key_Return);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    key(Qt::Key_Return);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    ASSERT_EVENTUALLY(screen->state().cart.isEmpty());
    const syncdb::Rows sales = rows("SELECT * FROM orders WHERE type = 'purchase'");
    ASSERT_EQ(sales.size(), 1);
    const QString saleId = sales.first().value("id").toString();
    const syncdb::Rows lines = rows("SELECT * FROM order_items WHERE order_id = ?", {saleId});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().value("cost_basis"), "fifo");
    closeScreen();

    // The return of that sale, prefilled from its line.
    QVariantMap source = lines.first();
    // The row comes straight from order_items, and the name is added by hand because the return
    // screen is given its rows with the product's name included.
    source.insert("product_name", "Amoxil");
    const QVariantMap invoice{{"customer_id", kGuest},  {"is_guest_customer", true}, {"payment_method", "cash"},
                              {"source_order_id", saleId}, {"source_total", 12.5},    {"source_paid_cash", 12.5}};
    auto *refund = new RefundPosScreen({source}, invoice);
    open(refund);
    // The return screen wraps a point of sale screen of its own. Pointing screen at that one lets
    // the fixture's helpers work on the return as they did on the sale.
    screen = refund->pos();
    QApplication::setActiveWindow(&window);
    ASSERT_EVENTUALLY(screen->state().cart.size() == 1);
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    key(Qt::Key_Return);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_EQ(dialog()->mode, 0);
    key(Qt::Key_Return);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    const syncdb::Rows returns = rows("SELECT * FROM orders WHERE type = 'return'");
    ASSERT_EQ(returns.size(), 1);
    // The return has to name the sale it came from. The id went in with the prefilled invoice,
    // passed through the dialog and ended in the written order.
    EXPECT_EQ(returns.first().value("source_order_id"), saleId);
    EXPECT_DOUBLE_EQ(returns.first().value("total").toDouble(), 12.5);
    ASSERT_EVENTUALLY(snacks.take(QStringLiteral("success|Done successfully|The return has been saved successfully ✓")));
    // The fixture did not open this screen through openPos(), so the test takes it off the stack
    // and deletes it. The pointer is cleared last, so that it no longer names a screen that is
    // gone.
    AppNavigator::stack()->removeWidget(refund);
    delete refund;
    screen.clear();
}

namespace {

// A process that died between the commit and the emptied tab: the tab read back under the order id
// of a written sale is emptied; one whose sale was never written keeps its cart, without the id.
TEST_F(PosCheckoutTest, TabsOfInterruptedSavesSettleOnOpening)
{
    exec("INSERT INTO orders (id, organization_id, type) VALUES ('written', ?, 'purchase')", {kOrg});
    InvoiceTabData committed = tabWith("2");
    committed.invoiceItems = {line("Panadol", "10")};
    committed.savingOrderId = QStringLiteral("written");
    InvoiceTabData lost = committed;
    lost.savingOrderId = QStringLiteral("never-written");
    // Both tabs hold the same line and differ just in the order id: the first names an order that
    // exists, the second one that does not. What happens to each depends on that lookup alone.
    storeDraft(false, {committed, lost});
    openPos();
    ASSERT_EVENTUALLY(!screen->state().tabs[0].hasData() && !screen->state().tabs[1].savingOrderId);
    EXPECT_TRUE(screen->state().cart.isEmpty());
    EXPECT_EQ(screen->state().tabs[1].invoiceItems.size(), 1);
    // The settled state has to reach the stored draft too, or the next opening would find the same
    // unfinished ids again.
    EXPECT_FALSE(storedDraft()->tabs[0].hasData());
    EXPECT_FALSE(storedDraft()->tabs[1].savingOrderId);
    EXPECT_EQ(storedDraft()->tabs[1].invoiceItems.size(), 1);
}

// The hand-off stores the order id in the draft before the write, and the save uses that id.
TEST_F(PosCheckoutTest, TheDraftNamesTheOrderBeingWritten)
{
    std::optional<QString> storedId;
    auto &c = CustomPaymentWay::calls();
    c.saveInvoice = [this, &storedId](PosInvoiceSave s) -> QCoro::Task<void> {
        // Reads the draft from inside the save, so it sees what was stored at the moment the write
        // begins. An id stored later would be missing here, and a crash during the write could not
        // be traced to its order.
        storedId = storedDraft()->tabs[0].savingOrderId;
        saves << s;
        co_return;
    };
    stubCostSources();
    openPos();
    CartRow cartLine{{"Item", "Amoxil"}, {"Number of Boxes", "1"}, {"Actual Total", "1"}, {"Price", "10"},
                     {"Amount", "10"},   {PosCartRow::kOrgProductId, "op-a"}};
    screen->state().cart = {cartLine};
    screen->state().tabs[0].invoiceItems = {cartLine};
    emit screen->checkoutRequested();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    tap("pos_payment_save");
    ASSERT_EVENTUALLY(saves.size() == 1 && dialog() == nullptr);
    ASSERT_TRUE(storedId && saves.first().orderId);
    // Both ids have to be the same one. If the save made up its own, the opening check would look
    // for an order that was never written and keep a cart that is already sold.
    EXPECT_EQ(*storedId, *saves.first().orderId);
    ASSERT_EVENTUALLY(!screen->state().busy);
    EXPECT_FALSE(storedDraft()->tabs[0].hasData());
    // After the save the id goes along with the lines, so an emptied tab is not taken for an
    // interrupted one.
    EXPECT_FALSE(storedDraft()->tabs[0].savingOrderId);
}

} // namespace

// The table of untidy values over the sale's discount and the line's number of boxes: each is taken
// exactly as typed or refused with the field's message, nothing written (no sale, no line).
TEST_F(PosCheckoutTest, TheSaleAndTheLineTakeWhatWasTypedOrRefuseWithTheFieldsMessage)
{
    English en;
    CustomPaymentWay::resetCalls(); // the real save
    stubCostSources();
    openPos();
    // The screen gives the item search the focus after its first frame: the table types after that.
    eventually([] { return QApplication::focusWidget() != nullptr; });
    const CartRow cartLine{{"Item", "Amoxil"},        {"Number of Boxes", "2"}, {"Number of Strips", "0"},
                           {"Number of Pills", "0"},  {"Actual Total", "2"},    {"Price", "500"},
                           {"Amount", "1000"},        {PosCartRow::kCostPrice, "4"}, {PosCartRow::kOrgProductId, "op-a"}};
    // Prepares a fresh sale for each value of the table and returns the widget in which the field
    // is looked up. The line comes to 1000, so that ordinary discounts fit below the total.
    const auto openSale = [&]() -> QWidget * {
        // The sale of the value before has ended (a save under way takes no second one).
        eventually([&] { return !screen->state().busy; });
        screen->state().cart = {cartLine};
        screen->state().tabs[0].invoiceItems = {cartLine};
        emit screen->state().refresh(PointOfSalesScreenState::Cart);
        return screen;
    };
    const auto checkout = [&](QWidget *) {
        emit screen->checkoutRequested();
        // A checkout the screen takes makes it busy at once and opens the dialog once its reads end,
        // late on a busy machine; one it refuses does neither.
        eventually([&] { return dialog() != nullptr || !screen->state().busy; });
        // Saves if a dialog came up and does nothing if the screen refused the value, so the same
        // step serves both outcomes.
        answerIfAsked([this] { return dialog(); }, [this](CustomPaymentWay *) { tap("pos_payment_save"); });
    };
    const auto discountField = [](QWidget *s) { return s->findChild<QLineEdit *>("pos_discount_input"); };
    OrganizationProductModel product;
    product.id = "op-1";
    product.productId = "p-1";
    // A very large stock, so that big box counts in the table are judged by the field's own rules
    // and not turned down for lack of goods.
    product.quantity = 100000000;
    // Empties the cart first, so its size afterwards tells whether the value added a line. The
    // product and price are set directly in the state, leaving the number of boxes as the one
    // field that is typed.
    const auto openLine = [&]() -> QWidget * {
        screen->state().cart.clear();
        screen->state().selectedProduct = product;
        screen->state().entry.item = "Panadol";
        screen->state().entry.unitPrice = "10";
        emit screen->state().refresh(PointOfSalesScreenState::Entry);
        return screen;
    };
    const auto addLine = [&](QWidget *) { emit screen->addItemRequested(); };
    // Each entry gives the table a name, the kind of value, how to open, find the field and
    // submit, then how to count what was written and read it back. Comparing count and stored text
    // shows whether a value was taken as typed or refused without a trace.
    runTypedValueTable({
        {"Point of sale × Discount", TypedKind::money, openSale, discountField, checkout,
         [this] { return count("orders"); },
         []() -> std::optional<QString> {
             // Reads the newest order, as the sales accepted earlier in the table stay in the
             // database. No order at all gives an empty answer.
             const syncdb::Rows r = rows("SELECT discount FROM orders ORDER BY rowid DESC LIMIT 1");
             return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value("discount").toString());
         }},
        {"Point of sale × Number of Boxes", TypedKind::count, openLine,
         [](QWidget *s) { return s->findChild<QLineEdit *>("pos_box"); }, addLine,
         [this] { return int(screen->state().cart.size()); },
         [this]() -> std::optional<QString> {
             if (screen->state().cart.isEmpty())
                 return std::nullopt;
             // Looks the cell up by its label instead of by position, so the check does not depend
             // on the order in which the screen builds the row.
             for (const CartCell &c : screen->state().cart.last())
                 if (c.label == "Number of Boxes")
                     return c.value;
             return std::nullopt;
         }},
    });
}
