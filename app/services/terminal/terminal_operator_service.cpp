#include "services/terminal/terminal_operator_service.h"

QCoro::Task<QList<OperatorWindow>> loadOperatorWindows(syncdb::Database *db)
{
    QList<OperatorWindow> windows;
    const syncdb::Rows rows = co_await db->getAll(QStringLiteral(
        "SELECT first_crud_id, actor_user_id, actor_grant_id FROM terminal_operator_log ORDER BY first_crud_id ASC"));
    for (const syncdb::Row &row : rows) {
        OperatorWindow w;
        w.firstCrudId = row.value(QStringLiteral("first_crud_id")).toLongLong();
        const QVariant user = row.value(QStringLiteral("actor_user_id"));
        const QVariant grant = row.value(QStringLiteral("actor_grant_id"));
        if (!user.isNull() && !user.toString().isEmpty())
            w.actorUserId = user.toString();
        if (!grant.isNull() && !grant.toString().isEmpty())
            w.actorGrantId = grant.toString();
        windows.append(w);
    }
    co_return windows;
}

QCoro::Task<bool> writeTerminatingWindowInTx(syncdb::WriteContext &context, bool closeSession)
{
    Q_UNUSED(context);
    Q_UNUSED(closeSession);
    co_return false;
}
