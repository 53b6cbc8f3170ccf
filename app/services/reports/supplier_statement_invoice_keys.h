#pragma once

#include <syncdb/connection.h>

#include <QHash>
#include <QString>

// Which purchase invoice a supplier ledger row belongs to: by the created key both were written
// under, else by the invoice number in the row's description. Keys and numbers that more than one
// invoice carries resolve to nothing.
struct SupplierStatementInvoiceKeys {
    QHash<QString, QString> byCreatedKey;    // created key → order request id
    QHash<QString, QString> byInvoiceNumber; // invoice number → order request id

    bool operator==(const SupplierStatementInvoiceKeys &) const = default;
};

// From rows with the columns "order_request_id", "created_key" and "invoice_number".
SupplierStatementInvoiceKeys resolveSupplierStatementInvoiceKeys(const syncdb::Rows &rows);
