/*
 * Makes invoice rows out of order inserts waiting in parked upload batches, so they can be shown
 * among the listed invoices. pendingUploadInvoiceRows picks the orders of one organisation, totals
 * their payments and sets a marker key; mergePendingUploadRows sorts the result in with the listed
 * rows, and isPendingUploadRow later recognises the marker. The inputs are left unchanged.
 */
#include "models/upload/pending_upload_invoices.h"

#include "core/utils/row_values.h"

#include <algorithm>

namespace {
const QString kPendingKey = QStringLiteral("__pending_upload__");
}

QList<QVariantMap> pendingUploadInvoiceRows(const QList<SidelinedBatch> &batches, const QSet<QString> &listedOrderIds,
                                            const QString &organizationId)
{
    QList<QVariantMap> rows;
    // Shared by all batches, so an order parked twice gives at most one row, decided by batch
    // order.
    QSet<QString> seen;
    for (const SidelinedBatch &batch : batches) {
        if (batch.organizationId != organizationId)
            continue;
        for (const SidelinedOperation &op : batch.ops) {
            if (op.table != QLatin1String("orders") || op.op != QLatin1String("INSERT") || op.rowId.isEmpty()
                || listedOrderIds.contains(op.rowId) || seen.contains(op.rowId))
                continue;
            seen.insert(op.rowId); // the first operation of an id decides, even when skipped below
            if (!RowValues::isNull(op.data.value(QStringLiteral("deleted_at"))))
                continue;
            // An order without its own organisation is accepted on the strength of its batch; one
            // naming a different organisation is skipped.
            const QString rowOrg = RowValues::toText(op.data.value(QStringLiteral("organization_id")));
            if (!rowOrg.isEmpty() && rowOrg != organizationId)
                continue;
            const bool isReturn =
                RowValues::toText(op.data.value(QStringLiteral("type"))).toLower() == QLatin1String("return");

            double paid = 0, cash = 0, bank = 0, check = 0;
            int legs = 0;
            // Payments are looked up in the order's own batch only, and deleted ones are left out.
            for (const SidelinedOperation &leg : batch.ops) {
                if (leg.table != QLatin1String("payments") || leg.op != QLatin1String("INSERT")
                    || RowValues::toText(leg.data.value(QStringLiteral("order_id"))) != op.rowId
                    || !RowValues::isNull(leg.data.value(QStringLiteral("deleted_at"))))
                    continue;
                const double value = RowValues::toDouble(leg.data.value(QStringLiteral("amount")))
                                     - RowValues::toDouble(leg.data.value(QStringLiteral("discount")));
                const bool refund =
                    RowValues::toText(leg.data.value(QStringLiteral("direction"))).toLower() == QLatin1String("return");
                // A leg in the order's own direction counts as positive, the opposite one as
                // negative. On a sale, 100 with a discount of 10 adds 90 and a refund of 30 takes
                // off 30, leaving 60; on a return, that refund adds 30.
                const double signedValue = refund == isReturn ? value : -value;
                paid += signedValue;
                // Other payment types count in paid but in none of the three parts, so the parts
                // may not add up to it.
                const QString type = RowValues::toText(leg.data.value(QStringLiteral("payment_type"))).toLower();
                if (type == QLatin1String("cash"))
                    cash += signedValue;
                else if (type == QLatin1String("bank") || type == QLatin1String("bank_transfer"))
                    bank += signedValue;
                else if (type == QLatin1String("check") || type == QLatin1String("bank_check"))
                    check += signedValue;
                ++legs;
            }

            // The order's data is copied first so that the computed values below replace any keys
            // of the same name.
            QVariantMap row = op.data;
            row.insert(QStringLiteral("id"), op.rowId);
            row.insert(QStringLiteral("paid_amount"), paid);
            row.insert(QStringLiteral("paid_cash"), cash);
            row.insert(QStringLiteral("paid_bank"), bank);
            row.insert(QStringLiteral("paid_check"), check);
            row.insert(QStringLiteral("payment_rows"), legs);
            row.insert(QStringLiteral("is_reversal_child"), 0);
            row.insert(QStringLiteral("return_count"), 0);
            row.insert(QStringLiteral("return_seq"), 0);
            row.insert(kPendingKey, true);
            rows.append(row);
        }
    }
    return rows;
}

QList<QVariantMap> mergePendingUploadRows(const QList<QVariantMap> &listed, const QList<QVariantMap> &pending)
{
    if (pending.isEmpty())
        return listed;
    QList<QVariantMap> merged = listed;
    merged.append(pending);
    // Keys are compared as text, where 'T' sorts after a blank. Without the swap,
    // "2026-01-02T08:00" would rank as newer than "2026-01-02 10:00".
    const auto keyOf = [](const QVariantMap &row) {
        QString at = RowValues::toText(row.value(QStringLiteral("created_at")));
        const qsizetype t = at.indexOf(QLatin1Char('T'));
        if (t >= 0)
            at[t] = QLatin1Char(' ');
        return at;
    };
    // Being stable, the sort keeps listed rows ahead of pending ones with the same key. Rows
    // without a created_at have an empty key and come last.
    std::stable_sort(merged.begin(), merged.end(),
                     [&](const QVariantMap &a, const QVariantMap &b) { return keyOf(a) > keyOf(b); });
    return merged;
}

bool isPendingUploadRow(const QVariantMap &row)
{
    const QVariant value = row.value(kPendingKey);
    // Only a real boolean counts, so a number 1 or a text "true" under this key does not mark a
    // row.
    return value.typeId() == QMetaType::Bool && value.toBool();
}
