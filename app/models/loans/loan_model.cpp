/*
 * Fills a loan from one database row, leaving conversion and the handling of NULL to RowValues.
 */
#include "models/loans/loan_model.h"

#include "core/utils/row_values.h"

LoanModel LoanModel::fromMap(const QVariantMap &row)
{
    LoanModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.lender = RowValues::toText(row.value(QStringLiteral("lender")));
    m.principal = RowValues::toDouble(row.value(QStringLiteral("principal")));
    // Taken from its own column, not computed from the principal, and not compared with it.
    m.outstanding = RowValues::toDouble(row.value(QStringLiteral("outstanding")));
    m.takenAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("taken_at")));
    m.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    return m;
}
