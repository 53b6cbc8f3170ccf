#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The employee of an invoice row.
class InvoiceEmployeeFilter {
public:
    static QString keyOf(const QVariantMap &row);
    // No selection (nullopt) matches every row; the empty key selects rows without an employee.
    static bool matchesRow(const QVariantMap &row, const std::optional<QString> &selectedKey);
};
