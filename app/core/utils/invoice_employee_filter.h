#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One choice of the invoice history's employee filter: the employee id, or the empty key of the
// invoices without an employee.
struct InvoiceEmployeeOption {
    QString key;
    QString name;
    bool operator==(const InvoiceEmployeeOption &o) const { return key == o.key && name == o.name; }
    QString toString() const { return QStringLiteral("InvoiceEmployeeOption(") + key + QStringLiteral(", ") + name + QLatin1Char(')'); }
};

// The employee of an invoice row.
class InvoiceEmployeeFilter {
public:
    // One option per employee seen in the rows (the first row of a key names it), sorted by name
    // lower-cased and then by key, in code order; the unassigned option (when some row has no
    // employee) comes last with the given label.
    static QList<InvoiceEmployeeOption> optionsFrom(const QList<QVariantMap> &rows, const QString &unassignedLabel);
    static QString keyOf(const QVariantMap &row);
    // No selection (nullopt) matches every row; the empty key selects rows without an employee.
    static bool matchesRow(const QVariantMap &row, const std::optional<QString> &selectedKey);
};
