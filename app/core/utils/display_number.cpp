/*
 * Chooses the text a record is quoted by: its own trimmed number if it has one, otherwise its id.
 */
#include "core/utils/display_number.h"

#include <QRegularExpression>

namespace DisplayNumber {

QString of(const QString &idOrNumber)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}$"));
    const QString text = idOrNumber.trimmed();
    // Hyphens are optional in the pattern, and lower-casing makes "8F98C424-..." and "8f98c424..."
    // read the same.
    return uuid.match(text).hasMatch() ? text.left(8).toLower() : text;
}

QString ofRecord(const QString &number, const QString &id)
{
    const QString own = number.trimmed();
    return own.isEmpty() ? of(id) : own;
}

QString ofRow(const QVariantMap &row)
{
    return ofRecord(row.value(QStringLiteral("number")).toString(), row.value(QStringLiteral("id")).toString());
}

} // namespace DisplayNumber
