/*
 * Checks debt aging, supplier settlement, the supplier purchase gap and the sheet that shows the
 * gap, using hand-worked amounts. Small builder functions make rows as QVariantMaps, the compute
 * functions turn them into value objects, and the tests compare buckets, totals, window places or
 * cents. Dates are read as local days, so expected values near midnight depend on the zone the
 * process runs in. The active language is shared state: tests that compare label texts set it
 * first, and the sheet test leaves it on Arabic.
 */
#include "core/localization/app_language.h"
#include "core/utils/customer_debt_aging.h"
#include "core/utils/supplier_purchase_gap.h"
#include "core/utils/supplier_settlement.h"

#include <gtest/gtest.h>

namespace {

// Half a cent: floating-point noise passes, a difference of a whole cent fails.
constexpr double tol = 0.005;

// A local noon some days before the as-of date, as an ISO text without zone.
const QDateTime asOf(QDate(2026, 4, 15), QTime(9, 30));
// daysAgo(0) gives noon of the as-of day, which is later than asOf at 09:30. Such a row still
// counts as zero days old, because ages are counted in calendar days. A negative argument gives a
// date after asOf.
QString daysAgo(int days) { return asOf.date().addDays(-days).startOfDay().addSecs(12 * 3600).toString(Qt::ISODate); }

// The values are QVariants so that a test can pass a number, a text such as "25.5", an unreadable
// text or a null for the same column.
QVariantMap tr(const QString &type, QVariant amount, QVariant discount, QVariant createdAt)
{
    return {{"transaction_type", type}, {"amount", amount}, {"discount", discount}, {"created_at", createdAt}};
}

// Compares the five buckets from youngest to oldest, and the total apart from them, because the
// total need not be their sum: a credit balance of 30 leaves the buckets at 0 and the total at
// -30.
void expectBuckets(const CustomerDebtAging &a, std::array<double, 5> expected, double total)
{
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(a.buckets()[i], expected[i], tol) << "bucket " << i;
    EXPECT_NEAR(a.total(), total, tol);
}

// On the customer side a debit adds its amount less its discount and a credit takes away: 100 - 10
// - 50 = 40, placed by the age of the sale and not of the payment. An unreadable discount such as
// "abc" counts as 0, so the undated debits give 25.5 + 10 = 35.5.
TEST(CustomerDebtAging, CustomerCases)
{
    // A sale of 100 with discount 10, 45 days ago; a payment of 50 today.
    expectBuckets(CustomerDebtAging::fromTransactions(
                      {tr("debit", 100, 10, daysAgo(45)), tr("credit", 50, 0, daysAgo(0))}, asOf),
                  {0, 40, 0, 0, 0}, 40);
    // An advance of 30 before a sale of 100: one open debt of 70 dated at the sale.
    expectBuckets(CustomerDebtAging::fromTransactions(
                      {tr("debit", "100", QVariant(), daysAgo(70)), tr("credit", "30", "0", daysAgo(100))}, asOf),
                  {0, 0, 70, 0, 0}, 70);
    // A payment larger than all debts: buckets 0, a credit balance.
    expectBuckets(CustomerDebtAging::fromTransactions(
                      {tr("debit", 100, 0, daysAgo(10)), tr("credit", 130, 0, daysAgo(5))}, asOf),
                  {0, 0, 0, 0, 0}, -30);
    // Unparsable dates go to the last bucket; other types are ignored; texts are parsed.
    expectBuckets(CustomerDebtAging::fromTransactions(
                      {tr("debit", "25.5", "abc", "not a date"), tr("adjustment", 999, 0, daysAgo(1)),
                       tr("debit", 10, 0, QVariant())},
                      asOf),
                  {0, 0, 0, 0, 35.5}, 35.5);
    // Residues below 0.005 show as 0.
    expectBuckets(CustomerDebtAging::fromTransactions(
                      {tr("debit", 100, 0, daysAgo(3)), tr("credit", 99.996, 0, daysAgo(2))}, asOf),
                  {0, 0, 0, 0, 0}, 0);
}

TEST(CustomerDebtAging, BucketEdgesForBothParties)
{
    // The last day of a range belongs to the younger bucket: 30 days is bucket 0 and 31 is bucket
    // 1. A date after asOf (-3) falls in bucket 0, and bucket 4 has no upper end.
    struct Case {
        int days;
        size_t bucket;
    } cases[] = {{-3, 0}, {0, 0}, {30, 0}, {31, 1}, {60, 1}, {61, 2}, {90, 2}, {91, 3}, {120, 3}, {121, 4}, {400, 4}};
    for (const Case &c : cases) {
        std::array<double, 5> expected{0, 0, 0, 0, 0};
        expected[c.bucket] = 50;
        SCOPED_TRACE(c.days);
        // Customer: a debit raises what the customer owes.
        expectBuckets(CustomerDebtAging::fromTransactions({tr("debit", 50, 0, daysAgo(c.days))}, asOf), expected, 50);
        // Supplier: a credit (a purchase) raises what is owed to the supplier; discount adds.
        expectBuckets(CustomerDebtAging::fromSupplierTransactions({tr("credit", 45, 5, daysAgo(c.days))}, asOf),
                      expected, 50);
    }
    // Supplier debit (a payment with discount) settles the oldest first.
    const auto s = CustomerDebtAging::fromSupplierTransactions(
        {tr("credit", 100, 0, daysAgo(100)), tr("credit", 100, 0, daysAgo(10)), tr("debit", 110, 10, daysAgo(1))},
        asOf);
    // The payment settles 110 + 10 = 120: first the 100 from 100 days ago, then 20 of the newer
    // purchase. The 80 left is ten days old, hence bucket 0.
    expectBuckets(s, {80, 0, 0, 0, 0}, 80);
    // ASSERT stops the test here on an empty optional, so the next line can dereference it. The
    // latest movement is the payment, which shows that settling rows count for this date as well
    // as purchases.
    ASSERT_TRUE(s.lastMovementAt().has_value());
    EXPECT_EQ(s.lastMovementAt()->date(), asOf.date().addDays(-1));
}

TEST(CustomerDebtAging, UtcDatesCountByLocalDay)
{
    // 23:30 UTC on 15 March is already 16 March in Berlin: 30 local days before 15 April, not 31.
    const auto a = CustomerDebtAging::fromTransactions({tr("debit", 10, 0, "2026-03-15T23:30:00Z")}, asOf);
    expectBuckets(a, {10, 0, 0, 0, 0}, 10);
    // Across the change to summer time (29 March) a day is still a day.
    const auto b = CustomerDebtAging::fromTransactions({tr("debit", 10, 0, "2026-03-15T00:10:00")}, asOf);
    // From 15 March to 15 April is 31 calendar days but only 743 hours between the two midnights.
    // Dividing hours by 24 and truncating would give 30 and the wrong bucket.
    expectBuckets(b, {0, 10, 0, 0, 0}, 10);
}

// --- settlement and gap ---

QVariantMap led(const QString &kind, double amount, const QString &createdAt, double discount = 0,
                const QString &sec = {})
{
    return {{"kind", kind}, {"amount", amount}, {"discount", discount}, {"created_at", createdAt}, {"sec", sec}};
}

// The times of day are deliberately odd for a window: the tests expect rows from 00:00 on 1 March
// to 23:59:59 on 31 March to be inside, so only the dates of the bounds may count. An empty
// optional means an open end.
const std::optional<QDateTime> marchFrom = QDateTime(QDate(2026, 3, 1), QTime(15, 0));
const std::optional<QDateTime> marchTo = QDateTime(QDate(2026, 3, 31), QTime(8, 0));

TEST(SupplierSettlement, WindowedPaymentsSettleOlderPurchasesFirst)
{
    const QList<QVariantMap> rows{led("purchase", 1000, "2026-02-10T10:00:00"),
                                  led("purchase", 450, "2026-03-05T10:00:00", 50),
                                  led("payment", 700, "2026-03-06T10:00:00"), led("payment", 500, "2026-04-02T10:00:00"),
                                  led("other", 999, "2026-03-06T10:00:00")};
    // The window holds one purchase, 450 + 50 discount = 500. Payments count even after the
    // window's end: 700 + 500 = 1200, of which 1000 settles the February purchase, leaving 200 for
    // the window. So 500 - 200 = 300 is open, and of the 320 sold 320 - 200 = 120 is. The "other"
    // row changes nothing.
    const auto w = SupplierSettlement::compute(rows, marchFrom, marchTo, 320);
    EXPECT_NEAR(w.windowPurchases, 500, tol);
    EXPECT_NEAR(w.appliedPayments, 200, tol);
    EXPECT_NEAR(w.outstanding(), 300, tol);
    EXPECT_NEAR(w.soldValue, 320, tol);
    EXPECT_NEAR(w.soldOutstanding(), 120, tol);

    const auto all = SupplierSettlement::compute(rows, std::nullopt, std::nullopt, 0);
    EXPECT_NEAR(all.appliedPayments, 1200, tol);
    EXPECT_NEAR(all.windowPurchases, 1500, tol);

    // Payments above all purchases stop at the window's purchases; refunds and returns subtract.
    const auto over = SupplierSettlement::compute(
        {led("purchase", 300, "2026-03-05T10:00:00"), led("purchase_return", 100, "2026-03-06T10:00:00"),
         led("payment", 900, "2026-03-07T10:00:00"), led("payment_refund", 100, "2026-03-08T10:00:00")},
        marchFrom, marchTo, 0);
    // Purchases are 300 - 100 returned = 200. Payments are 900 - 100 refunded = 800, cut to 200,
    // so the outstanding amount is exactly 0 and does not go negative.
    EXPECT_NEAR(over.windowPurchases, 200, tol);
    EXPECT_NEAR(over.appliedPayments, 200, tol);
    EXPECT_EQ(over.outstanding(), 0);
}

TEST(SupplierWindow, PlacesAtTheEdges)
{
    const SupplierWindow w(marchFrom, marchTo);
    EXPECT_EQ(w.place("2026-03-31T23:59:59"), SupplierWindowPlace::inside);
    EXPECT_EQ(w.place("2026-04-01T00:00:00"), SupplierWindowPlace::after);
    EXPECT_EQ(w.place("2026-03-01T00:00:00"), SupplierWindowPlace::inside);
    EXPECT_EQ(w.place("2026-02-28T23:59:59"), SupplierWindowPlace::before);
    // An unreadable date counts as before a window that has a start. Without a start there is
    // nothing to be before, so the next line expects it inside.
    EXPECT_EQ(w.place("garbage"), SupplierWindowPlace::before);
    EXPECT_EQ(SupplierWindow(std::nullopt, marchTo).place("garbage"), SupplierWindowPlace::inside);
    // 22:30 UTC on 31 March is 00:30 on 1 April in Berlin.
    EXPECT_EQ(w.place("2026-03-31T22:30:00Z"), SupplierWindowPlace::after);
}

TEST(SupplierPurchaseGap, PartsExplainTheGap)
{
    // The request amounts mix texts and numbers, and both must parse. The April purchase lies
    // after the window; its 999 figures would show up in the discount and tax sums if it were
    // counted.
    const QList<QVariantMap> requests{
        {{"kind", "purchase"}, {"discount", "20"}, {"tax", "15"}, {"total", "0"}, {"created_at", "2026-03-03T10:00:00"},
         {"sec", "2026-03-03 10:00:00"}},
        {{"kind", "return"}, {"discount", 0}, {"tax", 0}, {"total", 30}, {"created_at", "2026-03-04T10:00:00"},
         {"sec", "2026-03-04 10:00:00"}},
        {{"kind", "void"}, {"discount", 0}, {"tax", 0}, {"total", 70}, {"created_at", "2026-03-05T10:00:00"},
         {"sec", "2026-03-05 10:00:00"}},
        {{"kind", "purchase"}, {"discount", 999}, {"tax", 999}, {"created_at", "2026-04-05T10:00:00"},
         {"sec", "2026-04-05 10:00:00"}},
    };
    const QList<QVariantMap> ledger{
        led("purchase", 100, "2026-03-03T10:00:00", 0, "2026-03-03 10:00:00"), // matches the live request
        led("purchase", 70, "2026-03-05T10:00:00", 0, "2026-03-05 10:00:00"),  // matches the cancelled request
        led("purchase", 40, "2026-03-06T10:00:00", 10, "2026-03-06 10:00:00"), // opening or manual entry
        led("purchase", 99, "2026-02-06T10:00:00", 0, "2026-02-06 10:00:00"),  // before the window
    };
    // The gap is the last argument minus the one before it: 1050.5 - 1000 = 50.5. Of the ledger,
    // only the March row without a request counts as opening and other: 40 + 10 = 50.00.
    const auto gap = SupplierPurchaseGap::compute(marchFrom, ledger, requests, marchTo, 1000.0, 1050.5);
    EXPECT_EQ(gap.invoiceDiscountCents, 2000);
    EXPECT_EQ(gap.taxCents, 1500);
    EXPECT_EQ(gap.returnsCents, 3000);
    EXPECT_EQ(gap.openingAndOtherCents, 5000);
    EXPECT_TRUE(gap.isShown());
    EXPECT_NEAR(gap.gap(), 50.5, 1e-9);
    // The rule to keep when parts change: the signed visible parts add up to the gap to the cent.
    // Here 2000 - 1500 + 3000 - 5000 = -1500, so the remaining part must be 5050 + 1500 = 6550.
    qint64 sum = 0;
    for (auto part : gap.visibleParts())
        sum += gap.signedCents(part);
    EXPECT_EQ(sum, 5050);
    EXPECT_EQ(gap.signedCents(SupplierPurchaseGapPart::tax), -1500);
    EXPECT_EQ(gap.signedCents(SupplierPurchaseGapPart::openingAndOther), -5000);
    EXPECT_EQ(gap.signedCents(SupplierPurchaseGapPart::other), 105050 + 1500 + 5000 - 100000 - 2000 - 3000);
}

TEST(SupplierPurchaseGap, CentRoundingAndTaxOnly)
{
    // Both amounts round to 100000 cents. The comparison is made in cents, so 0.004 does not open
    // an empty explanation.
    const auto equal = SupplierPurchaseGap::compute(std::nullopt, {}, {}, std::nullopt, 1000.00, 1000.004);
    EXPECT_FALSE(equal.isShown());
    EXPECT_TRUE(equal.visibleParts().isEmpty());

    const QList<QVariantMap> requests{{{"kind", "purchase"}, {"discount", 0}, {"tax", 15},
                                       {"created_at", "2026-03-03T10:00:00"}, {"sec", "2026-03-03 10:00:00"}}};
    // The gap is 100 - 115 = -15 and the tax explains it fully. The remaining part is 0 and
    // therefore missing from the visible parts.
    const auto taxOnly = SupplierPurchaseGap::compute(std::nullopt, {}, requests, std::nullopt, 115, 100);
    EXPECT_EQ(taxOnly.visibleParts(), QList<SupplierPurchaseGapPart>{SupplierPurchaseGapPart::tax});
    EXPECT_EQ(taxOnly.signedCents(SupplierPurchaseGapPart::tax), -1500);
    EXPECT_NEAR(taxOnly.gap(), -15, 1e-9);
}

TEST(SupplierPurchaseGap, SheetTextsFollowTheLanguage)
{
    // The setting is global to the process, so it is set again before each text is read.
    activeLanguageObs().set(AppLanguage::English);
    EXPECT_EQ(SupplierPurchaseGapTexts::partLabel(SupplierPurchaseGapPart::returns), "Returns to the supplier");
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(SupplierPurchaseGapTexts::totalLabel(), "Toplam fark");
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(SupplierPurchaseGapTexts::title(), QString::fromUtf8("الفرق عن المشتريات"));
}

} // namespace

