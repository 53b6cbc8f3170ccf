/*
 * Reads stocktakings, their count lines and employees from the local synced database, once or as
 * live watches, and retires what a deleted stocktaking left behind. A watch is a QObject owning a
 * query as `source`; its rows become models and go out as signals until cancel() clears that
 * pointer. Count lines take a longer path: small changes are patched into the kept list, while
 * whole lists are built on a worker thread and numbered so that an older one cannot replace a
 * newer. The clean-up runs inside write transactions and depends on the order of its steps.
 */
#include "services/stocktaking/stocktaking_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/database/following_live_query.h"
#include "core/database/kept_balance.h"
#include "core/error/app_errors.h"
#include "core/utils/json_qt.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"
#include "services/employees/acting_employee_lookup.h"
#include "services/storages/storages_service.h"
#include "core/utils/worker_result.h"

#include <QDebug>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QMap>
#include <QSet>

#include <nlohmann/json.hpp>
#include <syncdb/database.h>

namespace {

void console(const QString &line) { qInfo().noquote() << line; }

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Every column of the stocktaking row, then the computed counted value and assigned employees.
// `scope` restricts the grouped sub-queries to the stocktakings read (one "?" bound by the caller).
QString stocktakingSelect(const QString &scope, const QString &where, const QString &order)
{
    // A missing status counts as pending, so such an employee is still listed and is in the total,
    // but not among the ready ones.
    const QString notRemoved = QStringLiteral("LOWER(COALESCE(status, 'pending')) <> 'removed'");
    return QStringLiteral("SELECT s.*, COALESCE(cv.counted_value, 0) AS counted_value, em.employees_ids AS employees_ids, "
                          "COALESCE(em.total_employees_count, 0) AS total_employees_count, "
                          "COALESCE(em.ready_employees_count, 0) AS ready_employees_count "
                          "FROM stocktakings s "
                          "LEFT JOIN (SELECT stocktaking_id, SUM(COALESCE(products_count_in_stock, 0) * "
                          "COALESCE(cost_price, 0)) AS counted_value FROM stocktaking_products WHERE deleted_at IS NULL "
                          "AND stocktaking_id IN (") +
           scope +
           QStringLiteral(") GROUP BY stocktaking_id) cv ON cv.stocktaking_id = s.id "
                          "LEFT JOIN (SELECT stocktaking_id, GROUP_CONCAT(employee_id, ',') AS employees_ids, "
                          "COUNT(*) AS total_employees_count, SUM(CASE WHEN LOWER(COALESCE(status, 'pending')) IN "
                          "('ready', 'approved') THEN 1 ELSE 0 END) AS ready_employees_count FROM stocktaking_employees "
                          "WHERE ") +
           notRemoved + QStringLiteral(" AND stocktaking_id IN (") + scope +
           QStringLiteral(") GROUP BY stocktaking_id) em ON em.stocktaking_id = s.id WHERE ") + where + order;
}

// A malformed row costs only itself. The line logged when the counts differ is what tells a list
// shortened by bad rows from one that is short in the database.
QList<StocktakingModel> toModels(const syncdb::Rows &rows, const QString &organizationId)
{
    QList<StocktakingModel> models;
    models.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        if (std::optional<StocktakingModel> m = StocktakingService::_rowToStocktaking(row))
            models << *m;
    if (models.size() < rows.size())
        console(QStringLiteral("⚠️ watchOrganizationStocktakings: ") + QString::number(rows.size()) +
                QStringLiteral(" raw row(s) for org ") + organizationId + QStringLiteral(" but only ") +
                QString::number(models.size()) + QStringLiteral(" parsed (") +
                QString::number(rows.size() - models.size()) + QStringLiteral(" dropped)"));
    return models;
}

// Runs `sql` for `ids` in chunks that stay below SQLite's parameter limit; `sql` holds "%1" where the
// placeholders go, after `leading` parameters.
QCoro::Task<void> executeChunked(syncdb::WriteContext &tx, QString sql, QVariantList leading, QStringList ids)
{
    // With 1200 ids this runs three statements, of 500, 500 and 200 ids, and with none it runs
    // nothing. The `leading` values are bound again in each chunk, so they have to fit within the
    // parameter limit along with the 500. All chunks use the caller's transaction and take effect
    // together.
    constexpr int kChunk = 500;
    for (int start = 0; start < ids.size(); start += kChunk) {
        const QStringList part = ids.mid(start, kChunk);
        QStringList marks;
        QVariantList params = leading;
        for (const QString &id : part) {
            marks << QStringLiteral("?");
            params << id;
        }
        const QString statement = sql.arg(marks.join(QStringLiteral(", ")));
        co_await tx.execute(statement, params);
    }
}

// Soft-deletes a catalogue product that only the stocktaking brought: still pending, created on or
// after the stocktaking's date, used by no live organization product and no other live count line.
QCoro::Task<void> retirePendingProduct(syncdb::WriteContext &tx, QString now, QString productId, QString created,
                                       QString stocktakingId)
{
    // The organization's own record must already be soft-deleted when this runs, or the first NOT
    // EXISTS finds it and keeps the product. datetime() brings differently written timestamps to
    // one form; a product without a readable date compares as '' and stays whenever the
    // stocktaking's date is readable.
    const QString sql = QStringLiteral(
        "UPDATE products SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL "
        "AND LOWER(COALESCE(status, '')) = 'pending' "
        "AND COALESCE(datetime(created_at), '') >= COALESCE(datetime(?), '') "
        "AND NOT EXISTS (SELECT 1 FROM organization_products op WHERE op.product_id = products.id "
        " AND op.deleted_at IS NULL) "
        "AND NOT EXISTS (SELECT 1 FROM stocktaking_products sp WHERE sp.product_id = products.id "
        " AND sp.deleted_at IS NULL AND sp.stocktaking_id <> ?)");
    const QVariantList params{now, now, productId, created, stocktakingId};
    co_await tx.execute(sql, params);
}

} // namespace

