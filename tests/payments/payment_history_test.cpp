// The payment history, the bank balances and movements, the cheque details and the forms' listeners.

#include "payment_screens_fixture.h"

#include "core/config/guest_account.h"
#include "core/helper/currency_helper.h"
#include "core/utils/money.h"
#include "core/utils/detach.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/period_date_field.h"
#include "services/payments/payments_service.h"
#include "support/await_task.h"
#include "views/financial_department/screens/general_log/ledger_movement_detail.h"
#include "views/payment/screens/bank_transactions_screen.h"
#include "views/payment/screens/check_history_screen.h"
#include "views/payment/screens/payment_history_screen.h"
#include "views/payment/screens/refund_screen.h"
#include "views/payment/widgets/bank_balances_dialog.h"
#include "views/payment/widgets/check_details_view.h"
#include "views/payment/widgets/payment_details_sheet.h"
#include "views/payment/widgets/custom_batch_customer.h"
#include "views/payment/widgets/custom_batch_supplier.h"
#include "views/payment/widgets/payment_types_widgets/payment_section_base.h"
#include "views/sync/first_sync_gate.h"
#include "repositories/_shared/live_count.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The true minus sign U+2212, not the ASCII hyphen. The sign tables below compare whole strings,
// so a tile that printed "-" would fail against it.
const QString kMinus = QStringLiteral("\u2212");

// Builds a plain cash payment with no customer, supplier, order or parent, so a test sets just the
// fields it is about. It counts as an ordinary payment until parentId is set, which turns it into
// a refund; the amount stays positive either way.
Payment pay(const QString &id, const QDateTime &at, double amount, double discount = 0)
{
    Payment p;
    p.id = id;
    p.createdAt = at;
    p.amount = amount;
    p.discount = discount;
    p.paymentType = QStringLiteral("cash");
    p.direction = QStringLiteral("payment");
    return p;
}

// Times fall in March 2025, so day numbers alone place payments: at(9, 23, 59) and at(10, 0, 1)
// are two minutes apart yet belong to different days.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

// The month, day, hour and minute are all single digits, so the labels made from this entry show
// whether each part is padded: 2024-03-07 09:05.
LedgerEntryModel entry(const QString &direction, double amount)
{
    LedgerEntryModel e;
    e.id = QStringLiteral("le");
    e.direction = direction;
    e.amount = amount;
    e.occurredAt = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    return e;
}

} // namespace

TEST(BankMovementPieces, SignColourWhenLabelAndNet)
{
    // The labels depend on the app's language, so English is held for the length of the test.
    LanguageScope en{AppLanguage::English};
    const QColor red = QColor::fromRgba(0xFFF75555);
    const QColor green = QColor::fromRgba(0xFF49680C);
    struct Case {
        const char *direction;
        double amount;
        QString sign;
        QColor color;
    };
    // The sign goes by the amount in cents and the colour by the direction alone: 0.004 is 0.00
    // and has no sign but stays green. 1.005 - 1 is stored as about 0.00499999999999989 and must
    // still count as half a cent, while 0.0049999 must not. A direction other than "in", an
    // unknown or empty one included, is red.
    const Case tiles[] = {{"in", 0.004, "", green},   {"in", 0.005, "+", green},    {"out", 0.005, kMinus, red},
                          {"out", 12, kMinus, red},   {"transfer", 3, kMinus, red}, {"", 0.0049999, "", red},
                          {"in", 1.005 - 1, "+", green}};
    for (const Case &c : tiles) {
        EXPECT_EQ(_TransactionTile::signFor(c.direction, c.amount), c.sign) << c.direction << " " << c.amount;
        EXPECT_EQ(_TransactionTile::directionColor(c.direction), c.color) << c.direction;
    }
    const LedgerEntryModel e = entry("in", 5);
    EXPECT_EQ(_TransactionTile::_whenLabel(e.occurredAt, true), "09:05");
    EXPECT_EQ(_TransactionTile::_whenLabel(e.occurredAt, false), "2024-03-07 09:05");
    // Without a description, or with one made of blanks, the second line is the time alone;
    // otherwise the description comes first and a middle dot joins the two.
    LedgerEntryModel described = e;
    EXPECT_EQ(_TransactionTile::secondLine(described, true), "09:05");
    described.description = QStringLiteral("  ");
    EXPECT_EQ(_TransactionTile::secondLine(described, true), "09:05");
    described.description = QStringLiteral("Rent");
    EXPECT_EQ(_TransactionTile::secondLine(described, false), "Rent · 2024-03-07 09:05");

    struct Net {
        double net;
        double value;
        QString sign;
        QColor color;
    };
    // The value is the size of the net before rounding, so -0.003 gives 0.003 with no sign. The
    // row for -0.005 fixes the edge at half a cent: it is expected on the positive side, while a
    // whole cent below zero is already red with a minus.
    const Net nets[] = {{0, 0, "", green},          {-0.003, 0.003, "", green},   {-0.01, 0.01, kMinus, red},
                        {-0.005, 0.005, "+", green}, {0.004, 0.004, "", green},    {25.5, 25.5, "+", green},
                        {-25.5, 25.5, kMinus, red}};
    for (const Net &n : nets) {
        const _SummaryBar::NetStat s = _SummaryBar::netStat(n.net);
        EXPECT_DOUBLE_EQ(s.value, n.value) << n.net;
        EXPECT_EQ(s.sign, n.sign) << n.net;
        EXPECT_EQ(s.color, n.color) << n.net;
    }
}

