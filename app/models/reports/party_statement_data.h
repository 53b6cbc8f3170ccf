#pragma once

#include "models/reports/general_customer_report_models.h"
#include "models/reports/general_supplier_report_models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The raw statement of one customer or supplier as the report data delivers it: the opening balance,
// the listed ledger movements oldest first with their running balance, the column totals and the
// closing balance. For a customer closing = opening + debits − credits; for a supplier
// closing = opening + credits − debits.

template <typename Item>
struct StatementRowModel {
    std::optional<QDateTime> date; // absent when the stored time does not parse
    QString description;           // identifiers removed
    double debit = 0;
    double credit = 0;
    double running = 0;
    bool isVisa = false;
    QString note;       // empty when there is none
    QList<Item> items;  // filled in detailed mode only

    bool operator==(const StatementRowModel &) const = default;
};

template <typename Row>
struct StatementDataModel {
    QString accountName;
    QString accountNumber; // the party's own number on the pharmacy's records; empty when it has none
    double openingBalance = 0;
    QList<Row> rows;
    double totalDebit = 0;
    double totalCredit = 0;
    double closingBalance = 0;

    // The value published while a statement loads: no name, no rows, every number 0.
    static StatementDataModel empty() { return {}; }
    bool operator==(const StatementDataModel &) const = default;
};

using CustomerStatementRowModel = StatementRowModel<GeneralCustomerInvoiceItemModel>;
using SupplierStatementRowModel = StatementRowModel<GeneralSupplierInvoiceItemModel>;
using CustomerStatementData = StatementDataModel<CustomerStatementRowModel>;
using SupplierStatementData = StatementDataModel<SupplierStatementRowModel>;
