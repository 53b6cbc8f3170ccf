// The records and rules shared by checkout and save: payment legs, payment status, the invoice
// timestamp and the batch plan by earliest expiry.
#include "core/error/state_errors.h"
#include "core/utils/clock.h"
#include "core/utils/local_instant.h"
#include "services/pos/pos_order_service.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A case expects either the legs or an error. A null errorName means success; otherwise legs stays
// empty and the error's name and message are compared.
struct LegCase {
    const char *name;
    PosPaymentMethod method;
    double cashPart;
    double total;
    QList<PaymentLeg> legs;
    const char *errorName = nullptr;
    const char *errorMessage = nullptr;
};

} // namespace

TEST(GuestPaymentLegs, EveryBranch)
{
    // Half a cent is the limit on both sides. A cash part of 0.005 is ignored, and 99.99 leaves a
    // bank part of 0.01, which is accepted, while 99.995 and 99.996 leave too little and are
    // refused. The bank leg comes before the cash leg.
    const QList<LegCase> cases{
        {"cash in full", PosPaymentMethod::cash, 0, 80, {{80, "cash"}}},
        {"bank in full", PosPaymentMethod::bank, 0, 100, {{100, "bank"}}},
        {"bank with cash part", PosPaymentMethod::bank, 30, 100, {{70, "bank"}, {30, "cash"}}},
        {"0.005 is no cash part", PosPaymentMethod::bank, 0.005, 100, {{100, "bank"}}},
        {"0.005 is no cash part of a cash sale", PosPaymentMethod::cash, 0.005, 100, {{100, "cash"}}},
        {"bank part of a cent", PosPaymentMethod::bank, 99.99, 100, {{100 - 99.99, "bank"}, {99.99, "cash"}}},
        {"total 0", PosPaymentMethod::cash, 0, 0, {{0, "cash"}}},
        {"customer", PosPaymentMethod::customer, 0, 10, {}, "paymentMethod", "customer sales are not guest legs"},
        {"negative", PosPaymentMethod::bank, -1, 10, {}, "cashPart", "must not be negative"},
        {"bank part below a cent", PosPaymentMethod::bank, 99.996, 100, {}, "cashPart",
         "must leave a bank part (less than the total)"},
        {"bank part of exactly 0.005", PosPaymentMethod::bank, 99.995, 100, {}, "cashPart",
         "must leave a bank part (less than the total)"},
        {"cash with a cash part", PosPaymentMethod::cash, 5, 100, {}, "cashPart", "only a bank sale takes a cash part"},
    };
    for (const LegCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.errorName) {
            try {
                PosOrderService::guestPaymentLegs(c.method, c.cashPart, c.total);
                // Reached when nothing was thrown. It records a failure without throwing, so the
                // catch below does not hide it.
                ADD_FAILURE() << "no error";
            } catch (const ArgumentError &e) {
                EXPECT_EQ(e.name, QString::fromLatin1(c.errorName));
                EXPECT_EQ(e.message, QString::fromLatin1(c.errorMessage));
                // The error carries the rejected value: the method's name when the method is
                // wrong, the cash part in the other cases.
                if (c.method == PosPaymentMethod::customer)
                    EXPECT_EQ(e.invalidValue.toString(), QStringLiteral("customer"));
                else
                    EXPECT_DOUBLE_EQ(e.invalidValue.toDouble(), c.cashPart);
            }
            continue;
        }
        const QList<PaymentLeg> legs = PosOrderService::guestPaymentLegs(c.method, c.cashPart, c.total);
        // The loop indexes both lists, so the sizes must match before it starts.
        ASSERT_EQ(legs.size(), c.legs.size());
        for (qsizetype i = 0; i < legs.size(); ++i) {
            EXPECT_DOUBLE_EQ(legs[i].amount, c.legs[i].amount); // the plain difference, not rounded
            EXPECT_EQ(legs[i].paymentType, c.legs[i].paymentType);
        }
    }
}

TEST(PaymentStatusFor, NoTolerance)
{
    // 99.999 of 100 is still partial, as nothing is rounded. 0 of 0 is completed, so reaching the
    // total counts before "nothing paid" does. A negative payment is pending like none at all.
    const struct {
        double paid, total;
        const char *status;
    } cases[] = {{100, 100, "completed"}, {120, 100, "completed"}, {0, 0, "completed"}, {99.999, 100, "partial"},
                 {0.01, 100, "partial"},  {0, 50, "pending"},       {-5, 50, "pending"}};
    for (const auto &c : cases)
        EXPECT_EQ(PosOrderService::paymentStatusFor(c.paid, c.total), QString::fromLatin1(c.status)) << c.paid << "/" << c.total;
}