TEST(PaymentHistoryFilters, PartyFilterDayTotalsAndGuestPayments)
{
    Payment customer = pay("c", at(1, 10), 100, 10);
    customer.customerId = QStringLiteral("cust");
    Payment supplier = pay("s", at(1, 11), 50);
    supplier.supplierId = QStringLiteral("sup");
    // An empty order id must count the same as none: this payment passes "no_sale_invoice" and
    // fails "sale_invoice".
    supplier.orderId = QStringLiteral("");
    Payment sale = pay("o", at(1, 12), 20);
    sale.orderId = QStringLiteral("order-1");
    Payment refund = pay("r", at(1, 13), 30);
    // The parent id makes this a refund. The party filter looks at the refund's own customer id,
    // so it passes "customer" like the payment it returns.
    refund.parentId = QStringLiteral("c");
    refund.customerId = QStringLiteral("cust");
    struct Case {
        const char *filter;
        bool c, s, o, r;
    };
    // The columns are the expected answers for the customer's payment, the supplier's, the sale
    // and the refund. A filter name that is not known, such as "odd", lets everything through
    // instead of hiding the history.
    const Case cases[] = {{"all", true, true, true, true},         {"customer", true, false, false, true},
                          {"supplier", false, true, false, false}, {"sale_invoice", false, false, true, false},
                          {"no_sale_invoice", true, true, false, true}, {"odd", true, true, true, true}};
    for (const Case &k : cases) {
        EXPECT_EQ(paymentMatchesPartyFilter(customer, k.filter), k.c) << k.filter;
        EXPECT_EQ(paymentMatchesPartyFilter(supplier, k.filter), k.s) << k.filter;
        EXPECT_EQ(paymentMatchesPartyFilter(sale, k.filter), k.o) << k.filter;
        EXPECT_EQ(paymentMatchesPartyFilter(refund, k.filter), k.r) << k.filter;
    }

    // 100 − 10 + 50 + 20 − 30 on the first day; a day of refunds only is negative; 23:59 and 00:01 split.
    Payment late = pay("late", at(2, 23, 59), 5);
    Payment early = pay("early", at(3, 0, 1), 7);
    // The amount is a positive 12; the parent id set below is what makes the day's total -12.
    Payment onlyRefund = pay("back", at(4, 9), 12);
    onlyRefund.parentId = QStringLiteral("s");
    const QHash<QDate, double> totals = paymentDayTotals({customer, supplier, sale, refund, late, early, onlyRefund});
    EXPECT_DOUBLE_EQ(totals.value(QDate(2025, 3, 1)), 130);
    EXPECT_DOUBLE_EQ(totals.value(QDate(2025, 3, 2)), 5);
    EXPECT_DOUBLE_EQ(totals.value(QDate(2025, 3, 3)), 7);
    EXPECT_DOUBLE_EQ(totals.value(QDate(2025, 3, 4)), -12);

    // The guest's point-of-sale payments go; its payment without an order id stays.
    Payment guestSale = sale;
    guestSale.id = QStringLiteral("gs");
    guestSale.customerId = QStringLiteral("guest");
    Payment guestDirect = pay("gd", at(1, 14), 9);
    guestDirect.customerId = QStringLiteral("guest");
    guestDirect.orderId = QStringLiteral("");
    PaymentController controller;
    // The list is deliberately out of time order, so the expected strings below prove the sort as
    // well as the filter.
    controller.loadedPayments.set({guestSale, guestDirect, customer, refund});
    auto ids = [](const QList<Payment> &list) {
        QStringList out;
        for (const Payment &p : list)
            out << p.id;
        return out.join(',');
    };
    // The predicate asks the controller at each call instead of keeping the guest's id, so setting
    // guestCustomerId below changes the next result without building a new predicate.
    const std::function<bool(const Payment &)> guest = [&controller](const Payment &p) {
        return controller.isGuestPosInvoicePayment(p);
    };
    const QList<Payment> all = controller.loadedPayments.get();
    // Before the guest id is known nothing is hidden.
    EXPECT_EQ(ids(filterPaymentHistory(all, guest, "all", "all", "newest")), "gd,r,gs,c");
    // An empty id means the guest is still unknown. It must hide nothing, just as when no id was
    // set.
    controller.guestCustomerId.set(QStringLiteral(""));
    EXPECT_EQ(ids(filterPaymentHistory(all, guest, "all", "all", "newest")), "gd,r,gs,c");
    controller.guestCustomerId.set(QStringLiteral("guest"));
    EXPECT_EQ(ids(filterPaymentHistory(all, guest, "all", "all", "newest")), "gd,r,c");
    EXPECT_EQ(ids(filterPaymentHistory(all, guest, "all", "all", "oldest")), "c,r,gd");
    EXPECT_EQ(ids(filterPaymentHistory(all, guest, "payments", "all", "newest")), "gd,c");
    // Both filters apply together: the refund is the one entry that has a parent and also a
    // customer.
    EXPECT_EQ(ids(filterPaymentHistory(all, guest, "refunds", "customer", "newest")), "r");
}

TEST(PaymentHistoryFilters, FiftyThousandPaymentsFilterSortAndTotalQuickly)
{
    QList<Payment> payments;
    payments.reserve(50000);
    for (int i = 0; i < 50000; ++i) {
        // A hundred payments share each day, over 500 days, and their hours and minutes jump about
        // within it, so the sort has real work to do. The discount is at most 2 and the amount at
        // least 10, so a net amount is never negative by itself.
        Payment p = pay(QString::number(i), QDateTime(QDate(2024, 1, 1).addDays(i / 100), QTime(i % 24, i % 60)), 10 + i % 7, i % 3);
        if (i % 4 == 0)
            p.customerId = QStringLiteral("c");
        if (i % 9 == 0)
            p.parentId = QStringLiteral("x");
        payments << p;
    }
    // Nobody is treated as the guest, so the two filters alone decide the size: of the 12,500
    // customer payments 1,389 are refunds, which leaves 11,111 to sort and total.
    const std::function<bool(const Payment &)> none = [](const Payment &) { return false; };
    QElapsedTimer clock;
    qint64 best = std::numeric_limits<qint64>::max();
    // The best of three rounds is kept, so one round slowed by other work on the machine does not
    // fail the test.
    for (int round = 0; round < 3; ++round) {
        clock.start();
        const QList<Payment> list = filterPaymentHistory(payments, none, "payments", "customer", "oldest");
        const QHash<QDate, double> totals = paymentDayTotals(list);
        best = std::min(best, clock.elapsed());
        // A pass that filtered everything away would be quick and prove nothing, so an empty
        // result stops the test.
        ASSERT_FALSE(totals.isEmpty());
    }
    std::printf("[ bench    ] 50,000 payments: filter, sort and day totals in %lld ms\n", static_cast<long long>(best));
    // The goal is 20 ms in a release build (the benchmark's figure); a debug build on a shared machine
    // gets room, and a pass gone quadratic still fails.
    EXPECT_LT(best, 200 * kaveloTimeScale());
}

TEST(ChequeDetails, CheckDateForms)
{
    LanguageScope en{AppLanguage::English};
    // Null and blank values become the "unavailable" text, and a value that begins with a valid
    // ISO date is cut down to that date after trimming. What cannot be read as such a date is
    // shown as it came: month 13 is not corrected, 05/03/2024 is not guessed at, and a number
    // becomes its digits.
    const std::pair<QVariant, const char *> cases[] = {
        {QVariant(), "unavailable"},
        {QString("   "), "unavailable"},
        {QString("2024-03-05T00:00:00.000"), "2024-03-05"},
        {QString("2024-03-05 13:45"), "2024-03-05"},
        {QString(" 2024-03-05 "), "2024-03-05"},
        {QString("05/03/2024"), "05/03/2024"},
        {QString("2024-13-40"), "2024-13-40"},
        {QVariant(20240305), "20240305"},
    };
    for (const auto &[value, shown] : cases)
        EXPECT_EQ(CheckDetailsView::_coerceCheckDate(value), shown) << value.toString().toStdString();
    // The range that can be picked starts on a fixed day and ends one year after the given moment,
    // here 2027-01-10, so cheques dated ahead can still be chosen.
    EXPECT_EQ(CheckHistoryScreen::_dateRangeBounds(QDateTime(QDate(2026, 1, 10), QTime(8, 0))),
              std::make_pair(QDate(2020, 1, 1), QDate(2027, 1, 10)));
}

