#pragma once

#include <QString>

// Shared query texts of the suppliers with their user and their ledger balance.
class SupplierQueries {
public:
    SupplierQueries() = delete;

    // The balance of the grouped supplier over its joined live ledger rows `st`: credits minus
    // debits, each with its discount; named "calculated_balance" by the queries.
    static const QString balanceExpr;
    // The supplier's columns (`s`), its user's (`u`) and the balance.
    static const QString listColumns;
    // Every live supplier of every pharmacy with its user (deleted or not) and balance, grouped by
    // supplier; no parameter. Wrapping queries filter on "organization_id".
    static const QString suppliersWithBalanceBase;
};
