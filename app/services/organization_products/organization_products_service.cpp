#include "services/organization_products/organization_products_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/organization_products/query_builders/organization_products_query_builder.h"
#include "services/products/product_search_index_service.h"
#include "services/storages/storages_service.h"

#include <QDebug>
#include <QUuid>

#include <syncdb/database.h>

namespace {

void logFailure(const char *operation, const QString &message)
{
    qWarning().noquote() << QStringLiteral("❌ OrganizationProductsService.") + QString::fromLatin1(operation) +
                                QStringLiteral(": ") + message;
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QVariant optional(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant optional(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }

// A real as stored in the TEXT amount columns: "12.5", and "12.0" for a whole number.
QString realText(double v)
{
    QString s = QString::number(v, 'g', 15);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('n')))
        s += QStringLiteral(".0");
    return s;
}

} // namespace

OrganizationProductsWatch::OrganizationProductsWatch(syncdb::Watch *watch, QObject *parent) : QObject(parent), watch_(watch)
{
    watch_->setParent(this);
    connect(watch_, &syncdb::Watch::results, this,
            [this](const syncdb::Rows &rows) { emit results(OrganizationProductsService::_rowsToProducts(rows)); });
    connect(watch_, &syncdb::Watch::error, this,
            [](const QString &message) { AppErrors::report(message, QStringLiteral("watchOrganizationProducts")); });
}

void OrganizationProductsWatch::cancel()
{
    if (watch_) {
        watch_->disconnect(this);
        watch_->deleteLater();
        watch_ = nullptr;
    }
}

std::optional<OrganizationProductModel> OrganizationProductsService::_rowToProduct(const QVariantMap &row)
{
    try {
        return OrganizationProductModel::fromMap(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Failed to parse organization product row ") +
                                    RowValues::toText(row.value(QStringLiteral("op_id"))) + QStringLiteral(": ") +
                                    QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QList<OrganizationProductModel> OrganizationProductsService::_rowsToProducts(const QList<QVariantMap> &rows)
{
    QList<OrganizationProductModel> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        if (std::optional<OrganizationProductModel> p = _rowToProduct(row))
            out.append(std::move(*p));
    }
    return out;
}

QCoro::Task<Result<std::optional<OrganizationProductModel>>>
OrganizationProductsService::getProductById(QString productId, QString organizationId)
{
    std::exception_ptr error;
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        builder.productId = productId;
        const QueryResult q = builder.build();
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        if (rows.isEmpty())
            co_return std::optional<OrganizationProductModel>();
        co_return std::optional<OrganizationProductModel>(OrganizationProductModel::fromMap(rows.first()));
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("getProductById", message);
    co_return DatabaseFailure(message);
}

QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::_readProducts(
    OrganizationProductsQueryBuilder builder, const char *operation, bool needsSearchIndex)
{
    std::exception_ptr error;
    try {
        if (needsSearchIndex)
            co_await ProductSearchIndexService::ensureUsable();
        const QueryResult q = builder.build();
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        co_return _rowsToProducts(rows);
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure(operation, message);
    co_return DatabaseFailure(message);
}

QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::getOrganizationProducts(QString organizationId,
                                                                                                         int limit)
{
    OrganizationProductsQueryBuilder builder;
    builder.organizationId = organizationId;
    builder.sortBy(QStringLiteral("name"), true).paginate(limit);
    co_return co_await _readProducts(std::move(builder), "getOrganizationProducts", false);
}

OrganizationProductsWatch *OrganizationProductsService::watchOrganizationProducts(const QString &organizationId, bool ascending,
                                                                                  const QString &sortKey, QObject *parent)
{
    if (organizationId.isEmpty())
        throw ValidationException(QStringLiteral("Organization ID cannot be empty"), QStringLiteral("INVALID_ORG_ID"));
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        builder.sortBy(sortKey, ascending);
        const QueryResult q = builder.build();
        syncdb::WatchOptions options;
        options.throttleMs = kWatchThrottleMs;
        syncdb::Watch *watch = PowerSyncManager::db().watch(q.sql, q.arguments, options);
        return new OrganizationProductsWatch(watch, parent);
    } catch (const AppException &) {
        throw;
    } catch (const std::exception &e) {
        logFailure("watchOrganizationProducts", QString::fromUtf8(e.what()));
        throw DatabaseException(QStringLiteral("Failed to setup product watch: ") + QString::fromUtf8(e.what()),
                                QStringLiteral("WATCH_SETUP_ERROR"));
    }
}

QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::searchOrganizationProducts(QString organizationId,
                                                                                                            QString query)
{
    if (query.isEmpty())
        co_return co_await getOrganizationProducts(organizationId);
    OrganizationProductsQueryBuilder builder;
    builder.organizationId = organizationId;
    builder.searchText = query;
    builder.sortBy(QStringLiteral("name"), true);
    co_return co_await _readProducts(std::move(builder), "searchOrganizationProducts", true);
}

QCoro::Task<Result<ProductStatistics>> OrganizationProductsService::getProductStatistics(QString organizationId)
{
    QString message;
    std::exception_ptr error;
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        const QueryResult q = builder.buildStatsQuery();
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        if (rows.isEmpty())
            co_return ProductStatistics::empty();
        const syncdb::Row &row = rows.first();
        ProductStatistics s;
        s.totalCount = RowValues::toInt(row.value(QStringLiteral("total_count")));
        s.lowStockCount = RowValues::toInt(row.value(QStringLiteral("low_stock_count")));
        s.outOfStockCount = RowValues::toInt(row.value(QStringLiteral("out_of_stock_count")));
        s.expiringCount = RowValues::toInt(row.value(QStringLiteral("expiring_count")));
        s.totalValue = RowValues::toDouble(row.value(QStringLiteral("total_value")));
        co_return s;
    } catch (...) {
        error = std::current_exception();
    }
    logFailure("getProductStatistics", errorText(error));
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        message = e.userMessage();
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred. Please try again.");
    }
    co_return DatabaseFailure(message);
}

