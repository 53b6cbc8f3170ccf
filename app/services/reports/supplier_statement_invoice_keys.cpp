/*
 * Builds two lookup tables from invoice rows in one pass, created key to request id and invoice
 * number to request id, and leaves out a key or number seen on more than one row.
 */
#include "services/reports/supplier_statement_invoice_keys.h"

#include "core/utils/row_values.h"

#include <QSet>

SupplierStatementInvoiceKeys resolveSupplierStatementInvoiceKeys(const syncdb::Rows &rows)
{
    SupplierStatementInvoiceKeys keys;
    QSet<QString> ambiguousNumbers;
    for (const syncdb::Row &row : rows) {
        // A row without a request id must not count, since an empty id in byCreatedKey serves
        // below as the mark for an ambiguous key.
        const QString requestId = RowValues::toText(row.value(QStringLiteral("order_request_id"))).trimmed();
        if (requestId.isEmpty())
            continue;
        const QString createdKey = RowValues::toText(row.value(QStringLiteral("created_key"))).trimmed();
        if (!createdKey.isEmpty()) {
            // A second row under the key marks it ambiguous, even for the same invoice.
            if (keys.byCreatedKey.contains(createdKey))
                keys.byCreatedKey.insert(createdKey, QString());
            else
                keys.byCreatedKey.insert(createdKey, requestId);
        }
        const QString number = RowValues::toText(row.value(QStringLiteral("invoice_number"))).trimmed();
        if (number.isEmpty())
            continue;
        // Removal alone would let a third row with the number add it again, so ambiguousNumbers
        // remembers it: ids A, B, C under number 7 leave no entry.
        if (!keys.byInvoiceNumber.contains(number) && !ambiguousNumbers.contains(number)) {
            keys.byInvoiceNumber.insert(number, requestId);
        } else {
            keys.byInvoiceNumber.remove(number);
            ambiguousNumbers.insert(number);
        }
    }
    keys.byCreatedKey.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
    return keys;
}
