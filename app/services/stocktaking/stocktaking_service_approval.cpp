// Ending a stocktaking: approval through the server, the uncounted products and their zero count,
// and the deletion of a stocktaking that is not approved.
#include "services/stocktaking/stocktaking_service.h"

#include "core/api_helper/http_client.h"
#include "core/error/app_errors.h"
#include "core/session/session_context.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"
#include "models/stocktaking/invalid_expiry_lines_failure.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"

#include <QDebug>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <QCoroSignal>

#include <syncdb/database.h>

namespace {

// QDebug puts quotes around a QString and escapes special characters in it; noquote() prints the
// line as it was built.
void console(const QString &line) { qInfo().noquote() << line; }

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Thrown inside a write when the stocktaking turned approved meanwhile; rolls the write back.
struct ApprovedBeforeWrite : std::exception {
    // The text goes unused here: both writers that throw this catch the type itself and answer
    // with StocktakingApprovedFailure.
    const char *what() const noexcept override { return "stocktaking approved"; }
};

// Reads the refused lines out of the server's meta object. A missing "lines" key, or one that is
// not an array, gives an empty list, which approveStocktaking treats as a refusal without line
// details.
QList<InvalidExpiryLine> invalidLinesOf(const nlohmann::ordered_json &meta)
{
    QList<InvalidExpiryLine> lines;
    const auto list = meta.find("lines");
    if (list == meta.end() || !list->is_array())
        return lines;
    // Turns one entry's value into text whatever its JSON type: a string is taken as it is, and a
    // number such as 12 is dumped to "12". An absent or null key gives a null QString, so an
    // incomplete entry still yields a line.
    const auto field = [](const nlohmann::ordered_json &entry, const char *key) {
        const auto it = entry.find(key);
        if (it == entry.end() || it->is_null())
            return QString();
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    for (const nlohmann::ordered_json &entry : *list)
        if (entry.is_object())
            lines << InvalidExpiryLine{field(entry, "id"), field(entry, "product_name"), field(entry, "expire_date")};
    return lines;
}

} // namespace

// ps_crud is the table in which PowerSync queues local changes until they are uploaded.
static const QString kQueuedSql = QStringLiteral("SELECT count(*) AS c FROM ps_crud");

QCoro::Task<Result<int>> StocktakingService::countQueuedChanges()
{
    try {
        const syncdb::Rows rows =
            co_await PowerSyncManager::db().getAll(kQueuedSql);
        co_return Result<int>(rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("c")).toInt());
    } catch (const std::exception &e) {
        co_return Result<int>(UnexpectedFailure(errorText(e)));
    }
}

