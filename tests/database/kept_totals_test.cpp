// The totals the database keeps by triggers against the full scan of the rows they sum: the
// movement totals of each product record (product_movement_totals), its sales per year, month and
// day (product_sale_totals, kept from orders and their lines), the sales and returns per hour
// (order_hour_totals, kept from the orders), each customer's balance
// (customer_balances), the movements that may stand as capital stock or a count's difference
// (product_capital_totals), the day figures of the money ledger and of the customer ledger
// (ledger_day_totals, customer_transaction_day_totals) and each recording employee key's balance in
// the customer and supplier ledgers (employee_customer_balances, employee_supplier_balances) and each
// record's stock per storage (product_storage_stock) and how many of its movements carry each
// expiry date (product_expiry_dates); each after a random mix of local writes,
// updates, deletes and downloads, after a writer killed in the middle of its transactions, and
// after an opening that finds the rule that keeps them changed.
#include "core/database/kept_balance.h"
#include "support/await_task.h"
#include "support/killed_child.h"

#include <syncdb/bucket_drops.h>
#include <syncdb/database.h>
#include <syncdb/schema.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");
using json = nlohmann::ordered_json;

// Figures per key (the key columns joined); a row of zeros is no row.
using Totals = std::map<QString, std::vector<double>>;

QString text(const QVariant &v) { return v.isNull() ? QStringLiteral("<none>") : v.toString(); }

void add(Totals &totals, const QString &key, const std::vector<double> &figures)
{
    std::vector<double> &sum = totals[key];
    sum.resize(figures.size());
    for (size_t i = 0; i < figures.size(); ++i)
        sum[i] += figures[i];
}

Totals withoutZeros(Totals totals)
{
    for (auto it = totals.begin(); it != totals.end();)
        it = std::all_of(it->second.begin(), it->second.end(), [](double v) { return std::abs(v) < 1e-6; }) ? totals.erase(it) : ++it;
    return totals;
}

// A table the random writes fill: how to make a row of it (its values after the id, in the order
// of `columns`) and the updates of the columns the totals read (each binding the id; the last one
// changes a column they do not read).
struct Source {
    QString table;
    QStringList columns;
    std::function<QVariantList(syncdb::Database &, QRandomGenerator &)> row;
    QStringList updates;
};

struct KeptCase {
    const char *table;
    QStringList keys, figures;
    std::function<Totals(syncdb::Database &)> scanned;
    std::vector<Source> sources;
    // The kept rows as figures, where they are not the columns themselves.
    std::function<Totals(syncdb::Database &)> kept = {};
    // How many kept rows the random writes leave at least: at their end, and at one of the checks
    // on the way.
    size_t atEnd = 11, onTheWay = 11;
    // The trigger of an insert into its first source, where it is not "<table>_insert".
    const char *insertTrigger = nullptr;
};

QStringList idsOf(syncdb::Database &db, const QString &table)
{
    QStringList ids;
    for (const syncdb::Row &r : awaitTask(db.getAll(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table))))
        ids << r.value("id").toString();
    return ids;
}

// The kept rows: the key columns, then the figures.
Totals keptOf(syncdb::Database &db, const char *table, const QStringList &keys, const QStringList &figures)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))))) {
        QStringList key;
        for (const QString &column : keys)
            key << text(r.value(column));
        std::vector<double> values;
        for (const QString &column : figures)
            values.push_back(r.value(column).toDouble());
        add(out, key.join(QLatin1Char('|')), values);
    }
    return out;
}

void expectKeptEqualsScan(syncdb::Database &db, const KeptCase &c, const char *when)
{
    const Totals want = withoutZeros(c.scanned(db));
    const Totals have = withoutZeros(c.kept ? c.kept(db) : keptOf(db, c.table, c.keys, c.figures));
    ASSERT_EQ(have.size(), want.size()) << when;
    for (const auto &[key, w] : want) {
        const auto found = have.find(key);
        ASSERT_NE(found, have.end()) << when << ": " << key.toStdString();
        ASSERT_EQ(found->second.size(), w.size());
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(found->second[i], w[i], 1e-6) << when << ": " << key.toStdString() << " figure " << i;
    }
}

// The movement totals as the movement reports sum them from the movements themselves.
Totals scannedMovements(syncdb::Database &db)
{
    Totals out;
    const syncdb::Rows rows = awaitTask(db.getAll(
        "SELECT organization_id, organization_product_id, "
        "TOTAL(CASE WHEN type = 'in' THEN CAST(COALESCE(quantity, '0') AS REAL) ELSE 0 END) AS incoming, "
        "TOTAL(CASE WHEN type = 'out' THEN CAST(COALESCE(quantity, '0') AS REAL) ELSE 0 END) AS outgoing, "
        "TOTAL(CASE type WHEN 'in' THEN CAST(COALESCE(quantity, '0') AS REAL) WHEN 'out' THEN -CAST(COALESCE(quantity, '0') AS REAL) "
        "ELSE 0 END) AS balance, COUNT(*) AS movements, "
        "TOTAL(CASE WHEN CAST(COALESCE(cost_price, 0) AS REAL) <> 0 THEN CAST(COALESCE(cost_price, 0) AS REAL) * (CASE type "
        "WHEN 'in' THEN CAST(COALESCE(quantity, '0') AS REAL) WHEN 'out' THEN -CAST(COALESCE(quantity, '0') AS REAL) END) END) AS own_value, "
        "TOTAL(CASE WHEN CAST(COALESCE(cost_price, 0) AS REAL) = 0 THEN (CASE type WHEN 'in' THEN CAST(COALESCE(quantity, '0') AS REAL) "
        "WHEN 'out' THEN -CAST(COALESCE(quantity, '0') AS REAL) END) END) AS unpriced, "
        "TOTAL(CAST(COALESCE(cost_price, 0) AS REAL) = 0) AS unpriced_movements FROM organization_product_transactions "
        "WHERE deleted_at IS NULL AND organization_id IS NOT NULL GROUP BY organization_id, organization_product_id"));
    for (const syncdb::Row &r : rows)
        add(out, text(r.value("organization_id")) + QLatin1Char('|') + text(r.value("organization_product_id")),
            {r.value("incoming").toDouble(), r.value("outgoing").toDouble(), r.value("balance").toDouble(),
             r.value("movements").toDouble(), r.value("own_value").toDouble(), r.value("unpriced").toDouble(),
             r.value("unpriced_movements").toDouble()});
    return out;
}

// The day a time text counts in, as the reports' text ranges count it: [day T00:00:00.000, next
// day); none for a text that names no day.
QString dayOfText(const QVariant &at)
{
    if (at.isNull())
        return {};
    const QString t = at.toString();
    const QDate day = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return {};
    return (t.mid(10) >= QLatin1String("T00:00:00.000") ? day : day.addDays(-1)).toString(QStringLiteral("yyyy-MM-dd"));
}

// The sales totals summed in this test from each real order's lines per product record, with the
// per-item profitability's rule for each figure, then rolled up to the day, month and year.
Totals scannedSales(syncdb::Database &db)
{
    const syncdb::Rows groups = awaitTask(db.getAll(
        "SELECT o.organization_id AS org, o.created_at AS at, COALESCE(oi.organization_product_id, '') AS op, "
        "LOWER(COALESCE(o.type, '')) AS type, COALESCE(CAST(o.discount AS REAL), 0) AS discount, "
        "(SELECT TOTAL(COALESCE(CAST(x.total AS REAL), 0)) FROM order_items x WHERE x.order_id = o.id AND x.deleted_at IS NULL) AS base, "
        "COUNT(*) AS n, TOTAL(COALESCE(CAST(oi.total AS REAL), 0)) AS revenue, TOTAL(COALESCE(CAST(oi.total_quantity AS REAL), 0)) AS qty, "
        "TOTAL(CASE WHEN oi.unit_cost IS NOT NULL THEN CAST(oi.unit_cost AS REAL) * COALESCE(CAST(oi.total_quantity AS REAL), 0) END) AS cost, "
        "TOTAL(CASE WHEN oi.unit_cost IS NOT NULL THEN COALESCE(CAST(oi.total_quantity AS REAL), 0) END) AS priced, "
        "TOTAL(CASE WHEN oi.unit_cost IS NULL THEN COALESCE(CAST(oi.total AS REAL), 0) END) AS unpriced "
        "FROM orders o JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
        "WHERE o.deleted_at IS NULL AND o.organization_id IS NOT NULL AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
        "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id) GROUP BY o.id, op"));
    Totals out;
    for (const syncdb::Row &g : groups) {
        const QString type = g.value("type").toString();
        const bool sold = type == QLatin1String("purchase") || type == QLatin1String("return");
        const double sign = type == QLatin1String("return") ? -1 : 1;
        const double qty = g.value("qty").toDouble(), revenue = g.value("revenue").toDouble(), cost = g.value("cost").toDouble();
        const double base = g.value("base").toDouble(), unpriced = g.value("unpriced").toDouble();
        const bool notCosted = qty > 0 ? g.value("priced").toDouble() / qty < 1 : unpriced != 0;
        const std::vector<double> figures{sold ? sign * qty : 0,
                                          type == QLatin1String("purchase") ? qty : 0,
                                          type == QLatin1String("return") ? qty : 0,
                                          sold ? sign * revenue : 0,
                                          type == QLatin1String("return") ? revenue : 0,
                                          sold && base > 0 ? sign * g.value("discount").toDouble() * revenue / base : 0,
                                          type == QLatin1String("purchase") ? 1.0 : 0.0,
                                          sign * cost,
                                          sign * (revenue - unpriced - cost),
                                          notCosted ? g.value("n").toDouble() : 0,
                                          sold ? 1.0 : 0.0};
        const QString org = text(g.value("org")), op = text(g.value("op")), day = dayOfText(g.value("at"));
        add(out, org + QStringLiteral("|0|") + day.left(4) + QLatin1Char('|') + op, figures);
        if (day.isEmpty()) {
            if (!g.value("at").isNull())
                add(out, org + QStringLiteral("|3|") + g.value("at").toString() + QLatin1Char('|') + op, figures);
            continue;
        }
        add(out, org + QStringLiteral("|1|") + day.left(7) + QLatin1Char('|') + op, figures);
        add(out, org + QStringLiteral("|2|") + day + QLatin1Char('|') + op, figures);
    }
    return out;
}

QVariant sometimes(QRandomGenerator &rng, int oneIn, const QVariant &value, const QVariant &otherwise = {})
{
    return rng.bounded(oneIn) == 0 ? value : otherwise;
}

