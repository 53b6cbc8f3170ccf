#include "services/reports/item_movement_report_service.h"

#include "core/database/kept_balance.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/reports/stock_report_sql.h"
#include "services/record_numbers/record_numbers.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>
#include <syncdb/heap_tidy.h>

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QString kJoins = QStringLiteral(" FROM organization_product_transactions opt "
                                      "LEFT JOIN organization_products op ON op.id = opt.organization_product_id "
                                      "LEFT JOIN products p ON p.id = op.product_id ");

QString isoLocal(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The user row of the employee that the owner alias's employee_id names.
QString employeeUser(const QString &employeeAlias, const QString &userAlias, const QString &ownerAlias)
{
    return QStringLiteral("LEFT JOIN employees %1 ON %1.id = %3.employee_id AND %1.deleted_at IS NULL "
                          "LEFT JOIN users %2 ON %2.id = %1.user_id AND %2.deleted_at IS NULL ")
        .arg(employeeAlias, userAlias, ownerAlias);
}

} // namespace

// ---- queries ----------------------------------------------------------------------------------

QString ItemMovementReportQueries::buildMovements(const QString &condition)
{
    // The stock index holds every column read here (pharmacy and deletion included) in record and time
    // order: the movements are read walking it alone, without fetching a movement's row, sorting a
    // million rows or looking each one's product up (the names come from buildMovementNames, a row per
    // record). Movements of one record and one time share their balance, so their order among
    // themselves does not change it.
    return QStringLiteral("SELECT opt.quantity AS quantity, opt.type AS type, opt.created_at AS created_at, "
                          "opt.organization_product_id AS organization_product_id, NULL AS product_name, %1 AS signed_quantity "
                          "FROM organization_product_transactions opt INDEXED BY opt_op_created WHERE ")
               .arg(StockReportSql::signedQuantity(QStringLiteral("opt"))) +
           condition + QStringLiteral(" ORDER BY opt.organization_product_id, opt.created_at");
}

QString ItemMovementReportQueries::buildMovementDays(const QString &condition)
{
    // The stock index holds the three columns: the movements are read walking it alone, in its order.
    return QStringLiteral("SELECT opt.created_at AS created_at, opt.type AS type, opt.quantity AS quantity "
                          "FROM organization_product_transactions opt INDEXED BY opt_op_created WHERE ") +
           condition;
}

QString ItemMovementReportQueries::placedFrom(QVariantList &params, const QDate &day)
{
    // A time of the stored form, local ("2024-03-01T09:00:00.000") or in UTC (the same with "Z"), of
    // a real date and time, is placed on its own date or, by a zone or a clock change, next to it:
    // one whose text sorts before two days ahead of the day is placed before it, and is left to the
    // index. Every other value (another form, an unreadable text or none, which is placed on today)
    // is read and placed. The date is checked by date() only for a day past the 28th.
    const QString c = QStringLiteral("opt.created_at");
    const QString storedForm = QStringLiteral("[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]");
    params.append(day.addDays(-2).toString(QStringLiteral("yyyy-MM-dd")));
    return QStringLiteral("(%1 >= ? OR NOT (typeof(%1) = 'text' AND (%1 GLOB '%2' OR %1 GLOB '%2Z') AND %1 >= '0001' "
                          "AND substr(%1, 12, 2) < '24' AND (substr(%1, 6, 2) BETWEEN '01' AND '12' AND substr(%1, 9, 2) "
                          "BETWEEN '01' AND '28' OR date(substr(%1, 1, 10), '+0 days') IS substr(%1, 1, 10))))")
        .arg(c, storedForm);
}

QString ItemMovementReportQueries::buildMovementNames()
{
    // Every record with movements of the pharmacy has a row of kept totals.
    return QStringLiteral("SELECT m.organization_product_id AS organization_product_id, p.name AS product_name "
                          "FROM product_movement_totals m "
                          "JOIN organization_products op ON op.id = m.organization_product_id "
                          "LEFT JOIN products p ON p.id = op.product_id WHERE m.organization_id = ?");
}

QString ItemMovementReportQueries::buildSummary(const QString &condition)
{
    // The movements are summed per product record first, and only those sums meet the product rows.
    // Without a time bound the sums walk the stock index alone; a bound needs the rows' times, and
    // the planner picks the way.
    const QString movements = condition.contains(QLatin1String("created_at"))
                                  ? QStringLiteral("organization_product_transactions opt")
                                  : StockReportSql::movementsByRecord(QStringLiteral("opt"));
    return QStringLiteral("SELECT p.id AS product_id, p.name AS product_name, SUM(m.total_incoming) AS total_incoming, "
                          "SUM(m.total_outgoing) AS total_outgoing, ") + KeptBalance::rounded(QStringLiteral("SUM(m.balance)")) + QStringLiteral(" AS balance "
                          "FROM (SELECT opt.organization_product_id AS organization_product_id, "
                          "SUM(CASE WHEN opt.type = 'in' THEN CAST(COALESCE(opt.quantity, '0') AS REAL) ELSE 0 END) AS total_incoming, "
                          "SUM(CASE WHEN opt.type = 'out' THEN CAST(COALESCE(opt.quantity, '0') AS REAL) ELSE 0 END) AS total_outgoing, "
                          "SUM(%1) AS balance FROM %2 WHERE ")
               .arg(StockReportSql::signedQuantity(QStringLiteral("opt")), movements) +
           condition +
           QStringLiteral(" GROUP BY opt.organization_product_id) m "
                          "LEFT JOIN organization_products op ON op.id = m.organization_product_id "
                          "LEFT JOIN products p ON p.id = op.product_id "
                          "WHERE op.deleted_at IS NULL AND p.deleted_at IS NULL GROUP BY p.id ORDER BY p.name ASC");
}

QString ItemMovementReportQueries::buildKeptSummary()
{
    // A record whose movements were all deleted keeps a row of zeros, which no movement makes.
    return QStringLiteral("SELECT p.id AS product_id, p.name AS product_name, SUM(m.incoming) AS total_incoming, "
                          "SUM(m.outgoing) AS total_outgoing, ") + KeptBalance::rounded(QStringLiteral("SUM(m.balance)")) + QStringLiteral(" AS balance "
                          "FROM product_movement_totals m "
                          "LEFT JOIN organization_products op ON op.id = m.organization_product_id "
                          "LEFT JOIN products p ON p.id = op.product_id "
                          "WHERE m.organization_id = ? AND m.movements > 0 AND op.deleted_at IS NULL AND p.deleted_at IS NULL "
                          "GROUP BY p.id ORDER BY p.name ASC, p.id ASC");
}

QString ItemMovementReportQueries::buildKeptFirstSummary()
{
    // The live products in the name index's order (name, then id: buildKeptSummary's), each with the
    // kept rows of its live records in the pharmacy; grouping by name and id follows the index, so
    // the walk stops at the limit instead of summing every product first. Records of any pharmacy
    // count, as in buildKeptSummary: the kept row is the pharmacy's.
    return QStringLiteral("SELECT p.id AS product_id, p.name AS product_name, SUM(m.incoming) AS total_incoming, "
                          "SUM(m.outgoing) AS total_outgoing, ") + KeptBalance::rounded(QStringLiteral("SUM(m.balance)")) + QStringLiteral(" AS balance "
                          "FROM products p INDEXED BY products_live_name "
                          "CROSS JOIN organization_products op INDEXED BY org_products_product ON op.product_id = p.id "
                          "AND op.deleted_at IS NULL "
                          "CROSS JOIN product_movement_totals m ON m.organization_id = ?1 AND m.organization_product_id = op.id "
                          "AND m.movements > 0 "
                          "WHERE p.deleted_at IS NULL GROUP BY p.name, p.id ORDER BY p.name ASC, p.id ASC LIMIT ?2");
}