TEST(BankBalancesColours, RoundedToCents)
{
    const QColor red = QColor::fromRgba(0xFFF75555), green = QColor::fromRgba(0xFF07BD74);
    // In binary 0.1 + 0.2 - 0.3 leaves about 0.00000000000000006. A test on the raw sign would
    // paint that green, so the colour has to be chosen after rounding to cents.
    EXPECT_EQ(_BankBalancesView::balanceColor(0.1 + 0.2 - 0.3), _BankBalancesView::balanceColor(0));
    // Zero has a colour of its own, different from both others. Without these two lines the
    // comparisons with balanceColor(0) would also hold if zero were simply red or green.
    EXPECT_NE(_BankBalancesView::balanceColor(0), red);
    EXPECT_NE(_BankBalancesView::balanceColor(0), green);
    EXPECT_EQ(_BankBalancesView::balanceColor(-0.01), red);
    EXPECT_EQ(_BankBalancesView::balanceColor(0.01), green);
    EXPECT_EQ(_BankBalancesView::balanceColor(-0.004), _BankBalancesView::balanceColor(0));
}

// The first page of the stack cannot be closed: the screens under test open above a root page.
class PaymentPagesTest : public PaymentScreensTest {
protected:
    void SetUp() override
    {
        PaymentScreensTest::SetUp();
        open(new QWidget);
    }
};

class PaymentHistoryTest : public PaymentPagesTest {
protected:
    // The tests and the screen work on the same controller from the registry, which is why readers
    // set here decide what an opened screen shows.
    PaymentController &controller() { return registry.get<PaymentController>(); }
    // The controller reads these instead of the database.
    void serve(QList<Payment> payments)
    {
        // The lambda owns a copy of the list, so it can be called after this method has returned
        // and again on a later reload.
        controller().readPayments = [payments]() -> QCoro::Task<QList<Payment>> { co_return payments; };
        // Emptying the loaded list makes the payments arrive through the reader above rather than
        // remain from before. Call this method before the history is opened, as the screen loads
        // when it is built.
        controller().loadedPayments.set({});
    }
    PaymentHistoryScreen *openHistory()
    {
        auto *screen = open(new PaymentHistoryScreen);
        return screen;
    }
    // Gives the ids in the order of the widget tree, which the tests compare with the order on
    // screen. Cards that are hidden but not yet deleted are left out; isVisibleTo() judges this
    // relative to the screen, whatever the state of the window around it.
    static QStringList shownIds(PaymentHistoryScreen *screen)
    {
        QStringList ids;
        for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("paymentCardTap")))
            if (w->isVisibleTo(screen))
                ids << w->property("paymentId").toString();
        return ids;
    }
    // Looks the card up afresh and returns null while it is not shown. A filter or sort change may
    // replace cards, so do not keep the pointer across one.
    static QWidget *card(PaymentHistoryScreen *screen, const QString &id)
    {
        for (QWidget *w : screen->findChildren<QWidget *>(QStringLiteral("paymentCardTap")))
            if (w->property("paymentId").toString() == id && w->isVisibleTo(screen))
                return w;
        return nullptr;
    }
};

TEST_F(PaymentHistoryTest, CardsByDayWithFiltersSortPagesAndBadges)
{
    // The guest is known by the e-mail address of the user behind a customer row. Both rows are
    // therefore needed, and they must exist before the screen opens and the controller looks for
    // the guest.
    exec("INSERT INTO users (id, name, email) VALUES ('user-g', 'Guest', ?)", {QString::fromLatin1(kGuestAccountEmail)});
    exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('guest', ?, 'user-g')", {kOrg});
    QList<Payment> list;
    // 40 payments on the 10th (more than a page), two around midnight, a guest sale and a guest payment.
    for (int i = 0; i < 40; ++i)
        list << pay(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0')), at(10, 20, 59 - i), 10);
    // One minute before midnight, with a discount: it belongs to the total of the 9th with 100 -
    // 10 = 90, while "early" at 00:01 belongs to the 10th.
    Payment lateCheque = pay("late", at(9, 23, 59), 100, 10);
    lateCheque.paymentType = QStringLiteral("check");
    lateCheque.customerId = QStringLiteral("cust-1");
    lateCheque.bankCheckData = QStringLiteral("{\"check_direction\":\"incoming\"}");
    Payment capital = pay("capital", at(9, 12), 3);
    // Same cheque data as the payment above but a capital letter in the type, so the spelling
    // alone decides whether the direction badge appears.
    capital.paymentType = QStringLiteral("Check");
    capital.bankCheckData = lateCheque.bankCheckData;
    Payment both = pay("both", at(9, 11), 4);
    // A payment with both parties passes the customer filter as well as the supplier filter, and
    // its card names the customer.
    both.customerId = QStringLiteral("cust-1");
    both.supplierId = QStringLiteral("sup-1");
    Payment twice = pay("twice", at(9, 10), 50);
    twice.paymentType = QStringLiteral("bank");
    twice.supplierId = QStringLiteral("sup-1");
    // This is a JSON string that itself holds JSON text, so one decoding gives a string and not an
    // object. The card then has no bank lines to show.
    twice.bankTransferData = QStringLiteral("\"{\\\"transfer_bank\\\":\\\"Arab Bank\\\"}\"");
    Payment once = twice;
    once.id = QStringLiteral("once");
    once.createdAt = at(9, 9);
    // Decodes to an object at once. The blanks around 77 must survive on the card, and the empty
    // receiving bank must produce no line at all.
    once.bankTransferData = QStringLiteral("{\"transfer_bank\":\"Arab Bank\",\"bank_number\":\" 77 \",\"receiving_bank\":\"\"}");
    Payment early = pay("early", at(10, 0, 1), 5);
    Payment refund = pay("refund", at(9, 8), 30);
    refund.parentId = QStringLiteral("late");
    refund.customerId = QStringLiteral("cust-1");
    Payment guestSale = pay("guestSale", at(9, 7), 8);
    guestSale.customerId = QStringLiteral("guest");
    guestSale.orderId = QStringLiteral("ord-1");
    Payment guestDirect = pay("guestDirect", at(9, 6), 6);
    guestDirect.customerId = QStringLiteral("guest");
    list << early << lateCheque << capital << both << twice << once << refund << guestSale << guestDirect;
    serve(list);

    PaymentHistoryScreen *screen = openHistory();
    // The names load separately from the payments. Waiting for them here keeps the "Customer:
    // Mona" checks below from racing with that load.
    ASSERT_EVENTUALLY(controller().customerNames.get().contains("cust-1"));
    ASSERT_EVENTUALLY(shownIds(screen).size() == PaymentHistoryScreen::kPageSize);
    EXPECT_EQ(screen->bankBalancesButton(), nullptr); // an employee has no bank balances button
    // 40 payments of the 10th and nine others make 49, less the guest's sale.
    EXPECT_EQ(screen->lastFilteredCount(), 48);    // the guest sale is hidden
    EXPECT_EQ(shownIds(screen).first(), "d00");
    // The header of the 10th carries the whole day (40 × 10 + 5), though only 30 cards are loaded.
    const QList<DailyDateHeader *> headers = screen->findChildren<DailyDateHeader *>();
    ASSERT_FALSE(headers.isEmpty());
    EXPECT_TRUE(headers.first()->amountText().startsWith("405.00")) << headers.first()->amountText().toStdString();
    EXPECT_EQ(headers.size(), 1);

    // Oldest first: the same count, the opposite order at once; the 9th comes first and midnight splits.
    screen->setSortOrder("oldest");
    // The guest's direct payment at 06:00 is the earliest one visible. The first page then holds
    // the seven visible payments of the 9th and 23 of the 10th.
    ASSERT_EVENTUALLY(!shownIds(screen).isEmpty() && shownIds(screen).first() == "guestDirect");
    ASSERT_EVENTUALLY(screen->list()->items().size() == PaymentHistoryScreen::kPageSize);
    // 9th: 6 + 30×(−1) + 40 + 50 + 4 + 3 + 90 = 163 (the refund of 30 counts negative)
    EXPECT_TRUE(screen->findChildren<DailyDateHeader *>().first()->amountText().startsWith("173.00"));
    // The second page brings the remaining 18 cards. They continue the 10th, so no third header
    // may appear.
    screen->list()->_loadNext();
    ASSERT_EVENTUALLY(screen->list()->items().size() == 48);
    EXPECT_EQ(screen->findChildren<DailyDateHeader *>().size(), 2);

    // Cards: a cheque badge only for "check" in lower case; bank lines only for data decoded once.
    QWidget *late = card(screen, "late");
    ASSERT_NE(late, nullptr);
    EXPECT_NE(late->findChild<QLabel *>("directionBadge"), nullptr);
    EXPECT_EQ(late->findChild<QLabel *>("partyRow")->text(), "Customer: Mona");
    EXPECT_EQ(late->findChild<QLabel *>("discountRow")->text(), "Discount: " + CurrencyHelper::formatAmount(10));
    EXPECT_EQ(late->findChild<QLabel *>("cardNetAmount")->text(), CurrencyHelper::formatAmount(90));
    EXPECT_EQ(card(screen, "capital")->findChild<QLabel *>("directionBadge"), nullptr);
    EXPECT_EQ(card(screen, "both")->findChild<QLabel *>("partyRow")->text(), "Customer: Mona");
    EXPECT_EQ(card(screen, "both")->findChild<QLabel *>("discountRow"), nullptr);
    EXPECT_EQ(card(screen, "twice")->findChild<QLabel *>("bankRow_transfer_bank"), nullptr);
    EXPECT_EQ(card(screen, "once")->findChild<QLabel *>("bankRow_transfer_bank")->text(), "Sending Bank: Arab Bank");
    EXPECT_EQ(card(screen, "once")->findChild<QLabel *>("bankRow_bank_number")->text(), "Wallet/Bank Number:  77 ");
    EXPECT_EQ(card(screen, "once")->findChild<QLabel *>("bankRow_receiving_bank"), nullptr);
    // A refund cannot itself be refunded, so its card carries no payoff button; it names its
    // parent instead.
    EXPECT_EQ(card(screen, "refund")->findChild<QPushButton *>("createPayoffButton"), nullptr);
    EXPECT_EQ(card(screen, "refund")->findChild<QLabel *>("parentRow")->text(), "Payback for payment: late");

    // Filters reset to the first page, cut from the new list.
    screen->setDisplayFilter("refunds");
    ASSERT_EVENTUALLY(shownIds(screen) == QStringList{"refund"});
    screen->setDisplayFilter("all");
    screen->setPartyFilter("supplier");
    ASSERT_EVENTUALLY(shownIds(screen) == (QStringList{"once", "twice", "both"}));
    screen->setPartyFilter("customer");
    screen->setDisplayFilter("payments");
    ASSERT_EVENTUALLY(shownIds(screen) == (QStringList{"guestDirect", "both", "late"}));
    // The single refund has no order id, so these two filters together match nothing and the empty
    // state has to appear.
    screen->setDisplayFilter("refunds");
    screen->setPartyFilter("sale_invoice");
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("paymentHistoryEmpty") != nullptr);
    EXPECT_TRUE(allText(screen).contains("There are no records"));
}