// A movement as the app and the server write them: a few pharmacies and records, the three types
// and an odd one, quantities as text (one in ten blank or not a number), now and then without a
// record or already deleted.
QVariantList randomMovement(syncdb::Database &, QRandomGenerator &rng)
{
    static const QStringList types{"in", "out", "out", "in", "adjust"};
    QVariant quantity = QString::number(rng.bounded(1, 500) / 4.0);
    if (rng.bounded(10) == 0)
        quantity = rng.bounded(2) ? QVariant() : QVariant(QStringLiteral("x"));
    return {QStringLiteral("org%1").arg(rng.bounded(2)), sometimes(rng, 20, QVariant(), QStringLiteral("rec%1").arg(rng.bounded(12))),
            types.at(rng.bounded(types.size())), quantity, sometimes(rng, 15, QStringLiteral("2026-01-01T00:00:00.000")),
            QStringLiteral("2026-01-01T10:00:00.000")};
}

// A movement's own cost: none, nought, blank, not a number or a price.
QVariant randomCost(QRandomGenerator &rng)
{
    static const QStringList costs{"2.5", "0", "", "x", "7"};
    return sometimes(rng, 4, QVariant(), costs.at(rng.bounded(costs.size())));
}

// A movement with a cost of its own now and then.
QVariantList randomPricedMovement(syncdb::Database &db, QRandomGenerator &rng)
{
    QVariantList row = randomMovement(db, rng);
    row << randomCost(rng);
    return row;
}

const KeptCase &movementCase()
{
    static const KeptCase c{
        "product_movement_totals",
        {"organization_id", "organization_product_id"},
        {"incoming", "outgoing", "balance", "movements", "own_cost_value", "unpriced_balance", "unpriced_movements"},
        &scannedMovements,
        {{QStringLiteral("organization_product_transactions"),
          {"organization_id", "organization_product_id", "type", "quantity", "deleted_at", "created_at", "cost_price"},
          &randomPricedMovement,
          {"UPDATE organization_product_transactions SET quantity = CAST(CAST(COALESCE(quantity, '1') AS REAL) + 1.5 AS TEXT) WHERE id = ?",
           "UPDATE organization_product_transactions SET type = CASE type WHEN 'in' THEN 'out' ELSE 'in' END WHERE id = ?",
           "UPDATE organization_product_transactions SET cost_price = CASE WHEN cost_price IS NULL THEN '3' END WHERE id = ?",
           "UPDATE organization_product_transactions SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END "
           "WHERE id = ?",
           "UPDATE organization_product_transactions SET organization_product_id = 'rec99', organization_id = 'org1' WHERE id = ?",
           "UPDATE organization_product_transactions SET description = 'seen' WHERE id = ?"}}}};
    return c;
}

// The movements that may stand as capital stock or as a count's difference, per pharmacy, record
// and stocktaking, as the income statement reads them from the movements themselves: those of a
// stocktaking, of a branch of the chain, or of no transfer with a bracketed note.
Totals scannedCapitalMovements(syncdb::Database &db)
{
    Totals out;
    const QString quantity = QStringLiteral("(CASE type WHEN 'in' THEN CAST(quantity AS REAL) WHEN 'out' THEN -CAST(quantity AS REAL) ELSE 0 END)");
    const QString own = QStringLiteral("CAST(COALESCE(cost_price, 0) AS REAL)");
    const syncdb::Rows rows = awaitTask(db.getAll(
        QStringLiteral("SELECT organization_id, organization_product_id, stocktaking_id, TOTAL(CASE WHEN %2 <> 0 THEN %1 * %2 END) AS own_value, "
                       "TOTAL(CASE WHEN %2 = 0 THEN %1 END) AS unpriced, TOTAL(%1) AS qty FROM organization_product_transactions "
                       "WHERE deleted_at IS NULL AND organization_id IS NOT NULL AND (stocktaking_id IS NOT NULL OR "
                       "(stocktaking_id IS NULL AND chain_transfer_id IS NOT NULL) OR (stocktaking_id IS NULL AND transfer_id IS NULL "
                       "AND chain_transfer_id IS NULL AND SUBSTR(description, 1, 1) = '[' AND INSTR(description, ']') > 0)) "
                       "GROUP BY organization_id, organization_product_id, stocktaking_id")
            .arg(quantity, own)));
    for (const syncdb::Row &r : rows)
        add(out, QStringList{text(r.value("organization_id")), text(r.value("organization_product_id")), text(r.value("stocktaking_id"))}
                     .join(QLatin1Char('|')),
            {r.value("own_value").toDouble(), r.value("unpriced").toDouble(), r.value("qty").toDouble()});
    return out;
}

// A movement of a stocktaking or none, of a branch of the chain or a transfer now and then, with a
// bracketed note, another note or none, and a cost of its own, none, nought, blank or not a number.
QVariantList randomCapitalMovement(syncdb::Database &db, QRandomGenerator &rng)
{
    static const QStringList notes{"[رأس مال] بضاعة", "[opening", "Sale", "[x]", ""};
    QVariantList row = randomMovement(db, rng);
    row << sometimes(rng, 3, QStringLiteral("st%1").arg(rng.bounded(3))) << sometimes(rng, 6, QStringLiteral("tr1"))
        << sometimes(rng, 6, QStringLiteral("ct1")) << sometimes(rng, 5, QVariant(), notes.at(rng.bounded(notes.size())))
        << randomCost(rng);
    return row;
}

const KeptCase &capitalCase()
{
    static const KeptCase c{
        "product_capital_totals",
        {"organization_id", "organization_product_id", "stocktaking_id"},
        {"own_cost_value", "unpriced_quantity", "quantity"},
        &scannedCapitalMovements,
        {{QStringLiteral("organization_product_transactions"),
          {"organization_id", "organization_product_id", "type", "quantity", "deleted_at", "created_at", "stocktaking_id", "transfer_id",
           "chain_transfer_id", "description", "cost_price"},
          &randomCapitalMovement,
          {"UPDATE organization_product_transactions SET quantity = CAST(CAST(COALESCE(quantity, '1') AS REAL) + 1.5 AS TEXT) WHERE id = ?",
           "UPDATE organization_product_transactions SET type = CASE type WHEN 'in' THEN 'out' ELSE 'in' END WHERE id = ?",
           "UPDATE organization_product_transactions SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END "
           "WHERE id = ?",
           "UPDATE organization_product_transactions SET stocktaking_id = CASE WHEN stocktaking_id IS NULL THEN 'st1' END WHERE id = ?",
           "UPDATE organization_product_transactions SET description = CASE WHEN description LIKE '[%' THEN 'Sale' ELSE '[a] b' END "
           "WHERE id = ?",
           "UPDATE organization_product_transactions SET cost_price = CASE WHEN cost_price IS NULL THEN '3' END WHERE id = ?",
           "UPDATE organization_product_transactions SET chain_transfer_id = CASE WHEN chain_transfer_id IS NULL THEN 'ct2' END, "
           "transfer_id = CASE WHEN transfer_id IS NULL THEN 'tr2' END WHERE id = ?",
           "UPDATE organization_product_transactions SET organization_product_id = 'rec99', organization_id = 'org1' WHERE id = ?",
           "UPDATE organization_product_transactions SET expire_date = '2027-01-01' WHERE id = ?"}}},
        {},
        6,
        6};
    return c;
}

// One figure of the live movements per pharmacy, record and one more column, from the movements
// themselves that `where` keeps.
Totals scannedPerRecordAnd(syncdb::Database &db, const QString &column, const QString &figure, const QString &where)
{
    Totals out;
    const syncdb::Rows rows = awaitTask(db.getAll(
        QStringLiteral("SELECT organization_id, organization_product_id, %1 AS keyed, %2 AS figure FROM organization_product_transactions "
                       "WHERE deleted_at IS NULL AND organization_id IS NOT NULL AND (%3) GROUP BY organization_id, organization_product_id, %1")
            .arg(column, figure, where)));
    for (const syncdb::Row &r : rows)
        add(out, QStringList{text(r.value("organization_id")), text(r.value("organization_product_id")), text(r.value("keyed"))}.join(QLatin1Char('|')),
            {r.value("figure").toDouble()});
    return out;
}

// Each record's stock per storage as the stocktaking's uncounted products sum it from the movements
// themselves, the movements without a storage apart.
Totals scannedStorageStock(syncdb::Database &db)
{
    return scannedPerRecordAnd(db, QStringLiteral("storage_id"),
                               QStringLiteral("TOTAL(CASE WHEN type = 'in' THEN CAST(quantity AS REAL) WHEN type = 'out' THEN "
                                              "-CAST(quantity AS REAL) ELSE 0 END)"),
                               QStringLiteral("1"));
}

// A movement as above in one of a few storages, now and then without one.
QVariantList randomStoredMovement(syncdb::Database &db, QRandomGenerator &rng)
{
    return randomMovement(db, rng) << sometimes(rng, 6, QVariant(), QStringLiteral("st%1").arg(rng.bounded(3)));
}

// A table kept from the movements per pharmacy, record and one more column, which its movements are
// written with.
KeptCase perRecordAndCase(const char *table, const char *column, const char *figure, Totals (*scanned)(syncdb::Database &),
                          QVariantList (*row)(syncdb::Database &, QRandomGenerator &), const QStringList &updates)
{
    return KeptCase{table,
                    {"organization_id", "organization_product_id", column},
                    {figure},
                    scanned,
                    {{QStringLiteral("organization_product_transactions"),
                      {"organization_id", "organization_product_id", "type", "quantity", "deleted_at", "created_at", column},
                      row,
                      updates}}};
}

const KeptCase &storageStockCase()
{
    static const KeptCase c = perRecordAndCase(
        "product_storage_stock", "storage_id", "balance", &scannedStorageStock, &randomStoredMovement,
        {"UPDATE organization_product_transactions SET quantity = CAST(CAST(COALESCE(quantity, '1') AS REAL) + 1.5 AS TEXT) WHERE id = ?",
         "UPDATE organization_product_transactions SET type = CASE type WHEN 'in' THEN 'out' ELSE 'in' END WHERE id = ?",
         "UPDATE organization_product_transactions SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END "
         "WHERE id = ?",
         "UPDATE organization_product_transactions SET storage_id = CASE WHEN storage_id IS NULL THEN 'st1' END WHERE id = ?",
         "UPDATE organization_product_transactions SET organization_product_id = 'rec99', organization_id = 'org1' WHERE id = ?",
         "UPDATE organization_product_transactions SET description = 'seen' WHERE id = ?"});
    return c;
}

