/*
 * Sorts an order's money into cash, bank, check and debt, once as SQL and once in memory. The SQL
 * side combines paidSql, which sums payment rows, with _legacySettledSql, which detects completed
 * orders without such rows; filterSql and bucketsTokenSql turn the resulting amounts into
 * conditions and tokens. In memory, splitOfRow reads a row, InvoiceMoneySplit::of computes the
 * split, and bucketsOf and matchesRow evaluate it. A change to the legacy rule, the tolerance or
 * the grouping of methods has to be made on both sides.
 */
#include "core/utils/payment_method_match.h"

#include "core/utils/row_values.h"

#include <cmath>

QString PaymentMethodMatch::_legacySettledSql(const QString &t, _Legacy kind)
{
    QString method = QStringLiteral("LOWER(COALESCE(%1.payment_method, ''))").arg(t);
    method += kind == _Legacy::cash ? QStringLiteral(" = 'cash'") : QStringLiteral(" IN ('bank', 'bank_transfer', 'bank_check')");
    // Only live payment rows count: a soft-deleted one does not stop an order from being settled
    // this way, a single live one does.
    return QStringLiteral("(NOT EXISTS (\n"
                          "SELECT 1 FROM payments __pl\n"
                          "WHERE __pl.order_id = %1.id AND __pl.deleted_at IS NULL\n"
                          ")\n"
                          "AND LOWER(COALESCE(%1.payment_status, '')) = 'completed'\n"
                          "AND %2)")
        .arg(t, method);
}