// Disconnects before deleting, so nothing is delivered between this call and the deferred
// deletion. deleteLater allows cancelling from within a slot that the source itself is calling.
// Clearing the pointer makes a second call do nothing.
void StocktakingsWatch::cancel()
{
    if (source) {
        source->disconnect(this);
        source->deleteLater();
        source = nullptr;
    }
}

// Turns a parsing exception into an empty optional and logs the row's id and organization, so that
// list readers can skip the row and carry on.
std::optional<StocktakingModel> StocktakingService::_rowToStocktaking(const QVariantMap &row)
{
    try {
        return StocktakingModel::fromMap(row);
    } catch (const std::exception &e) {
        console(QStringLiteral("⚠️ Skipping malformed stocktaking row (id=") + RowValues::toText(row.value("id")) +
                QStringLiteral(", org=") + RowValues::toText(row.value("organization_id")) + QStringLiteral("): ") +
                errorText(e));
        return std::nullopt;
    }
}

// The returned object belongs to `parent`. A query error is reported and also delivered as an
// empty list, so an empty list does not prove that the organization has no stocktakings.
StocktakingsWatch *StocktakingService::watchOrganizationStocktakings(const QString &organizationId, QObject *parent)
{
    auto *live = new StocktakingsWatch(parent);
    const QString tag = QStringLiteral("StocktakingService.watchOrganizationStocktakings");
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString scope = QStringLiteral("SELECT id FROM stocktakings WHERE organization_id = ?");
        const QString sql = stocktakingSelect(scope, QStringLiteral("s.organization_id = ? AND s.deleted_at IS NULL"),
                                              QStringLiteral(" ORDER BY s.created_at DESC"));
        syncdb::WatchOptions options;
        options.tables = QStringList{QStringLiteral("stocktakings"), QStringLiteral("stocktaking_products"),
                                     QStringLiteral("stocktaking_employees")};
        // The organization is bound three times: twice for the scope inside the two grouped
        // sub-queries and once for the outer condition.
        live->source = db.watch(sql, QVariantList{organizationId, organizationId, organizationId}, options, live);
        QObject::connect(live->source, &syncdb::Watch::results, live, [live, organizationId](const syncdb::Rows &rows) {
            emit live->results(toModels(rows, organizationId));
        });
        QObject::connect(live->source, &syncdb::Watch::error, live, [live, tag](const QString &message) {
            AppErrors::report(message, tag);
            emit live->results({});
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, tag);
        // Queued, because the caller can connect to `results` only after this function has
        // returned; a direct emit would reach nobody.
        QMetaObject::invokeMethod(live, [live] { emit live->results({}); }, Qt::QueuedConnection);
    }
    return live;
}

// The cleared `source` is also what the product lines' worker continuation tests, so a list still
// being made when the watch is cancelled is dropped.
void StocktakingDetailsWatch::cancel()
{
    if (source) {
        source->disconnect(this);
        source->deleteLater();
        source = nullptr;
    }
}

namespace {

// Starts one live query of a single stocktaking; `deliver` turns its rows into the watch's signal
// and `empty` delivers the empty value once when the database is not open. A query error is
// reported under `tag` and swallowed: the watch stays subscribed.
StocktakingDetailsWatch *detailsWatch(const QString &sql, const QVariantList &params, const QStringList &tables,
                                      const QString &tag, QObject *parent,
                                      std::function<void(StocktakingDetailsWatch *, const syncdb::Rows &)> deliver,
                                      std::function<void(StocktakingDetailsWatch *)> empty)
{
    auto *live = new StocktakingDetailsWatch(parent);
    try {
        syncdb::Database &db = PowerSyncManager::db();
        syncdb::WatchOptions options;
        options.tables = tables;
        syncdb::Watch *watch = db.watch(sql, params, options, live);
        live->source = watch;
        QObject::connect(watch, &syncdb::Watch::results, live, [live, tag, deliver](const syncdb::Rows &rows) {
            // `deliver` may throw on a malformed row. Catching it here means that this emission is
            // left out and the receiver keeps what it had, while later results still get through.
            try {
                deliver(live, rows);
            } catch (const std::exception &e) {
                AppErrors::report(e, tag);
            }
        });
        QObject::connect(watch, &syncdb::Watch::error, live,
                         [tag](const QString &message) { AppErrors::report(message, tag); });
    } catch (const std::exception &e) {
        AppErrors::report(e, tag);
        // Queued for the same reason as in the organization's watch: the caller has not connected
        // yet.
        QMetaObject::invokeMethod(live, [live, empty] { empty(live); }, Qt::QueuedConnection);
    }
    return live;
}

} // namespace