QString ItemMovementReportQueries::buildKeptUnnamedSummary()
{
    // A kept row whose record is not on file, or whose live record names no product on file. The
    // record's id, deletion and product come from an index that holds them, the product's presence
    // from its key: no row of either table is fetched.
    return QStringLiteral("SELECT SUM(m.incoming) AS total_incoming, SUM(m.outgoing) AS total_outgoing, ") + KeptBalance::rounded(QStringLiteral("SUM(m.balance)")) + QStringLiteral(" AS balance, "
                          "COUNT(*) AS records FROM product_movement_totals m "
                          "LEFT JOIN organization_products op INDEXED BY org_products_id_cost ON op.id = m.organization_product_id "
                          "WHERE m.organization_id = ? AND m.movements > 0 AND op.deleted_at IS NULL "
                          "AND (op.id IS NULL OR NOT EXISTS (SELECT 1 FROM products p WHERE p.id = op.product_id))");
}

QString ItemMovementReportQueries::buildTotals(const QString &condition)
{
    return QStringLiteral("SELECT TOTAL(CASE WHEN opt.type = 'in' THEN CAST(COALESCE(opt.quantity, '0') AS REAL) ELSE 0 END) AS incoming, "
                          "TOTAL(CASE WHEN opt.type = 'out' THEN CAST(COALESCE(opt.quantity, '0') AS REAL) ELSE 0 END) AS outgoing, "
                          "COUNT(*) AS movements FROM organization_product_transactions opt WHERE ") +
           condition;
}

QString ItemMovementReportQueries::buildKeptTotals()
{
    return QStringLiteral("SELECT TOTAL(incoming) AS incoming, TOTAL(outgoing) AS outgoing, TOTAL(movements) AS movements "
                          "FROM product_movement_totals WHERE organization_id = ?");
}

QString ItemMovementReportQueries::buildCards()
{
    // The totals each product record keeps, a row per record instead of every movement since the
    // first; a record whose movements were all deleted keeps a row of zeros, which no movement makes.
    return QStringLiteral(
        "SELECT p.id AS product_id, COALESCE(p.name, '') AS product_name, "
        "COALESCE(SUM(m.incoming), 0) AS total_incoming, COALESCE(SUM(m.outgoing), 0) AS total_outgoing, "
        "") + KeptBalance::rounded(QStringLiteral("COALESCE(SUM(m.balance), 0)")) + QStringLiteral(" AS balance "
        "FROM product_movement_totals m "
        "JOIN organization_products op ON op.id = m.organization_product_id AND op.deleted_at IS NULL "
        "AND op.organization_id = ? "
        "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
        "WHERE m.organization_id = ? AND m.movements > 0 "
        "GROUP BY p.id, p.name ORDER BY COALESCE(p.name, '') ASC");
}

QString ItemMovementReportQueries::buildLedgerMovements()
{
    return QStringLiteral("SELECT opt.id AS id, opt.type AS type, CAST(COALESCE(opt.quantity, '0') AS REAL) AS quantity, "
                          "CAST(COALESCE(opt.bonus_quantity, '0') AS REAL) AS bonus_quantity, "
                          "CAST(COALESCE(opt.cost_price, '0') AS REAL) AS cost_price, COALESCE(opt.description, '') AS description, "
                          "opt.transfer_id AS transfer_id, opt.chain_transfer_id AS chain_transfer_id, "
                          "opt.stocktaking_id AS stocktaking_id, COALESCE(opt.created_at, '') AS created_at, "
                          "opt.organization_product_id AS organization_product_id, p.id AS product_id, p.name AS product_name, "
                          "mu.name AS employee_name "
                          "FROM organization_products op "
                          "JOIN organization_product_transactions opt ON opt.organization_product_id = op.id "
                          "AND opt.deleted_at IS NULL "
                          "LEFT JOIN products p ON p.id = op.product_id ") +
           employeeUser(QStringLiteral("me"), QStringLiteral("mu"), QStringLiteral("opt")) +
           QStringLiteral("WHERE op.product_id = ? AND op.organization_id = ? AND op.deleted_at IS NULL "
                          "AND CAST(COALESCE(opt.quantity, '0') AS REAL) <> 0 ORDER BY COALESCE(opt.created_at, ''), opt.id");
}

QString ItemMovementReportQueries::buildLedgerSaleLines()
{
    return QStringLiteral("SELECT oi.id AS line_id, oi.organization_product_id AS organization_product_id, o.id AS order_id, "
                          "COALESCE(o.created_at, '') AS order_date, CAST(COALESCE(oi.total_quantity, 0) AS REAL) AS line_quantity, "
                          "CAST(COALESCE(oi.unit_price, 0) AS REAL) AS unit_price, CAST(COALESCE(oi.total, 0) AS REAL) AS line_total, "
                          "CAST(COALESCE(oi.discount, '0') AS REAL) AS discount, cu.name AS customer_name, su.name AS employee_name "
                          "FROM organization_products op "
                          "JOIN order_items oi ON oi.organization_product_id = op.id AND oi.deleted_at IS NULL "
                          "JOIN orders o ON o.id = oi.order_id AND o.deleted_at IS NULL "
                          "LEFT JOIN customers c ON c.id = o.customer_id AND c.deleted_at IS NULL "
                          "LEFT JOIN users cu ON cu.id = c.user_id AND cu.deleted_at IS NULL ") +
           employeeUser(QStringLiteral("se"), QStringLiteral("su"), QStringLiteral("o")) +
           QStringLiteral("WHERE op.product_id = ? AND op.organization_id = ? AND op.deleted_at IS NULL");
}

QString ItemMovementReportQueries::buildLedgerPurchaseLines()
{
    return QStringLiteral(
               "SELECT ori.id AS line_id, ori.organization_product_id AS organization_product_id, r.id AS request_id, "
               "LOWER(COALESCE(r.type, '')) AS request_type, COALESCE(r.created_at, '') AS request_created_at, "
               "CASE WHEN TRIM(COALESCE(r.invoice_date, '')) <> '' THEN TRIM(r.invoice_date) ELSE r.created_at END AS document_date, "
               "CASE WHEN TRIM(COALESCE(r.invoice_number, '')) <> '' THEN TRIM(r.invoice_number) ELSE r.id END AS document_number, "
               "CASE WHEN TRIM(COALESCE(ori.cost_price, '')) <> '' THEN CAST(ori.cost_price AS REAL) "
               "WHEN TRIM(COALESCE(ori.unit_price, '')) <> '' THEN CAST(ori.unit_price AS REAL) ELSE 0 END AS unit_cost, "
               "CASE WHEN TRIM(COALESCE(ori.discount, '')) <> '' THEN CAST(ori.discount AS REAL) ELSE 0 END AS discount, "
               "pu.name AS customer_name, ru.name AS employee_name "
               "FROM organization_products op "
               "JOIN order_request_items ori ON ori.organization_product_id = op.id AND ori.deleted_at IS NULL "
               "JOIN order_requests r ON r.id = ori.order_request_id AND r.deleted_at IS NULL "
               "LEFT JOIN suppliers s ON s.id = r.supplier_id AND s.deleted_at IS NULL "
               "LEFT JOIN users pu ON pu.id = s.user_id AND pu.deleted_at IS NULL ") +
           employeeUser(QStringLiteral("re"), QStringLiteral("ru"), QStringLiteral("r")) +
           QStringLiteral("WHERE op.product_id = ? AND op.organization_id = ? AND op.deleted_at IS NULL");
}