TEST_F(PaymentHistoryTest, AManagerOpensBankBalancesAndACardOpensItsRefund)
{
    // Sign in before the screen opens: the balances button is expected as soon as the history is
    // there, without waiting.
    signIn("manager", {});
    Payment p = pay("p1", at(9, 9), 25);
    serve({p});
    PaymentHistoryScreen *screen = openHistory();
    ASSERT_NE(screen->bankBalancesButton(), nullptr);
    ASSERT_EVENTUALLY(card(screen, "p1") != nullptr);
    // The payoff button opens the refund page on top of the history.
    ASSERT_EVENTUALLY([&] {
        // The condition runs again until it holds, so it first looks for the opened page; a
        // further click after success would open a second one. The card is looked up on each round
        // because a reload may have replaced it.
        if (window.findChild<RefundScreen *>())
            return true;
        if (QWidget *c = card(screen, "p1"))
            if (auto *b = c->findChild<QPushButton *>("createPayoffButton"))
                b->click();
        return window.findChild<RefundScreen *>() != nullptr;
    }());
    AppNavigator::pop();
    // Wait until the page is really gone, so the taps that follow reach the history and not a page
    // still on top of it.
    ASSERT_EVENTUALLY(window.findChild<RefundScreen *>() == nullptr);
    // A tap on the card opens the payment's details.
    ASSERT_EVENTUALLY([&] {
        // The same pattern as for the payoff button: look for the sheet first, then tap near the
        // card's corner, away from its buttons.
        if (window.findChild<_PaymentDetailsSheet *>())
            return true;
        if (QWidget *c = card(screen, "p1"))
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, 20));
        return window.findChild<_PaymentDetailsSheet *>() != nullptr;
    }());
    ModalLayer::close(window.findChild<_PaymentDetailsSheet *>());
    ASSERT_EVENTUALLY(window.findChild<_PaymentDetailsSheet *>() == nullptr);
    screen->bankBalancesButton()->click();
    ASSERT_EVENTUALLY(window.findChild<_BankBalancesView *>() != nullptr);
    EXPECT_EQ(window.findChild<_BankBalancesView *>()->title(), "Bank balances");
}

class BankBalancesTest : public PaymentPagesTest {
protected:
    // Starts the dialog without waiting for its task and polls for the view for up to 500 × 5 ms.
    // Returns null if it does not appear in that time. The view may still be loading, so callers
    // wait for loading() to end before they read it.
    _BankBalancesView *openBalances(bool todayOnly)
    {
        startDetached(showBankBalancesDialog(&window, todayOnly));
        _BankBalancesView *view = nullptr;
        for (int i = 0; i < 500 && !(view = window.findChild<_BankBalancesView *>()); ++i)
            QTest::qWait(5);
        return view;
    }
    // Waits until the view is deleted. Otherwise the next openBalances() would find the old view
    // at once and return it in place of the new one.
    void close()
    {
        if (auto *v = window.findChild<_BankBalancesView *>())
            ModalLayer::close(v);
        ASSERT_EVENTUALLY(window.findChild<_BankBalancesView *>() == nullptr);
    }
};