TEST(ResolveInvoiceTimestamp, KeepsTodayAndTheTimeOfDay)
{
    // 14:03:09.123456 on the 5th.
    const QDateTime fifth(QDate(2026, 3, 5), QTime(14, 3, 9, 123), Qt::LocalTime);
    // QDateTime stops at milliseconds, so the 456 microseconds are kept beside it: .123 and 456
    // print as .123456.
    const LocalInstant now{fifth, 456};
    EXPECT_EQ(now.text(), QStringLiteral("2026-03-05T14:03:09.123456"));

    // No chosen date and today's date both give the moment back unchanged, microseconds included.
    EXPECT_EQ(PosOrderService::resolveInvoiceTimestamp(now, std::nullopt), now);
    EXPECT_EQ(PosOrderService::resolveInvoiceTimestamp(now, QDate(2026, 3, 5)), now);
    // Another day takes over the date and keeps the time of day down to the millisecond. The
    // microseconds become 0 and the text then has three decimals, not six.
    const LocalInstant third = PosOrderService::resolveInvoiceTimestamp(now, QDate(2026, 3, 3));
    EXPECT_EQ(third.micros, 0);
    EXPECT_EQ(third.text(), QStringLiteral("2026-03-03T14:03:09.123"));
    // The time in the chosen value is ignored: 01:00 on the 3rd still gives 14:03:09.123.
    EXPECT_EQ(PosOrderService::resolveInvoiceTimestamp(fifth, QDateTime(QDate(2026, 3, 3), QTime(1, 0))),
              QDateTime(QDate(2026, 3, 3), QTime(14, 3, 9, 123), Qt::LocalTime));
}

TEST(ResolveInvoiceTimestamp, TheClockGivesMicroseconds)
{
    // Milliseconds since the epoch times 1000, so base has no microseconds of its own and the 456
    // added below is exactly what must show up.
    const qint64 base = QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9, 123), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
    Clock::setNowMicrosForTesting([base] { return base + 456; });
    EXPECT_EQ(LocalInstant::now().text(), QStringLiteral("2026-03-05T14:03:09.123456"));
    EXPECT_EQ(Clock::now().time(), QTime(14, 3, 9, 123));
    // With no remainder the text falls back to three decimals.
    Clock::setNowMicrosForTesting([base] { return base; });
    EXPECT_EQ(LocalInstant::now().text(), QStringLiteral("2026-03-05T14:03:09.123"));
    // The replaced clock applies to the whole process, so it must not outlive this test.
    Clock::setNowForTesting(nullptr);
}

namespace {

// The quantity is a QVariant because a case may give it as a number, as text or as null.
syncdb::Row batch(const char *id, const QVariant &expiry, const QVariant &onHand)
{
    return {{"batch_id", QString::fromLatin1(id)}, {"expire_date", expiry}, {"on_hand", onHand}};
}

} // namespace

TEST(PlanFefoAllocations, SharesRemainderDustAndEmptyBatches)
{
    // 12 on hand together. Selling 15 takes 2 from A and 10 from B, and the 3 left over go to A
    // again as an entry of their own. In all the cases below the batches are listed in expiry
    // order, null first.
    const syncdb::Rows ab{batch("A", "2026-01-01", 2.0), batch("B", "2026-06-01", 10.0)};
    const struct {
        const char *name;
        syncdb::Rows batches;
        double quantity;
        // An empty plan is expected for a quantity of zero or less and for a product without
        // batches. When no batch has stock, the first one takes everything, and a leftover of
        // 1e-10 is dropped.
        QList<FefoAllocation> plan;
    } cases[] = {
        {"earliest first", ab, 5, {{2, "A", "2026-01-01"}, {3, "B", "2026-06-01"}}},
        {"remainder to the first", ab, 15, {{2, "A", "2026-01-01"}, {10, "B", "2026-06-01"}, {3, "A", "2026-01-01"}}},
        {"all empty", {batch("A", "2026-01-01", 0.0), batch("B", "2026-06-01", -3.0)}, 4, {{4, "A", "2026-01-01"}}},
        {"nothing to take", ab, 0, {}},
        {"negative", ab, -2, {}},
        {"dust", {batch("A", "2026-01-01", 2.0)}, 2 + 1e-10, {{2, "A", "2026-01-01"}}},
        {"null expiry first", {batch("N", QVariant(), 3.0), batch("T", "2026-01-02", 5.0)}, 4,
         {{3, "N", std::nullopt}, {1, "T", "2026-01-02"}}},
        {"no batches", {}, 4, {}},
        {"on hand as text", {batch("A", "2026-01-01", "1.5"), batch("B", "2026-02-01", QVariant())}, 1,
         {{1, "A", "2026-01-01"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FefoAllocation> plan = PosOrderService::planFefoAllocations(c.batches, c.quantity);
        ASSERT_EQ(plan.size(), c.plan.size());
        for (qsizetype i = 0; i < plan.size(); ++i) {
            // The shares come from subtractions of doubles, so tiny differences are allowed.
            EXPECT_NEAR(plan[i].quantity, c.plan[i].quantity, 1e-9);
            EXPECT_EQ(plan[i].batchId, c.plan[i].batchId);
            // The expiry is optional: a batch without a date must give no value, not an empty
            // string.
            EXPECT_EQ(plan[i].expiryDate, c.plan[i].expiryDate);
        }
    }
}
