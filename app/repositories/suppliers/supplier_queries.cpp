/*
 * Composes the shared supplier statements from three texts, each built into the next. Constants of
 * one source file are initialized in the order they are defined, so this order must stay: a text
 * moved above the one it uses would pick up an unset string.
 */
#include "repositories/suppliers/supplier_queries.h"

// A credit of 100 with discount 10 and a debit of 60 without one give 110 - 60 = 50. The outer
// COALESCE turns the NULL sum of a side without rows into 0.
const QString SupplierQueries::balanceExpr = QStringLiteral(
    "(COALESCE(SUM(CASE WHEN st.transaction_type = 'credit' "
    "THEN CAST(st.amount AS REAL) + COALESCE(CAST(st.discount AS REAL), 0) END), 0) - "
    "COALESCE(SUM(CASE WHEN st.transaction_type = 'debit' "
    "THEN CAST(st.amount AS REAL) + COALESCE(CAST(st.discount AS REAL), 0) END), 0))");

// Rows are read by column name, so the user's id, state and times get a `u_` alias and the
// supplier's address its own name; otherwise they would collide with their namesakes.
const QString SupplierQueries::listColumns =
    QStringLiteral("s.id, s.user_id, s.organization_id, s.max_balance_limit, s.is_active, s.last_transaction_at, "
                   "s.last_payment_at, s.last_payment_amount, s.created_at, s.updated_at, s.deleted_at, "
                   "s.phone_num_1, s.phone_num_2, s.tax_number, s.commercial_type, s.supply_field, "
                   "s.address AS supplier_address, s.lat, s.lng, "
                   "u.id AS u_id, u.name, u.email, u.id_number, u.dob, u.address, u.photo, u.is_active AS u_is_active, "
                   "u.created_at AS u_created_at, u.updated_at AS u_updated_at, ") +
    balanceExpr + QStringLiteral(" AS calculated_balance");

// The ledger's deleted test belongs in the join: in the WHERE it would drop a supplier whose
// ledger rows are all deleted, instead of giving it balance 0.
const QString SupplierQueries::suppliersWithBalanceBase =
    QStringLiteral("SELECT ") + listColumns +
    QStringLiteral(" FROM suppliers s LEFT JOIN users u ON u.id = s.user_id "
                   "LEFT JOIN supplier_transactions st ON st.supplier_id = s.id AND st.deleted_at IS NULL "
                   "WHERE s.deleted_at IS NULL GROUP BY s.id");