// How many live movements of each record per pharmacy carry each expiry date, counted from the
// movements themselves; blank and absent dates in none.
Totals scannedExpiryDates(syncdb::Database &db)
{
    return scannedPerRecordAnd(db, QStringLiteral("expire_date"), QStringLiteral("COUNT(*)"),
                               QStringLiteral("expire_date IS NOT NULL AND expire_date <> ''"));
}

// A movement as above with one of a few expiry dates (with a time, short, not a date), now and then
// blank or without one.
const QVariantList kExpiries{QVariant(), QStringLiteral(""), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"),
                             QStringLiteral("2027-12-31T00:00:00"), QStringLiteral("2026-03"), QStringLiteral("soon"), QStringLiteral("2025-01-15")};

QVariantList randomDatedMovement(syncdb::Database &db, QRandomGenerator &rng)
{
    return randomMovement(db, rng) << kExpiries.at(rng.bounded(int(kExpiries.size())));
}

const KeptCase &expiryDatesCase()
{
    static const KeptCase c = perRecordAndCase(
        "product_expiry_dates", "expire_date", "movements", &scannedExpiryDates, &randomDatedMovement,
        {"UPDATE organization_product_transactions SET expire_date = CASE WHEN expire_date IS NULL THEN '2026-03-01' "
         "WHEN expire_date = '' THEN NULL WHEN expire_date = '2026-03-01' THEN '2028-01-01' ELSE '' END WHERE id = ?",
         "UPDATE organization_product_transactions SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END "
         "WHERE id = ?",
         "UPDATE organization_product_transactions SET organization_product_id = 'rec99', organization_id = 'org1' WHERE id = ?",
         "UPDATE organization_product_transactions SET organization_id = CASE WHEN organization_id IS NULL THEN 'org0' END WHERE id = ?",
         "UPDATE organization_product_transactions SET quantity = '3', type = 'out' WHERE id = ?"});
    return c;
}

// Times around the edges of days, months and years, in both forms the files hold, texts that name
// no day, and none.
const QStringList kTimes{"2026-01-01T10:00:00.000", "2026-01-31T23:59:59.999", "2026-02-01T00:00:00.000",
                         "2025-12-31T08:00:00.000", "2026-02-01 05:00",        "2026-03-15T12:00:00.000",
                         "2026-13-40T00:00:00.000", ""};

QVariant anyOrder(syncdb::Database &db, QRandomGenerator &rng)
{
    const QStringList ids = idsOf(db, QStringLiteral("orders"));
    return ids.isEmpty() || rng.bounded(8) == 0 ? QVariant(QStringLiteral("gone")) : QVariant(ids.at(rng.bounded(ids.size())));
}

// An order: sales, returns and another type, of two pharmacies, one in six with a discount, now
// and then cancelled, deleted, without a time, or naming another order as its parent.
QVariantList randomOrder(syncdb::Database &db, QRandomGenerator &rng)
{
    static const QStringList types{"purchase", "purchase", "Return", "return", "transfer"};
    return {QStringLiteral("org%1").arg(rng.bounded(2)), types.at(rng.bounded(types.size())),
            sometimes(rng, 8, QStringLiteral("cancelled"), QStringLiteral("completed")), sometimes(rng, 8, anyOrder(db, rng)),
            sometimes(rng, 6, rng.bounded(1, 40) / 4.0, 0), sometimes(rng, 15, QVariant(), kTimes.at(rng.bounded(kTimes.size()))),
            sometimes(rng, 15, QStringLiteral("2026-04-01T00:00:00.000"))};
}

// A line of an order (one in eight of none on file yet), a few records, one in five without a cost.
QVariantList randomLine(syncdb::Database &db, QRandomGenerator &rng)
{
    return {anyOrder(db, rng), sometimes(rng, 20, QVariant(), QStringLiteral("rec%1").arg(rng.bounded(6))), rng.bounded(1, 20) / 2.0,
            rng.bounded(1, 400) / 4.0, sometimes(rng, 5, QVariant(), rng.bounded(1, 40) / 4.0),
            sometimes(rng, 15, QStringLiteral("2026-04-01T00:00:00.000"))};
}

const KeptCase &saleCase()
{
    static const KeptCase c{
        "product_sale_totals",
        {"organization_id", "level", "bucket", "organization_product_id"},
        {"net_qty", "sold_qty", "returned_qty", "net_revenue", "returned_value", "allocated_discount", "invoice_count", "net_cost",
         "gross_profit", "lines_without_cost", "sold_groups"},
        &scannedSales,
        {{QStringLiteral("orders"),
          {"organization_id", "type", "status", "parent_id", "discount", "created_at", "deleted_at"},
          &randomOrder,
          {"UPDATE orders SET discount = COALESCE(discount, 0) + 1.25 WHERE id = ?",
           "UPDATE orders SET type = CASE type WHEN 'purchase' THEN 'return' ELSE 'purchase' END WHERE id = ?",
           "UPDATE orders SET status = CASE status WHEN 'cancelled' THEN 'completed' ELSE 'cancelled' END WHERE id = ?",
           "UPDATE orders SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END WHERE id = ?",
           "UPDATE orders SET parent_id = CASE WHEN parent_id IS NULL THEN (SELECT MIN(id) FROM orders) END WHERE id = ?",
           "UPDATE orders SET created_at = '2026-02-28T23:00:00.000', organization_id = 'org1' WHERE id = ?",
           "UPDATE orders SET notes = 'seen' WHERE id = ?"}},
         {QStringLiteral("order_items"),
          {"order_id", "organization_product_id", "total_quantity", "total", "unit_cost", "deleted_at"},
          &randomLine,
          {"UPDATE order_items SET total_quantity = COALESCE(total_quantity, 0) + 1.5 WHERE id = ?",
           "UPDATE order_items SET total = COALESCE(total, 0) + 2.25 WHERE id = ?",
           "UPDATE order_items SET unit_cost = CASE WHEN unit_cost IS NULL THEN 3 END WHERE id = ?",
           "UPDATE order_items SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END WHERE id = ?",
           "UPDATE order_items SET order_id = (SELECT MAX(id) FROM orders) WHERE id = ?",
           "UPDATE order_items SET organization_product_id = 'rec9' WHERE id = ?",
           "UPDATE order_items SET bonus = 'seen' WHERE id = ?"}}}};
    return c;
}

// Each record's last day of real sales per pharmacy, from the day figures summed from the orders
// above: the latest day whose invoices count is above nought (as its day number); -1 for a record
// of the movement totals never sold.
Totals scannedLastSaleDays(syncdb::Database &db)
{
    Totals out;
    for (const auto &[key, figures] : scannedSales(db)) {
        const QStringList parts = key.split(QLatin1Char('|'));
        if (parts.at(1) != QLatin1String("2") || figures.at(6) < 0.5)
            continue;
        const double day = double(QDate::fromString(parts.at(2), QStringLiteral("yyyy-MM-dd")).toJulianDay());
        std::vector<double> &latest = out[parts.at(0) + QLatin1Char('|') + parts.at(3)];
        latest = {std::max(latest.empty() ? 0.0 : latest.front(), day)};
    }
    for (const syncdb::Row &r : awaitTask(db.getAll("SELECT organization_id, organization_product_id FROM product_movement_totals")))
        out.try_emplace(text(r.value("organization_id")) + QLatin1Char('|') + text(r.value("organization_product_id")),
                        std::vector<double>{-1});
    return out;
}

Totals keptLastSaleDays(syncdb::Database &db)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll("SELECT * FROM product_last_sale_days"))) {
        const QVariant day = r.value("day");
        add(out, text(r.value("organization_id")) + QLatin1Char('|') + text(r.value("organization_product_id")),
            {day.isNull() ? -1.0 : double(QDate::fromString(day.toString(), QStringLiteral("yyyy-MM-dd")).toJulianDay())});
    }
    return out;
}

const KeptCase &lastSaleCase()
{
    static const std::vector<Source> sources = [] {
        std::vector<Source> all = saleCase().sources;
        all.push_back(movementCase().sources.front());
        return all;
    }();
    // A row per pharmacy and record: the writes leave a few.
    static const KeptCase c{"product_last_sale_days", {}, {}, &scannedLastSaleDays, sources, &keptLastSaleDays, 1, 2};
    return c;
}

// The hour report's orders (live, not cancelled, a sale or a return, whose parent is not on file)
// counted and summed per pharmacy, type, day text and hour, scanned from the orders: a time without
// a zone under its first thirteen characters, one with a zone under the UTC minute it names where its
// year is one every zone's offset is whole minutes in, else under its whole text.
Totals scannedHours(syncdb::Database &db)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll(
             "SELECT organization_id, type, created_at, strftime('%Y-%m-%dT%H:%M:00.000Z', created_at) AS minute, "
             "COALESCE(CAST(total AS REAL), 0) AS amount FROM orders o WHERE deleted_at IS NULL AND organization_id IS NOT NULL "
             "AND type IN ('purchase', 'return') AND LOWER(COALESCE(status, '')) != 'cancelled' "
             "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id)"))) {
        const QVariant at = r.value("created_at");
        const QString t = at.toString();
        const bool zoned = !at.isNull() && t.mid(19).contains(QRegularExpression(QStringLiteral("[Zz+-]")));
        const int year = t.left(4).toInt();
        const bool minuteKept = zoned && year >= 1973 && year <= 2036 && t.mid(11, 2) < QLatin1String("24") &&
                                QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).isValid() && !r.value("minute").isNull();
        const QVariant hour = at.isNull() || zoned ? QVariant() : QVariant(t.left(13));
        const QVariant utc = !zoned ? QVariant() : minuteKept ? r.value("minute") : at;
        add(out, QStringList{text(r.value("organization_id")), text(r.value("type")), at.isNull() ? text(at) : t.left(10), text(hour), text(utc)}
                     .join(QLatin1Char('|')),
            {1, r.value("amount").toDouble()});
    }
    return out;
}

// Times with and without a zone, around the edges of hours and the years kept by the minute, and
// texts that name no time.
const QStringList kHourTimes{"2026-03-29T00:59:59.999Z", "2026-03-29T01:00:00.000Z", "2026-03-29T03:30:00+05:45", "2026-03-29T03:30:00.000",
                             "2026-03-29 05:00",         "2026-02-30T10:00:00Z",     "1972-12-31T23:30:00Z",      "2036-12-31T22:00:00-05:00",
                             "2040-01-01T00:00:00Z",     "2026-03-05T10:15:00+0200", "2026-03-29T03:30:00 GMT+3", ""};

// An order as above, with a total and one of those times.
QVariantList randomHourOrder(syncdb::Database &db, QRandomGenerator &rng)
{
    QVariantList row = randomOrder(db, rng);
    row[4] = sometimes(rng, 10, QVariant(), QString::number(rng.bounded(1, 400) / 4.0));
    row[5] = sometimes(rng, 15, QVariant(), kHourTimes.at(rng.bounded(kHourTimes.size())));
    return row;
}