QString ItemMovementReportQueries::buildProductDetail()
{
    return QStringLiteral(
               "SELECT p.name AS name, p.description AS description, p.product_strips_count AS product_strips_count, "
               "p.product_pills_count AS product_pills_count, p.bar_code AS bar_code, p.qr_code AS qr_code, p.image AS image, "
               "p.company AS manufacturer_company, "
               "COALESCE((SELECT SUM(%1) FROM organization_products o2 "
               "JOIN organization_product_transactions t ON t.organization_product_id = o2.id AND t.deleted_at IS NULL "
               "WHERE o2.product_id = ? AND o2.organization_id = ? AND o2.deleted_at IS NULL), 0) AS quantity, "
               "COALESCE(lop.avg_cost_price, lop.cost_price, 0) AS cost_price, COALESCE(lop.sell_price, 0) AS sell_price, "
               "COALESCE(lop.reorder_limit, 0) AS reorder_limit, lop.expire_date AS expire_date, lop.created_at AS created_at, "
               "c.name AS category_name, df.name AS dosage_form, %2 AS active_ingredient_name "
               "FROM products p "
               "LEFT JOIN (SELECT avg_cost_price, cost_price, sell_price, reorder_limit, expire_date, created_at "
               "FROM organization_products WHERE product_id = ? AND organization_id = ? AND deleted_at IS NULL "
               "ORDER BY COALESCE(created_at, '') DESC, COALESCE(id, '') DESC LIMIT 1) lop ON 1 "
               "LEFT JOIN categories c ON c.id = p.category_id AND c.deleted_at IS NULL "
               "LEFT JOIN dosage_forms df ON df.id = p.dosage_form_id AND df.deleted_at IS NULL "
               "WHERE p.id = ? AND p.deleted_at IS NULL LIMIT 1")
        .arg(StockReportSql::signedQuantity(QStringLiteral("t")),
             StockReportSql::ingredientText(QStringLiteral("?"), false));
}

// ---- movements and totals ---------------------------------------------------------------------

QString _ItemMovementReportService::_condition(QVariantList &params, const QString &organizationId, When from, When to,
                                               bool withProducts)
{
    QStringList conditions{QStringLiteral("opt.deleted_at IS NULL"), QStringLiteral("opt.organization_id = ?")};
    params.append(organizationId);
    if (withProducts)
        conditions << QStringLiteral("op.deleted_at IS NULL") << QStringLiteral("p.deleted_at IS NULL");
    if (from) {
        conditions << QStringLiteral("opt.created_at >= ?");
        params.append(isoLocal(*from));
    }
    if (to) {
        conditions << QStringLiteral("opt.created_at < ?");
        params.append(isoLocal(QDateTime(to->toLocalTime().date().addDays(1), QTime(0, 0))));
    }
    return conditions.join(QStringLiteral(" AND "));
}

namespace {

// Movements in the order of buildMovements (per product record, in creation order) gathered with
// their running balance: rows of one record and one time share the balance after all of them.
class MovementBalances {
public:
    void add(const QString &record, const QString &at, double signedQuantity, ItemMovementReportModel m)
    {
        const bool sameRecord = !rows_.isEmpty() && record == record_;
        if (!sameRecord || at != at_) {
            close();
            if (!sameRecord) {
                record_ = record;
                balance_ = 0;
            }
            at_ = at;
        }
        balance_ += signedQuantity;
        const qint64 key = timeKey(at);
        if (key < 0)
            oddTimes_.insert(rows_.size(), at);
        keys_.push_back(key);
        rows_.append(std::move(m));
    }

    // Newest first by the time text; rows of one time keep their order.
    QList<ItemMovementReportModel> newestFirst()
    {
        close();
        std::vector<std::pair<qint64, qsizetype>> order;
        order.reserve(keys_.size());
        for (qsizetype i = 0; i < qsizetype(keys_.size()); ++i)
            order.emplace_back(keys_[size_t(i)], i);
        if (oddTimes_.isEmpty()) {
            std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
                return a.first != b.first ? a.first > b.first : a.second < b.second;
            });
        } else {
            QStringList times;
            times.reserve(rows_.size());
            for (qsizetype i = 0; i < rows_.size(); ++i)
                times.append(keys_[size_t(i)] < 0 ? oddTimes_.value(i) : keyText(keys_[size_t(i)]));
            std::stable_sort(order.begin(), order.end(),
                             [&times](const auto &a, const auto &b) { return times.at(a.second) > times.at(b.second); });
        }
        QList<ItemMovementReportModel> out;
        out.reserve(rows_.size());
        for (const auto &entry : order)
            out.append(std::move(rows_[entry.second]));
        rows_ = {};
        return out;
    }

private:
    static constexpr char kForm[] = "dddd-dd-ddTdd:dd:dd.ddd";
    static constexpr qsizetype kFormSize = qsizetype(sizeof(kForm) - 1);

    // The digits of a time in the stored form as one number (ordered as the texts are); -1 for any
    // other text.
    static qint64 timeKey(QStringView at)
    {
        if (at.size() != kFormSize)
            return -1;
        qint64 key = 0;
        for (qsizetype i = 0; i < kFormSize; ++i) {
            const char16_t c = at[i].unicode();
            if (kForm[i] != 'd') {
                if (c != char16_t(kForm[i]))
                    return -1;
                continue;
            }
            if (c < u'0' || c > u'9')
                return -1;
            key = key * 10 + (c - u'0');
        }
        return key;
    }
    static QString keyText(qint64 key)
    {
        const QString digits = QString::number(key).rightJustified(17, QLatin1Char('0'));
        QString text;
        text.reserve(kFormSize);
        qsizetype next = 0;
        for (qsizetype i = 0; i < kFormSize; ++i)
            text.append(kForm[i] == 'd' ? digits.at(next++) : QChar::fromLatin1(kForm[i]));
        return text;
    }
    void close()
    {
        for (qsizetype i = groupStart_; i < rows_.size(); ++i)
            rows_[i].balance = balance_;
        groupStart_ = rows_.size();
    }

    QString record_;
    QString at_;
    double balance_ = 0;
    qsizetype groupStart_ = 0;
    QList<ItemMovementReportModel> rows_;
    std::vector<qint64> keys_;
    QHash<qsizetype, QString> oddTimes_;
};

} // namespace

QList<ItemMovementReportModel> _ItemMovementReportService::_withBalances(const syncdb::RowGrid &rows,
                                                                       const QHash<QString, QString> *names)
{
    const GridColumns columns(rows);
    const int recordColumn = columns.of(QStringLiteral("organization_product_id"));
    const int timeColumn = columns.of(QStringLiteral("created_at"));
    const int signedColumn = columns.of(QStringLiteral("signed_quantity"));
    MovementBalances balances;
    // A calendar day's offset from UTC is worked out once for all the movements' times.
    LocalDateTimes times;
    // The record of the last row and its name: a record's movements come together.
    QString lastRecord, lastName;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        const QString record = RowValues::toText(rows.at(r, recordColumn));
        ItemMovementReportModel m = ItemMovementReportModel::fromGridRow(GridRow{&columns, r}, times);
        if (names) {
            if (r == 0 || record != lastRecord) {
                lastRecord = record;
                lastName = names->value(record);
            }
            m.productName = lastName;
        }
        balances.add(record, RowValues::toText(rows.at(r, timeColumn)), RowValues::toDouble(rows.at(r, signedColumn)), std::move(m));
    }
    return balances.newestFirst();
}