// The closing ORDER BY is also matched as text by watchStocktakingProducts, which swaps it for a
// condition on the keys; changing its wording here means changing it there. The counter's name is
// looked up through the employee first, then by taking employee_id as a user id. Binds the
// stocktaking, then the organization.
QString StocktakingService::stocktakingProductsQuery()
{
    // The columns a line shows: the server's pre-approval images, the GTIN and the deleted flag are
    // left unread.
    return QStringLiteral(
        "SELECT sp.id, sp.stocktaking_id, sp.organization_id, sp.product_id, sp.organization_product_id, "
        "sp.storage_id, sp.expire_date, sp.cost_price, sp.sell_price, sp.reorder_limit, sp.products_count, "
        "sp.products_count_in_stock, sp.difference, sp.difference_cost, sp.product_packs_count, "
        "sp.product_strips_count, sp.product_pills_count, sp.created_at, sp.updated_at, p.name AS product_name, p.bar_code AS bar_code, p.qr_code AS qr_code, "
        "COALESCE(u.name, u2.name) AS counted_by_name FROM stocktaking_products sp "
        "LEFT JOIN products p ON p.id = sp.product_id "
        "LEFT JOIN employees e ON e.id = sp.employee_id "
        "LEFT JOIN users u ON u.id = e.user_id "
        "LEFT JOIN users u2 ON u2.id = sp.employee_id "
        "WHERE sp.stocktaking_id = ? AND sp.organization_id = ? AND sp.deleted_at IS NULL "
        "ORDER BY sp.created_at ASC");
}

// Binds the stocktaking's id three times, twice for the scope and once for the outer condition,
// then the organization. deleted_at is not tested, so a soft-deleted stocktaking is still found.
QString StocktakingService::stocktakingByIdQuery()
{
    return stocktakingSelect(QStringLiteral("?"), QStringLiteral("s.id = ? AND s.organization_id = ?"),
                             QStringLiteral(" LIMIT 1"));
}