QCoro::Task<bool> OrganizationProductsService::belongsToOrganization(QString organizationId, QString rowId)
{
    if (organizationId.isEmpty() || rowId.isEmpty())
        co_return false;
    std::exception_ptr error;
    try {
        const QString sql = QStringLiteral(
            "SELECT 1 AS x FROM organization_products WHERE id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");
        const QVariantList params{rowId, organizationId};
        const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
        co_return row.has_value();
    } catch (...) {
        error = std::current_exception();
    }
    logFailure("belongsToOrganization", errorText(error));
    co_return false;
}

QCoro::Task<Result<QString>> OrganizationProductsService::ensureOrganizationProductWithoutQuantity(
    std::optional<double> costPrice, QString organizationId, QString productId, std::optional<QDateTime> expireDate,
    std::optional<qint64> reorderLimit, std::optional<double> sellPrice, syncdb::WriteContext *tx)
{
    std::exception_ptr error;
    try {
        auto run = [tx](const QString &sql, const QVariantList &params) -> QCoro::Task<syncdb::Rows> {
            if (tx)
                co_return co_await tx->getAll(sql, params);
            co_return co_await PowerSyncManager::db().execute(sql, params);
        };
        auto read = [tx](const QString &sql, const QVariantList &params) -> QCoro::Task<syncdb::Rows> {
            if (tx)
                co_return co_await tx->getAll(sql, params);
            co_return co_await PowerSyncManager::db().getAll(sql, params);
        };
        const QString select = QStringLiteral("SELECT id, cost_price, expire_date, sell_price, reorder_limit FROM "
                                              "organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL");
        const QVariantList params{organizationId, productId};
        const syncdb::Rows rows = co_await read(select, params);
        const QString now = LocalIso::now();
        const QVariant expiryText = expireDate ? QVariant(LocalIso::format(*expireDate)) : QVariant();
        if (!rows.isEmpty()) {
            const syncdb::Row &row = rows.first();
            const QString id = RowValues::toText(row.value(QStringLiteral("id")));
            if (id.isEmpty()) {
                const QString message = QStringLiteral("organization_products row has no id for product_id: ") + productId;
                logFailure("ensureOrganizationProductWithoutQuantity", message);
                co_return DatabaseFailure(message);
            }
            const QString update = QStringLiteral(
                "UPDATE organization_products SET cost_price = ?, expire_date = ?, sell_price = ?, reorder_limit = ?, "
                "updated_at = ? WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL");
            const QVariantList updateParams{costPrice ? QVariant(*costPrice) : row.value(QStringLiteral("cost_price")),
                          expireDate ? expiryText : row.value(QStringLiteral("expire_date")),
                          sellPrice ? QVariant(*sellPrice) : row.value(QStringLiteral("sell_price")),
                          reorderLimit ? QVariant(*reorderLimit) : row.value(QStringLiteral("reorder_limit")), now,
                          organizationId, productId};
            co_await run(update, updateParams);
            co_return id;
        }
        const QString id = uuid();
        const QString insert = QStringLiteral(
            "INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit, "
            "expire_date, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QVariantList insertParams{id, organizationId, productId, optional(costPrice), optional(sellPrice), optional(reorderLimit),
                      expiryText, now, now, QVariant()};
        co_await run(insert, insertParams);
        co_return id;
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("ensureOrganizationProductWithoutQuantity", message);
    co_return DatabaseFailure(message);
}

QCoro::Task<std::optional<QString>> OrganizationProductsService::resolveOrganizationProductForOrg(
    QString organizationId, QString rowId, QString productId, double costPrice, double sellPrice)
{
    if (organizationId.isEmpty())
        co_return std::nullopt;
    const QString row = rowId.trimmed();
    if (!row.isEmpty() && co_await belongsToOrganization(organizationId, row))
        co_return row;
    QString product = productId.trimmed();
    if (product.isEmpty() && !row.isEmpty()) {
        std::exception_ptr lookupError;
        try {
            const QString sql = QStringLiteral("SELECT product_id FROM organization_products WHERE id = ? LIMIT 1");
            const QVariantList params{row};
            const std::optional<syncdb::Row> found = co_await PowerSyncManager::db().getOptional(sql, params);
            if (found)
                product = RowValues::toText(found->value(QStringLiteral("product_id"))).trimmed();
        } catch (...) {
            lookupError = std::current_exception();
        }
        if (lookupError)
            logFailure("resolveOrganizationProductForOrg", errorText(lookupError));
    }
    if (product.isEmpty())
        co_return std::nullopt;
    const Result<QString> ensured = co_await ensureOrganizationProductWithoutQuantity(
        costPrice > 0 ? std::optional<double>(costPrice) : std::nullopt, organizationId, product, std::nullopt,
        std::nullopt, sellPrice > 0 ? std::optional<double>(sellPrice) : std::nullopt);
    if (ensured.isLeft()) {
        logFailure("resolveOrganizationProductForOrg", ensured.failure().message());
        co_return std::nullopt;
    }
    if (ensured.value().isEmpty())
        co_return std::nullopt;
    co_return ensured.value();
}

QCoro::Task<Result<Unit>> OrganizationProductsService::addOrganizationProductTransaction(
    QString description, std::optional<QDateTime> expireDate, QString organizationId, QString organizationProductId,
    qint64 quantity, double costPrice, syncdb::WriteContext &tx)
{
    if (quantity == 0)
        co_return Unit{};
    std::exception_ptr error;
    try {
        const QString storageId = co_await StoragesService::getMainStorageId(organizationId);
        const QString now = LocalIso::now();
        const QString insert = QStringLiteral(
            "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
            "type, quantity, cost_price, expire_date, description, created_at, updated_at, deleted_at) "
            "VALUES (?, ?, ?, ?, 'in', ?, ?, ?, ?, ?, ?, ?)");
        const QVariantList params{uuid(), organizationId, organizationProductId, storageId, QString::number(quantity),
                             realText(costPrice), expireDate ? QVariant(LocalIso::format(*expireDate)) : QVariant(),
                             description, now, now, QVariant()};
        co_await tx.execute(insert, params);
        co_return Unit{};
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("addOrganizationProductTransaction", message);
    co_return DatabaseFailure(message);
}

QCoro::Task<std::optional<QString>> OrganizationProductsService::firstStockedProductId(QStringList productIds,
                                                                                      QString organizationId)
{
    if (organizationId.isEmpty())
        co_return std::nullopt;
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1");
    for (const QString &id : productIds) {
        if (id.isEmpty())
            continue;
        const QVariantList params{organizationId, id};
        const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
        if (row)
            co_return id;
    }
    co_return std::nullopt;
}