QCoro::Task<QList<ItemMovementReportModel>> _ItemMovementReportService::getItemMovements(When from, When to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<ItemMovementReportModel>{};
    QVariantList params;
    const QString condition = _condition(params, *organizationId, from, to, false);
    // The records' names are read beside the movements (a row per record).
    const QVariantList organization{*organizationId};
    auto namesRead = ReportTasks::settle(ReportTasks::getGrid(ItemMovementReportQueries::buildMovementNames(), organization));
    auto movementsRead = ReportTasks::settle(ReportTasks::getGrid(ItemMovementReportQueries::buildMovements(condition), params));
    ReportTasks::Settled<syncdb::RowGrid> movementRows = co_await std::move(movementsRead);
    ReportTasks::Settled<syncdb::RowGrid> nameReading = co_await std::move(namesRead);
    ReportTasks::FirstError failure;
    syncdb::RowGrid rows = failure.take(movementRows);
    syncdb::RowGrid nameRows = failure.take(nameReading);
    failure.raise();
    // The names are looked up by record and both grids freed on the worker too: a hundred thousand
    // records' names would hold the UI thread for a good part of a frame. The movements' grid is
    // freed on another worker once read, and then the reader that read its million cells merges the
    // blocks they leave while it is idle, not within the next read someone waits for.
    QFuture<QList<ItemMovementReportModel>> converting = QtConcurrent::run([rows = std::move(rows), nameRows = std::move(nameRows)]() mutable {
        QHash<QString, QString> names;
        names.reserve(nameRows.rowCount());
        for (qsizetype r = 0; r < nameRows.rowCount(); ++r)
            if (!RowValues::isNull(nameRows.at(r, 1)))
                names.insert(RowValues::toText(nameRows.at(r, 0)), RowValues::toText(nameRows.at(r, 1)));
        nameRows = syncdb::RowGrid();
        QList<ItemMovementReportModel> out = _withBalances(std::as_const(rows), &names);
        QFuture<void> freeing = QtConcurrent::run([grid = std::move(rows)]() mutable {
            grid = syncdb::RowGrid();
            syncdb::tidyReadersAfterLargeGrids();
        });
        Q_UNUSED(freeing);
        return out;
    });
    co_return co_await converting;
}

QCoro::Task<std::vector<ItemMovementDayQuantity>> _ItemMovementReportService::getItemMovementDays(When from, When to,
                                                                                                  std::optional<QDate> placedFrom)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return std::vector<ItemMovementDayQuantity>{};
    QVariantList params;
    QString condition = _condition(params, *organizationId, from, to, false);
    if (placedFrom)
        condition += QStringLiteral(" AND ") + ItemMovementReportQueries::placedFrom(params, *placedFrom);
    syncdb::RowGrid rows = co_await ReportTasks::getGrid(ItemMovementReportQueries::buildMovementDays(condition), params);
    // Placed on workers (a million times are read), the grid freed there too; the reader that read it
    // then merges the blocks it leaves while it is idle.
    const std::optional<qint64> first = placedFrom ? std::optional<qint64>(placedFrom->toJulianDay()) : std::nullopt;
    QFuture<std::vector<ItemMovementDayQuantity>> placing = QtConcurrent::run([rows = std::move(rows), first]() mutable {
        std::vector<ItemMovementDayQuantity> days = ItemMovementDays::ofGrid(rows);
        if (first)
            std::erase_if(days, [&first](const ItemMovementDayQuantity &d) { return d.day < *first; });
        rows = syncdb::RowGrid();
        syncdb::tidyReadersAfterLargeGrids();
        return days;
    });
    co_return co_await placing;
}

QCoro::Task<QList<ItemMovementSummaryModel>> _ItemMovementReportService::getItemMovementSummary(When from, When to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<ItemMovementSummaryModel>{};
    QVariantList params;
    const QString condition = _condition(params, *organizationId, from, to, false);
    // Over all time the kept totals are read. (The statement is named before the co_await: GCC 12
    // destroys a temporary of a conditional inside one twice.)
    const QString sql = !from && !to ? ItemMovementReportQueries::buildKeptSummary() : ItemMovementReportQueries::buildSummary(condition);
    syncdb::RowGrid grid = co_await ReportTasks::getGrid(sql, params);
    co_return co_await ReportTasks::recordsInWorker<ItemMovementSummaryModel>(std::move(grid));
}

QCoro::Task<QList<ItemMovementSummaryModel>> _ItemMovementReportService::getItemMovementFirstSummaries(int count)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId || count <= 0)
        co_return QList<ItemMovementSummaryModel>{};
    // The walk by name is short and takes the reader long reads leave free; the row without a
    // product looks at every kept row of the pharmacy, through indexes alone, on the same one (or
    // an idle reader), not behind the long reads of the report's other readers.
    const QVariantList organization{*organizationId};
    const QVariantList named{*organizationId, count};
    auto unnamedRead = ReportTasks::settle(
        PowerSyncManager::db().getGrid(ItemMovementReportQueries::buildKeptUnnamedSummary(), organization, syncdb::ReadLane::lookup));
    auto namedRead =
        ReportTasks::settle(PowerSyncManager::db().getGrid(ItemMovementReportQueries::buildKeptFirstSummary(), named, syncdb::ReadLane::lookup));
    ReportTasks::Settled<syncdb::RowGrid> namedRows = co_await std::move(namedRead);
    ReportTasks::Settled<syncdb::RowGrid> unnamedRows = co_await std::move(unnamedRead);
    ReportTasks::FirstError failure;
    const syncdb::RowGrid namedGrid = failure.take(namedRows);
    const syncdb::RowGrid unnamedGrid = failure.take(unnamedRows);
    failure.raise();
    QList<ItemMovementSummaryModel> out;
    // The row without a product has no name and no id: it sorts first.
    if (unnamedGrid.rowCount() == 1 && RowValues::toDouble(unnamedGrid.at(0, unnamedGrid.column(QStringLiteral("records")))) > 0) {
        const GridColumns columns(unnamedGrid);
        out.append(ItemMovementSummaryModel::fromGridRow(GridRow{&columns, 0}));
    }
    out.append(mappedGrid<ItemMovementSummaryModel>(namedGrid));
    co_return out.mid(0, count);
}

QCoro::Task<ItemMovementHeadline> _ItemMovementReportService::getItemMovementHeadline(When from, When to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return ItemMovementHeadline{};
    QVariantList params;
    const QString condition = _condition(params, *organizationId, from, to, false);
    const QString sql = !from && !to ? ItemMovementReportQueries::buildKeptTotals() : ItemMovementReportQueries::buildTotals(condition);
    const syncdb::ReadLane lane = !from && !to ? syncdb::ReadLane::lookup : syncdb::ReadLane::general;
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, lane);
    if (rows.isEmpty())
        co_return ItemMovementHeadline{};
    const syncdb::Row &r = rows.first();
    co_return ItemMovementHeadline{RowValues::toDouble(r.value(QStringLiteral("incoming"))),
                                   RowValues::toDouble(r.value(QStringLiteral("outgoing"))),
                                   int(std::llround(RowValues::toDouble(r.value(QStringLiteral("movements")))))};
}