const KeptCase &hourCase()
{
    static const KeptCase c{
        "order_hour_totals",
        {"organization_id", "type", "day", "hour", "utc"},
        {"orders", "amount"},
        &scannedHours,
        {{QStringLiteral("orders"),
          {"organization_id", "type", "status", "parent_id", "total", "created_at", "deleted_at"},
          &randomHourOrder,
          {"UPDATE orders SET total = COALESCE(total, 0) + 1.25 WHERE id = ?",
           "UPDATE orders SET type = CASE type WHEN 'purchase' THEN 'return' ELSE 'purchase' END WHERE id = ?",
           "UPDATE orders SET status = CASE status WHEN 'cancelled' THEN 'completed' ELSE 'cancelled' END WHERE id = ?",
           "UPDATE orders SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END WHERE id = ?",
           "UPDATE orders SET parent_id = CASE WHEN parent_id IS NULL THEN (SELECT MIN(id) FROM orders) END WHERE id = ?",
           "UPDATE orders SET created_at = '2026-10-25T01:30:00+01:00', organization_id = 'org1' WHERE id = ?",
           "UPDATE orders SET discount = 3, notes = 'seen' WHERE id = ?"}}},
        {},
        // A row per pharmacy, type, day and hour or minute: the writes leave fewer.
        8,
        10,
        "order_hour_totals_order_insert"};
    return c;
}

// The day a kept day row counts a time text in, as the kept rows and the day windows of the direct
// sums read it: the text's own first ten characters when the rest is at or after "T00:00:00.000",
// else the day before the day it begins with (a time written "2026-02-01 05:00" sorts before that
// day's window); none for no time or a text that begins with no day.
QString keptDayOf(const QVariant &at)
{
    if (at.isNull())
        return {};
    const QString t = at.toString();
    if (t.mid(10) >= QLatin1String("T00:00:00.000"))
        return t.left(10);
    const QDate day = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? day.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

double number(const QVariant &v) { return v.toString().toDouble(); }

// The money ledger's figures per pharmacy, day, wallet and user, as the point of sale's direct sums
// read them from the live cash and bank rows.
Totals scannedLedgerDays(syncdb::Database &db)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll("SELECT * FROM ledger_entries"))) {
        const QString wallet = r.value("wallet_kind").toString(), kind = r.value("kind").toString();
        const QString day = keptDayOf(r.value("occurred_at"));
        if (!r.value("deleted_at").isNull() || r.value("organization_id").isNull() || day.isEmpty() ||
            (wallet != QLatin1String("cash") && wallet != QLatin1String("bank")))
            continue;
        const double amount = number(r.value("amount"));
        const double signedAmount = r.value("direction").toString() == QLatin1String("in") ? amount : -amount;
        const auto of = [&kind, amount](const char *plus, const char *minus) {
            return kind == QLatin1String(plus) ? amount : kind == QLatin1String(minus) ? -amount : 0.0;
        };
        add(out, QStringList{text(r.value("organization_id")), day, wallet, text(r.value("user_id"))}.join(QLatin1Char('|')),
            {signedAmount, of("sale", "sale_return"), kind == QLatin1String("debt_collection") ? signedAmount : 0.0,
             of("supplier_payment", "supplier_return"), kind == QLatin1String("expense") ? amount : 0.0});
    }
    return out;
}

// A customer ledger row's debit and credit (its discount counting with it), as the balances and
// the receivables read them; none for another type.
std::vector<double> debitAndCredit(const syncdb::Row &r)
{
    const QString type = r.value("transaction_type").toString();
    // No amount counts nothing, its discount neither.
    if (r.value("amount").isNull())
        return {0.0, 0.0};
    const double amount = number(r.value("amount")), discount = number(r.value("discount"));
    return {type == QLatin1String("debit") ? amount - discount : 0.0, type == QLatin1String("credit") ? amount + discount : 0.0};
}

// The customer ledger's debits and credits per pharmacy, day and employee, over its live rows.
Totals scannedCustomerDays(syncdb::Database &db)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll("SELECT * FROM customer_transactions"))) {
        const QString type = r.value("transaction_type").toString(), day = keptDayOf(r.value("created_at"));
        if (!r.value("deleted_at").isNull() || r.value("organization_id").isNull() || day.isEmpty() ||
            (type != QLatin1String("debit") && type != QLatin1String("credit")))
            continue;
        add(out, QStringList{text(r.value("organization_id")), day, text(r.value("employee_id"))}.join(QLatin1Char('|')),
            debitAndCredit(r));
    }
    return out;
}

// Each customer's debits and credits over the live rows naming them.
Totals scannedBalances(syncdb::Database &db)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll("SELECT * FROM customer_transactions")))
        if (r.value("deleted_at").isNull() && !r.value("customer_id").isNull())
            add(out, text(r.value("customer_id")), debitAndCredit(r));
    return out;
}

// The times of kTimes a ledger row may hold: those that name a day (the ledger refuses the others).
const QStringList kLedgerTimes{"2026-01-01T10:00:00.000", "2026-01-31T23:59:59.999", "2026-02-01T00:00:00.000",
                               "2025-12-31T08:00:00.000", "2026-02-01 05:00",        "2026-03-15T12:00:00.000"};

// A money ledger row: two pharmacies, both wallets and another, every kind the day figures read and
// one they do not, now and then without a user, a pharmacy or a time, or already deleted.
QVariantList randomLedgerRow(syncdb::Database &, QRandomGenerator &rng)
{
    static const QStringList wallets{"cash", "bank", "cash", "employee"};
    static const QStringList kinds{"sale", "sale_return", "debt_collection", "supplier_payment", "supplier_return", "expense", "transfer"};
    return {sometimes(rng, 20, QVariant(), QStringLiteral("org%1").arg(rng.bounded(2))),
            sometimes(rng, 15, QVariant(), kLedgerTimes.at(rng.bounded(kLedgerTimes.size()))), wallets.at(rng.bounded(wallets.size())),
            sometimes(rng, 6, QVariant(), QStringLiteral("u%1").arg(rng.bounded(3))), rng.bounded(2) ? "in" : "out",
            kinds.at(rng.bounded(kinds.size())), rng.bounded(1, 400) / 4.0, sometimes(rng, 15, QStringLiteral("2026-04-01T00:00:00.000"))};
}

// A customer ledger row: amounts as text (one in ten blank or not a number), a discount now and
// then, both types and another, a few customers and employees, now and then without a customer, a
// pharmacy or a time, or already deleted.
QVariantList randomCustomerRow(syncdb::Database &, QRandomGenerator &rng)
{
    static const QStringList types{"debit", "credit", "debit", "opening"};
    QVariant amount = QString::number(rng.bounded(1, 400) / 4.0);
    if (rng.bounded(10) == 0)
        amount = rng.bounded(2) ? QVariant() : QVariant(QStringLiteral("x"));
    return {sometimes(rng, 20, QVariant(), QStringLiteral("org%1").arg(rng.bounded(2))),
            sometimes(rng, 20, QVariant(), QStringLiteral("c%1").arg(rng.bounded(16))),
            sometimes(rng, 6, QVariant(), QStringLiteral("e%1").arg(rng.bounded(3))), types.at(rng.bounded(types.size())), amount,
            sometimes(rng, 4, QString::number(rng.bounded(1, 20) / 4.0)), sometimes(rng, 15, QVariant(), kTimes.at(rng.bounded(kTimes.size()))),
            sometimes(rng, 15, QStringLiteral("2026-04-01T00:00:00.000"))};
}

const Source &customerRows()
{
    static const Source s{
        QStringLiteral("customer_transactions"),
        {"organization_id", "customer_id", "employee_id", "transaction_type", "amount", "discount", "created_at", "deleted_at"},
        &randomCustomerRow,
        {"UPDATE customer_transactions SET amount = CAST(CAST(COALESCE(amount, '1') AS REAL) + 1.5 AS TEXT) WHERE id = ?",
         "UPDATE customer_transactions SET discount = CASE WHEN discount IS NULL THEN '0.75' END WHERE id = ?",
         "UPDATE customer_transactions SET transaction_type = CASE transaction_type WHEN 'debit' THEN 'credit' ELSE 'debit' END "
         "WHERE id = ?",
         "UPDATE customer_transactions SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END WHERE id = ?",
         "UPDATE customer_transactions SET customer_id = 'c9', employee_id = NULL WHERE id = ?",
         "UPDATE customer_transactions SET created_at = '2026-02-28T23:00:00.000', organization_id = 'org1' WHERE id = ?",
         "UPDATE customer_transactions SET description = 'seen' WHERE id = ?"}};
    return s;
}

const KeptCase &ledgerDayCase()
{
    static const KeptCase c{
        "ledger_day_totals",
        {"organization_id", "day", "wallet_kind", "user_id"},
        {"signed", "sales", "collections", "supplier_payments", "expenses"},
        &scannedLedgerDays,
        {{QStringLiteral("ledger_entries"),
          {"organization_id", "occurred_at", "wallet_kind", "user_id", "direction", "kind", "amount", "deleted_at"},
          &randomLedgerRow,
          {"UPDATE ledger_entries SET amount = amount + 1.5 WHERE id = ?",
           "UPDATE ledger_entries SET direction = CASE direction WHEN 'in' THEN 'out' ELSE 'in' END WHERE id = ?",
           "UPDATE ledger_entries SET kind = CASE kind WHEN 'sale' THEN 'sale_return' ELSE 'sale' END WHERE id = ?",
           "UPDATE ledger_entries SET wallet_kind = CASE wallet_kind WHEN 'cash' THEN 'bank' ELSE 'cash' END WHERE id = ?",
           "UPDATE ledger_entries SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END WHERE id = ?",
           "UPDATE ledger_entries SET occurred_at = '2026-02-28T23:00:00.000', organization_id = 'org1', user_id = 'u9' WHERE id = ?",
           "UPDATE ledger_entries SET description = 'seen' WHERE id = ?"}}}};
    return c;
}

const KeptCase &customerDayCase()
{
    static const KeptCase c{"customer_transaction_day_totals",
                            {"organization_id", "day", "employee_id"},
                            {"debit", "credit"},
                            &scannedCustomerDays,
                            {customerRows()}};
    return c;
}

const KeptCase &balanceCase()
{
    static const KeptCase c{"customer_balances", {"id"}, {"debit", "credit"}, &scannedBalances, {customerRows()}};
    return c;
}