#include "views/reports/supplier_purchase_gap_sheet.h"

#include <QLabel>
#include <QToolButton>

namespace {

TEST(SupplierPurchaseGapSheet, ShowsTheExplainingLinesAndTotal)
{
    activeLanguageObs().set(AppLanguage::English);
    const QList<QVariantMap> requests{{{"kind", "purchase"}, {"discount", 0}, {"tax", 15},
                                       {"created_at", "2026-03-03T10:00:00"}, {"sec", "2026-03-03 10:00:00"}}};
    SupplierPurchaseGapSheet sheet(SupplierPurchaseGap::compute(std::nullopt, {}, requests, std::nullopt, 115, 100));
    // The width picks the layout: at 1300 the sheet has a close button, at 500 it has a drag
    // handle instead.
    sheet.resize(1300, 500);
    sheet.show();
    auto *tax = sheet.findChild<QWidget *>("gapPart1");
    ASSERT_NE(tax, nullptr);
    // U+2066 and U+2069 isolate the amount as left-to-right text, which keeps the minus sign in
    // front of the digits inside Arabic text.
    EXPECT_EQ(tax->accessibleName(), QString("Tax: ") + QChar(0x2066) + "-15.00" + QChar(0x2069));
    auto *total = sheet.findChild<QWidget *>("gapTotal");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->findChild<QLabel *>("amount")->text(), QChar(0x2066) + QString("-15.00") + QChar(0x2069));
    EXPECT_EQ(sheet.findChild<QWidget *>("gapPart4"), nullptr); // no "other differences"
    EXPECT_EQ(sheet.findChild<QLabel *>("gapTitle")->text(), "Difference from purchases");
    ASSERT_NE(sheet.findChild<QToolButton *>("gapClose"), nullptr);
    // The sheet lives on the stack and is read again below, so closing may hide it but must not
    // delete it.
    sheet.findChild<QToolButton *>("gapClose")->click();
    EXPECT_FALSE(sheet.isVisible());

    // The second argument asks for a plus sign on a positive amount; without it the number stands
    // bare.
    EXPECT_EQ(supplierGapAmount(12.5, true), QChar(0x2066) + QString("+12.50") + QChar(0x2069));
    EXPECT_EQ(supplierGapAmount(12.5), QChar(0x2066) + QString("12.50") + QChar(0x2069));
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(SupplierPurchaseGapSheet, NarrowLayoutHasHandleAndNoClose)
{
    // Without ledger rows or requests nothing explains the 30, so it all lands in the remaining
    // part. The check reads only the end of the name, which keeps it independent of the active
    // language.
    SupplierPurchaseGapSheet sheet(SupplierPurchaseGap::compute(std::nullopt, {}, {}, std::nullopt, 100, 130));
    sheet.resize(500, 500);
    sheet.show();
    EXPECT_NE(sheet.findChild<QWidget *>("gapDragHandle"), nullptr);
    EXPECT_EQ(sheet.findChild<QToolButton *>("gapClose"), nullptr);
    auto *other = sheet.findChild<QWidget *>("gapPart4");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->accessibleName().endsWith(QChar(0x2066) + QString("+30.00") + QChar(0x2069)));
}

} // namespace