QCoro::Task<QList<ItemMovementCardModel>> _ItemMovementReportService::getItemMovementCards()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<ItemMovementCardModel>{};
    const QVariantList params{*organizationId, *organizationId};
    syncdb::Rows rows = co_await ReportTasks::getAll(ItemMovementReportQueries::buildCards(), params);
    co_return co_await ReportTasks::inWorker(std::move(rows), &mapped<ItemMovementCardModel>);
}

// ---- ledger ------------------------------------------------------------------------------------

QString _ItemMovementReportService::_saleReference(const QString &description)
{
    struct Prefix {
        QString text;
        qsizetype length; // characters kept; -1 for the trimmed rest
    };
    static const QList<Prefix> prefixes{
        {QStringLiteral("بيع - فاتورة "), -1},
        {QStringLiteral("Sale - invoice "), -1},
        {QStringLiteral("مردود - فاتورة "), -1},
        {QStringLiteral("Return - invoice "), -1},
        {QStringLiteral("مردود بيع "), 36},
    };
    for (const Prefix &p : prefixes)
        if (description.startsWith(p.text))
            return p.length < 0 ? description.mid(p.text.size()).trimmed() : description.mid(p.text.size(), p.length);
    return QString();
}

namespace {

const QString kCancelPurchase = QStringLiteral("Cancel of order request ");
const QString kSaleCancel = QStringLiteral("مردود بيع ");
const QString kStocktakingApproval = QStringLiteral("Stocktaking approval");
constexpr double kMatchSeconds = 2.0;
constexpr double kSameQuantity = 0.0005;

bool hasText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString)
        return !static_cast<const QString *>(value.constData())->isEmpty();
    return !RowValues::isNull(value) && !value.toString().isEmpty();
}

} // namespace

qint64 _ItemMovementReportService::LocalMsecs::of(const QString &at)
{
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(QStringView(at));
    if (!parts)
        return none;
    if (parts->hasZone)
        return RowValues::epochSecondsOf(*parts) * 1000 + parts->msec;
    if (!QDate::isValid(parts->year, parts->month, parts->day) || !QTime::isValid(parts->hour, parts->minute, parts->second, parts->msec))
        return none;
    // The time as if the clock showed UTC, less the day's offset from UTC.
    const qint64 naive = RowValues::epochSecondsOf(*parts) * 1000 + parts->msec;
    const QDate date(parts->year, parts->month, parts->day);
    if (const std::optional<int> offset = offsets_.of(date))
        return naive - qint64(*offset) * 1000;
    const std::optional<QDateTime> parsed = RowValues::parseIsoLocal(QStringView(at));
    return parsed ? parsed->toMSecsSinceEpoch() : none;
}

namespace {

struct LedgerMovement {
    QString id;
    bool incoming = false;
    QString type;
    double quantity = 0;
    double bonus = 0;
    double cost = 0;
    QString description;
    QString createdAt;
    QString record;
    QString productId;
    QString productName;
    QString employeeName;
    bool cancellation = false;
    qsizetype sale = -1;     // the row of its sale line, if any
    qsizetype purchase = -1; // the row of its supplier invoice line, if any
    QString kind;
    QString key;
};

// A supplier invoice line as the ledger matches it: its request's time, type, its id and row.
struct PurchaseLineRef {
    qint64 at;
    QString type;
    QString lineId;
    qsizetype row;
};

QString maxText(const QString &a, const QString &b)
{
    return a < b ? b : a;
}

// A cell's text as RowValues::toText reads it, a text cell taken as it is.
QString cellText(const QVariant &cell)
{
    if (cell.metaType().id() == QMetaType::QString)
        return *static_cast<const QString *>(cell.constData());
    return RowValues::toText(cell);
}

// A cell's number as RowValues::toDouble reads it, a decimal cell taken as it is.
double cellNumber(const QVariant &cell)
{
    if (cell.metaType().id() == QMetaType::Double) {
        const double v = *static_cast<const double *>(cell.constData());
        return std::isfinite(v) ? v : 0.0;
    }
    return RowValues::toDouble(cell);
}

// A number as the page model reads it: a value that is not finite counts as 0.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

} // namespace

