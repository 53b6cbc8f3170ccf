#include "services/products/scanned_code_lookup.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"

#include <syncdb/database.h>

namespace {

QStringList idsOf(const syncdb::Rows &rows)
{
    QStringList ids;
    for (const syncdb::Row &row : rows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("product_id")));
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids.mid(0, ScannedCodeLookup::kLimit);
}

QCoro::Task<QStringList> lookup(QString code)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QString canonical = GtinHelper::canonicalCode(code);
    const QString indexSql = QStringLiteral(
        "SELECT ci.product_id AS product_id FROM product_code_index ci JOIN products p ON p.id = ci.product_id "
        "WHERE ci.code = ? AND p.deleted_at IS NULL ORDER BY ci.code_type DESC LIMIT ?");
    const QVariantList indexParams{canonical, ScannedCodeLookup::kLimit};
    const QStringList indexed = idsOf(co_await db.getAll(indexSql, indexParams));
    if (!indexed.isEmpty())
        co_return indexed;

    const QStringList forms = GtinHelper::equivalentForms(code);
    if (forms.isEmpty())
        co_return QStringList();
    QStringList marks;
    QVariantList params;
    for (const QString &form : forms) {
        marks << QStringLiteral("?");
        params << form;
    }
    const QString in = QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const QString sql =
        QStringLiteral("SELECT pi.product_id AS product_id FROM product_identifiers pi JOIN products p ON p.id = "
                       "pi.product_id WHERE pi.deleted_at IS NULL AND p.deleted_at IS NULL AND pi.value IN ") +
        in +
        QStringLiteral(" UNION ALL SELECT p.id AS product_id FROM products p WHERE p.deleted_at IS NULL AND "
                       "(p.bar_code IN ") +
        in + QStringLiteral(" OR p.qr_code IN ") + in + QStringLiteral(") LIMIT 30");
    QVariantList all = params;
    all << params << params;
    co_return idsOf(co_await db.getAll(sql, all));
}

} // namespace

QCoro::Task<QStringList> ScannedCodeLookup::productIdsForCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return QStringList();
    const QStringList found = co_await lookup(trimmed);
    if (!found.isEmpty())
        co_return found;
    // A GS1 element string: the GTIN after its "01" application identifier.
    const std::optional<QString> embedded = GtinHelper::normalizeGtin(trimmed);
    if (embedded && *embedded != trimmed)
        co_return co_await lookup(*embedded);
    co_return QStringList();
}

std::optional<QVariantMap> ScannedCodeLookup::pickByOrder(const QList<QVariantMap> &rows, const QStringList &ids,
                                                          const std::function<QString(const QVariantMap &)> &productIdOf)
{
    if (rows.isEmpty())
        return std::nullopt;
    for (const QString &id : ids)
        for (const QVariantMap &row : rows)
            if (productIdOf(row) == id)
                return row;
    return rows.first();
}