TEST_F(BankBalancesTest, RowsTotalsOtherRowAndTodayTitle)
{
    // Fixing the clock decides what "today" means further down: 5 March 2025, whatever day the
    // test runs.
    setNow(QDateTime(QDate(2025, 3, 5), QTime(18, 0)));
    // The account ends at 100 - 100.01 = -0.01, a single cent below zero, and the row without a
    // bank adds 40, so the total is 39.99.
    ledgerRow("bank", "bank-a", "acc-a1", "in", 100);
    ledgerRow("bank", "bank-a", "acc-a1", "out", 100.01);
    ledgerRow("bank", QVariant(), QVariant(), "in", 40, "2025-02-01T10:00:00.000");
    _BankBalancesView *view = openBalances(false);
    ASSERT_NE(view, nullptr);
    ASSERT_EVENTUALLY(!view->loading());
    EXPECT_EQ(view->title(), "Bank balances");
    EXPECT_EQ(labelText(view, "bankBalancesTotal"), CurrencyHelper::formatAmount(39.99));
    // Row names are built from the bank id, an underscore and the account id. Money without a bank
    // has no account, so its name ends with the underscore.
    QWidget *other = view->findChild<QWidget *>(QStringLiteral("bank_balance_row_") + BankModel::kOthersId + "_");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->findChild<QLabel *>("balanceRowTitle")->text(), "Other");
    // The account row: its label text and −0.01 in red.
    QWidget *acc = view->findChild<QWidget *>("bank_balance_row_bank-a_acc-a1");
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->findChild<QLabel *>("balanceRowAmount")->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFF75555));
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<BankTransactionsScreen *>() != nullptr);
    BankTransactionsScreen *movements = window.findChild<BankTransactionsScreen *>();
    ASSERT_EVENTUALLY(!movements->loading());
    ASSERT_EQ(movements->entries().size(), 1); // the bank money without a bank
    EXPECT_DOUBLE_EQ(movements->totalIn(), 40);
    EXPECT_EQ(labelText(movements, "movementsTitle"), "Other");
    EXPECT_EQ(labelText(movements, "movementsSubtitle"), "All movements");
    ASSERT_EVENTUALLY(window.findChild<_BankBalancesView *>() == nullptr); // the dialog gave way to the page
    AppNavigator::pop();
    ASSERT_EVENTUALLY(window.findChild<BankTransactionsScreen *>() == nullptr);

    // Today only: the title, and today's movements of the account sum to exactly 0 in grey.
    ledgerRow("bank", "bank-a", "acc-a1", "in", 0.1, "2025-03-05T09:00:00.000");
    ledgerRow("bank", "bank-a", "acc-a1", "in", 0.2, "2025-03-05T09:30:00.000");
    ledgerRow("bank", "bank-a", "acc-a1", "out", 0.3, "2025-03-05T11:00:00.000");
    // Dated the day before, so the view of today must leave it out; if it slipped in, the total
    // would be -7 and the page would list four movements instead of three.
    ledgerRow("bank", "bank-a", "acc-a1", "out", 7, "2025-03-04T11:00:00.000");
    view = openBalances(true);
    ASSERT_EVENTUALLY(!view->loading());
    EXPECT_EQ(labelText(view, "bankBalancesTitle"), "Bank balances - Today");
    QLabel *total = view->findChild<QLabel *>("bankBalancesTotal");
    ASSERT_NE(total, nullptr);
    // The sum of 0.1, 0.2 and -0.3 is not exactly zero in binary, so the neutral colour shows that
    // the total is rounded before it is coloured.
    EXPECT_EQ(total->palette().color(QPalette::WindowText), _BankBalancesView::balanceColor(0));
    const auto account = std::find_if(view->balances().begin(), view->balances().end(),
                                      [](const BankBalance &b) { return b.bank.id == "bank-a"; });
    ASSERT_NE(account, view->balances().end());
    // Opens the page straight from the balance. The choice of today has to travel with it, as the
    // three entries and the subtitle below show.
    view->openMovements(*account);
    ASSERT_EVENTUALLY(window.findChild<BankTransactionsScreen *>() != nullptr);
    movements = window.findChild<BankTransactionsScreen *>();
    ASSERT_EVENTUALLY(!movements->loading());
    EXPECT_EQ(movements->entries().size(), 3);
    EXPECT_EQ(labelText(movements, "movementsSubtitle"), "Today's movements");
    // A tile opens the movement's detail.
    ASSERT_EVENTUALLY(movements->findChild<QWidget *>("bank_movement_tap") != nullptr);
    QTest::mouseClick(movements->findChild<QWidget *>("bank_movement_tap"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<_LedgerMovementSheet *>() != nullptr);
}

TEST_F(BankBalancesTest, NoBanksShowTheEmptyStateOrTheFirstSyncNotice)
{
    exec("DELETE FROM organization_banks");
    _BankBalancesView *view = openBalances(false);
    ASSERT_EVENTUALLY(!view->loading());
    EXPECT_TRUE(view->balances().isEmpty());
    // The gate shows either its child or the notice about the first sync. Here the child must come
    // through, since an organization without banks is a true empty result and not data still on
    // its way.
    auto *gate = view->findChild<FirstSyncGate *>("bankBalancesGate");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->showsChild());
    EXPECT_EQ(labelText(view, "bankBalancesEmpty"), "No banks found");
    close();

    // Without a selected pharmacy nothing is totalled.
    ledgerRow("bank", "bank-a", "acc-a1", "in", 100);
    SessionContext::clear();
    // Clearing the session is not enough by itself, because the money queries take the
    // organization from this test hook.
    MoneyDb::organizationForTests = [] { return std::optional<QString>(); };
    view = openBalances(false);
    ASSERT_EVENTUALLY(!view->loading());
    EXPECT_TRUE(view->balances().isEmpty());
    EXPECT_EQ(labelText(view, "bankBalancesEmpty"), "No banks found");
}

