/*
 * Reads one organization's suppliers with users and balances, page by page or narrowed by a
 * search, and counts them once or continuously. getPage and search only prepare a condition and
 * its values; _page places them in the common statement, runs it and maps the rows. The count
 * statement serves both count and watchCount, the latter wrapping a database watch in an object
 * that emits plain numbers. The organization is read from the session cache at each call, and
 * without one the results are empty or 0.
 */
#include "repositories/suppliers/suppliers_repository.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/arabic_search.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "repositories/suppliers/supplier_queries.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QTimer>

namespace {

// The alias "cnt" is what countOf reads; the two must change together.
const QString kCountSql =
    QStringLiteral("SELECT COUNT(*) AS cnt FROM suppliers WHERE organization_id = ? AND deleted_at IS NULL");

// One row per live supplier of the pharmacy (the first parameter), its live user and live ledger.
QString baseSelect(const QString &condition)
{
    // `condition` lands inside the WHERE, so it must be empty or begin with " AND", and it is
    // applied before grouping, where the summed balance cannot be tested yet. Its placeholders
    // fall between the organization and the limit. Grouping by supplier is what makes the sums in
    // the column list per supplier; the user join must keep to one row each, as a second match
    // would double the ledger rows and the balance.
    return QStringLiteral("SELECT ") + SupplierQueries::listColumns +
           QStringLiteral(" FROM suppliers s LEFT JOIN users u ON u.id = s.user_id AND u.deleted_at IS NULL "
                          "LEFT JOIN supplier_transactions st ON st.supplier_id = s.id AND st.deleted_at IS NULL "
                          "WHERE s.organization_id = ? AND s.deleted_at IS NULL") +
           condition +
           QStringLiteral(" GROUP BY s.id ORDER BY calculated_balance DESC, u.name ASC LIMIT ? OFFSET ?");
}

// Used by both the single and the watched count, so that they read a result alike; no rows give 0.
int countOf(const syncdb::Rows &rows)
{
    return rows.isEmpty() ? 0 : int(RowValues::toInt(rows.first().value(QStringLiteral("cnt"))));
}

} // namespace

std::optional<SupplierWithUser> SuppliersRepository::_rowToSupplier(const QVariantMap &row)
{
    try {
        SupplierWithUser item;
        // User and supplier are both read from the same flat row, each by its own column names. If
        // either throws, the whole item is dropped with a warning and the page goes on without it.
        item.user = User::fromMap(row);
        item.supplier = SupplierModel::fromMap(row);
        item.calculatedBalance = RowValues::toDouble(row.value(QStringLiteral("calculated_balance")));
        return item;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Skipping malformed supplier row: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QCoro::Task<Result<QList<SupplierWithUser>>> SuppliersRepository::_page(QString condition, QVariantList params,
                                                                       int offset)
{
    try {
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        if (!organizationId)
            co_return Result<QList<SupplierWithUser>>(QList<SupplierWithUser>());
        // The order follows the placeholders of baseSelect: organization, the values of the
        // condition, limit, offset. `params` must hold exactly one value per placeholder in
        // `condition`.
        QVariantList all{*organizationId};
        all << params << kPageSize << offset;
        const QString sql = baseSelect(condition);
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, all);
        QList<SupplierWithUser> page;
        page.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            if (std::optional<SupplierWithUser> item = _rowToSupplier(row))
                page << std::move(*item);
        co_return Result<QList<SupplierWithUser>>(page);
    } catch (const std::exception &e) {
        // Errors in reading or mapping end here, which is why getPage and search need no handling
        // of their own.
        co_return Result<QList<SupplierWithUser>>(UnexpectedFailure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<Result<QList<SupplierWithUser>>> SuppliersRepository::getPage(int offset)
{
    const QVariantList none;
    co_return co_await _page(QString(), none, offset);
}

QCoro::Task<Result<QList<SupplierWithUser>>> SuppliersRepository::search(int offset, QString term)
{
    if (!currentOrganizationIdFromCache())
        co_return Result<QList<SupplierWithUser>>(QList<SupplierWithUser>());
    const QString folded = ArabicSearch::normalizeTerm(term);
    // Without this a blank term would become "%%" and match every supplier.
    if (folded.isEmpty())
        co_return Result<QList<SupplierWithUser>>(QList<SupplierWithUser>());
    // The term is not escaped: "%" and "_" in it act as wildcards.
    const QString pattern = QLatin1Char('%') + folded + QLatin1Char('%');
    QStringList matches;
    // COALESCE gives a missing user or phone an empty text, so the fold and LIKE work on a text
    // and not on NULL.
    for (const char *column : {"u.name", "u.email", "s.phone_num_1", "s.phone_num_2"})
        matches << ArabicSearch::fold(QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column))) +
                       QStringLiteral(" LIKE ?");
    const QString condition = QStringLiteral(" AND (") + matches.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // One pattern per column tested above, four in all; a column added there needs another here.
    const QVariantList patterns{pattern, pattern, pattern, pattern};
    co_return co_await _page(condition, patterns, offset);
}

QCoro::Task<int> SuppliersRepository::count()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return 0;
    const QVariantList params{*organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kCountSql, params);
    // No error handling: a failed read leaves through the task as an exception.
    co_return countOf(rows);
}

SupplierCountWatch *SuppliersRepository::watchCount(QObject *parent)
{
    auto *live = new SupplierCountWatch(parent);
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId) {
        // Emitted from the event loop, not at once, so the caller has time to connect to the
        // returned object. With `live` as context the call is dropped if the object is destroyed
        // first. The database is not touched on this path.
        QTimer::singleShot(0, live, [live] { emit live->value(0); });
        return live;
    }
    syncdb::Database &db = PowerSyncManager::db();
    syncdb::WatchOptions options;
    // Also the account rows: a payment, purchase or return moves a balance on the list without changing a supplier.
    options.tables = QStringList{QStringLiteral("suppliers"), QStringLiteral("supplier_transactions")};
    // The organization id is bound for the life of the watch; selecting another pharmacy needs a
    // new one.
    live->source = db.watch(kCountSql, QVariantList{*organizationId}, options, live);
    // Results and errors both pass through this policy as a Result<int>, and it decides the number
    // to emit. The lambdas hold it by value because they outlive this function.
    const auto policy = emitOnError(QStringLiteral("⚠️ SuppliersRepository.watchCount error:"));
    // `live` is the context of both connections, so they end with it and neither lambda runs on a
    // destroyed object.
    QObject::connect(live->source, &syncdb::Watch::results, live,
                     [live, policy](const syncdb::Rows &rows) { emit live->value(policy(Result<int>(countOf(rows)))); });
    QObject::connect(live->source, &syncdb::Watch::error, live, [live, policy](const QString &message) {
        emit live->value(policy(Result<int>(UnexpectedFailure(message))));
    });
    return live;
}
