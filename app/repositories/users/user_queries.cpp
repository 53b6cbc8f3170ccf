/*
 * Turns a row map into a parameterised INSERT for the users table; one pass fills names,
 * placeholders and values together, so the three lists stay aligned by position.
 */
#include "repositories/users/user_queries.h"

#include <QStringList>

std::pair<QString, QVariantList> UserQueries::buildInsertFromMap(const QVariantMap &row)
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    return {QStringLiteral("INSERT INTO users (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
            values};
}
