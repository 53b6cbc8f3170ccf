#include "services/record_numbers/record_numbers.h"

#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QSet>

namespace {

QString tableOf(RecordNumbers::Kind kind)
{
    return kind == RecordNumbers::Kind::Invoice ? QStringLiteral("orders") : QStringLiteral("expenses");
}

// SQLite binds at most 999 values in one statement.
constexpr qsizetype kChunk = 900;

} // namespace

QCoro::Task<QHash<QString, QString>> RecordNumbers::of(Kind kind, QString organizationId, QStringList ids)
{
    QHash<QString, QString> numbers;
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty() || organizationId.isEmpty())
        co_return numbers;
    const QString table = tableOf(kind);
    auto &db = PowerSyncManager::db();
    // The earliest and the latest of the asked rows bound the run that is read in order (over the
    // pharmacy's creation-time index); rows without a time come first.
    QString first, last;
    bool timed = false, untimed = false;
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QStringList chunk = ids.mid(at, kChunk);
        QVariantList params;
        params << organizationId;
        for (const QString &id : chunk)
            params << id;
        const QString marks = QStringLiteral("?,").repeated(chunk.size()).chopped(1);
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral("SELECT MIN(created_at) AS first, MAX(created_at) AS last, "
                           "SUM(CASE WHEN created_at IS NULL THEN 1 ELSE 0 END) AS untimed FROM ") +
                table + QStringLiteral(" WHERE organization_id = ? AND id IN (") + marks + QStringLiteral(")"),
            params);
        if (rows.isEmpty())
            continue;
        const syncdb::Row &row = rows.front();
        untimed = untimed || RowValues::toInt(row.value(QStringLiteral("untimed"))) > 0;
        if (row.value(QStringLiteral("first")).isNull())
            continue;
        const QString chunkFirst = RowValues::toText(row.value(QStringLiteral("first")));
        const QString chunkLast = RowValues::toText(row.value(QStringLiteral("last")));
        if (!timed || chunkFirst < first)
            first = chunkFirst;
        if (!timed || chunkLast > last)
            last = chunkLast;
        timed = true;
    }
    if (!timed && !untimed)
        co_return numbers;
    qint64 number = 0;
    QString runSql = QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE organization_id = ? AND ");
    QVariantList runParams;
    runParams << organizationId;
    if (untimed) {
        runSql += timed ? QStringLiteral("(created_at IS NULL OR created_at <= ?)") : QStringLiteral("created_at IS NULL");
        if (timed)
            runParams << last;
    } else {
        QVariantList beforeParams;
        beforeParams << organizationId << first;
        const syncdb::Rows before = co_await db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table +
                                                           QStringLiteral(" WHERE organization_id = ? AND (created_at IS NULL OR created_at < ?)"),
                                                       beforeParams);
        number = before.isEmpty() ? 0 : RowValues::toInt(before.front().value(QStringLiteral("n")));
        runSql += QStringLiteral("created_at >= ? AND created_at <= ?");
        runParams << first << last;
    }
    const syncdb::Rows run = co_await db.getAll(runSql + QStringLiteral(" ORDER BY created_at, id"), runParams);
    const QSet<QString> wanted(ids.begin(), ids.end());
    for (const auto &row : run) {
        ++number;
        const QString id = RowValues::toText(row.value(QStringLiteral("id")));
        if (wanted.contains(id))
            numbers.insert(id, QString::number(number));
    }
    co_return numbers;
}

QCoro::Task<QList<QVariantMap>> RecordNumbers::attach(Kind kind, QString organizationId, QList<QVariantMap> rows)
{
    QStringList ids;
    for (const QVariantMap &row : std::as_const(rows))
        ids << RowValues::toText(row.value(QStringLiteral("id")));
    const QHash<QString, QString> numbers = co_await of(kind, organizationId, ids);
    for (QVariantMap &row : rows) {
        const auto found = numbers.constFind(RowValues::toText(row.value(QStringLiteral("id"))));
        if (found != numbers.constEnd())
            row.insert(QStringLiteral("number"), *found);
    }
    co_return rows;
}