TEST_F(BankBalancesTest, TheNoticeOnlyWhenMoreThanAThousandRows)
{
    // Exactly a thousand rows, 500 in and 500 out at 1 each: the largest count that still shows no
    // notice. The minutes repeat every 60 rows, so many rows share the same time.
    for (int i = 0; i < 1000; ++i)
        ledgerRow("bank", "bank-a", "acc-a1", i % 2 ? "in" : "out", 1, QStringLiteral("2025-03-01T10:%1:00.000").arg(i % 60, 2, 10, QLatin1Char('0')));
    auto *screen = open(new BankTransactionsScreen(QStringLiteral("bank-a"), QStringLiteral("acc-a1"), "ARAB BANK", false));
    ASSERT_EVENTUALLY(!screen->loading());
    EXPECT_EQ(screen->entries().size(), 1000);
    EXPECT_FALSE(screen->truncated());
    EXPECT_EQ(screen->findChild<_TruncatedNotice *>(), nullptr);
    // The first page has to go before the same one opens again; the extra row is written between
    // the two.
    AppNavigator::pop();
    ledgerRow("bank", "bank-a", QVariant(), "in", 5); // the bank's row without an account: its only account's
    QElapsedTimer clock;
    clock.start();
    screen = open(new BankTransactionsScreen(QStringLiteral("bank-a"), QStringLiteral("acc-a1"), "ARAB BANK", false));
    // The list and its first tiles are awaited too, so the printed time covers building the page
    // and not just the query.
    ASSERT_EVENTUALLY(!screen->loading() && screen->list() && screen->list()->items().size() > 0);
    std::printf("[ bench    ] 1,001 bank movements loaded and the first tiles shown in %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    // The page keeps 1,000 entries, but its totals cover all 1,001 rows: 500 + 5 in and 500 out, a
    // net of +5. Summing the entries on the page could not be relied on for this.
    EXPECT_EQ(screen->entries().size(), 1000);
    EXPECT_TRUE(screen->truncated());
    EXPECT_NE(screen->findChild<_TruncatedNotice *>(), nullptr);
    EXPECT_DOUBLE_EQ(screen->totalIn(), 505);
    EXPECT_DOUBLE_EQ(screen->totalOut(), 500);
    EXPECT_EQ(screen->findChild<QWidget *>("stat_net")->findChild<QLabel *>("stat_value")->text(),
              "+" + CurrencyHelper::formatAmount(5));
}

TEST_F(PaymentHistoryTest, ChequeDetailsAsDialogOrPageAndThePeriodOfTheLog)
{
    Payment cheque = pay("chq-2", at(9, 9, 30), 200);
    cheque.paymentType = QStringLiteral("check");
    cheque.parentId = QStringLiteral("chq-1");
    // Each field covers one odd form: a number made of blanks shows as unavailable, a date with a
    // time loses the time, a name keeps its blanks, and a bank given as a JSON number shows as
    // text.
    cheque.bankCheckData = QStringLiteral("{\"check_number\":\"   \",\"check_date\":\"2024-03-05T00:00:00.000\","
                                          "\"check_holder_name\":\" Ali \",\"bank_name\":1234,\"check_direction\":\"incoming\"}");
    // The width of the window at the moment of the call chooses between dialog and page, so the
    // resize has to come before showCheckDetails().
    window.resize(1280, 720);
    showCheckDetails(&window, cheque);
    ASSERT_EVENTUALLY(window.findChild<CheckDetailsView *>() != nullptr);
    CheckDetailsView *view = window.findChild<CheckDetailsView *>();
    EXPECT_EQ(window.findChild<_CheckDetailsScreen *>(), nullptr);
    // The parent id alone makes this a returned cheque. It also brings the section that names the
    // cheque returned.
    EXPECT_TRUE(labelText(view, "checkKindBadge").endsWith("Check return"));
    EXPECT_TRUE(labelText(view, "checkDirectionBadge").endsWith("Incoming"));
    EXPECT_NE(view->findChild<QWidget *>("checkReturnSection"), nullptr);
    EXPECT_EQ(view->findChild<QWidget *>("checkNotesSection"), nullptr);
    // Each value label carries the caption of its entry as a property. Joining the two makes pairs
    // such as "Bank=1234", so a right value under a wrong caption is caught.
    QStringList values;
    for (QLabel *l : view->findChildren<QLabel *>("entryValue"))
        values << l->property("entryLabel").toString() + "=" + l->text();
    EXPECT_TRUE(values.contains("Check Number=unavailable")) << values.join('|').toStdString();
    EXPECT_TRUE(values.contains("Check - Date=2024-03-05"));
    EXPECT_TRUE(values.contains("Check Holder Name= Ali "));
    EXPECT_TRUE(values.contains("Bank=1234"));
    EXPECT_TRUE(values.contains("Return of the check=chq-1"));
    // A discount of zero gets no entry, rather than one that shows 0.
    EXPECT_FALSE(values.join('|').contains("Discount="));
    EXPECT_LE(view->window()->findChild<QWidget *>("alert_scroll")->width(), 820);
    ModalLayer::close(view);
    ASSERT_EVENTUALLY(window.findChild<CheckDetailsView *>() == nullptr);

    // A narrow window opens a page; data that cannot be read still opens.
    window.resize(900, 720);
    // Without a parent the badge must end in "Check", which "Check return" does not, so a leftover
    // from the first view would be noticed.
    cheque.parentId.reset();
    // Not JSON at all: the direction falls back to "undefined" while the rest of the page is still
    // built from the payment itself.
    cheque.bankCheckData = QStringLiteral("oops");
    showCheckDetails(&window, cheque);
    ASSERT_EVENTUALLY(window.findChild<_CheckDetailsScreen *>() != nullptr);
    view = window.findChild<_CheckDetailsScreen *>()->findChild<CheckDetailsView *>();
    EXPECT_TRUE(labelText(view, "checkDirectionBadge").endsWith("undefined"));
    EXPECT_TRUE(labelText(view, "checkKindBadge").endsWith("Check"));
    AppNavigator::pop();

    // The log: a period keeps the whole end day, clearing it shows every cheque in the order chosen.
    exec("INSERT INTO payments (id, organization_id, payment_type, amount, direction, created_at, updated_at) VALUES "
         "('a', ?, 'check', 1, 'payment', '2025-03-01T10:00:00.000', '2025-03-01T10:00:00.000'), "
         "('b', ?, 'check', 2, 'payment', '2025-03-02T23:59:59.500', '2025-03-02T23:59:59.500'), "
         "('c', ?, 'check', 3, 'payment', '2025-03-03T00:00:00.000', '2025-03-03T00:00:00.000')",
         {kOrg, kOrg, kOrg});
    auto *log = open(new CheckHistoryScreen);
    ASSERT_EVENTUALLY(!log->loading() && log->allChecks().size() == 3);
    log->setSortOrder("oldest");
    log->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 2));
    QStringList ids;
    for (const Payment &p : log->filteredChecks())
        ids << p.id;
    EXPECT_EQ(ids.join(','), "a,b");
    // Clearing removes the dates but not the sort order, so c comes back at the end.
    log->_clearDateFilter();
    ids.clear();
    for (const Payment &p : log->filteredChecks())
        ids << p.id;
    EXPECT_EQ(ids.join(','), "a,b,c");
}

TEST_F(PaymentHistoryTest, FormsLeaveNoListenersBehind)
{
    auto *form = open(new CustomBatchCustomer);
    ASSERT_EVENTUALLY(!form->options().isEmpty());
    // Check, cash and check again without a turn of the event loop in between, so sections removed
    // on the way may still exist when the listeners are counted.
    form->_selectPaymentType(PaymentBatchForm::checkText());
    form->_selectPaymentType(PaymentBatchForm::cashText());
    form->_selectPaymentType(PaymentBatchForm::checkText());
    // Before the removed sections are deleted, only the shown one keeps its calculation.
    EXPECT_EQ(PaymentSectionBase::remainderListenersOn(form->checkAmountController), 1);
    EXPECT_EQ(PaymentSectionBase::remainderListenersOn(form->cashAmountController), 0);
    // The remaining listener must still do its work: 100 - 30 shows as 70.00.
    form->currentBalanceController->setText("100");
    form->checkAmountController->setText("30");
    EXPECT_EQ(form->remainingBalanceController->text(), "70.00");

    // Closing the screen while a reload of the customers is pending: the count watch goes with it.
    QPointer<QObject> watch = form->findChild<LiveCount *>();
    ASSERT_FALSE(watch.isNull());
    QLineEdit *amount = form->checkAmountController;
    // A new customer changes the count the watch is there to follow, so the page closes while
    // there is news for it as well as a reload under way.
    exec("INSERT INTO customers (id, organization_id, user_id) VALUES ('cust-3', ?, 'user-c')", {kOrg});
    startDetached(form->_loadCustomers());
    QPointer<QWidget> shown(form);
    ASSERT_TRUE(AppNavigator::pop());
    ASSERT_EVENTUALLY(shown.isNull());
    ASSERT_EVENTUALLY(watch.isNull());
    EXPECT_EQ(PaymentSectionBase::remainderListenersOn(amount), 0);
    // Lets the event loop turn a little longer, so that a reload that resumes after the form is
    // gone does so inside this test and not in a later one.
    QTest::qWait(20);
}