// A party ledger row as the employee reports read it: the type in any case and another type, amounts
// as text (one in ten blank or not a number), a discount now and then, a few parties and recording
// keys, now and then without a key, a pharmacy or a time, or already deleted.
QVariantList randomEmployeeLedgerRow(syncdb::Database &, QRandomGenerator &rng)
{
    static const QStringList types{"debit", "credit", "Debit", "CREDIT", "opening"};
    QVariant amount = QString::number(rng.bounded(1, 400) / 4.0);
    if (rng.bounded(10) == 0)
        amount = rng.bounded(2) ? QVariant() : QVariant(QStringLiteral("x"));
    return {sometimes(rng, 20, QVariant(), QStringLiteral("org%1").arg(rng.bounded(2))), QStringLiteral("p%1").arg(rng.bounded(8)),
            sometimes(rng, 6, QVariant(), QStringLiteral("e%1").arg(rng.bounded(8))), types.at(rng.bounded(types.size())), amount,
            sometimes(rng, 4, QString::number(rng.bounded(1, 20) / 4.0)), sometimes(rng, 15, QVariant(), kTimes.at(rng.bounded(kTimes.size()))),
            sometimes(rng, 15, QStringLiteral("2026-04-01T00:00:00.000"))};
}

Source employeeLedgerRows(const QString &table, const QString &party)
{
    return {table,
            {"organization_id", party, "employee_id", "transaction_type", "amount", "discount", "created_at", "deleted_at"},
            &randomEmployeeLedgerRow,
            {QStringLiteral("UPDATE %1 SET amount = CAST(CAST(COALESCE(amount, '1') AS REAL) + 1.5 AS TEXT) WHERE id = ?").arg(table),
             QStringLiteral("UPDATE %1 SET discount = CASE WHEN discount IS NULL THEN '0.75' END WHERE id = ?").arg(table),
             QStringLiteral("UPDATE %1 SET transaction_type = CASE LOWER(transaction_type) WHEN 'debit' THEN 'Credit' ELSE 'DEBIT' END "
                            "WHERE id = ?")
                 .arg(table),
             QStringLiteral("UPDATE %1 SET deleted_at = CASE WHEN deleted_at IS NULL THEN '2026-02-01T00:00:00.000' END WHERE id = ?").arg(table),
             QStringLiteral("UPDATE %1 SET employee_id = CASE WHEN employee_id IS NULL THEN 'e9' END WHERE id = ?").arg(table),
             QStringLiteral("UPDATE %1 SET organization_id = 'org1', %2 = 'p9' WHERE id = ?").arg(table, party),
             QStringLiteral("UPDATE %1 SET description = 'seen' WHERE id = ?").arg(table)}};
}

// Each recording key's balance in a party ledger per pharmacy, over its live rows, as the general
// employee report signs them: in the customer ledger a debit adds its amount less its discount and
// a credit takes away both; in the supplier ledger a debit takes away both and a credit adds both.
Totals scannedEmployeeBalances(syncdb::Database &db, const QString &table, bool customers)
{
    Totals out;
    for (const syncdb::Row &r : awaitTask(db.getAll(QStringLiteral("SELECT * FROM %1").arg(table)))) {
        if (!r.value("deleted_at").isNull() || r.value("organization_id").isNull())
            continue;
        const QString type = r.value("transaction_type").toString().toLower();
        const double a = number(r.value("amount")), d = number(r.value("discount"));
        double balance = 0;
        if (type == QLatin1String("debit"))
            balance = customers ? a - d : -(a + d);
        else if (type == QLatin1String("credit"))
            balance = customers ? -(a + d) : a + d;
        add(out, QStringList{text(r.value("organization_id")), text(r.value("employee_id"))}.join(QLatin1Char('|')), {balance});
    }
    return out;
}

KeptCase employeeBalanceCase(const char *table, const QString &ledger, const QString &party, bool customers)
{
    return {table,
            {"organization_id", "employee_id"},
            {"balance"},
            [ledger, customers](syncdb::Database &db) { return scannedEmployeeBalances(db, ledger, customers); },
            {employeeLedgerRows(ledger, party)}};
}

const KeptCase &employeeCustomerCase()
{
    static const KeptCase c =
        employeeBalanceCase("employee_customer_balances", QStringLiteral("customer_transactions"), QStringLiteral("customer_id"), true);
    return c;
}