// Approves in four steps: read the stocktaking, collect its live line ids, send the request, then
// wait for the result to sync back. The local row is not written here; its status changes when
// sync delivers the server's version.
QCoro::Task<Result<Unit>> StocktakingService::approveStocktaking(QString stocktakingId)
{
    try {
        const QString org = currentOrganizationIdFromCache().value_or(QString());
        const Result<StocktakingModel> read = co_await getStocktakingById(stocktakingId, org);
        if (read.isLeft())
            co_return Result<Unit>(read.failure());
        // An approved stocktaking counts as success without a second request, so repeating the
        // call after an approval has synced is harmless. The status is lowered first, since the
        // stored letter case may differ.
        if (read.value().status.toLower() == QStringLiteral("approved"))
            co_return Result<Unit>(Unit{});
        const QString linesSql = QStringLiteral(
            "SELECT id FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL ORDER BY created_at ASC");
        const QVariantList linesParams{stocktakingId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(linesSql, linesParams);
        QStringList lineIds;
        for (const syncdb::Row &row : rows) {
            // Blank ids are left out, so the list sent can be shorter than the rows read. If no
            // line is live, the request still goes out, with an empty list.
            const QString id = RowValues::toText(row.value(QStringLiteral("id"))).trimmed();
            if (!id.isEmpty())
                lineIds << id;
        }
        StocktakingApprovalResult result;
        // A set `approve` function replaces the HTTP call, and both paths fill the same result.
        // The api object is a local of this coroutine, so it stays alive while the request is
        // suspended.
        if (approve) {
            result = co_await approve(lineIds, stocktakingId);
        } else {
            StocktakingApprovalApi api(HttpClient::shared());
            result = co_await api.approve(lineIds, stocktakingId);
        }
        if (result.ok) {
            // The server has already accepted at this point, so the wait decides nothing: if the
            // synced row does not arrive within the limit, success is still returned and the local
            // status may lag behind for a while.
            co_await _awaitApprovedLocally(stocktakingId);
            console(QStringLiteral("✅ Stocktaking approved on the server, id: ") + stocktakingId);
            co_return Result<Unit>(Unit{});
        }
        console(QStringLiteral("⚠️ Stocktaking approval refused by server: ") + result.reason.value_or(QString()));
        // `reason` is optional, and an absent one compares unequal, so such a refusal goes to the
        // general failure below. So does invalid_expiry when no line could be read from the meta,
        // because the special failure would have nothing to list.
        if (result.reason == QStringLiteral("invalid_expiry")) {
            const QList<InvalidExpiryLine> lines = invalidLinesOf(result.meta);
            if (!lines.isEmpty())
                co_return Result<Unit>(InvalidExpiryLinesFailure{result.message.value_or(QString()), lines}.toFailure());
        }
        co_return Result<Unit>(
            UnexpectedFailure(result.message.value_or(QStringLiteral("تعذّر إتمام طلب الاعتماد. أعد المحاولة."))));
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error approving stocktaking: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<void> StocktakingService::_awaitApprovedLocally(QString stocktakingId)
{
    // The comparison is with lower case because _awaitLocalStatus hands over the status already
    // lowered.
    const std::function<bool(QString)> reached = [](const QString &status) { return status == QStringLiteral("approved"); };
    co_await _awaitLocalStatus(stocktakingId, reached, awaitApprovedLimitMs);
}

// Counts the assignments that still block approval and answers true when there are none. A null
// status is read as pending and therefore blocks, while a stocktaking without assignments passes.
// The NOT EXISTS part exempts the employee whose user is the manager of the stocktaking's
// organization.
QCoro::Task<bool> StocktakingService::areAllEmployeesReady(QString stocktakingId)
{
    try {
        const QString sql = QStringLiteral(
            "SELECT COUNT(*) AS c FROM stocktaking_employees se JOIN stocktakings s ON s.id = se.stocktaking_id "
            "WHERE se.stocktaking_id = ? "
            "AND LOWER(COALESCE(se.status, 'pending')) NOT IN ('removed', 'ready', 'approved') "
            "AND NOT EXISTS (SELECT 1 FROM employees e JOIN organizations o ON o.id = s.organization_id "
            " WHERE e.id = se.employee_id AND e.user_id = o.manager_id)");
        const QVariantList params{stocktakingId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        co_return !rows.isEmpty() && rows.first().value(QStringLiteral("c")).toInt() == 0;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.areAllEmployeesReady"));
    }
    co_return false;
}

// Joins the stock per product and storage with the pharmacy's products, removes the pairs the
// stocktaking has already counted, and groups the rest by storage, main storage first. The ABS
// test keeps negative stock in and drops tiny remainders of floating-point sums: -3 is listed,
// 0.0000001 is not.
QCoro::Task<Result<QList<QVariantMap>>> StocktakingService::countUncountedByStorage(QString organizationId,
                                                                                 QString stocktakingId)
{
    using R = Result<QList<QVariantMap>>;
    try {
        const QString main = co_await StoragesService::getMainStorageId(organizationId);
        // Product and storage ids are joined with char(31) so that different pairs cannot run
        // together: "a" with "bc" and "ab" with "c" would otherwise both read "abc". The IS NOT
        // NULL filters matter because a single NULL in a NOT IN list keeps the test from ever
        // being true, which would empty the result.
        const QString sql = QStringLiteral(
            "SELECT st.storage_id AS storage_id, os.name AS storage_name, COALESCE(os.is_main, 0) AS is_main, "
            "COUNT(*) AS uncounted_count FROM organization_products op JOIN (") +
            _stockByProductAndStorageSql() + QStringLiteral(") st ON st.organization_product_id = op.id "
            "LEFT JOIN products p ON p.id = op.product_id "
            "LEFT JOIN organization_storages os ON os.id = st.storage_id "
            "WHERE op.organization_id = ? AND op.deleted_at IS NULL AND p.deleted_at IS NULL "
            "AND ABS(st.stock) > 0.000001 "
            // The counted (product, storage) pairs are read once into a list, not probed per stocked
            // product; a pair with no product or storage never matches, as in a comparison.
            "AND COALESCE(op.product_id || char(31) || st.storage_id, '') NOT IN (SELECT sp.product_id || char(31) || "
            " COALESCE(sp.storage_id, ?) FROM stocktaking_products sp WHERE sp.stocktaking_id = ? AND sp.deleted_at IS NULL "
            " AND sp.product_id IS NOT NULL AND COALESCE(sp.storage_id, ?) IS NOT NULL) "
            "GROUP BY st.storage_id, os.name, os.is_main ORDER BY is_main DESC, storage_name ASC");
        // The order follows the placeholders: the first three belong to the nested stock
        // statement, the fourth to the outer organization filter, and the last three to the
        // subquery of counted pairs. A change to _stockByProductAndStorageSql() that adds or moves
        // a parameter must be matched here.
        const QVariantList params{main, organizationId, main, organizationId, main, stocktakingId, main};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        co_return R(QList<QVariantMap>(rows));
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error counting uncounted products by storage: ") + errorText(e));
        co_return R(UnexpectedFailure(errorText(e)));
    }
}

// Works in two phases: the uncounted products are read outside any transaction, then a single
// write checks the status again, inserts the lines and recomputes the totals. Whatever may have
// changed between the phases has to be checked again inside the write.
QCoro::Task<Result<int>> StocktakingService::addAllNonStocktakenWithZeroQuantity(QString organizationId,
                                                                                QString stocktakingId,
                                                                                std::optional<QString> storageId,
                                                                                QString userId)
{
    try {
        const QString main = co_await StoragesService::getMainStorageId(organizationId);
        // A storage id of blanks counts as none given and falls back to the main storage, so each
        // inserted line carries an explicit storage id.
        const QString given = storageId ? storageId->trimmed() : QString();
        const QString target = given.isEmpty() ? main : given;
        const std::optional<QString> storage = target;
        const Result<QList<QVariantMap>> uncounted =
            co_await getUncountedProductsForStorage(organizationId, stocktakingId, storage);
        if (uncounted.isLeft())
            co_return Result<int>(uncounted.failure());
        const QList<QVariantMap> rows = uncounted.value();
        if (rows.isEmpty())
            co_return Result<int>(0);
        const QString now = LocalTimestamp::now();
        const std::optional<QString> employee = co_await getEmployeeIdByUserAndOrganization(userId, organizationId);
        // When no employee record is found for the user in this pharmacy, the user id itself is
        // stored as the line's employee_id.
        const QString employeeId = employee && !employee->isEmpty() ? *employee : userId;
        int written = 0;
        // One write on the writer thread: the status is read again inside it, since sync may have
        // approved the stocktaking while the dialog was open.
        const auto work = [&rows, &written, stocktakingId, organizationId, target, employeeId,
                           now](syncdb::WriteScope &w) {
            // The callback returns nothing, so an exception is its way to stop the write. It has
            // to be thrown before the inserts, and the handler below turns it into the approved
            // failure.
            if (_isApprovedIn(stocktakingId, w))
                throw ApprovedBeforeWrite();
            // `rows` was read before the write began, so the products counted in this storage are
            // read again. The set also grows with each insert, so a product listed twice in `rows`
            // gets one line. Rows without an organization product id cannot be matched this way
            // and are always inserted.
            QSet<QString> counted;
            const syncdb::Rows existing = w.getAll(
                QStringLiteral("SELECT organization_product_id FROM stocktaking_products WHERE stocktaking_id = ? "
                               "AND storage_id = ? AND deleted_at IS NULL AND organization_product_id IS NOT NULL"),
                {stocktakingId, target});
            for (const syncdb::Row &row : existing)
                counted.insert(RowValues::toText(row.value(QStringLiteral("organization_product_id"))));
            QList<QVariantList> inserts;
            for (const QVariantMap &row : rows) {
                const QString op = RowValues::toText(row.value(QStringLiteral("organization_product_id")));
                if (!op.isEmpty() && counted.contains(op))
                    continue;
                const double quantity = RowValues::toDouble(row.value(QStringLiteral("product_quantity")));
                const double cost = RowValues::toDouble(row.value(QStringLiteral("cost_price")));
                const QVariant productId = row.value(QStringLiteral("product_id"));
                // The fifteen values must keep the order of the question marks in the INSERT
                // below. The stock goes to products_count and the zero count to
                // products_count_in_stock. With a stock of 12 at a cost of 2.5, the difference is
                // 0 - 12 = -12 and its cost -12 * 2.5 = -30; negative stock gives a positive
                // difference.
                inserts << QVariantList{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        stocktakingId,
                                        organizationId,
                                        RowValues::isNull(productId) ? QString() : RowValues::toText(productId),
                                        op,
                                        target,
                                        employeeId,
                                        RowValues::toText(row.value(QStringLiteral("expire_date"))),
                                        cost,
                                        quantity,
                                        0.0,
                                        -quantity,
                                        -quantity * cost,
                                        now,
                                        now};
                if (!op.isEmpty())
                    counted.insert(op);
            }
            w.executeMany(
                QStringLiteral("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, "
                               "organization_product_id, storage_id, employee_id, expire_date, gtin, sell_price, "
                               "reorder_limit, cost_price, products_count, products_count_in_stock, difference, "
                               "difference_cost, product_packs_count, product_strips_count, product_pills_count, "
                               "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?, ?, ?, "
                               "?, 0, 0, 0, ?, ?)"),
                inserts);
            // Assigned from the list rather than added up, and it can be smaller than the number
            // of uncounted rows when some were counted meanwhile.
            written = int(inserts.size());
            // Runs after the inserts and in the same transaction, so the totals include the new
            // lines and both are committed or rolled back together.
            _updateStocktakingTotals(stocktakingId, w);
        };
        // The callback holds `rows` and `written` by reference; awaiting here keeps both alive
        // until the write has ended.
        co_await PowerSyncManager::db().writeBatch(work);
        console(QStringLiteral("✅ Zeroed ") + QString::number(written) + QStringLiteral(" uncounted product(s) in storage ") +
                target);
        co_return Result<int>(written);
    } catch (const ApprovedBeforeWrite &) {
        // This handler must stay ahead of the one for std::exception, the base class of
        // ApprovedBeforeWrite; in the reverse order an approval would be reported as an unexpected
        // failure.
        co_return Result<int>(StocktakingApprovedFailure());
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error zeroing uncounted products: ") + errorText(e));
        co_return Result<int>(UnexpectedFailure(errorText(e)));
    }
}

// Reads the stocktaking's organization and creation time first, because the selection of created
// items needs both; if either is blank or the row is absent, the list is empty. An error is
// reported and also gives an empty list, so an empty answer does not prove that there are no such
// items.
QCoro::Task<QList<QVariantMap>> StocktakingService::findItemsCreatedByStocktaking(QString stocktakingId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString readSql = QStringLiteral("SELECT organization_id, created_at FROM stocktakings WHERE id = ? LIMIT 1");
        const QVariantList readParams{stocktakingId};
        const std::optional<syncdb::Row> row = co_await db.getOptional(readSql, readParams);
        if (!row)
            co_return QList<QVariantMap>{};
        const QString org = RowValues::toText(row->value(QStringLiteral("organization_id")));
        const QString created = RowValues::toText(row->value(QStringLiteral("created_at")));
        if (org.trimmed().isEmpty() || created.trimmed().isEmpty())
            co_return QList<QVariantMap>{};
        const QString sql = QStringLiteral("SELECT op.id AS organization_product_id, op.product_id AS product_id, "
                                           "p.name AS product_name, p.status AS product_status ") +
                            _createdItemsFrom();
        // The order is fixed by _createdItemsFrom(), which takes the stocktaking id twice.
        const QVariantList params{org, created, stocktakingId, stocktakingId};
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        co_return QList<QVariantMap>(rows);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.findItemsCreatedByStocktaking"));
    }
    co_return QList<QVariantMap>{};
}

QCoro::Task<Result<int>> StocktakingService::deactivateStocktaking(QString stocktakingId)
{
    try {
        const QString now = LocalTimestamp::now();
        int removed = 0;
        const auto work = [&removed, now, stocktakingId](syncdb::WriteScope &w) {
            // Checked inside the write, so an approval that synced after the user asked for the
            // deletion still stops it before anything is changed.
            if (_isApprovedIn(stocktakingId, w))
                throw ApprovedBeforeWrite();
            // The cleanup is a coroutine, while this callback is synchronous, so runInline bridges
            // the two. A coroutine lambda keeps its captures in the closure object, not in its own
            // frame, so `cleanup` must outlive the run and is held in a named variable.
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> cleanup =
                [&removed, now, stocktakingId](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                removed = co_await _cleanupItemsCreatedByStocktaking(now, stocktakingId, tx);
            };
            // Comes before the updates below, so the cleanup sees the stocktaking, its lines and
            // its employee rows as they were before the deletion.
            syncdb::WriteContext::runInline(w, cleanup);
            w.execute(QStringLiteral("UPDATE stocktakings SET deleted_at = ?, updated_at = ? WHERE id = ?"),
                      {now, now, stocktakingId});
            // Lines deleted earlier are skipped and so keep their own deletion time.
            w.execute(QStringLiteral("UPDATE stocktaking_products SET deleted_at = ?, updated_at = ? "
                                     "WHERE stocktaking_id = ? AND deleted_at IS NULL"),
                      {now, now, stocktakingId});
            // Assignments are removed outright instead of being marked with deleted_at, so they
            // cannot be restored by clearing a time as the lines could.
            w.execute(QStringLiteral("DELETE FROM stocktaking_employees WHERE stocktaking_id = ?"), {stocktakingId});
        };
        co_await PowerSyncManager::db().writeBatch(work);
        console(QStringLiteral("🗑️ Stocktaking deleted, id: ") + stocktakingId + QStringLiteral(", items removed: ") +
                QString::number(removed));
        co_return Result<int>(removed);
    } catch (const ApprovedBeforeWrite &) {
        co_return Result<int>(StocktakingApprovedFailure());
    } catch (const std::exception &e) {
        console(QStringLiteral("❌ Error deleting stocktaking: ") + errorText(e));
        co_return Result<int>(UnexpectedFailure(errorText(e)));
    }
}