TEST_F(BankBalancesTest, BalancesOverTwoHundredThousandLedgerRows)
{
    // Rows over the pharmacy's account, its bank without an account and no bank, in one statement.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
         "INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, organization_bank_id, "
         "direction, amount, user_id, is_reversal, created_at, updated_at) "
         "SELECT 'bench-' || i, ?, '2025-03-01T10:00:00.000', 'sale', 'bank', CASE WHEN i % 5 = 0 THEN NULL ELSE 'bank-a' END, "
         "CASE WHEN i % 3 = 0 THEN NULL ELSE 'acc-a1' END, CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, 1.5, ?, 0, "
         "'2025-03-01T10:00:00.000', '2025-03-01T10:00:00.000' FROM n",
         {kOrg, kUser});
    QElapsedTimer clock;
    clock.start();
    _BankBalancesView *view = openBalances(false);
    ASSERT_NE(view, nullptr);
    ASSERT_EVENTUALLY(!view->loading());
    std::printf("[ bench    ] bank balances over 200,000 ledger rows in %lld ms\n", static_cast<long long>(clock.elapsed()));
    // The time is printed and not limited here; what the test demands is that loading ends and
    // gives balances.
    EXPECT_FALSE(view->balances().isEmpty());
}

TEST_F(PaymentHistoryTest, TheSupplierFormKeepsThePickedName)
{
    auto *form = open(new CustomBatchSupplier);
    ASSERT_EVENTUALLY(!form->options().isEmpty());
    // Waits for the selection to finish. Checking earlier could miss a later step that overwrites
    // the name in the field.
    awaitTask(form->_onSupplierSelected("Pharma Co"));
    EXPECT_EQ(form->supplierController->text(), "Pharma Co");
    form->_clearAllFields();
    EXPECT_TRUE(form->supplierController->text().isEmpty());
}

TEST_F(PaymentHistoryTest, FiftyThousandPaymentsShowTheirFirstPageWithoutAStall)
{
    QList<Payment> list;
    list.reserve(50000);
    // Day i / 200, at noon less i seconds. On the first day payment 0 is at 12:00:00 and payment
    // 199 at 11:56:41, so a higher number is older within the day and the list comes in neither
    // sort order.
    for (int i = 0; i < 50000; ++i)
        list << pay(QString::number(i), QDateTime(QDate(2025, 1, 1).addDays(i / 200), QTime(12, 0)).addSecs(-i), 10);
    serve(list);
    PaymentHistoryScreen *screen = openHistory();
    // The list may not exist yet right after opening, so the pointer is tested before its items
    // are counted.
    ASSERT_EVENTUALLY(screen->list() && screen->list()->items().size() == PaymentHistoryScreen::kPageSize);
    // Oldest first, the first day leads, its payments from the last one back (each a second before the one
    // before it): one filter, sort and totals pass over all of them, then cards for the first page only.
    QStringList oldest;
    // Starts at 199, the earliest payment of the first day, and counts down for one page; with 30
    // cards that ends at 170.
    for (int i = 199; oldest.size() < PaymentHistoryScreen::kPageSize; --i)
        oldest << QString::number(i);
    screen->setSortOrder("oldest");
    ASSERT_EVENTUALLY(shownIds(screen) == oldest);
    // The count covers all the payments even though cards exist for one page, which shows that
    // paging limits the widgets and not the filter.
    EXPECT_EQ(screen->lastFilteredCount(), 50000);
    EXPECT_EQ(screen->lastFilteredAt(0).id, "199");
    EXPECT_EQ(screen->list()->items().size(), PaymentHistoryScreen::kPageSize);
}