_ItemMovementReportService::_Ledger _ItemMovementReportService::_ledgerLines(const syncdb::RowGrid &movements,
                                                                             const syncdb::RowGrid &saleLines,
                                                                             const syncdb::RowGrid &purchaseLines)
{
    GridColumns sales(saleLines);
    GridColumns purchases(purchaseLines);
    GridColumns moves(movements);
    // Sale lines by order and record (the first line by id), purchase lines by record.
    QHash<QString, qsizetype> saleByOrderRecord;
    saleByOrderRecord.reserve(saleLines.rowCount());
    {
        const int order = sales.of(QStringLiteral("order_id")), record = sales.of(QStringLiteral("organization_product_id")), lineId = sales.of(QStringLiteral("line_id"));
        for (qsizetype i = 0; i < saleLines.rowCount(); ++i) {
            const QString key = cellText(saleLines.at(i, order)) + QLatin1Char('|') + cellText(saleLines.at(i, record));
            auto it = saleByOrderRecord.find(key);
            if (it == saleByOrderRecord.end() || cellText(saleLines.at(i, lineId)) < cellText(saleLines.at(*it, lineId)))
                saleByOrderRecord.insert(key, i);
        }
    }
    // Purchase lines by record in time order (a movement looks only at those within two seconds),
    // and by record and request (a cancelled request's movement looks at that request's lines).
    LocalMsecs msecs;
    const auto msecsOf = [&msecs](const QString &at) { return msecs.of(at); };
    QHash<QString, QList<PurchaseLineRef>> purchasesByRecord;
    std::vector<PurchaseLineRef> purchaseRefs;
    purchaseRefs.reserve(size_t(purchaseLines.rowCount()));
    const int cPurchaseRecord = purchases.of(QStringLiteral("organization_product_id"));
    {
        const int created = purchases.of(QStringLiteral("request_created_at")), type = purchases.of(QStringLiteral("request_type")), lineId = purchases.of(QStringLiteral("line_id"));
        for (qsizetype i = 0; i < purchaseLines.rowCount(); ++i) {
            purchaseRefs.push_back(PurchaseLineRef{msecsOf(cellText(purchaseLines.at(i, created))), cellText(purchaseLines.at(i, type)),
                                                   cellText(purchaseLines.at(i, lineId)), i});
            purchasesByRecord[cellText(purchaseLines.at(i, cPurchaseRecord))].append(purchaseRefs.back());
        }
    }
    // By record and request, made when a cancelled request's movement first asks.
    std::optional<QHash<QString, QList<PurchaseLineRef>>> purchasesByRequest;
    const auto requestIndex = [&]() -> const QHash<QString, QList<PurchaseLineRef>> & {
        if (!purchasesByRequest) {
            purchasesByRequest.emplace();
            const int request = purchases.of(QStringLiteral("request_id"));
            for (const PurchaseLineRef &ref : purchaseRefs)
                (*purchasesByRequest)[cellText(purchaseLines.at(ref.row, cPurchaseRecord)) + QLatin1Char('|') +
                                      cellText(purchaseLines.at(ref.row, request))]
                    .append(ref);
        }
        return *purchasesByRequest;
    };
    for (QList<PurchaseLineRef> &lines : purchasesByRecord)
        std::stable_sort(lines.begin(), lines.end(), [](const PurchaseLineRef &a, const PurchaseLineRef &b) { return a.at < b.at; });

    // The movements of one document line in one, in the order their first movement came.
    std::vector<LedgerMovement> groups;
    groups.reserve(size_t(movements.rowCount()));
    QHash<QString, qsizetype> groupOf;
    groupOf.reserve(movements.rowCount());
    const int cId = moves.of(QStringLiteral("id")), cType = moves.of(QStringLiteral("type")), cQuantity = moves.of(QStringLiteral("quantity")), cBonus = moves.of(QStringLiteral("bonus_quantity")),
              cCost = moves.of(QStringLiteral("cost_price")), cDescription = moves.of(QStringLiteral("description")), cCreated = moves.of(QStringLiteral("created_at")),
              cRecord = moves.of(QStringLiteral("organization_product_id")), cProduct = moves.of(QStringLiteral("product_id")), cName = moves.of(QStringLiteral("product_name")),
              cEmployee = moves.of(QStringLiteral("employee_name")), cChain = moves.of(QStringLiteral("chain_transfer_id")), cTransfer = moves.of(QStringLiteral("transfer_id")),
              cStocktaking = moves.of(QStringLiteral("stocktaking_id"));
    const int cSaleOrder = sales.of(QStringLiteral("order_id")), cPurchaseLine = purchases.of(QStringLiteral("line_id"));
    for (qsizetype r = 0; r < movements.rowCount(); ++r) {
        LedgerMovement m;
        m.id = cellText(movements.at(r, cId));
        m.type = cellText(movements.at(r, cType));
        m.incoming = m.type == QLatin1String("in");
        m.quantity = cellNumber(movements.at(r, cQuantity));
        m.bonus = cellNumber(movements.at(r, cBonus));
        m.cost = cellNumber(movements.at(r, cCost));
        m.description = cellText(movements.at(r, cDescription));
        m.createdAt = cellText(movements.at(r, cCreated));
        m.record = cellText(movements.at(r, cRecord));
        m.productId = cellText(movements.at(r, cProduct));
        m.productName = cellText(movements.at(r, cName));
        m.employeeName = cellText(movements.at(r, cEmployee));
        const bool chain = hasText(movements.at(r, cChain));
        const bool transfer = hasText(movements.at(r, cTransfer));
        const bool documentFree = chain || transfer || hasText(movements.at(r, cStocktaking)) ||
                                  m.description.startsWith(kStocktakingApproval);
        const QString saleRef = documentFree ? QString() : _saleReference(m.description);
        const QString cancelledRequest =
            m.description.startsWith(kCancelPurchase) ? m.description.mid(kCancelPurchase.size(), 36) : QString();
        m.cancellation = m.description.startsWith(kSaleCancel) || m.description.startsWith(kCancelPurchase);
        if (!saleRef.isEmpty())
            m.sale = saleByOrderRecord.value(saleRef + QLatin1Char('|') + m.record, -1);
        if (saleRef.isEmpty() && !documentFree) {
            // The supplier invoice line nearest in time: the cancelled request's lines, else a purchase
            // (for stock in) or a return (for stock out) saved within two seconds.
            const qint64 at = msecsOf(m.createdAt);
            const QString wanted = m.incoming ? QStringLiteral("purchase") : QStringLiteral("return");
            constexpr qint64 none = std::numeric_limits<qint64>::min();
            double best = 0;
            const PurchaseLineRef *chosen = nullptr;
            const auto consider = [&](const PurchaseLineRef &line) {
                const double distance = (at == none || line.at == none) ? std::numeric_limits<double>::infinity()
                                                                        : std::fabs(double(at - line.at)) / 1000.0;
                if (!chosen || distance < best || (distance == best && line.lineId < chosen->lineId)) {
                    chosen = &line;
                    best = distance;
                }
            };
            static const QList<PurchaseLineRef> noLines;
            const auto linesOf = [](const QHash<QString, QList<PurchaseLineRef>> &index, const QString &key) -> const QList<PurchaseLineRef> & {
                const auto found = index.constFind(key);
                return found == index.constEnd() ? noLines : *found;
            };
            if (!cancelledRequest.isEmpty()) {
                for (const PurchaseLineRef &line : linesOf(requestIndex(), m.record + QLatin1Char('|') + cancelledRequest))
                    consider(line);
            } else if (at != none) {
                const QList<PurchaseLineRef> &lines = linesOf(purchasesByRecord, m.record);
                const qint64 window = qint64(kMatchSeconds * 1000);
                auto it = std::lower_bound(lines.begin(), lines.end(), at - window,
                                           [](const PurchaseLineRef &line, qint64 t) { return line.at < t; });
                for (; it != lines.end() && it->at <= at + window; ++it)
                    if (it->type == wanted)
                        consider(*it);
            }
            if (chosen)
                m.purchase = chosen->row;
        }
        const QString flag = m.cancellation ? QStringLiteral("1") : QStringLiteral("0");
        if (chain) {
            m.kind = m.incoming ? ItemMovementKinds::chainIn : ItemMovementKinds::chainOut;
        } else if (transfer) {
            m.kind = m.incoming ? ItemMovementKinds::transferIn : ItemMovementKinds::transferOut;
        } else if (m.sale >= 0) {
            m.kind = m.incoming ? ItemMovementKinds::salesReturn : ItemMovementKinds::sales;
            m.key = QStringLiteral("S|") + cellText(saleLines.at(m.sale, cSaleOrder)) + QLatin1Char('|') + m.type +
                    QLatin1Char('|') + flag;
        } else if (m.purchase >= 0) {
            m.kind = m.incoming ? ItemMovementKinds::purchase : ItemMovementKinds::purchaseReturn;
            m.key = QStringLiteral("P|") + cellText(purchaseLines.at(m.purchase, cPurchaseLine)) + QLatin1Char('|') +
                    m.type + QLatin1Char('|') + flag;
        } else {
            m.kind = m.incoming ? ItemMovementKinds::stocktakingIn : ItemMovementKinds::stocktakingOut;
        }
        if (m.key.isEmpty())
            m.key = QStringLiteral("L|") + m.id;

        const auto it = groupOf.constFind(m.key);
        if (it == groupOf.constEnd()) {
            groupOf.insert(m.key, qsizetype(groups.size()));
            groups.push_back(std::move(m));
            continue;
        }
        LedgerMovement &g = groups[size_t(*it)];
        g.id = std::min(g.id, m.id);
        g.quantity += m.quantity;
        g.bonus += m.bonus;
        g.createdAt = std::min(g.createdAt, m.createdAt);
        g.cost = std::max(g.cost, m.cost);
        g.description = maxText(g.description, m.description);
        g.employeeName = maxText(g.employeeName, m.employeeName);
        g.productName = maxText(g.productName, m.productName);
    }

    // The columns the lines read, looked up once rather than by name on every line.
    const int cSaleQuantity = sales.of(QStringLiteral("line_quantity")), cSaleDate = sales.of(QStringLiteral("order_date")),
              cSalePrice = sales.of(QStringLiteral("unit_price")), cSaleTotal = sales.of(QStringLiteral("line_total")),
              cSaleDiscount = sales.of(QStringLiteral("discount")), cSaleCustomer = sales.of(QStringLiteral("customer_name")),
              cSaleEmployee = sales.of(QStringLiteral("employee_name"));
    const int cPurchaseDate = purchases.of(QStringLiteral("document_date")), cPurchaseNumber = purchases.of(QStringLiteral("document_number")),
              cPurchaseCost = purchases.of(QStringLiteral("unit_cost")), cPurchaseDiscount = purchases.of(QStringLiteral("discount")),
              cPurchaseCustomer = purchases.of(QStringLiteral("customer_name")),
              cPurchaseEmployee = purchases.of(QStringLiteral("employee_name"));
    _Ledger lines;
    lines.reserve(qsizetype(groups.size()));
    for (const LedgerMovement &g : groups) {
        const bool sale = g.sale >= 0;
        const bool purchase = g.purchase >= 0;
        const double saleQuantity = sale ? cellNumber(saleLines.at(g.sale, cSaleQuantity)) : 0;
        const bool wholeLine = sale && !g.cancellation && std::fabs(g.quantity - saleQuantity) <= kSameQuantity;
        QString date = g.createdAt;
        if (!g.cancellation && sale)
            date = cellText(saleLines.at(g.sale, cSaleDate));
        else if (!g.cancellation && purchase)
            date = cellText(purchaseLines.at(g.purchase, cPurchaseDate));
        QString number;
        if (sale)
            number = cellText(saleLines.at(g.sale, cSaleOrder));
        else if (purchase)
            number = cellText(purchaseLines.at(g.purchase, cPurchaseNumber));
        else if (g.description.startsWith(QLatin1Char('[')))
            number = QStringLiteral("-");
        else
            number = g.description.trimmed().isEmpty() ? g.id : g.description.trimmed();
        double unitPrice = g.cost;
        double total = g.quantity * g.cost;
        double discount = 0;
        if (sale) {
            unitPrice = cellNumber(saleLines.at(g.sale, cSalePrice));
            total = wholeLine ? cellNumber(saleLines.at(g.sale, cSaleTotal)) : g.quantity * unitPrice;
            discount = wholeLine ? cellNumber(saleLines.at(g.sale, cSaleDiscount)) : 0;
        } else if (purchase) {
            unitPrice = cellNumber(purchaseLines.at(g.purchase, cPurchaseCost));
            total = (g.quantity - g.bonus) * unitPrice;
            discount = g.cancellation ? 0 : cellNumber(purchaseLines.at(g.purchase, cPurchaseDiscount));
        }
        QString customer, employee;
        if (sale) {
            customer = cellText(saleLines.at(g.sale, cSaleCustomer));
            employee = cellText(saleLines.at(g.sale, cSaleEmployee));
        } else if (purchase) {
            customer = cellText(purchaseLines.at(g.purchase, cPurchaseCustomer));
            employee = cellText(purchaseLines.at(g.purchase, cPurchaseEmployee));
        }
        if (employee.isEmpty())
            employee = g.employeeName;
        // The numbers as the page model reads them (a value that is not finite is 0).
        _LedgerLine line;
        line.date = date;
        ItemMovementTransactionDetailModel &r = line.row;
        r.transactionId = g.id;
        r.productId = g.productId;
        r.productName = g.productName;
        r.transactionKind = g.kind;
        r.invoiceNumber = number;
        r.quantity = finiteOrZero(g.quantity);
        r.bonusQuantity = finiteOrZero(g.bonus);
        r.unitPrice = finiteOrZero(unitPrice);
        r.totalAmount = finiteOrZero(total);
        r.discount = finiteOrZero(discount);
        r.customerName = customer.isEmpty() ? QStringLiteral("-") : customer;
        r.employeeName = employee.isEmpty() ? QStringLiteral("-") : employee;
        lines.append(std::move(line));
    }
    // Newest first, then by document number.
    QList<qsizetype> byDate(lines.size());
    std::iota(byDate.begin(), byDate.end(), qsizetype(0));
    std::stable_sort(byDate.begin(), byDate.end(), [&lines](qsizetype x, qsizetype y) {
        const _LedgerLine &a = lines.at(x);
        const _LedgerLine &b = lines.at(y);
        if (const int order = QString::compare(a.date, b.date); order != 0)
            return order > 0;
        return a.row.invoiceNumber > b.row.invoiceNumber;
    });
    _Ledger sorted;
    sorted.reserve(lines.size());
    for (const qsizetype i : std::as_const(byDate))
        sorted.append(std::move(lines[i]));
    return sorted;
}