StocktakingDetailsWatch *StocktakingService::watchStocktakingProducts(const QString &stocktakingId,
                                                                      const QString &organizationId, QObject *parent)
{
    // Followed row by row: a saved count reads again only the lines it changed and makes only
    // those into lines, not the thousands of a large stocktaking; a whole list (the first, or after
    // a change that cannot be followed) is made into lines on a worker thread.
    auto *live = new StocktakingDetailsWatch(parent);
    const QString tag = QStringLiteral("StocktakingService.watchStocktakingProducts");
    try {
        FollowingLiveQuery::Definition list;
        list.sql = stocktakingProductsQuery();
        list.params = {stocktakingId, organizationId};
        list.keyColumn = QStringLiteral("id");
        list.orderColumns = {QStringLiteral("created_at")};
        // Leads from the changed rowids of the table to the ids that serve as the list's keys.
        list.sources.insert(QStringLiteral("stocktaking_products"),
                            {QStringLiteral("SELECT id AS k FROM stocktaking_products WHERE rowid IN (%1)"), {}});
        // Reads the same columns for some lines only. The ORDER BY gives way to a further
        // condition, so three keys end the text with "AND sp.id IN (?, ?, ?)", bound after the
        // stocktaking and the organization.
        list.keyedRead = [stocktakingId, organizationId](const QStringList &keys) {
            QString sql = stocktakingProductsQuery();
            sql.replace(QStringLiteral(" ORDER BY sp.created_at ASC"),
                        QStringLiteral(" AND sp.id IN (%1)").arg(QStringLiteral("?, ").repeated(keys.size() - 1) + QStringLiteral("?")));
            QVariantList params{stocktakingId, organizationId};
            for (const QString &key : keys)
                params << key;
            return std::pair<QString, QVariantList>(sql, params);
        };
        // Has to agree with the ORDER BY of the query and with orderColumns, as all three describe
        // one order. The timestamps are compared as text.
        list.before = [](const syncdb::Row &a, const syncdb::Row &b) {
            return a.value(QStringLiteral("created_at")).toString() < b.value(QStringLiteral("created_at")).toString();
        };
        auto *query = new FollowingLiveQuery(&PowerSyncManager::db(), std::move(list), live);
        live->source = query;
        QPointer<StocktakingDetailsWatch> guard(live);
        // The lines of the last delivery, one per row of the list while `aligned` (none of its rows
        // was skipped as malformed), so that a followed change is put in by the rows' places.
        struct Kept {
            QList<StocktakingProductModel> lines;
            bool aligned = false;
            // Number of deliveries received so far; each takes the new value as its generation.
            quint64 made = 0;
            // Generation of the newest delivery emitted. Both counters are shared with the
            // worker's continuation, which is why Kept is held by a shared_ptr.
            quint64 delivered = 0;
        };
        auto kept = std::make_shared<Kept>();
        QObject::connect(query, &FollowingLiveQuery::results, live, [guard, kept, query](const syncdb::Rows &rows) {
            // A watch on its way out takes no more lines (nor could it stand as the lines' receiver).
            if (!guard)
                return;
            const quint64 generation = ++kept->made;
            const FollowingLiveQuery::Delivery &change = query->lastDelivery();
            // True while an earlier delivery has not been emitted yet, so the kept lines are not
            // the list this change starts from. If the second delivery comes while the first is
            // still being made, 0 + 1 < 2 holds and the second is made whole too.
            const bool making = kept->delivered + 1 < generation;
            // The sizes must balance before places are trusted: 100 kept lines plus 2 inserted
            // equal 101 rows plus 1 removed. Otherwise the list is made again in full.
            if (!change.whole && !making && kept->aligned &&
                kept->lines.size() + change.inserted.size() == rows.size() + change.removed.size()) {
                try {
                    // Works on a copy, so a row that throws halfway leaves the kept lines as they
                    // were.
                    QList<StocktakingProductModel> lines = kept->lines;
                    // The order matters: removals use places in the old list, and once the
                    // insertions are in, the places are those of `rows`, which the replacements
                    // rely on.
                    for (qsizetype i : change.removed)
                        lines.removeAt(i);
                    for (qsizetype i : change.inserted)
                        lines.insert(i, StocktakingProductModel::fromMap(rows.at(i)));
                    for (qsizetype i : change.replaced)
                        lines[i] = StocktakingProductModel::fromMap(rows.at(i));
                    kept->lines = lines;
                    kept->delivered = generation;
                    emit guard->products(lines);
                    return;
                } catch (const std::exception &) {
                    // A malformed line read again: the whole list is made, skipping it.
                }
            }
            // The worker has its own copy of the rows and touches neither the watch nor the kept
            // lines; those are updated only in the continuation below.
            QFuture<std::pair<QList<StocktakingProductModel>, bool>> whole = QtConcurrent::run([rows] {
                QList<StocktakingProductModel> lines;
                lines.reserve(rows.size());
                for (const syncdb::Row &row : rows) {
                    try {
                        lines << StocktakingProductModel::fromMap(row);
                    } catch (const std::exception &e) {
                        console(QStringLiteral("⚠️ Skipping malformed stocktaking line (id=") +
                                RowValues::toText(row.value(QStringLiteral("id"))) + QStringLiteral("): ") + errorText(e));
                    }
                }
                // One skipped row shifts the place of each line after it, so the list can no
                // longer be patched by row places. Further changes are then made whole until no
                // row is skipped.
                const bool aligned = lines.size() == rows.size();
                return std::pair(std::move(lines), aligned);
            });
            // Lines made after a newer read never replace it, and a cancelled watch delivers nothing.
            whole.then(workerResultContext(), [guard, kept, generation](const std::pair<QList<StocktakingProductModel>, bool> &made) {
                // If generations 1 and 2 are both being made and 2 finishes first, `delivered` is
                // 2 and the late 1 is dropped. In the other order both are emitted, one after the
                // other.
                if (!guard || !guard->source || generation <= kept->delivered)
                    return;
                kept->delivered = generation;
                kept->lines = made.first;
                // While a newer delivery is already in, these lines are not the base for the next
                // change, so patching stays off until the newest list has arrived.
                kept->aligned = made.second && generation == kept->made;
                emit guard->products(made.first);
            });
        });
        // Errors are only reported. The lines last shown stay, and no empty list is sent.
        QObject::connect(query, &FollowingLiveQuery::error, live, [tag](const QString &message) { AppErrors::report(message, tag); });
    } catch (const std::exception &e) {
        AppErrors::report(e, tag);
        QMetaObject::invokeMethod(live, [live] { emit live->products({}); }, Qt::QueuedConnection);
    }
    return live;
}

// A missing row and a malformed one look the same to the receiver: both emit an empty optional.
// The query's four bindings are the id three times and then the organization.
StocktakingDetailsWatch *StocktakingService::watchStocktakingById(const QString &stocktakingId,
                                                                  const QString &organizationId, QObject *parent)
{
    const auto deliver = [](StocktakingDetailsWatch *live, const syncdb::Rows &rows) {
        emit live->stocktaking(rows.isEmpty() ? std::nullopt : _rowToStocktaking(rows.first()));
    };
    return detailsWatch(stocktakingByIdQuery(), {stocktakingId, stocktakingId, stocktakingId, organizationId},
                        {QStringLiteral("stocktakings"), QStringLiteral("stocktaking_products"),
                         QStringLiteral("stocktaking_employees")},
                        QStringLiteral("StocktakingService.watchStocktakingById"), parent, deliver,
                        [](StocktakingDetailsWatch *live) { emit live->stocktaking(std::nullopt); });
}

