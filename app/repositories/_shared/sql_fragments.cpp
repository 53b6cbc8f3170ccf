/*
 * Supplies the shared error policy for live counts and the SQL condition that keeps only real
 * orders.
 */
#include "repositories/_shared/sql_fragments.h"


#include <QDebug>

std::function<int(const Result<int> &)> emitOnError(QString label)
{
    return [label](const Result<int> &event) {
        if (event.isRight())
            return event.value();
        qWarning().noquote() << label + QLatin1Char(' ') + event.failure().message();
        return 0;
    };
}

QString realOrdersAnd(const QString &alias)
{
    // COALESCE keeps orders with a null status: comparing NULL with 'cancelled' yields NULL, which
    // would drop the row.
    return QStringLiteral("AND LOWER(COALESCE(") + alias +
           QStringLiteral(".status, '')) != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders __rp WHERE __rp.id = ") + alias +
           QStringLiteral(".parent_id)");
}

QString ReportRowGuards::realOrders(const QString &alias)
{
    return QLatin1Char(' ') + realOrdersAnd(alias) + QLatin1Char(' ');
}