namespace {
// The ledger of the product read last, kept while the database writes nothing: the pages after the
// first are cut from it instead of reading and matching the whole ledger again. Any write of the
// database drops it, and a ledger read across a write is not kept.
struct LedgerMemo {
    QPointer<syncdb::Database> db;
    QString productId;
    QString organizationId;
    std::shared_ptr<const _ItemMovementReportService::_Ledger> lines;
    // The tables the ledger reads (none yet: every write counts).
    QSet<QString> tables;
    quint64 writes = 0;
    QMetaObject::Connection watch;
    // The read under way, which a page asked for meanwhile joins while the database writes nothing.
    struct Pending {
        QString productId;
        QString organizationId;
        quint64 writes = 0;
        quint64 serial = 0;
        QFuture<std::shared_ptr<const _ItemMovementReportService::_Ledger>> lines;
    };
    std::optional<Pending> pending;
    quint64 serials = 0;
};

LedgerMemo &ledgerMemo()
{
    static LedgerMemo memo;
    return memo;
}

void watchWrites(syncdb::Database &db)
{
    LedgerMemo &memo = ledgerMemo();
    if (memo.db == &db && memo.watch)
        return;
    QObject::disconnect(memo.watch);
    memo.db = &db;
    memo.lines.reset();
    memo.tables.clear();
    memo.watch = QObject::connect(&db, &syncdb::Database::tablesChanged, &db, [](const QSet<QString> &changed) {
        LedgerMemo &m = ledgerMemo();
        if (!m.tables.isEmpty() && !m.tables.intersects(changed))
            return;
        ++m.writes;
        m.lines.reset();
    });
}
} // namespace

void _ItemMovementReportService::forgetLedger()
{
    // A read still under way is not kept either.
    LedgerMemo &memo = ledgerMemo();
    ++memo.writes;
    memo.lines.reset();
    memo.pending.reset();
}

void _ItemMovementReportService::prefetchLedger(QString productId, QString organizationId)
{
    auto warm = [](QString product, QString organization) -> QCoro::Task<void> {
        try {
            co_await _ledger(product, organization);
        } catch (const std::exception &) {
            // The page read that needs it reads it again and reports its failure.
        }
    };
    startDetached(warm(std::move(productId), std::move(organizationId)));
}