StocktakingDetailsWatch *StocktakingService::watchStocktakingEmployees(const QString &stocktakingId,
                                                                       const QString &organizationId, QObject *parent)
{
    // Unlike the list of stocktakings, rows are not skipped one by one here. An exception from
    // fromMap leaves through `deliver` and is reported by detailsWatch, so the previous employees
    // stay on display instead of a partial list.
    const auto deliver = [](StocktakingDetailsWatch *live, const syncdb::Rows &rows) {
        QList<StocktakingEmployeeModel> list;
        for (const syncdb::Row &row : rows)
            list << StocktakingEmployeeModel::fromMap(row); // one bad row spoils the emission
        emit live->employees(list);
    };
    const QString sql = QStringLiteral(
        "SELECT se.*, u.name AS employee_name FROM stocktaking_employees se "
        "LEFT JOIN employees e ON e.id = se.employee_id LEFT JOIN users u ON u.id = e.user_id "
        "WHERE se.stocktaking_id = ? AND se.organization_id = ? "
        "AND LOWER(COALESCE(se.status, 'pending')) != 'removed' ORDER BY se.created_at ASC");
    return detailsWatch(sql, {stocktakingId, organizationId},
                        {QStringLiteral("stocktaking_employees"), QStringLiteral("employees"), QStringLiteral("users")},
                        QStringLiteral("StocktakingService.watchStocktakingEmployees"), parent, deliver,
                        [](StocktakingDetailsWatch *live) { emit live->employees({}); });
}

// Parses the row directly, not through _rowToStocktaking, so that a malformed row comes back as a
// failure with its message instead of being silently absent.
QCoro::Task<Result<StocktakingModel>> StocktakingService::getStocktakingById(QString id, QString organizationId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = stocktakingByIdQuery();
        const QVariantList params{id, id, id, organizationId};
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        if (rows.isEmpty())
            co_return Result<StocktakingModel>(UnexpectedFailure(QStringLiteral("Stocktaking not found")));
        co_return Result<StocktakingModel>(StocktakingModel::fromMap(rows.first()));
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error fetching stocktaking: ") + errorText(e));
        co_return Result<StocktakingModel>(UnexpectedFailure(errorText(e)));
    }
}

// Gives 0 both for a stocktaking without live lines and when the read fails, so 0 alone does not
// prove that it is empty.
QCoro::Task<int> StocktakingService::countLiveProductLines(QString stocktakingId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral(
            "SELECT COUNT(*) AS c FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL");
        const QVariantList params{stocktakingId};
        const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
        co_return row ? static_cast<int>(StocktakingModel::toInt(row->value(QStringLiteral("c")))) : 0;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.countLiveProductLines"));
    }
    co_return 0;
}

// The LEFT JOIN keeps employees who have no matching user, so an entry's name can be missing while
// its id is present.
QCoro::Task<Result<QList<QVariantMap>>> StocktakingService::getOrganizationEmployees(QString organizationId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral("SELECT e.id AS id, u.name AS name FROM employees e LEFT JOIN users u ON "
                                           "e.user_id = u.id WHERE e.organization_id = ? AND e.deleted_at IS NULL");
        const QVariantList params{organizationId};
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        QList<QVariantMap> list;
        for (const syncdb::Row &row : rows) {
            QVariantMap entry;
            entry.insert(QStringLiteral("id"), RowValues::toText(row.value(QStringLiteral("id"))));
            entry.insert(QStringLiteral("name"), RowValues::toText(row.value(QStringLiteral("name"))));
            list << entry;
        }
        co_return Result<QList<QVariantMap>>(list);
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error fetching employees: ") + errorText(e));
        co_return Result<QList<QVariantMap>>(UnexpectedFailure(errorText(e)));
    }
}

// Answers true only when the organization is found and its manager_id equals the user. A missing
// organization, a null manager and a failed read all give false, so an error does not grant
// ownership.
QCoro::Task<bool> StocktakingService::isOrganizationOwner(QString userId, QString organizationId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral("SELECT manager_id FROM organizations WHERE id = ? LIMIT 1");
        const QVariantList params{organizationId};
        const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
        co_return row && !RowValues::isNull(row->value(QStringLiteral("manager_id"))) &&
            row->value(QStringLiteral("manager_id")).toString() == userId;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.isOrganizationOwner"));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> StocktakingService::getEmployeeIdByUserAndOrganization(QString userId,
                                                                                          QString organizationId)
{
    co_return co_await actingEmployeeIdFor(userId, organizationId,
                                           QStringLiteral("StocktakingService.getEmployeeIdByUserAndOrganization"));
}

