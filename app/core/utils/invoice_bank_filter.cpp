/*
 * Filters invoices by bank account in two steps. An SQL expression gathers an order's bank keys
 * into one comma-separated text, and the row matcher splits that text again and looks for the
 * chosen key. The matcher reads it from the "bank_keys" column, so a query using the expression
 * must give it that alias.
 */
#include "core/utils/invoice_bank_filter.h"

#include "core/utils/row_values.h"

QString InvoiceBankFilter::bankKeysSql()
{
    const QString t = QStringLiteral("o");
    QStringList quoted;
    // The types are fixed texts without quotes, so plain quoting is enough. They must stay
    // lower-case, because the query lower-cases the column before comparing.
    for (const QString &type : _bankishTypes)
        quoted.append(QLatin1Char('\'') + type + QLatin1Char('\''));
    // Each ledger entry gives its organization bank id, or its bank id when the first is blank;
    // entries with neither are NULL and GROUP_CONCAT skips them. The outer COALESCE turns an order
    // without such entries into an empty text.
    return QStringLiteral("COALESCE((\n"
                          "SELECT GROUP_CONCAT(DISTINCT COALESCE(\n"
                          "NULLIF(TRIM(__lb.organization_bank_id), ''),\n"
                          "NULLIF(TRIM(__lb.bank_id), '')))\n"
                          "FROM payments __bpay\n"
                          "CROSS JOIN ledger_entries __lb\n"
                          "ON __lb.organization_id = %1.organization_id\n"
                          "AND __lb.source_type = 'Payment'\n"
                          "AND __lb.source_id = __bpay.id\n"
                          "AND __lb.wallet_kind = 'bank'\n"
                          "AND __lb.deleted_at IS NULL\n"
                          "WHERE __bpay.order_id = %1.id\n"
                          "AND __bpay.deleted_at IS NULL\n"
                          "AND LOWER(COALESCE(__bpay.payment_type, '')) IN (%2)\n"
                          "), '')")
        .arg(t, quoted.join(QStringLiteral(", ")));
}

// Blank parts and repeats vanish: "a, ,b,a" gives the set of a and b.
QSet<QString> InvoiceBankFilter::keysOf(const QVariant &value)
{
    QSet<QString> keys;
    for (const QString &part : RowValues::toText(value).split(QLatin1Char(','))) {
        const QString key = part.trimmed();
        if (!key.isEmpty())
            keys.insert(key);
    }
    return keys;
}

bool InvoiceBankFilter::matchesRow(const QVariantMap &row, const std::optional<QString> &selectedKey,
                                   const std::optional<QString> &alternativeKey, bool alternativeCounts)
{
    if (!selectedKey || selectedKey->isEmpty())
        return true;
    const QSet<QString> keys = keysOf(row.value(QStringLiteral("bank_keys")));
    if (keys.isEmpty())
        return false;
    if (keys.contains(*selectedKey))
        return true;
    // For a row with keys "B,C", selected "A" and alternative "B", the row matches only if the
    // caller lets the alternative count.
    if (alternativeCounts && alternativeKey && !alternativeKey->isEmpty() && keys.contains(*alternativeKey))
        return true;
    return false;
}
