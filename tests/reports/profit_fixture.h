/*
 * Builds the database rows that profit tests read, with static helpers that hold no state of their
 * own. Most of them fill a column map and pass it to insert; departure goes through intake, and
 * cashCount through ledgerRow. Rows are tied together just by the ids and timestamps a test passes
 * in. Where a helper reads a column back from extra with a default, the caller's value wins; the
 * other columns it sets overwrite whatever extra held.
 */
#pragma once

// Rows the profitability and expense reports read: sale lines with or without a stamped cost,
// supplier invoices, payments with discounts, stock counts, cash counts and expenses.

#include "reports_fixture.h"

#include <QUuid>

class ProfitTest : public ReportsTest {
protected:
    static QString uid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // A sale line; no unit cost leaves it without a stamped cost.
    static void costedLine(const QString &orderId, const QString &op, double total, double qty,
                           std::optional<double> unitCost, QVariantMap extra = {})
    {
        // QVariantMap::insert replaces an existing key, so extra can add columns here but cannot
        // change the seven set below, not even the id.
        extra.insert("id", uid());
        extra.insert("order_id", orderId);
        extra.insert("organization_id", kOrg);
        extra.insert("organization_product_id", op);
        extra.insert("total", total);
        extra.insert("total_quantity", qty);
        // A missing cost is stored as null and a cost of 0 as a real zero, so a test can tell the
        // two apart.
        extra.insert("unit_cost", unitCost ? QVariant(*unitCost) : QVariant());
        insert("order_items", extra);
    }
    static void supplierInvoice(double discount, const QString &at, QVariantMap extra = {})
    {
        // The default applies just when the key is absent: a caller who passes a null status gets
        // a null status, not "approved".
        extra.insert("id", extra.value("id", uid()));
        extra.insert("organization_id", extra.value("organization_id", kOrg));
        extra.insert("supplier_id", "sup-1");
        extra.insert("type", extra.value("type", "purchase"));
        extra.insert("status", extra.value("status", "approved"));
        // QString::number keeps six significant digits by default: 12.5 becomes "12.5", but
        // 12345.67 becomes "12345.7".
        extra.insert("discount", QString::number(discount)); // stored as text
        extra.insert("created_at", at);
        insert("order_requests", extra);
    }
    static void partyPayment(const QString &party, double discount, const QString &at, const QString &org = kOrg)
    {
        // The party name forms both the column and the id: "supplier" fills supplier_id with
        // "supplier-1", which is not the "sup-1" of supplierInvoice. Any party other than
        // "supplier" is paid "in".
        insert("payments", {{"id", uid()}, {"organization_id", org}, {party + "_id", party + "-1"}, {"payment_type", "cash"},
                            {"amount", 50}, {"discount", discount}, {"direction", party == "supplier" ? "out" : "in"},
                            {"created_at", at}});
    }
    static void stockCount(double differenceCost, const QString &at, const QString &type = "custom",
                           const QString &status = "approved")
    {
        insert("stocktakings", {{"id", uid()}, {"organization_id", kOrg}, {"type", type}, {"status", status},
                                {"difference_cost", differenceCost}, {"created_at", at}});
    }
    static void cashCount(const QString &direction, double amount, const QString &at)
    {
        ledgerRow("cash", QVariant(), QVariant(), direction, amount, at, kOrg, "count_adjustment");
    }
    static void expense(const QString &name, double total, const QString &type, const QString &createdAt,
                        QVariantMap extra = {})
    {
        extra.insert("id", extra.value("id", uid()));
        extra.insert("organization_id", extra.value("organization_id", kOrg));
        extra.insert("name", name);
        extra.insert("total", total);
        extra.insert("type", type);
        extra.insert("created_at", createdAt);
        insert("expenses", extra);
    }
    static void intake(const QString &op, double qty, const QVariant &cost, const QString &at, QVariantMap extra = {})
    {
        extra.insert("id", uid());
        extra.insert("organization_id", kOrg);
        extra.insert("organization_product_id", op);
        extra.insert("type", extra.value("type", "in"));
        extra.insert("quantity", QString::number(qty));
        // A null cost stays null instead of turning into an empty text; a cost of 0 is stored as
        // "0".
        extra.insert("cost_price", cost.isNull() ? QVariant() : QVariant(cost.toString()));
        extra.insert("created_at", at);
        insert("organization_product_transactions", extra);
    }
    // The stock movement of a sale line.
    static void departure(const QString &op, double qty, const QString &orderId, const QString &at)
    {
        // The order id travels in the description column, the one link from this movement to its
        // sale. The quantity is passed on with its sign unchanged, as the type "out" gives the
        // direction.
        intake(op, qty, QVariant(), at, {{"type", "out"}, {"description", orderId}});
    }
};