QCoro::Task<std::shared_ptr<const _ItemMovementReportService::_Ledger>> _ItemMovementReportService::_ledger(QString productId, QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    watchWrites(db);
    LedgerMemo &memo = ledgerMemo();
    // A copy: handed the member itself, the task's promise would move it out of the memo.
    if (memo.lines && memo.productId == productId && memo.organizationId == organizationId)
        co_return std::shared_ptr<const _ItemMovementReportService::_Ledger>(memo.lines);
    if (memo.pending && memo.pending->productId == productId && memo.pending->organizationId == organizationId &&
        memo.pending->writes == memo.writes) {
        QFuture<std::shared_ptr<const _ItemMovementReportService::_Ledger>> running = memo.pending->lines;
        co_return co_await running;
    }
    auto promise = std::make_shared<QPromise<std::shared_ptr<const _ItemMovementReportService::_Ledger>>>();
    promise->start();
    const quint64 serial = ++memo.serials;
    memo.pending = LedgerMemo::Pending{productId, organizationId, memo.writes, serial, promise->future()};
    std::shared_ptr<const _ItemMovementReportService::_Ledger> lines;
    try {
        lines = co_await _readLedger(productId, organizationId);
        promise->addResult(lines);
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
    LedgerMemo &after = ledgerMemo();
    if (after.pending && after.pending->serial == serial)
        after.pending.reset();
    QFuture<std::shared_ptr<const _ItemMovementReportService::_Ledger>> done = promise->future();
    co_return co_await done;
}

QCoro::Task<std::shared_ptr<const _ItemMovementReportService::_Ledger>> _ItemMovementReportService::_readLedger(QString productId,
                                                                                              QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    LedgerMemo &memo = ledgerMemo();
    const quint64 writesBefore = memo.writes;
    const QStringList statements{ItemMovementReportQueries::buildLedgerMovements(), ItemMovementReportQueries::buildLedgerSaleLines(),
                                 ItemMovementReportQueries::buildLedgerPurchaseLines()};
    const QVariantList params{productId, organizationId};
    // Three reads side by side: the movements and the sale lines on the two general readers, the
    // invoice lines on the lookup reader (one product's lines, which the person at the counter
    // waits for), where the product's detail is read just before.
    auto movementsLoad = ReportTasks::settle(db.getGrid(statements.at(0), params));
    auto salesLoad = ReportTasks::settle(db.getGrid(statements.at(1), params));
    auto purchasesLoad = ReportTasks::settle(db.getGrid(statements.at(2), params, syncdb::ReadLane::lookup));
    // The tables the ledger reads are learnt once, beside the first read rather than before it.
    if (memo.tables.isEmpty()) {
        QSet<QString> read;
        try {
            for (const QString &sql : statements) {
                const QSet<QString> tables = co_await db.tablesRead(sql);
                read.unite(tables);
            }
        } catch (const std::exception &) {
            read.clear(); // unknown: every write drops the ledger kept
        }
        if (ledgerMemo().db == &db)
            ledgerMemo().tables = read;
    }
    ReportTasks::Settled<syncdb::RowGrid> movements = co_await std::move(movementsLoad);
    ReportTasks::Settled<syncdb::RowGrid> sales = co_await std::move(salesLoad);
    ReportTasks::Settled<syncdb::RowGrid> purchases = co_await std::move(purchasesLoad);
    ReportTasks::FirstError failure;
    syncdb::RowGrid movementRows = failure.take(movements);
    syncdb::RowGrid saleRows = failure.take(sales);
    syncdb::RowGrid purchaseRows = failure.take(purchases);
    failure.raise();
    // Matched on a worker thread; the cells are freed on another once the lines are made.
    auto match = [m = std::move(movementRows), sl = std::move(saleRows), pl = std::move(purchaseRows)]() mutable {
        auto out = std::make_shared<const _Ledger>(_ledgerLines(m, sl, pl));
        ReportTasks::freeOffThread(std::exchange(m, {}));
        ReportTasks::freeOffThread(std::exchange(sl, {}));
        ReportTasks::freeOffThread(std::exchange(pl, {}));
        return out;
    };
    std::shared_ptr<const _ItemMovementReportService::_Ledger> lines = co_await ReportTasks::offThread(std::move(match));
    LedgerMemo &after = ledgerMemo();
    if (after.db == &db && after.writes == writesBefore) {
        after.productId = productId;
        after.organizationId = organizationId;
        after.lines = lines;
    }
    co_return lines;
}

QCoro::Task<QList<ItemMovementTransactionDetailModel>> _ItemMovementReportService::getItemMovementTransactionsPage(
    QString productId, QString organizationId, QString kind, int limit, int offset)
{
    const std::shared_ptr<const _ItemMovementReportService::_Ledger> lines = co_await _ledger(productId, organizationId);
    QList<ItemMovementTransactionDetailModel> page;
    qsizetype skipped = 0;
    for (const _LedgerLine &line : *lines) {
        if (!kind.isEmpty() && line.row.transactionKind != kind)
            continue;
        if (skipped++ < offset)
            continue;
        if (limit >= 0 && page.size() >= limit)
            break;
        ItemMovementTransactionDetailModel row = line.row;
        row.transactionDate = ModelUtils::parseDate(QVariant(line.date));
        page.append(std::move(row));
    }
    // A sale's or a return's document is its order: quoted by the pharmacy's running number.
    const auto idOf = [](const ItemMovementTransactionDetailModel &row) {
        const bool order = row.transactionKind == ItemMovementKinds::sales || row.transactionKind == ItemMovementKinds::salesReturn;
        return order ? row.invoiceNumber : QString();
    };
    const auto put = [](ItemMovementTransactionDetailModel &row, const QString &number) { row.invoiceNo = number; };
    co_return co_await RecordNumbers::numbered(RecordNumbers::Kind::Invoice, organizationId, std::move(page), idOf, put);
}

QCoro::Task<std::optional<CurrentItemReportModel>> _ItemMovementReportService::getItemMovementProductDetail(QString productId,
                                                                                                           QString organizationId)
{
    // In text order: the stock (product, pharmacy), the ingredients (product), the latest record
    // (product, pharmacy) and the product itself.
    const QVariantList params{productId, organizationId, productId, productId, organizationId, productId};
    // One product by id and its stock: a lookup the person at the counter waits for.
    const syncdb::Rows rows =
        co_await PowerSyncManager::db().getAll(ItemMovementReportQueries::buildProductDetail(), params, syncdb::ReadLane::lookup);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return CurrentItemReportModel::fromMap(rows.first());
}

// ---- distribution ------------------------------------------------------------------------------

const QString &TransactionDistributionReportQueries::getDistribution()
{
    static const QString sql =
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN src = 'o' AND COALESCE(type, 'purchase') <> 'return' THEN 1 ELSE 0 END), 0) "
                       "AS sales, COALESCE(SUM(CASE WHEN src = 'o' AND type = 'return' THEN 1 ELSE 0 END), 0) AS sales_return, "
                       "COALESCE(SUM(CASE WHEN src = 'r' AND COALESCE(type, '') <> 'return' THEN 1 ELSE 0 END), 0) AS purchase, "
                       "COALESCE(SUM(CASE WHEN src = 'r' AND type = 'return' THEN 1 ELSE 0 END), 0) AS purchase_return "
                       "FROM (SELECT 'o' AS src, o.type AS type FROM orders o WHERE o.deleted_at IS NULL AND o.organization_id = ?") +
        ReportRowGuards::realOrders(QStringLiteral("o")) +
        QStringLiteral("UNION ALL SELECT 'r' AS src, r.type AS type FROM order_requests r WHERE r.deleted_at IS NULL "
                       "AND r.organization_id = ? AND LOWER(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected') "
                       "AND NOT EXISTS (SELECT 1 FROM order_requests pr WHERE pr.id = r.parent_id "
                       "AND LOWER(COALESCE(pr.status, '')) = 'cancelled'))");
    return sql;
}

QCoro::Task<QMap<QString, double>> _TransactionDistributionReportService::getTransactionTypeDistribution()
{
    const QStringList keys{QStringLiteral("purchase"), QStringLiteral("purchase_return"), QStringLiteral("sales"),
                           QStringLiteral("sales_return")};
    QMap<QString, double> counts;
    for (const QString &key : keys)
        counts.insert(key, 0);
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return counts;
    const QVariantList params{*organizationId, *organizationId};
    const syncdb::Rows rows = co_await ReportTasks::getAll(TransactionDistributionReportQueries::getDistribution(), params);
    if (!rows.isEmpty())
        for (const QString &key : keys)
            counts.insert(key, RowValues::toDouble(rows.first().value(key)));
    co_return counts;
}
