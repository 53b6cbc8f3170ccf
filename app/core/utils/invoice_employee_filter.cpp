/*
 * Derives an employee key from each invoice row and uses that one key both to build the filter's
 * choices and to test rows against the chosen one. Because both sides go through keyOf, a row
 * always matches the option it produced.
 */
#include "core/utils/invoice_employee_filter.h"

#include "core/utils/row_values.h"

#include <QHash>

#include <algorithm>

// A row needs both a name and an id to count as assigned: an id with a blank name gives the empty
// key, and so does a name with a blank id.
QString InvoiceEmployeeFilter::keyOf(const QVariantMap &row)
{
    if (RowValues::toText(row.value(QStringLiteral("employee_name"))).trimmed().isEmpty())
        return {};
    return RowValues::toText(row.value(QStringLiteral("employee_id"))).trimmed();
}

bool InvoiceEmployeeFilter::matchesRow(const QVariantMap &row, const std::optional<QString> &selectedKey)
{
    if (!selectedKey)
        return true;
    return keyOf(row) == *selectedKey;
}

QList<InvoiceEmployeeOption> InvoiceEmployeeFilter::optionsFrom(const QList<QVariantMap> &rows, const QString &unassignedLabel)
{
    QHash<QString, QString> names;
    QList<InvoiceEmployeeOption> named;
    bool unassigned = false;
    for (const QVariantMap &row : rows) {
        const QString key = keyOf(row);
        if (key.isEmpty()) {
            unassigned = true;
            continue;
        }
        // The first name seen for a key stays, even if later rows spell it differently.
        if (names.contains(key))
            continue;
        const QString name = RowValues::toText(row.value(QStringLiteral("employee_name"))).trimmed();
        names.insert(key, name);
        named << InvoiceEmployeeOption{key, name};
    }
    std::sort(named.begin(), named.end(), [](const InvoiceEmployeeOption &a, const InvoiceEmployeeOption &b) {
        const int byName = QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
        if (byName != 0)
            return byName < 0;
        // Employees with the same name are ordered by key, since std::sort keeps no input order
        // for equal elements.
        return QString::compare(a.key.toLower(), b.key.toLower(), Qt::CaseSensitive) < 0;
    });
    // Added after the sort, so that it stays last whatever its label is.
    if (unassigned)
        named << InvoiceEmployeeOption{QString(), unassignedLabel};
    return named;
}