// `rowId` is the id of the stocktaking_employees row, not of the employee. The organization is
// part of the condition, so a row of another one is left alone; success means that the statement
// ran, not that a row was changed.
QCoro::Task<Result<Unit>> StocktakingService::updateStocktakingEmployeeStatus(QString rowId, QString status,
                                                                              QString organizationId)
{
    try {
        const QString sql = QStringLiteral(
            "UPDATE stocktaking_employees SET status = ?, updated_at = ? WHERE id = ? AND organization_id = ?");
        const QVariantList params{status, LocalTimestamp::now(), rowId, organizationId};
        co_await PowerSyncManager::execute(sql, params);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error updating stocktaking employee status: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

// Lists what the storage still holds but the stocktaking has not counted there, valued as a loss:
// a stock of 12 at an average cost of 2.5 gives a difference_cost of -30. Negative stock is listed
// too, as only the size is compared with the threshold. A product counted in another storage still
// appears for this one.
QCoro::Task<Result<QList<QVariantMap>>> StocktakingService::getUncountedProductsForStorage(
    QString organizationId, QString stocktakingId, std::optional<QString> storageId)
{
    try {
        const QString mainId = co_await StoragesService::getMainStorageId(organizationId);
        const QString given = storageId ? storageId->trimmed() : QString();
        // A blank storage id means the main storage. The main id is needed in any case, since
        // stock and count lines without a storage are taken as belonging to it.
        const QString storage = given.isEmpty() ? mainId : given;
        syncdb::Database &db = PowerSyncManager::db();
        // The test for a null sp.product_id matters: a single NULL in a NOT IN list stops the
        // condition from being true for any row, and the result would be empty.
        const QString sql = QStringLiteral(
            "SELECT op.id AS op_id, op.id AS organization_product_id, op.organization_id, op.product_id, "
            "COALESCE(op.avg_cost_price, op.cost_price, 0) AS cost_price, op.expire_date, "
            "op.created_at AS op_created_at, op.updated_at AS op_updated_at, "
            "(SELECT CAST(CASE WHEN TRIM(ori.cost_price) = '' THEN '0' ELSE TRIM(ori.cost_price) END AS REAL) "
            " FROM order_request_items ori WHERE ori.organization_id = op.organization_id "
            " AND ori.organization_product_id = op.id AND ori.deleted_at IS NULL "
            " AND TRIM(COALESCE(ori.cost_price, '')) <> '' "
            " ORDER BY COALESCE(ori.created_at, '') DESC, COALESCE(ori.id, '') DESC LIMIT 1) "
            " AS latest_order_request_cost_price, "
            "COALESCE(st.stock, 0) AS product_quantity, "
            "COALESCE(st.stock, 0) * -1 * COALESCE(op.avg_cost_price, op.cost_price, 0) AS difference_cost, "
            "p.id AS id, p.name AS product_name, p.product_strips_count, p.product_pills_count, p.bar_code "
            "FROM organization_products op LEFT JOIN products p ON op.product_id = p.id "
            "LEFT JOIN (") + _stockByProductAndStorageSql() + QStringLiteral(") st "
            " ON st.organization_product_id = op.id AND st.storage_id = ? "
            "WHERE op.organization_id = ? AND op.deleted_at IS NULL AND p.deleted_at IS NULL "
            "AND ABS(COALESCE(st.stock, 0)) > 0.000001 "
            "AND op.product_id NOT IN (SELECT sp.product_id FROM stocktaking_products sp WHERE sp.stocktaking_id = ? "
            " AND sp.deleted_at IS NULL AND sp.product_id IS NOT NULL AND COALESCE(sp.storage_id, ?) = ?) "
            "ORDER BY p.name ASC");
        // In the order of the text: main, organization and main for the stock sub-query, the
        // storage joined on, the organization, the stocktaking, then the main storage as the
        // default for count lines and the storage to compare with.
        const QVariantList params{mainId, organizationId, mainId, storage, organizationId, stocktakingId, mainId, storage};
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        co_return Result<QList<QVariantMap>>(QList<QVariantMap>(rows));
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error fetching per-storage uncounted products: ") + errorText(e));
        co_return Result<QList<QVariantMap>>(UnexpectedFailure(errorText(e)));
    }
}

// Writes to the log only, and helps when the list for the selected pharmacy is empty although
// stocktakings exist under another organization. Rows with no organization form one group, shown
// as "(null)" and not marked as selected.
QCoro::Task<void> StocktakingService::logLocalStocktakingOrgBreakdown(QString selectedOrganizationId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral("SELECT organization_id, COUNT(*) AS c FROM stocktakings WHERE deleted_at IS "
                                           "NULL GROUP BY organization_id");
        const syncdb::Rows rows = co_await db.getAll(sql);
        console(QStringLiteral("🔍 Local stocktakings (deleted_at IS NULL) by org — selected pharmacy org=") +
                selectedOrganizationId + QStringLiteral(":"));
        if (rows.isEmpty())
            console(QStringLiteral("   (none in local DB)"));
        for (const syncdb::Row &row : rows) {
            const QVariant org = row.value(QStringLiteral("organization_id"));
            const QString name = RowValues::isNull(org) ? QStringLiteral("(null)") : org.toString();
            QString line = QStringLiteral("   org=") + name + QStringLiteral("  count=") +
                           QString::number(StocktakingModel::toInt(row.value(QStringLiteral("c"))));
            if (!RowValues::isNull(org) && name == selectedOrganizationId)
                line += QStringLiteral("  <-- selected pharmacy");
            console(line);
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.logLocalStocktakingOrgBreakdown"));
    }
}

// Binds the main storage, the organization and the main storage again, in front of whatever
// follows in the enclosing statement. The main storage has to be the same both times: a balance of
// 3 without a storage and 5 in the main one then form one group with a stock of 8.
QString StocktakingService::_stockByProductAndStorageSql()
{
    // Each record's stock per storage as product_storage_stock keeps it (the signed sum of its live
    // movements in that storage, read from the table's index alone): a row per record and storage
    // instead of every movement. Movements without a storage then join the main storage's sums.
    return QStringLiteral(
               "SELECT organization_product_id, COALESCE(storage_id, ?) AS storage_id, %1 AS stock "
               "FROM product_storage_stock WHERE organization_id = ? "
               "GROUP BY organization_product_id, COALESCE(storage_id, ?)")
        .arg(KeptBalance::rounded(QStringLiteral("SUM(balance)")));
}

// Picks the organization's products that were created on or after the stocktaking's date, appear
// among its lines and have left no other trace. Soft-deleted lines, movements and order items
// count as well, since their deleted_at is not tested. Binds the organization, the creation date
// and the stocktaking's id twice; callers put their own SELECT in front.
QString StocktakingService::_createdItemsFrom()
{
    return QStringLiteral(
        "FROM organization_products op LEFT JOIN products p ON p.id = op.product_id "
        "WHERE op.organization_id = ? AND op.deleted_at IS NULL "
        "AND COALESCE(datetime(op.created_at), '') >= COALESCE(datetime(?), '') "
        "AND op.product_id IN (SELECT sp.product_id FROM stocktaking_products sp WHERE sp.stocktaking_id = ? "
        " AND sp.product_id IS NOT NULL AND TRIM(sp.product_id) <> '') "
        "AND NOT EXISTS (SELECT 1 FROM organization_product_transactions t WHERE t.organization_product_id = op.id) "
        "AND NOT EXISTS (SELECT 1 FROM order_request_items ori WHERE ori.organization_product_id = op.id) "
        "AND NOT EXISTS (SELECT 1 FROM order_items oi WHERE oi.organization_product_id = op.id) "
        // The products other stocktakings hold, read once rather than looked for per item.
        "AND op.product_id NOT IN (SELECT other.product_id FROM stocktaking_products other WHERE "
        " other.deleted_at IS NULL AND other.stocktaking_id <> ? AND other.product_id IS NOT NULL)");
}

// Soft-deletes what a stocktaking brought in and nothing else uses: first its batches, then the
// organization's products, then pending catalogue products. Returns the number of organization
// products retired; batches and catalogue products are not counted. It runs in the caller's
// transaction, so the steps hold or fall together.
QCoro::Task<int> StocktakingService::_cleanupItemsCreatedByStocktaking(QString now, QString stocktakingId,
                                                                       syncdb::WriteContext &tx)
{
    const QString readSql =
        QStringLiteral("SELECT organization_id, created_at FROM stocktakings WHERE id = ? LIMIT 1");
    const QVariantList readParams{stocktakingId};
    const std::optional<syncdb::Row> row = co_await tx.getOptional(readSql, readParams);
    if (!row)
        co_return 0;
    const QString org = RowValues::toText(row->value(QStringLiteral("organization_id"))).trimmed();
    const QString created = RowValues::toText(row->value(QStringLiteral("created_at"))).trimmed();
    // Without a date, the comparison would be against '', which each created_at passes, and items
    // older than the stocktaking would be taken for its own. So nothing is retired.
    if (org.isEmpty() || created.isEmpty())
        co_return 0;
    // The stocktaking's own values, as stored.
    const QString orgValue = RowValues::toText(row->value(QStringLiteral("organization_id")));
    const QString createdValue = RowValues::toText(row->value(QStringLiteral("created_at")));

    // A batch goes only when no movement refers to it and a line of this stocktaking has the same
    // product and expiry day. date() leaves out the time, so '2030-05-01' and '2030-05-01
    // 00:00:00' match.
    const QString batchesSql = QStringLiteral(
        "UPDATE product_batches SET deleted_at = ?, updated_at = ? WHERE deleted_at IS NULL AND organization_id = ? "
        "AND COALESCE(datetime(created_at), '') >= COALESCE(datetime(?), '') "
        "AND NOT EXISTS (SELECT 1 FROM organization_product_transactions t WHERE t.batch_id = product_batches.id) "
        "AND EXISTS (SELECT 1 FROM stocktaking_products sp JOIN organization_products op "
        " ON op.id = product_batches.organization_product_id WHERE sp.stocktaking_id = ? "
        " AND sp.product_id = op.product_id AND sp.expire_date IS NOT NULL "
        " AND date(sp.expire_date) = date(product_batches.expire_date))");
    const QVariantList batchesParams{now, now, orgValue, createdValue, stocktakingId};
    co_await tx.execute(batchesSql, batchesParams);

    const QString candidatesSql = QStringLiteral("SELECT op.id AS id, op.product_id AS product_id ") + _createdItemsFrom();
    const QVariantList candidateParams{orgValue, createdValue, stocktakingId, stocktakingId};
    // The candidates are read in full before any of them is changed, so the updates in the loop do
    // not affect which ones are visited.
    const syncdb::Rows candidates = co_await tx.getAll(candidatesSql, candidateParams);

    int retired = 0;
    for (const syncdb::Row &candidate : candidates) {
        const QString opId = RowValues::toText(candidate.value(QStringLiteral("id")));
        if (opId.trimmed().isEmpty())
            continue;
        const QString opSql = QStringLiteral(
            "UPDATE organization_products SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL");
        const QVariantList opParams{now, now, opId};
        // Comes before retirePendingProduct, which keeps a catalogue product as long as a live
        // organization product refers to it.
        co_await tx.execute(opSql, opParams);
        const QString productId = RowValues::toText(candidate.value(QStringLiteral("product_id")));
        if (!productId.trimmed().isEmpty())
            co_await retirePendingProduct(tx, now, productId, createdValue, stocktakingId);
        ++retired;
    }
    co_return retired;
}

// Goes through soft-deleted stocktakings that still have lines, latest deletion first, up to
// kSweepLimit in one run. Repeating it does no harm: items already retired are no longer live and
// do not come up as candidates again.
QCoro::Task<int> StocktakingService::sweepDeletedStocktakingResidue()
{
    int total = 0;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral(
            "SELECT DISTINCT s.id AS id FROM stocktakings s WHERE s.deleted_at IS NOT NULL AND EXISTS "
            "(SELECT 1 FROM stocktaking_products sp WHERE sp.stocktaking_id = s.id) "
            "ORDER BY COALESCE(s.deleted_at, '') DESC LIMIT ?");
        const QVariantList params{kSweepLimit};
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        if (rows.isEmpty())
            co_return 0;
        const QString now = LocalTimestamp::now();
        for (const syncdb::Row &row : rows) {
            const QString id = RowValues::toText(row.value(QStringLiteral("id"))).trimmed();
            if (id.isEmpty())
                continue;
            int count = 0;
            // A coroutine lambda reads its captures from the closure object, so the function is
            // kept in a named variable that lives until the transaction has finished. `count` is
            // assigned, not added to, and reaches the total only after the await.
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
                [&count, now, id](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                count = co_await _cleanupItemsCreatedByStocktaking(now, id, tx);
            };
            // One transaction for each stocktaking, so what was retired for the earlier ones stays
            // if a later one throws. The method then reports the error and returns 0.
            co_await PowerSyncManager::writeTransaction(body);
            total += count;
        }
        if (total > 0)
            console(QStringLiteral("🧹 Deleted-jard residue swept: ") + QString::number(total) +
                    QStringLiteral(" item(s) retired"));
        co_return total;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.sweepDeletedStocktakingResidue"));
    }
    co_return 0;
}

// Removes count lines that name no stocktaking, from this device only: the rows are deleted and
// their entries in PowerSync's upload queue are dropped in the same transaction, so the deletions
// are not sent on. Returns the number of rows found, or 0 when the read or the transaction failed.
QCoro::Task<int> StocktakingService::purgeOrphanStocktakingProductsLocally()
{
    const QString tag = QStringLiteral("StocktakingService.purgeOrphanStocktakingProductsLocally");
    const QString table = QStringLiteral("stocktaking_products");
    QStringList ids;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = QStringLiteral("SELECT id FROM stocktaking_products WHERE stocktaking_id IS NULL OR "
                                           "TRIM(stocktaking_id) = ''");
        const syncdb::Rows rows = co_await db.getAll(sql);
        for (const syncdb::Row &row : rows)
            ids << RowValues::toText(row.value(QStringLiteral("id")));
        if (ids.isEmpty())
            co_return 0;
        console(QStringLiteral("🧹 stocktaking_products: purging ") + QString::number(ids.size()) +
                QStringLiteral(" orphan row(s)"));
        const QStringList orphanIds = ids;
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [orphanIds, table](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QString deleteLines = QStringLiteral("DELETE FROM stocktaking_products WHERE id IN (%1)");
            const QVariantList none;
            co_await executeChunked(tx, deleteLines, none, orphanIds);
            // Queued operations on exactly these rows (also the deletes just queued), matched on the
            // parsed entry, never on a text pattern.
            const QSet<QString> wanted(orphanIds.begin(), orphanIds.end());
            const QString queueSql = QStringLiteral("SELECT id, data FROM ps_crud");
            // Has to be read after the deletes and within their transaction: deleting through
            // PowerSync's views adds entries to ps_crud, and these must be found as well.
            const syncdb::Rows queued = co_await tx.getAll(queueSql);
            QStringList drop;
            for (const syncdb::Row &entry : queued) {
                const auto json =
                    JsonQt::parse(RowValues::toText(entry.value(QStringLiteral("data")))).value_or(JsonQt::Json());
                // Entries that cannot be parsed or lack a text type or id stay in the queue,
                // because they cannot be tied to one of the orphan rows.
                if (!json.is_object())
                    continue;
                const auto type = json.find("type");
                const auto id = json.find("id");
                if (type == json.end() || id == json.end() || !type->is_string() || !id->is_string())
                    continue;
                // Both the table and the row id must match, as a row of another table could carry
                // the same id. What is collected is the id of the queue entry, not of the line.
                if (QString::fromStdString(type->get<std::string>()) == table &&
                    wanted.contains(QString::fromStdString(id->get<std::string>())))
                    drop << RowValues::toText(entry.value(QStringLiteral("id")));
            }
            const QString deleteQueued = QStringLiteral("DELETE FROM ps_crud WHERE id IN (%1)");
            co_await executeChunked(tx, deleteQueued, none, drop);
        };
        co_await PowerSyncManager::writeTransaction(body);
    } catch (const std::exception &e) {
        AppErrors::report(e, tag);
        co_return 0;
    }
    // Runs only when the hook is set, and after the transaction has been committed. An exception
    // here is reported and ends the loop, but the rows are already gone, so their number is still
    // returned.
    if (removeSidelinedByRowId) {
        try {
            for (const QString &id : ids)
                co_await removeSidelinedByRowId(id, table);
        } catch (const std::exception &e) {
            AppErrors::report(e, tag);
        }
    }
    co_return static_cast<int>(ids.size());
}