const KeptCase &employeeSupplierCase()
{
    static const KeptCase c =
        employeeBalanceCase("employee_supplier_balances", QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"), false);
    return c;
}

const KeptCase &caseNamed(const QString &table)
{
    for (const KeptCase *c : {&saleCase(), &hourCase(), &lastSaleCase(), &ledgerDayCase(), &customerDayCase(), &balanceCase(), &employeeCustomerCase(),
                              &employeeSupplierCase(), &capitalCase(), &storageStockCase(), &expiryDatesCase()})
        if (table == QLatin1String(c->table))
            return *c;
    return movementCase();
}

QString insertOf(const Source &s)
{
    return QStringLiteral("INSERT INTO %1(id, %2) VALUES (?%3)").arg(s.table, s.columns.join(QStringLiteral(", ")),
                                                                   QStringLiteral(", ?").repeated(s.columns.size()));
}

// One local write transaction per table of a few inserts, updates of each column the totals read,
// and deletes.
void localWrites(syncdb::Database &db, const KeptCase &c, QRandomGenerator &rng, int &next)
{
    for (const Source &s : c.sources) {
        const QStringList ids = idsOf(db, s.table);
        QList<QVariantList> inserts;
        for (int k = 0, n = rng.bounded(1, 6); k < n; ++k)
            inserts.append(QVariantList{QStringLiteral("m%1").arg(next++)} + s.row(db, rng));
        QStringList picked;
        for (int k = 0; k < 4 && !ids.isEmpty(); ++k)
            picked << ids.at(rng.bounded(ids.size()));
        const int change = rng.bounded(int(s.updates.size()) + 1);
        QList<std::pair<QString, QVariantList>> statements;
        for (const QVariantList &row : inserts)
            statements.append({insertOf(s), row});
        for (int k = 0; k < picked.size(); ++k) {
            const int which = (change + k) % int(s.updates.size() + 1);
            statements.append({which == s.updates.size() ? QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(s.table) : s.updates.at(which),
                               QVariantList{picked.at(k)}});
        }
        awaitTask(db.writeTransaction([&statements](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            for (const auto &[sql, params] : statements)
                co_await tx.execute(sql, params);
        }));
    }
}

// The server's answer: the upload queue taken, then one checkpoint that puts some rows (new ones
// and changes of rows there) and removes others; what was written locally and not answered goes
// back to the server's state.
// Each bucket the server streams has its own count, and every checkpoint names them all.
struct Server {
    qint64 opId = 0;
    std::map<std::string, qint64> counts;
    // A bucket that streams the rows of one pharmacy alone, of none the others stream.
    std::map<std::string, QString> pharmacyOf;

    void sync(syncdb::Database &db, const KeptCase &c, QRandomGenerator &rng, int &next, const std::string &bucket = "org:1")
    {
        awaitTask(db.writeRaw([](syncdb::Connection &c) { c.execScript(QStringLiteral("DELETE FROM ps_crud")); }));
        json ops = json::array();
        const auto own = pharmacyOf.find(bucket);
        for (const Source &s : c.sources) {
            // The rows it may change or remove: its own, or those of no such bucket.
            QStringList ids = idsOf(db, s.table);
            for (const auto &[other, pharmacy] : pharmacyOf) {
                QStringList held;
                for (const syncdb::Row &r : awaitTask(db.getAll(QStringLiteral("SELECT row_id FROM ks_rows WHERE bucket = ? AND row_type = ?"),
                                                                {QString::fromStdString(other), s.table})))
                    held << r.value("row_id").toString();
                ids.removeIf([&](const QString &id) { return held.contains(id) != (other == bucket); });
            }
            for (int k = 0, n = rng.bounded(1, 8); k < n; ++k) {
                const bool fresh = ids.isEmpty() || rng.bounded(2) == 0;
                const QString id = fresh ? QStringLiteral("s%1").arg(next++) : ids.at(rng.bounded(ids.size()));
                json op{{"op_id", std::to_string(++opId)}, {"object_type", s.table.toStdString()}, {"object_id", id.toStdString()},
                        {"checksum", 0}};
                if (!fresh && rng.bounded(4) == 0) {
                    op["op"] = "REMOVE";
                } else {
                    const QVariantList values = s.row(db, rng);
                    json data = json::object();
                    for (int i = 0; i < s.columns.size(); ++i)
                        data[s.columns.at(i).toStdString()] = values.at(i).isNull() ? json(nullptr) : json(values.at(i).toString().toStdString());
                    if (own != pharmacyOf.end())
                        data["organization_id"] = own->second.toStdString();
                    op["op"] = "PUT";
                    op["data"] = data;
                }
                ops.push_back(op);
            }
        }
        counts[bucket] += qint64(ops.size());
        awaitTask(db.stageData(json{{"bucket", bucket}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", ops}}));
        apply(db);
    }

    // The bucket no longer streamed (the user's, after a change of user; a pharmacy's, after a
    // change of pharmacy), with the rows only it held.
    void drop(syncdb::Database &db, const std::string &bucket)
    {
        counts.erase(bucket);
        apply(db);
    }

    void apply(syncdb::Database &db)
    {
        syncdb::Checkpoint cp;
        cp.lastOpId = opId;
        for (const auto &[bucket, count] : counts)
            cp.buckets.push_back({QString::fromStdString(bucket), 2, 0, count});
        ASSERT_EQ(awaitTask(db.applyCheckpoint(cp)), syncdb::ApplyResult::Applied);
    }
};

void expectEqualAfterRandomWritesAndDownloads(const KeptCase &c, quint32 seed)
{
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("totals.db"), kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(seed);
    Server server;
    int next = 0;
    size_t most = 0;
    for (int round = 0; round < 60; ++round) {
        if (round % 5 == 4)
            server.sync(db, c, rng, next);
        else
            localWrites(db, c, rng, next);
        if (round % 10 == 9) {
            expectKeptEqualsScan(db, c, "after the writes and downloads");
            most = std::max(most, withoutZeros(c.scanned(db)).size());
        }
    }
    EXPECT_GE(withoutZeros(c.scanned(db)).size(), c.atEnd);
    EXPECT_GE(most, c.onTheWay);
    awaitTask(db.close());
}

void expectEqualAfterAKill(const KeptCase &c)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("killed.db");
    const KilledChild child = runChildUntilKilled("KeptTotalsChild.DISABLED_WritesUntilKilled",
                                                  {{"KAVELO_TOTALS_DB", path}, {"KAVELO_TOTALS_TABLE", QString::fromUtf8(c.table)}}, 30);
    ASSERT_TRUE(child.started);
    ASSERT_GE(child.reported, 30) << child.output.toStdString();

    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    EXPECT_FALSE(withoutZeros(c.scanned(db)).empty());
    expectKeptEqualsScan(db, c, "after the kill");
    awaitTask(db.close());
}

// A file last opened by a build that kept the totals by another rule (here: a trigger of it missing
// while rows were written, and the kept figures off) has them made again from the rows.
void expectMadeAgainAfterAnotherRule(const KeptCase &c, const QString &dropped, const QStringList &spoiled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rule.db");
    QRandomGenerator rng(11);
    int next = 0;
    {
        syncdb::Database db;
        awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
        for (int k = 0; k < 5; ++k)
            localWrites(db, c, rng, next);
        awaitTask(db.execute(QStringLiteral("DROP TRIGGER ") + dropped));
        for (const QString &statement : spoiled)
            awaitTask(db.execute(statement));
        for (int k = 0; k < 5; ++k)
            localWrites(db, c, rng, next);
        awaitTask(db.close());
    }
    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    expectKeptEqualsScan(db, c, "after the reopening");
    awaitTask(db.close());
}

} // namespace

TEST(ProductMovementTotals, EqualTheFullScanAfterRandomWritesDeletesAndDownloads)
{
    expectEqualAfterRandomWritesAndDownloads(movementCase(), 139);
}

TEST(ProductMovementTotals, EqualTheFullScanAfterAWriterIsKilledMidTransaction)
{
    expectEqualAfterAKill(movementCase());
}

TEST(ProductMovementTotals, AreMadeAgainWhenTheFileWasKeptByAnotherRule)
{
    expectMadeAgainAfterAnotherRule(movementCase(), QStringLiteral("product_movement_totals_insert"),
                                    {QStringLiteral("UPDATE product_movement_totals SET balance = balance + 7, own_cost_value = own_cost_value + 3, "
                                                    "unpriced_balance = unpriced_balance - 2")});
    // A file of the rule before the balance's value was kept: the columns are added and filled.
    expectMadeAgainAfterAnotherRule(movementCase(), QStringLiteral("product_movement_totals_insert"),
                                    {QStringLiteral("DROP TRIGGER product_movement_totals_update"),
                                     QStringLiteral("DROP TRIGGER product_movement_totals_delete"),
                                     QStringLiteral("DROP TABLE product_movement_totals"),
                                     QStringLiteral("CREATE TABLE product_movement_totals(id TEXT PRIMARY KEY NOT NULL, organization_id TEXT, "
                                                    "organization_product_id TEXT, incoming REAL, outgoing REAL, balance REAL, movements INTEGER)")});
}

TEST(ProductSaleTotals, EqualTheFullScanAfterRandomOrderAndLineWritesDeletesAndDownloads)
{
    expectEqualAfterRandomWritesAndDownloads(saleCase(), 139);
    expectEqualAfterRandomWritesAndDownloads(saleCase(), 2027);
}

TEST(ProductSaleTotals, EqualTheFullScanAfterAWriterIsKilledMidTransaction)
{
    expectEqualAfterAKill(saleCase());
}

TEST(ProductSaleTotals, AreMadeAgainWhenTheFileWasKeptByAnotherRule)
{
    expectMadeAgainAfterAnotherRule(saleCase(), QStringLiteral("product_sale_totals_line_insert"),
                                    {QStringLiteral("UPDATE product_sale_totals SET net_revenue = net_revenue + 7")});
}

// A file from before the hours were kept: the table is made and filled.
TEST(OrderHourTotals, AreMadeInAFileFromBeforeTheyWereKept)
{
    expectMadeAgainAfterAnotherRule(hourCase(), QStringLiteral("order_hour_totals_order_insert"),
                                    {QStringLiteral("DROP TRIGGER order_hour_totals_order_update"),
                                     QStringLiteral("DROP TRIGGER order_hour_totals_order_updated"),
                                     QStringLiteral("DROP TRIGGER order_hour_totals_order_delete"),
                                     QStringLiteral("DROP TRIGGER order_hour_totals_order_deleted"),
                                     QStringLiteral("DROP TABLE order_hour_totals"), QStringLiteral("DROP TABLE order_hour_totals_scratch")});
}

TEST(ProductLastSaleDays, EqualTheFullScanAfterRandomOrderAndLineWritesDeletesAndDownloads)
{
    expectEqualAfterRandomWritesAndDownloads(lastSaleCase(), 139);
    expectEqualAfterRandomWritesAndDownloads(lastSaleCase(), 2027);
}

TEST(ProductLastSaleDays, EqualTheFullScanAfterAWriterIsKilledMidTransaction)
{
    expectEqualAfterAKill(lastSaleCase());
}

// Made again both when its own rule changed and when the sales totals it is kept from were.
TEST(ProductLastSaleDays, AreMadeAgainWhenTheFileWasKeptByAnotherRule)
{
    expectMadeAgainAfterAnotherRule(lastSaleCase(), QStringLiteral("product_last_sale_days_update"),
                                    {QStringLiteral("UPDATE product_last_sale_days SET day = '2020-01-01'")});
    expectMadeAgainAfterAnotherRule(lastSaleCase(), QStringLiteral("product_sale_totals_line_insert"),
                                    {QStringLiteral("UPDATE product_last_sale_days SET day = '2020-01-01'")});
}

// The other kept totals: the sales and returns per hour, each customer's balance, the day figures of both ledgers, each recording
// employee key's balance in the customer and supplier ledgers, each record's stock per storage and
// its movements per expiry date.
struct OtherKeptTotals : testing::TestWithParam<const KeptCase *> {};

TEST_P(OtherKeptTotals, EqualTheFullScanAfterRandomWritesDeletesAndDownloads)
{
    expectEqualAfterRandomWritesAndDownloads(*GetParam(), 139);
    expectEqualAfterRandomWritesAndDownloads(*GetParam(), 2027);
}

TEST_P(OtherKeptTotals, EqualTheFullScanAfterAWriterIsKilledMidTransaction)
{
    expectEqualAfterAKill(*GetParam());
}

TEST_P(OtherKeptTotals, AreMadeAgainWhenTheFileWasKeptByAnotherRule)
{
    const QString table = QString::fromUtf8(GetParam()->table);
    const char *trigger = GetParam()->insertTrigger;
    expectMadeAgainAfterAnotherRule(*GetParam(), trigger ? QString::fromUtf8(trigger) : table + QStringLiteral("_insert"),
                                    {QStringLiteral("UPDATE %1 SET %2 = %2 + 7").arg(table, GetParam()->figures.first())});
}

std::string keptCaseName(const testing::TestParamInfo<const KeptCase *> &info)
{
    QString name;
    for (const QString &word : QString::fromUtf8(info.param->table).split(QLatin1Char('_')))
        name += word.left(1).toUpper() + word.mid(1);
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(KeptTotals, OtherKeptTotals, testing::Values(&hourCase(), &balanceCase(), &ledgerDayCase(), &customerDayCase(), &employeeCustomerCase(),
                                         &employeeSupplierCase(), &capitalCase(), &storageStockCase(), &expiryDatesCase()),
                         &keptCaseName);

// The forms a statement writing a row of a kept table's sources can take. SQLite puts the conflict
// clause of the statement that fires a trigger in place of those of the trigger's own statements, so
// each form runs every statement the triggers keep the totals with under its clause.
struct WriteForm {
    const char *name;
    QString verb;
    bool existing; // over a row already there
    bool upsert = false;
};

std::vector<WriteForm> writeForms(syncdb::Database &db)
{
    std::vector<WriteForm> forms{{"plain", "INSERT", false},
                                 {"or ignore", "INSERT OR IGNORE", false},
                                 {"or ignore over an existing row", "INSERT OR IGNORE", true},
                                 {"or replace of a new row", "INSERT OR REPLACE", false},
                                 {"or replace of an existing row", "INSERT OR REPLACE", true},
                                 {"or rollback", "INSERT OR ROLLBACK", false},
                                 {"or fail", "INSERT OR FAIL", false},
                                 {"or abort", "INSERT OR ABORT", false}};
    // The upsert came with SQLite 3.24; the library this file is built with may be older.
    const QStringList version = awaitTask(db.getAll("SELECT sqlite_version() AS v")).first().value("v").toString().split('.');
    if (version.value(0).toInt() > 3 || (version.value(0).toInt() == 3 && version.value(1).toInt() >= 24)) {
        forms.push_back({"upsert of a new row", "INSERT", false, true});
        forms.push_back({"upsert of an existing row", "INSERT", true, true});
    }
    return forms;
}

QString writeOf(const Source &s, const WriteForm &form)
{
    QString sql = insertOf(s);
    sql.replace(0, 6, form.verb);
    if (form.upsert) {
        QStringList sets;
        for (const QString &column : s.columns)
            sets << QStringLiteral("%1 = excluded.%1").arg(column);
        sql += QStringLiteral(" ON CONFLICT(id) DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    }
    return sql;
}

struct KeptUnderEveryWriteForm : testing::TestWithParam<const KeptCase *> {};

TEST_P(KeptUnderEveryWriteForm, EqualTheFullScanWhateverConflictClauseTheWriteCarries)
{
    const KeptCase &c = *GetParam();
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("forms.db"), kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(5);
    int next = 0;
    for (int k = 0; k < 4; ++k)
        localWrites(db, c, rng, next);
    expectKeptEqualsScan(db, c, "before the writes");
    // Each form in turn on the same file, the totals compared after each.
    for (const WriteForm &form : writeForms(db)) {
        // A few rows of each source, so that some land in totals rows already there.
        for (int k = 0; k < 3; ++k) {
            for (const Source &s : c.sources) {
                const QStringList ids = idsOf(db, s.table);
                ASSERT_FALSE(ids.isEmpty()) << s.table.toStdString();
                // An existing row written again with other figures, or a new one.
                const QVariantList row = QVariantList{form.existing ? ids.at(rng.bounded(ids.size())) : QStringLiteral("w%1").arg(next++)} +
                                         s.row(db, rng);
                const QString sql = writeOf(s, form);
                const std::string what = std::string(form.name) + " into " + s.table.toStdString();
                try {
                    awaitTask(db.writeTransaction([&sql, &row](syncdb::WriteContext &tx) -> QCoro::Task<void> { co_await tx.execute(sql, row); }));
                } catch (const std::exception &e) {
                    ADD_FAILURE() << what << " failed: " << e.what();
                }
                expectKeptEqualsScan(db, c, what.c_str());
            }
        }
    }
    awaitTask(db.close());
}

INSTANTIATE_TEST_SUITE_P(KeptTotals, KeptUnderEveryWriteForm,
                         testing::Values(&movementCase(), &saleCase(), &hourCase(), &lastSaleCase(), &balanceCase(), &ledgerDayCase(),
                                         &customerDayCase(), &employeeCustomerCase(), &employeeSupplierCase(), &capitalCase(),
                                         &storageStockCase(), &expiryDatesCase()),
                         &keptCaseName);

// A pharmacy left (its bucket no longer streamed, as after signing in to another) takes its rows with
// it, and nothing of them stays in the kept tables: no figure and no row of zeros, while the rows
// written here and never uploaded keep theirs.
struct KeptAfterADroppedBucket : testing::TestWithParam<const KeptCase *> {};

TEST_P(KeptAfterADroppedBucket, HoldNothingOfThePharmacyItsBucketTook)
{
    const KeptCase &c = *GetParam();
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("dropped.db"), kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(150);
    Server server;
    int next = 0;
    for (int round = 0; round < 8; ++round)
        server.sync(db, c, rng, next);
    ASSERT_FALSE(withoutZeros(c.scanned(db)).empty());
    syncdb::Checkpoint none;
    none.lastOpId = server.opId;
    ASSERT_EQ(awaitTask(db.applyCheckpoint(none)), syncdb::ApplyResult::Applied);
    EXPECT_TRUE(c.scanned(db).empty());
    const QString table = QString::fromUtf8(c.table);
    EXPECT_EQ(awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)).first().value("n").toInt(), 0) << c.table;
    localWrites(db, c, rng, next);
    expectKeptEqualsScan(db, c, "after writes of the next pharmacy");
    awaitTask(db.close());
}

INSTANTIATE_TEST_SUITE_P(KeptTotals, KeptAfterADroppedBucket,
                         testing::Values(&movementCase(), &saleCase(), &hourCase(), &lastSaleCase(), &balanceCase(), &ledgerDayCase(),
                                         &customerDayCase(), &employeeCustomerCase(), &employeeSupplierCase(), &capitalCase(),
                                         &storageStockCase(), &expiryDatesCase()),
                         &keptCaseName);

std::vector<const KeptCase *> everyKeptCase()
{
    return {&movementCase(), &saleCase(), &hourCase(), &lastSaleCase(), &balanceCase(), &ledgerDayCase(), &customerDayCase(),
            &employeeCustomerCase(), &employeeSupplierCase(), &capitalCase(), &storageStockCase(), &expiryDatesCase()};
}

// Every kept table's rows as they stand, by table: their row ids too, so that a table emptied and
// filled again with the same figures reads otherwise, and the write counts, which a fill starts anew.
std::map<QString, QStringList> keptRowsOf(syncdb::Database &db)
{
    std::map<QString, QStringList> out;
    for (const KeptCase *c : everyKeptCase())
        out[QString::fromUtf8(c->table)];
    out[QStringLiteral("catalogue_write_counts")];
    for (auto &[table, rows] : out)
        for (const syncdb::Row &r : awaitTask(db.getAll(QStringLiteral("SELECT rowid AS at, * FROM %1 ORDER BY id").arg(table)))) {
            QStringList cells;
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                cells << it.key() + QLatin1Char('=') + text(it.value());
            rows << cells.join(QLatin1Char(' '));
        }
    return out;
}

const KeptCase &notificationsCase()
{
    static const KeptCase c{
        "notifications",
        {},
        {},
        {},
        {{QStringLiteral("notifications"),
          {"notifiable_type", "notifiable_id", "organization_id", "data", "created_at"},
          [](syncdb::Database &, QRandomGenerator &rng) -> QVariantList {
              return {QStringLiteral("user"), QStringLiteral("u1"), QStringLiteral("org%1").arg(rng.bounded(2)), QStringLiteral("{}"),
                      QStringLiteral("2026-01-01T10:00:00.000")};
          },
          {QStringLiteral("UPDATE notifications SET read_at = '2026-01-02T10:00:00.000' WHERE id = ?")}}}};
    return c;
}

// A change of user within one pharmacy drops the user's bucket, which holds notifications only: no
// kept table is fed by them, and none is made again (the catalogue's write counts above all, whose
// new start would have every catalogue index refreshed).
TEST(KeptTotals, ABucketOfNotificationsOnlyDroppedLeavesEveryKeptTableAsItWas)
{
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("user.db"), kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(168);
    Server server;
    int next = 0;
    for (int round = 0; round < 3; ++round)
        for (const KeptCase *c : everyKeptCase())
            server.sync(db, *c, rng, next, "org:1");
    for (int round = 0; round < 3; ++round)
        server.sync(db, notificationsCase(), rng, next, "user:1");
    ASSERT_GT(awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM notifications"))).first().value("n").toInt(), 0);
    const auto before = keptRowsOf(db);
    for (const auto &[table, rows] : before)
        EXPECT_FALSE(rows.isEmpty()) << table.toStdString();
    server.drop(db, "user:1");
    EXPECT_EQ(awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM notifications"))).first().value("n").toInt(), 0);
    const auto after = keptRowsOf(db);
    for (const auto &[table, rows] : before)
        EXPECT_EQ(after.at(table), rows) << table.toStdString();
    awaitTask(db.close());
}

// A change of pharmacy drops the pharmacy's bucket with its rows, parents and children in no set
// order, some of them also held by the bucket that stays: the kept tables its rows fed equal the
// full scan of the rows left, and those they fed none of are as they were.
struct KeptAfterAPharmacyBucketDropped : testing::TestWithParam<const KeptCase *> {};

TEST_P(KeptAfterAPharmacyBucketDropped, EqualTheFullScanAndLeaveTheTablesItFedNoneOf)
{
    const KeptCase &c = *GetParam();
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("pharmacy.db"), kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(169);
    Server server;
    int next = 0;
    for (int round = 0; round < 4; ++round)
        for (const KeptCase *other : everyKeptCase())
            server.sync(db, *other, rng, next, "org:1");
    for (int round = 0; round < 6; ++round)
        server.sync(db, c, rng, next, "org:2");
    QSet<QString> fed;
    for (const KeptCase *other : everyKeptCase())
        for (const Source &s : other->sources)
            for (const Source &mine : c.sources)
                if (s.table == mine.table)
                    fed.insert(QString::fromUtf8(other->table));
    const auto before = keptRowsOf(db);
    server.drop(db, "org:2");
    expectKeptEqualsScan(db, c, "after the pharmacy's bucket was dropped");
    const auto after = keptRowsOf(db);
    for (const auto &[table, rows] : before)
        if (!fed.contains(table))
            EXPECT_EQ(after.at(table), rows) << table.toStdString();
    localWrites(db, c, rng, next);
    server.sync(db, c, rng, next, "org:1");
    expectKeptEqualsScan(db, c, "after writes and a download of the pharmacy that stays");
    awaitTask(db.close());
}

INSTANTIATE_TEST_SUITE_P(KeptTotals, KeptAfterAPharmacyBucketDropped, testing::ValuesIn(everyKeptCase()), &keptCaseName);
// A pharmacy's bucket too large to go inside the apply goes in short transactions, the counter's
// writes between two: the kept tables equal the full scan at every commit, and a drop cut off
// between two of them (the file closed before the next, as a crash leaves it) goes on when the file
// is opened again and ends as a drop never cut off does, nothing of the pharmacy left.
TEST_P(KeptAfterAPharmacyBucketDropped, EqualTheFullScanAtEveryStepAndAfterADropCutOffBetweenTwoSteps)
{
    const KeptCase &c = *GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("steps.db");
    QRandomGenerator rng(170);
    Server server;
    int next = 0;
    const auto dropping = [](syncdb::Database &db) {
        return awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM ks_rows WHERE bucket = 'org:2'"))).first().value("n").toInt();
    };
    {
        syncdb::Database db;
        awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
        syncdb::BucketDrops::of(db).setAtOnceRows(0);
        syncdb::BucketDrops::of(db).setStepMs(0);
        syncdb::BucketDrops::of(db).setInBackground(false);
        for (int round = 0; round < 6; ++round) {
            server.sync(db, c, rng, next, "org:1");
            server.sync(db, c, rng, next, "org:2");
        }
        const int held = dropping(db);
        ASSERT_GT(held, 0);
        server.drop(db, "org:2");
        EXPECT_EQ(dropping(db), held) << "the apply only marks the drop";
        expectKeptEqualsScan(db, c, "after the apply that drops the bucket");
        ASSERT_TRUE(awaitTask(syncdb::BucketDrops::of(db).step()));
        EXPECT_LT(dropping(db), held);
        expectKeptEqualsScan(db, c, "after the first step");
        localWrites(db, c, rng, next);
        expectKeptEqualsScan(db, c, "after writes between two steps");
        // Closed before the next step, as a crash between two would leave it.
        awaitTask(db.close());
    }
    syncdb::Database db;
    int steps = 0;
    bool more = true;
    QObject::connect(&syncdb::BucketDrops::of(db), &syncdb::BucketDrops::stepped, [&](double, bool stillMore) {
        ++steps;
        more = stillMore;
    });
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    QDeadlineTimer deadline(30000);
    while (more && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(steps, 0) << "the drop went on at the opening";
    EXPECT_FALSE(more);
    EXPECT_EQ(dropping(db), 0);
    EXPECT_TRUE(awaitTask(db.getAll(QStringLiteral("SELECT 1 FROM ks_dropping"))).isEmpty());
    expectKeptEqualsScan(db, c, "after the drop went on at the opening");
    server.sync(db, c, rng, next, "org:1");
    expectKeptEqualsScan(db, c, "after a download of the pharmacy that stays");
    awaitTask(db.close());
}

// The end of the drop, what the kept tables hold of the pharmacy left, goes in steps too, and the
// kept tables equal the full scan after each of them, down to the last.
TEST_P(KeptAfterAPharmacyBucketDropped, EqualTheFullScanAfterEachStepOfTheDropsEnd)
{
    const KeptCase &c = *GetParam();
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("end.db"), kKey, syncdb::kaveloSchema()));
    syncdb::BucketDrops &drops = syncdb::BucketDrops::of(db);
    drops.setAtOnceRows(0);
    drops.setStepMs(0);
    drops.setKeptRows(1);
    drops.setInBackground(false);
    QRandomGenerator rng(172);
    Server server;
    server.pharmacyOf["org:2"] = QStringLiteral("org-left");
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        server.sync(db, c, rng, next, "org:1");
        server.sync(db, c, rng, next, "org:2");
    }
    server.drop(db, "org:2");
    const auto membership = [&db] {
        return awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM ks_rows WHERE bucket = 'org:2'"))).first().value("n").toInt();
    };
    const auto left = [&db, &c] {
        int rows = 0;
        for (const syncdb::Row &r : awaitTask(db.getAll(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(c.table)))))
            rows += r.value("organization_id").toString() == QLatin1String("org-left");
        return rows;
    };
    bool more = true, endUnderWay = false;
    for (int step = 0; more && step < 100000; ++step) {
        const int before = left();
        more = awaitTask(drops.step());
        if (membership() == 0) {
            endUnderWay = endUnderWay || more;
            EXPECT_LE(before - left(), 1) << "more kept rows of the pharmacy left in a step of its end than it deletes at a time";
        }
        expectKeptEqualsScan(db, c, more ? "after a step" : "after the last step");
        if (HasFatalFailure())
            return;
    }
    EXPECT_FALSE(more);
    EXPECT_TRUE(endUnderWay);
    EXPECT_EQ(left(), 0) << "kept rows of the pharmacy left stayed";
    awaitTask(db.close());
}

// A bucket streamed again before its drop ended (the user back at the first pharmacy at once): the
// rest of the old drop is done before its rows come back, and none of the new rows goes with it.
TEST(KeptTotals, ABucketStreamedAgainWhileItsDropIsUnderWayKeepsItsNewRows)
{
    const KeptCase &c = movementCase();
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("again.db"), kKey, syncdb::kaveloSchema()));
    syncdb::BucketDrops::of(db).setAtOnceRows(0);
    syncdb::BucketDrops::of(db).setStepMs(0);
    syncdb::BucketDrops::of(db).setInBackground(false);
    QRandomGenerator rng(171);
    Server server;
    int next = 0;
    for (int round = 0; round < 4; ++round)
        server.sync(db, c, rng, next, "org:2");
    server.drop(db, "org:2");
    server.counts.erase("org:2");
    server.sync(db, c, rng, next, "org:2");
    const auto rows = awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM organization_product_transactions"))).first().value("n").toInt();
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(awaitTask(db.getAll(QStringLiteral("SELECT 1 FROM ks_dropping"))).isEmpty());
    EXPECT_FALSE(awaitTask(syncdb::BucketDrops::of(db).step()));
    EXPECT_EQ(awaitTask(db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM organization_product_transactions"))).first().value("n").toInt(), rows);
    expectKeptEqualsScan(db, c, "after the bucket came back");
    awaitTask(db.close());
}



// A file last opened by a build whose triggers made the totals rows with "INSERT OR IGNORE" has its
// triggers made again on opening (and the totals from the rows), so that an "INSERT OR REPLACE" on
// it keeps them right.
TEST(KeptTotals, AFileWithTriggersThatMadeTheirRowsByAConflictClauseHasThemMadeAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("older.db");
    const KeptCase &c = movementCase();
    QRandomGenerator rng(3);
    int next = 0;
    {
        syncdb::Database db;
        awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
        for (int k = 0; k < 3; ++k)
            localWrites(db, c, rng, next);
        const QString trigger = QStringLiteral("product_movement_totals_insert");
        QString older = awaitTask(db.getAll("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {trigger})).first().value("sql").toString();
        older.replace(QStringLiteral("INSERT INTO product_movement_totals"), QStringLiteral("INSERT OR IGNORE INTO product_movement_totals"));
        ASSERT_TRUE(older.contains(QStringLiteral("OR IGNORE")));
        awaitTask(db.execute(QStringLiteral("DROP TRIGGER ") + trigger));
        awaitTask(db.execute(older));
        awaitTask(db.execute("UPDATE product_movement_totals SET balance = balance + 7"));
        awaitTask(db.close());
    }
    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    EXPECT_TRUE(awaitTask(db.getAll("SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%OR IGNORE INTO product_movement_totals%'"))
                    .isEmpty());
    expectKeptEqualsScan(db, c, "after the reopening");
    const Source &s = c.sources.front();
    awaitTask(db.execute(writeOf(s, {"or replace of a new row", "INSERT OR REPLACE", false}), QVariantList{QStringLiteral("w1")} + s.row(db, rng)));
    expectKeptEqualsScan(db, c, "after an insert or replace");
    awaitTask(db.close());
}

// A record sold to nought through decimals: in 1, out 0.3, out 0.7, the 0.3 edited to 0.2, out 0.1.
// The kept sums and the movements' own sum come to a hair either side of nought; by the balances' one
// rule every one of them reads 0.
TEST(ProductMovementTotals, ARecordSoldToNoughtReadsNoughtWhereverItsBalanceIsRead)
{
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("nought.db"), kKey, syncdb::kaveloSchema()));
    const auto move = [&db](const char *id, const char *type, const char *quantity) {
        awaitTask(db.execute("INSERT INTO organization_product_transactions(id, organization_id, organization_product_id, storage_id, "
                             "type, quantity) VALUES (?, 'org0', 'rec0', 'main', ?, ?)",
                             {id, type, quantity}));
    };
    move("a", "in", "1");
    move("b", "out", "0.3");
    move("c", "out", "0.7");
    awaitTask(db.execute("UPDATE organization_product_transactions SET quantity = '0.2' WHERE id = 'b'"));
    move("d", "out", "0.1");
    const QString direct = QStringLiteral("(SELECT TOTAL(CASE type WHEN 'in' THEN CAST(quantity AS REAL) ELSE -CAST(quantity AS REAL) END) "
                                          "FROM organization_product_transactions WHERE deleted_at IS NULL)");
    const QString kept = QStringLiteral("(SELECT balance FROM product_movement_totals)");
    const QString perStorage = QStringLiteral("(SELECT balance FROM product_storage_stock)");
    const syncdb::Row r = awaitTask(db.getAll(QStringLiteral("SELECT %1 AS direct, %2 AS kept, %3 AS storage, %4 AS direct_read, "
                                                             "%5 AS kept_read, %6 AS storage_read")
                                                  .arg(direct, kept, perStorage, KeptBalance::rounded(direct), KeptBalance::rounded(kept),
                                                       KeptBalance::rounded(perStorage))))
                               .first();
    // The case is real: the kept sum is not nought as it stands (the direct sum may be, by the order
    // it adds in).
    EXPECT_NE(r.value("kept").toDouble(), 0.0);
    for (const char *read : {"direct_read", "kept_read", "storage_read"}) {
        EXPECT_EQ(r.value(read).toDouble(), 0.0) << read;
        EXPECT_FALSE(std::signbit(r.value(read).toDouble())) << read;
    }
    awaitTask(db.close());
}

// A ledger time that names no day would be left out of the day totals and counted by a direct sum of
// the rows before a time: the ledger refuses it, on an insert and on an update, and the totals stay
// those of the rows.
TEST(LedgerDayTotals, ALedgerTimeThatNamesNoDayIsRefusedWithAClearError)
{
    QTemporaryDir dir;
    syncdb::Database db;
    awaitTask(db.open(dir.filePath("times.db"), kKey, syncdb::kaveloSchema()));
    const QString insert = QStringLiteral("INSERT INTO ledger_entries(id, organization_id, occurred_at, wallet_kind, direction, kind, amount) "
                                          "VALUES (?, 'org0', ?, 'cash', 'in', 'sale', 10)");
    for (const char *good : {"2027-01-10T09:30:00.000", "2027-01-10 09:30", "2027-01-10"})
        awaitTask(db.execute(insert, {QString::fromLatin1(good), good}));
    for (const char *bad : {"10/01/2027", "2027-13-01T00:00:00.000", "2027-02-30T10:00:00.000", "", "yesterday", "2027-01-10X"}) {
        const auto refused = [&](const QString &sql, const QVariantList &params) {
            try {
                awaitTask(db.execute(sql, params));
                ADD_FAILURE() << "accepted " << bad;
            } catch (const std::exception &e) {
                EXPECT_NE(std::string(e.what()).find("A ledger entry's time must be a date and time"), std::string::npos) << e.what();
            }
        };
        refused(insert, {QStringLiteral("bad"), bad});
        refused(QStringLiteral("UPDATE ledger_entries SET occurred_at = ? WHERE id = '2027-01-10'"), {bad});
    }
    expectKeptEqualsScan(db, ledgerDayCase(), "after the refused writes");
    EXPECT_EQ(awaitTask(db.getAll("SELECT TOTAL(signed) AS t FROM ledger_day_totals WHERE day < '2027-01-11'")).first().value("t").toDouble(),
              awaitTask(db.getAll("SELECT TOTAL(amount) AS t FROM ledger_entries WHERE occurred_at < '2027-01-11T00:00:00.000'"))
                  .first()
                  .value("t")
                  .toDouble());
    // A row the server sends with such a time is kept as it comes, so that it never stops a download
    // (the writes above taken as uploaded first).
    awaitTask(db.writeRaw([](syncdb::Connection &c) { c.execScript(QStringLiteral("DELETE FROM ps_crud")); }));
    json op{{"op_id", "1"}, {"op", "PUT"}, {"object_type", "ledger_entries"}, {"object_id", "from-server"}, {"checksum", 0},
            {"data", {{"organization_id", "org0"}, {"occurred_at", "10/01/2027"}, {"wallet_kind", "cash"}, {"direction", "in"},
                      {"kind", "sale"}, {"amount", "10"}}}};
    awaitTask(db.stageData(json{{"bucket", "org:1"}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", json::array({op})}}));
    syncdb::Checkpoint cp;
    cp.lastOpId = 1;
    cp.buckets.push_back({"org:1", 2, 0, 1});
    ASSERT_EQ(awaitTask(db.applyCheckpoint(cp)), syncdb::ApplyResult::Applied);
    EXPECT_EQ(awaitTask(db.getAll("SELECT occurred_at FROM ledger_entries WHERE id = 'from-server'")).value(0).value("occurred_at").toString(),
              QStringLiteral("10/01/2027"));
    awaitTask(db.close());
}

// Run in a child process by the kill tests: random write transactions on the totals named until it
// is killed.
TEST(KeptTotalsChild, DISABLED_WritesUntilKilled)
{
    const QString path = qEnvironmentVariable("KAVELO_TOTALS_DB");
    ASSERT_FALSE(path.isEmpty());
    const KeptCase &c = caseNamed(qEnvironmentVariable("KAVELO_TOTALS_TABLE"));
    syncdb::Database db;
    awaitTask(db.open(path, kKey, syncdb::kaveloSchema()));
    QRandomGenerator rng(7);
    int next = 0;
    for (int n = 1;; ++n) {
        localWrites(db, c, rng, next);
        std::printf("committed %d\n", n);
        std::fflush(stdout);
    }
}