namespace {
// Runs the event loop a few times without sleeping, since handling one event can post another. The
// tests use it where something must not happen, and there is no condition to wait for.
void turns()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// 100 payments over four days, newest first: every fifth a supplier's, every seventh a refund.
QList<Payment> fourDaysOfPayments()
{
    QList<Payment> list;
    for (int i = 0; i < 100; ++i) {
        // Minutes run down from 22:50 to 22:26 within each group of 25 while the days run from the
        // 20th back to the 17th, so p000 is the newest and the list is already in newest-first
        // order.
        Payment p = pay(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')), at(20 - i / 25, 22, 50 - i % 25), 10 + i);
        if (i % 5 == 0)
            p.supplierId = QStringLiteral("sup-1");
        else
            p.customerId = QStringLiteral("cust-1");
        if (i % 7 == 3)
            p.parentId = QStringLiteral("p000");
        list << p;
    }
    return list;
}

// The whole list waits for the gate; the newest payments come at once.
void serveInTwo(PaymentController &c, QList<Payment> whole, qsizetype newest, std::shared_ptr<QPromise<void>> gate,
                bool wholeFails = false)
{
    // A promise has to be started before finish() can complete its future.
    gate->start();
    // The first read returns the head of the list at once, so the list passed in must be newest
    // first for these to be the newest payments.
    c.readFirstPayments = [first = whole.mid(0, newest)](std::optional<QString>) -> QCoro::Task<QList<Payment>> { co_return first; };
    // The reader shares ownership of the gate. A QPromise destroyed before it is finished cancels
    // its future, so the promise must live as long as a read may wait on it.
    c.readPayments = [whole, gate, wholeFails]() -> QCoro::Task<QList<Payment>> {
        QFuture<void> opened = gate->future();
        co_await opened;
        // The failure comes after the gate, not before it, so the newest payments are already on
        // screen when the whole read breaks.
        if (wholeFails)
            throw std::runtime_error("the disk went away");
        co_return whole;
    };
    c.loadedPayments.set({});
}

// mid() stops at the end of the list, so a count larger than the list gives all the ids there are.
QStringList idsOf(const QList<Payment> &payments, qsizetype count)
{
    QStringList ids;
    for (const Payment &p : payments.mid(0, count))
        ids << p.id;
    return ids;
}
} // namespace

// The newest payments show first, in the order and under the filter of the whole list, with "…" in
// their days' totals; the whole list then fills the same page in place: the cards made stay, the
// scroll a key moved stays, the totals become the whole days' sums and the next page comes.
TEST_F(PaymentHistoryTest, TheNewestPaymentsShowFirstAndTheWholeListFillsThePageInPlace)
{
    const QList<Payment> whole = fourDaysOfPayments();
    auto gate = std::make_shared<QPromise<void>>();
    // The 40 newest are the 25 payments of the 20th and 15 of the 19th. Eight of them are a
    // supplier's, which leaves 32 for the customer filter: one page of 30 and two over.
    serveInTwo(controller(), whole, 40, gate);
    PaymentHistoryScreen *screen = openHistory();
    screen->setPartyFilter("customer");
    // The expected order comes from filtering the whole list. The partial page must match its
    // beginning, so no card has to move when the rest arrives.
    const QList<Payment> customers = filterPaymentHistory(whole, {}, "all", "customer", "newest");
    ASSERT_EVENTUALLY(screen->totalsPending() && shownIds(screen).size() == PaymentHistoryScreen::kPageSize);
    EXPECT_EQ(shownIds(screen), idsOf(customers, PaymentHistoryScreen::kPageSize));
    const QList<DailyDateHeader *> pending = screen->findChildren<DailyDateHeader *>();
    ASSERT_EQ(pending.size(), 2); // the 20th and the 19th
    for (DailyDateHeader *header : pending)
        EXPECT_EQ(header->amountText(), "…");

    // A page the 32 newest customer payments cannot fill waits; a key scrolls meanwhile.
    screen->window()->resize(900, 600);
    turns();
    QScrollBar *bar = screen->list()->scrollArea()->verticalScrollBar();
    screen->list()->scrollArea()->setFocus();
    QTest::keyClick(screen->list()->scrollArea(), Qt::Key_PageDown);
    // The position is noted before the whole list arrives and compared afterwards, as a page that
    // is rebuilt would jump back to the top.
    const int scrolled = bar->value();
    EXPECT_GT(scrolled, 0);
    // Cards 31 to 60 are needed but two are in hand. The request has to stay open, without adding
    // a short page, until the whole list is there.
    screen->list()->_loadNext();
    turns();
    EXPECT_TRUE(screen->list()->isLoading());
    EXPECT_EQ(screen->list()->items().size(), PaymentHistoryScreen::kPageSize);
    // The first customer card, since p000 is a supplier's. If the card were deleted and made
    // again, the pointer would be null or differ from the new card.
    QPointer<QWidget> firstCard = card(screen, "p001");
    ASSERT_TRUE(firstCard);

    // Opens the gate. The page asked for earlier must now complete by itself, without a second
    // _loadNext().
    gate->finish();
    ASSERT_EVENTUALLY(!screen->totalsPending() && screen->list()->items().size() == 2 * PaymentHistoryScreen::kPageSize);
    turns();
    EXPECT_EQ(card(screen, "p001"), firstCard.data()) << "the cards made stay";
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(shownIds(screen), idsOf(customers, 2 * PaymentHistoryScreen::kPageSize));
    EXPECT_EQ(screen->lastFilteredCount(), customers.size());
    const QHash<QDate, double> sums = paymentDayTotals(customers);
    const QList<DailyDateHeader *> headers = screen->findChildren<DailyDateHeader *>();
    // Each day has 20 customer payments, so 60 cards cover the 20th, the 19th and the 18th.
    ASSERT_EQ(headers.size(), 3);
    for (DailyDateHeader *header : headers) {
        ASSERT_TRUE(sums.contains(header->date().date()));
        // The expected text comes from a header built here with the day's sum in cents, so the
        // check is about the sum and does not depend on how the header formats it.
        EXPECT_EQ(header->amountText(), DailyDateHeader(header->date(), Money::roundCents(sums.value(header->date().date()))).amountText())
            << header->date().toString().toStdString();
    }
}

// While only the newest payments are in, the oldest first waits for the whole list; a whole read that
// fails takes the newest away with it rather than leave days' sums nobody can know.
TEST_F(PaymentHistoryTest, NoOrderOrTotalShowsThatOnlyTheWholeListCanGive)
{
    const QList<Payment> whole = fourDaysOfPayments();
    auto gate = std::make_shared<QPromise<void>>();
    serveInTwo(controller(), whole, 40, gate);
    PaymentHistoryScreen *screen = openHistory();
    ASSERT_EVENTUALLY(screen->totalsPending() && shownIds(screen).size() == PaymentHistoryScreen::kPageSize);
    screen->setSortOrder("oldest");
    turns();
    // The 40 newest cannot tell which payments are the oldest, so no cards appear. The empty state
    // must stay away too, because it would claim that there are no payments.
    EXPECT_TRUE(shownIds(screen).isEmpty());
    EXPECT_EQ(screen->findChild<QWidget *>("paymentHistoryEmpty"), nullptr);
    gate->finish();
    const QList<Payment> oldest = filterPaymentHistory(whole, {}, "all", "all", "oldest");
    ASSERT_EVENTUALLY(!screen->totalsPending() && shownIds(screen) == idsOf(oldest, PaymentHistoryScreen::kPageSize));

    // Drops the result of the first load, so the second one starts again from the newest payments
    // alone.
    controller().loadedPayments.set({});
    auto failing = std::make_shared<QPromise<void>>();
    serveInTwo(controller(), whole, 40, failing, true);
    screen->setSortOrder("newest");
    // The screen is already open, so the load is started by hand; the new readers must be set
    // before it.
    startDetached(controller().loadPayments(), screen);
    ASSERT_EVENTUALLY(screen->totalsPending() && shownIds(screen).size() == PaymentHistoryScreen::kPageSize);
    failing->finish();
    ASSERT_EVENTUALLY(screen->findChild<QWidget *>("paymentHistoryEmpty") != nullptr);
    EXPECT_FALSE(screen->totalsPending());
    // The newest payments were in the list before the failure, so an empty list shows that they
    // were withdrawn and not merely hidden by the screen.
    EXPECT_TRUE(controller().loadedPayments.get().isEmpty());
}

TEST_F(PaymentHistoryTest, ASavedRefundReturnsToTheFirstPageAndOpensTheHistory)
{
    // The refund screen is given just an id and reads the payment from the database, so here a
    // real row is needed instead of the controller's reader.
    exec("INSERT INTO payments (id, organization_id, customer_id, payment_type, amount, discount, direction, created_at, "
         "updated_at) VALUES ('paid', ?, 'cust-1', 'cash', 50, 0, 'payment', '2025-03-01T10:00:00.000', "
         "'2025-03-01T10:00:00.000')",
         {kOrg});
    auto *refund = open(new RefundScreen(QStringLiteral("paid")));
    ASSERT_EVENTUALLY(!refund->loading());
    // Clicks until the confirmation dialog is open. It looks for the dialog first, so a click is
    // not repeated once it is up, and it leaves the button alone while it is disabled.
    ASSERT_EVENTUALLY([&] {
        if (dialog())
            return true;
        if (auto *b = refund->findChild<QPushButton *>("refundCreateButton"); b && b->isEnabled())
            b->click();
        return dialog() != nullptr;
    }());
    // The snack bar can come and go inside one turn of a loaded machine: every bar shown is noted.
    struct ShownBars : QObject {
        QStringList titles;
        // Installed on the application object, the filter sees the events of all widgets,
        // including a bar created and removed before the test looks again. The destructor takes it
        // off, so it does not outlive the test.
        ShownBars() { qApp->installEventFilter(this); }
        ~ShownBars() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *bar = qobject_cast<AppSnackBarView *>(watched))
                    titles << bar->title();
            // Returning false passes the event on, so watching does not keep anything from being
            // shown.
            return false;
        }
    } shown;
    // Confirms the refund. The watcher above must be in place first, since the bar can appear as
    // soon as the dialog is answered.
    dialog()->finish(true);
    ASSERT_EVENTUALLY(shown.titles.contains("The return has been created successfully") &&
                      window.findChild<PaymentHistoryScreen *>() != nullptr && window.findChild<RefundScreen *>() == nullptr);
    // Exactly one refund may be stored: two would mean that the repeated clicks above saved it
    // more than once.
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM payments WHERE parent_id = 'paid'").first().value("n").toInt(), 1);
}
