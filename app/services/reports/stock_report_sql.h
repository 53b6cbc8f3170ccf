#pragma once

#include "core/database/kept_balance.h"

#include <QString>

// SQL pieces the stock reports share. Movement quantities are stored as text: every sum and
// comparison casts them to REAL.
namespace StockReportSql {

// The signed quantity of a movement under the alias: its quantity for "in", the negative for "out",
// 0 for any other type.
inline QString signedQuantity(const QString &alias)
{
    return QStringLiteral("(CASE %1.type WHEN 'in' THEN CAST(COALESCE(%1.quantity, '0') AS REAL) "
                          "WHEN 'out' THEN -CAST(COALESCE(%1.quantity, '0') AS REAL) ELSE 0 END)")
        .arg(alias);
}

// The movements as the per-record sums read them: the stock index holds every column those sums read
// (pharmacy included) in record order, so a sum walks it alone and groups without sorting. The
// pharmacy's own index would instead read a million rows and sort them.
inline QString movementsByRecord(const QString &alias)
{
    return QStringLiteral("organization_product_transactions %1 INDEXED BY opt_op_type").arg(alias);
}

// Stock on hand per product record of the pharmacy (one "?": the pharmacy id), as a derived table
// with the columns organization_product_id and quantity: the balance each record with movements
// keeps in product_movement_totals (the sum of its live movements' signed quantities, kept by the
// writes themselves), a row per record instead of every movement, rounded by the balances' one rule.
inline QString stockPerRecord()
{
    return QStringLiteral("(SELECT k.organization_product_id AS organization_product_id, %1 AS quantity "
                          "FROM product_movement_totals k WHERE k.organization_id = ? AND k.movements > 0)")
        .arg(KeptBalance::rounded(QStringLiteral("k.balance")));
}

// The active ingredients of the catalogue product named by the expression, one per line: name,
// strength and unit; entries without a name or strength are left out when skipIncomplete is set.
inline QString ingredientText(const QString &productIdExpression, bool skipIncomplete)
{
    const QString complete =
        skipIncomplete ? QStringLiteral(" AND ai.name IS NOT NULL AND pai.strength IS NOT NULL") : QString();
    return QStringLiteral("(SELECT group_concat(COALESCE(ai.name, '') || ' ' || COALESCE(pai.strength, '') || ' ' || "
                          "COALESCE(u.name, ''), char(10)) FROM product_active_ingredients pai "
                          "LEFT JOIN active_ingredients ai ON ai.id = pai.active_ingredient_id AND ai.deleted_at IS NULL "
                          "LEFT JOIN units u ON u.id = pai.unit_id AND u.deleted_at IS NULL "
                          "WHERE pai.product_id = %1 AND pai.deleted_at IS NULL%2)")
        .arg(productIdExpression, complete);
}

} // namespace StockReportSql