QString PaymentMethodMatch::paidSql(const QString &t, const std::optional<QStringList> &types)
{
    // A payment adds when it and the order are both returns or both not, and subtracts otherwise:
    // a sale with 100 paid and 30 returned gives 70. The discount is taken off the amount before
    // the sign applies, and an order without matching rows gives 0 instead of NULL.
    QString sql = QStringLiteral("COALESCE((\n"
                                 "SELECT SUM(\n"
                                 "(CASE WHEN (LOWER(COALESCE(%1.type, '')) = 'return')\n"
                                 "= (LOWER(COALESCE(__pm.direction, '')) = 'return')\n"
                                 "THEN 1 ELSE -1 END)\n"
                                 "* (CAST(__pm.amount AS REAL)\n"
                                 "- COALESCE(CAST(__pm.discount AS REAL), 0)))\n"
                                 "FROM payments __pm\n"
                                 "WHERE __pm.order_id = %1.id\n"
                                 "AND __pm.deleted_at IS NULL\n")
                      .arg(t);
    if (types) {
        QStringList quoted;
        for (const QString &type : *types)
            quoted.append(QLatin1Char('\'') + type + QLatin1Char('\''));
        // The column is lowercased but the given types are not, so they must be plain words in
        // lower case.
        sql += QStringLiteral("AND LOWER(COALESCE(__pm.payment_type, '')) IN (%1)\n").arg(quoted.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral("), 0)");
    return sql;
}

QString PaymentMethodMatch::cashAmountSql(const QString &t)
{
    // All pieces go in through one arg call, which replaces the markers in a single pass, so an
    // inserted piece is not searched for markers again.
    return QStringLiteral("(CASE WHEN %1\n"
                          "THEN CAST(COALESCE(%2.total, 0) AS REAL)\n"
                          "ELSE %3 END)")
        .arg(_legacySettledSql(t, _Legacy::cash), t, paidSql(t, QStringList{QStringLiteral("cash")}));
}

QString PaymentMethodMatch::bankAmountSql(const QString &t)
{
    // A bank_check payment row is left to checkAmountSql, whereas a legacy bank_check order counts
    // here with its whole total.
    return QStringLiteral("(CASE WHEN %1\n"
                          "THEN CAST(COALESCE(%2.total, 0) AS REAL)\n"
                          "ELSE %3 END)")
        .arg(_legacySettledSql(t, _Legacy::bank), t,
             paidSql(t, QStringList{QStringLiteral("bank"), QStringLiteral("bank_transfer")}));
}

QString PaymentMethodMatch::checkAmountSql(const QString &t)
{
    // There is no legacy branch because bankAmountSql already carries the total of a legacy
    // bank_check order; repeating it would count the money twice where filterSql adds the two.
    return paidSql(t, QStringList{QStringLiteral("check"), QStringLiteral("bank_check")});
}

QString PaymentMethodMatch::debtAmountSql(const QString &t)
{
    // Legacy orders of both kinds owe nothing although no payment row backs them. Otherwise
    // payments of every type reduce the total, and overpayment stops at 0: a total of 100 with 120
    // paid gives 0, not -20.
    return QStringLiteral("(CASE\n"
                          "WHEN %1\n"
                          "OR %2 THEN 0\n"
                          "ELSE MAX(\n"
                          "CAST(COALESCE(%3.total, 0) AS REAL) - %4,\n"
                          "0)\n"
                          "END)")
        .arg(_legacySettledSql(t, _Legacy::cash), _legacySettledSql(t, _Legacy::bank), t, paidSql(t));
}

std::optional<QString> PaymentMethodMatch::filterSql(const QString &t, const std::optional<QStringList> &tokens)
{
    if (!tokens || tokens->isEmpty())
        return std::nullopt;
    QStringList conditions;
    for (const QString &token : *tokens) {
        if (token == QLatin1String("cash"))
            conditions.append(cashAmountSql(t) + QStringLiteral(" > ") + kTolerance);
        else if (token == QLatin1String("bank"))
            conditions.append(QStringLiteral("(") + bankAmountSql(t) + QStringLiteral(" + ") + checkAmountSql(t)
                              + QStringLiteral(") > ") + kTolerance);
        else if (token == QLatin1String("debt"))
            conditions.append(debtAmountSql(t) + QStringLiteral(" > ") + kTolerance);
    }
    // Unknown tokens add no condition; if none is left, nullopt avoids an empty pair of
    // parentheses, which is not valid SQL.
    if (conditions.isEmpty())
        return std::nullopt;
    return QStringLiteral("(") + conditions.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

QString PaymentMethodMatch::bucketsTokenSql()
{
    const QString t = QStringLiteral("o");
    const auto piece = [&](const QString &amount, const QString &token) {
        // Each piece ends in a comma and the outer TRIM takes off the last one, so "cash," and
        // "debt," become "cash,debt".
        return QStringLiteral("(CASE WHEN %1 > %2\nTHEN '%3,' ELSE '' END)").arg(amount, kTolerance, token);
    };
    return QStringLiteral("TRIM(\n") + piece(cashAmountSql(t), QStringLiteral("cash")) + QStringLiteral("\n|| ")
           + piece(bankAmountSql(t), QStringLiteral("bank")) + QStringLiteral("\n|| ")
           + piece(checkAmountSql(t), QStringLiteral("check")) + QStringLiteral("\n|| ")
           + piece(debtAmountSql(t), QStringLiteral("debt")) + QStringLiteral("\n, ',')");
}

QStringList PaymentMethodMatch::tokensOf(const QVariant &value)
{
    QStringList tokens;
    const QString text = RowValues::toText(value);
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString token = part.trimmed().toLower();
        if (!token.isEmpty())
            tokens.append(token);
    }
    return tokens;
}

std::optional<QString> PaymentMethodMatch::bucketOf(const QVariant &paymentMethod)
{
    const QString method = RowValues::toText(paymentMethod).trimmed().toLower();
    if (method.isEmpty())
        return QStringLiteral("debt");
    if (method == QLatin1String("cash"))
        return QStringLiteral("cash");
    if (method == QLatin1String("bank") || method == QLatin1String("bank_transfer") || method == QLatin1String("bank_check"))
        return QStringLiteral("bank");
    if (method == QLatin1String("debit") || method == QLatin1String("customer"))
        return QStringLiteral("debt");
    // For an unknown method InvoiceMoneySplit::of falls back to the paid amounts.
    return std::nullopt;
}

InvoiceMoneySplit InvoiceMoneySplit::of(std::optional<bool> legsExist, std::optional<double> paidAmount,
                                        const QVariant &paymentMethod, const QVariant &paymentStatus, double paidBank,
                                        double paidCash, double paidCheck, double total)
{
    const double paid = paidAmount ? *paidAmount : paidCash + paidBank + paidCheck;
    // When the caller cannot say whether payment rows exist, a paid amount of practically zero
    // stands for none.
    const bool legacy = legsExist ? !*legsExist : std::fabs(paid) < 0.005;
    if (legacy && RowValues::toText(paymentStatus).trimmed().toLower() == QLatin1String("completed")) {
        const auto bucket = PaymentMethodMatch::bucketOf(paymentMethod);
        if (bucket == QLatin1String("cash"))
            return {total, 0, 0, 0};
        if (bucket == QLatin1String("bank"))
            return {0, total, 0, 0};
    }
    double debt = total - paid;
    // This removes rounding residue and overpayment alike: 100 less 99.997 leaves 0.003, which
    // becomes 0.
    if (debt < 0.005)
        debt = 0;
    // The values are positional, in the field order cash, bank, check, debt, while the parameters
    // list bank before cash.
    return {paidCash, paidBank, paidCheck, debt};
}

InvoiceMoneySplit PaymentMethodMatch::splitOfRow(const QVariantMap &row)
{
    // Missing or null columns stay absent instead of becoming 0, because an unknown paid amount or
    // row count is handled differently from a zero.
    std::optional<double> paidAmount;
    const auto paidIt = row.constFind(QStringLiteral("paid_amount"));
    if (paidIt != row.constEnd() && !RowValues::isNull(*paidIt))
        paidAmount = RowValues::toDouble(*paidIt);
    std::optional<bool> legsExist;
    const auto legsIt = row.constFind(QStringLiteral("payment_rows"));
    if (legsIt != row.constEnd() && !RowValues::isNull(*legsIt))
        legsExist = RowValues::toDouble(*legsIt) > 0;
    return InvoiceMoneySplit::of(legsExist, paidAmount, row.value(QStringLiteral("payment_method")),
                                 row.value(QStringLiteral("payment_status")),
                                 RowValues::toDouble(row.value(QStringLiteral("paid_bank"))),
                                 RowValues::toDouble(row.value(QStringLiteral("paid_cash"))),
                                 RowValues::toDouble(row.value(QStringLiteral("paid_check"))),
                                 RowValues::toDouble(row.value(QStringLiteral("total"))));
}

QSet<QString> PaymentMethodMatch::bucketsOf(const InvoiceMoneySplit &split)
{
    QSet<QString> buckets;
    if (split.cash > 0.005)
        buckets.insert(QStringLiteral("cash"));
    // Bank and check are added before the test, so check money answers to the bank token, as in
    // filterSql.
    if (split.bank + split.check > 0.005)
        buckets.insert(QStringLiteral("bank"));
    if (split.debt > 0.005)
        buckets.insert(QStringLiteral("debt"));
    return buckets;
}

QSet<QString> PaymentMethodMatch::bucketsOfRow(const QVariantMap &row) { return bucketsOf(splitOfRow(row)); }

bool PaymentMethodMatch::matchesRow(const QVariantMap &row, const QStringList &selected)
{
    if (selected.isEmpty())
        return true;
    const QSet<QString> buckets = bucketsOfRow(row);
    for (const QString &token : selected) {
        if (buckets.contains(token))
            return true;
    }
    return false;
}
