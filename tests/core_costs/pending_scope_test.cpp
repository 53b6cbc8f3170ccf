/*
 * Tests how parked INSERT operations become invoice rows, how those rows are merged into an
 * already listed set, and which SQL conditions and arguments limit figures to one user. Small
 * builders make orders and payment legs as variant maps and wrap them in operations and batches. A
 * payment reaches its order only through order_id.
 */
#include "core/utils/own_figures_scope.h"
#include "core/utils/payment_method_match.h"
#include "models/upload/pending_upload_invoices.h"

#include <gtest/gtest.h>

namespace {

constexpr double tol = 0.005;

SidelinedOperation insert(const QString &table, const QString &rowId, QVariantMap data)
{
    return SidelinedOperation{table, "INSERT", rowId, std::move(data), std::nullopt, std::nullopt};
}

// Amount and discount are variants so that a case can pass numbers or numeric text. The null
// deleted_at keeps the leg live.
SidelinedOperation leg(const QString &id, const QString &orderId, const QString &type, QVariant amount,
                       const QString &direction = "in", QVariant discount = 0)
{
    return insert("payments", id,
                  {{"order_id", orderId}, {"payment_type", type}, {"amount", amount}, {"discount", discount},
                   {"direction", direction}, {"deleted_at", QVariant()}});
}

// Every batch gets the same id, so no expectation may rely on telling batches apart by it.
SidelinedBatch batch(const QString &org, QList<SidelinedOperation> ops)
{
    SidelinedBatch b;
    b.id = "batch|1";
    b.organizationId = org;
    b.ops = std::move(ops);
    return b;
}

QVariantMap order(const QString &type, double total, const QString &createdAt, const QString &org = "org")
{
    return {{"type", type}, {"total", total}, {"created_at", createdAt}, {"organization_id", org},
            {"payment_method", "cash"}, {"payment_status", "completed"}, {"customer_name", "Ali"}};
}

TEST(PendingUploadInvoices, RowsFromParkedSales)
{
    // Only s1 and r1 may come through. The first batch is of another organization; in the second,
    // listed is excluded by id, gone is deleted, foreign names another organization in its own
    // data, and patched is not an INSERT. The third batch repeats s1 with total 999, which must
    // lose to the earlier insert.
    const QList<SidelinedBatch> batches{
        batch("other", {insert("orders", "x1", order("sale", 10, "2026-03-01T10:00:00", "other"))}),
        batch("org", {insert("orders", "s1", order("sale", 100, "2026-03-02T10:00:00")),
                      leg("p1", "s1", "cash", 50), leg("p2", "s1", "cash", "10", "return"),
                      leg("p3", "s1", "bank_check", 30, "in", "5"), leg("p4", "other-order", "cash", 99),
                      insert("orders", "listed", order("sale", 5, "2026-03-02T11:00:00")),
                      insert("orders", "gone", [] { auto d = order("sale", 5, "2026-03-02T12:00:00"); d["deleted_at"] = "2026-03-03"; return d; }()),
                      insert("orders", "foreign", order("sale", 5, "2026-03-02T12:00:00", "elsewhere")),
                      SidelinedOperation{"orders", "PATCH", "patched", order("sale", 5, "2026-03-02T12:00:00"), {}, {}}}),
        batch("org", {insert("orders", "s1", order("sale", 999, "2026-03-09T10:00:00")),
                      insert("orders", "r1", order("return", 20, "2026-03-03T10:00:00")),
                      leg("p5", "r1", "cash", 20, "return")}),
    };
    const auto rows = pendingUploadInvoiceRows(batches, {"listed"}, "org");
    ASSERT_EQ(rows.size(), 2);

    const QVariantMap &sale = rows[0];
    EXPECT_EQ(sale.value("id").toString(), "s1");
    EXPECT_NEAR(sale.value("total").toDouble(), 100, tol); // from the first batch
    EXPECT_EQ(sale.value("customer_name").toString(), "Ali");
    // A leg counts as amount minus discount, and a returned one is subtracted on a sale: 50 - 10 +
    // (30 - 5) = 65. The 99 of p4 belongs to a different order and is left out.
    EXPECT_NEAR(sale.value("paid_amount").toDouble(), 65, tol);
    EXPECT_NEAR(sale.value("paid_cash").toDouble(), 40, tol);
    EXPECT_NEAR(sale.value("paid_check").toDouble(), 25, tol);
    EXPECT_NEAR(sale.value("paid_bank").toDouble(), 0, tol);
    EXPECT_EQ(sale.value("payment_rows").toInt(), 3);
    EXPECT_EQ(sale.value("return_count").toInt(), 0);
    EXPECT_TRUE(isPendingUploadRow(sale));

    const QVariantMap &ret = rows[1];
    EXPECT_EQ(ret.value("id").toString(), "r1");
    EXPECT_NEAR(ret.value("paid_amount").toDouble(), 20, tol); // a refund on a return counts positive

    // The money keys feed the shared payment buckets.
    const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(sale);
    EXPECT_NEAR(split.debt, 35, tol);
    // A cheque falls in the bank bucket even though paid_bank is 0, and debt joins because 35 of
    // 100 is unpaid.
    EXPECT_EQ(PaymentMethodMatch::bucketsOfRow(sale), (QSet<QString>{"cash", "bank", "debt"}));

    EXPECT_TRUE(pendingUploadInvoiceRows(batches, {}, "nobody").isEmpty());
}

TEST(PendingUploadInvoices, FirstOperationOfAnIdDecides)
{
    // The deleted insert claims s1 first, so the live insert in the later batch must not bring the
    // sale back.
    auto deleted = order("sale", 5, "2026-03-02T12:00:00");
    deleted["deleted_at"] = "2026-03-03";
    const QList<SidelinedBatch> batches{batch("org", {insert("orders", "s1", deleted)}),
                                        batch("org", {insert("orders", "s1", order("sale", 5, "2026-03-04T12:00:00"))})};
    EXPECT_TRUE(pendingUploadInvoiceRows(batches, {}, "org").isEmpty());
}

TEST(PendingUploadInvoices, MergeNewestFirst)
{
    const QList<QVariantMap> listed{{{"id", "a"}, {"created_at", "2026-03-05 09:00:00"}},
                                    {{"id", "b"}, {"created_at", "2026-03-01 09:00:00"}}};
    // The listed rows put a space between date and time, the pending row a T. The merge has to
    // order both forms together: 5, 3, then 1 March.
    const QList<QVariantMap> pending{{{"id", "p"}, {"created_at", "2026-03-03T09:00:00"}, {"__pending_upload__", true}}};
    EXPECT_EQ(mergePendingUploadRows(listed, {}), listed);
    const auto merged = mergePendingUploadRows(listed, pending);
    QStringList ids;
    for (const auto &row : merged)
        ids << row.value("id").toString();
    EXPECT_EQ(ids, (QStringList{"a", "p", "b"}));
    EXPECT_FALSE(isPendingUploadRow(listed[0]));
    // The marker must be a boolean true; text saying true does not count.
    EXPECT_FALSE(isPendingUploadRow({{"__pending_upload__", "true"}}));
}

TEST(OwnFiguresScope, RestrictedAndUnrestricted)
{
    const auto all = OwnFiguresScope::current(true, QString("u1"));
    EXPECT_FALSE(all.isRestricted());
    EXPECT_EQ(all.employeeSql("o"), "");
    EXPECT_TRUE(all.employeeArgs().isEmpty());
    EXPECT_EQ(all.ledgerSql(), "");
    EXPECT_TRUE(all.args().isEmpty());

    const auto own = OwnFiguresScope::current(false, QString("u1"));
    EXPECT_EQ(own.employeeSql("o"), " AND (o.employee_id IN (SELECT __own_e.id FROM employees __own_e WHERE "
                                    "__own_e.user_id = ?) OR o.employee_id = ?)");
    // The SQL has two placeholders, one for user_id in the subquery and one for a direct match on
    // employee_id, so the id is given twice.
    EXPECT_EQ(own.employeeArgs(), (QVariantList{"u1", "u1"}));
    EXPECT_EQ(own.ledgerSql(), " AND ledger_entries.user_id = ?");
    EXPECT_EQ(own.args(), QVariantList{"u1"});

    // Without an acting user the scope matches nothing rather than everything.
    for (const auto &id : {std::optional<QString>(), std::optional<QString>(QString())}) {
        // An absent id and an empty one both bind a string of one NUL character, which is not
        // equal to an empty string.
        const auto none = OwnFiguresScope::current(false, id);
        ASSERT_TRUE(none.isRestricted());
        EXPECT_EQ(none.args(), QVariantList{QString(QChar(u'\0'))});
    }
}

} // namespace
