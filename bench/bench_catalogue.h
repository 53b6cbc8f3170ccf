#pragma once

// The benchmark catalogue written straight into the open local database, as a download would (capture
// off, one transaction, multi-row statements): 100,000 products with about 300,000 codes, 5,000
// ingredients with 150,000 links, 20,000 products carried by the pharmacy with 1,000,000 movements
// over its 3 storages "st-main", "st-2" and "st-3" (fewer carried products and movements when asked;
// a fiftieth of everything in a quick run).

#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"

#include "bench_database.h"
#include "bench_report.h"
#include "catalogue_generator.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <syncdb/database.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using BenchJson = nlohmann::ordered_json;

inline QVariant benchToVariant(const BenchJson &v)
{
    if (v.is_null())
        return QVariant();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QVariant(qlonglong(v.get<long long>()));
    if (v.is_number())
        return v.get<double>();
    return QString::fromStdString(v.dump());
}

// Writes the rows of the shape (and `movements` stock movements of its carried products over the
// pharmacy's 3 storages, none without a pharmacy) with capture off, as a download would, in one
// transaction, on the batched statement path; the log it leaves is moved into the file before anything
// is timed.
inline void writeBenchCatalogueShape(const standin::CatalogueShape &shape, int movements)
{
    const QString organizationId = QString::fromStdString(shape.organizationId);
    std::vector<std::pair<std::string, BenchJson>> rows;
    rows.reserve(1600000);
    const standin::RowSink sink = [&rows](const std::string &table, BenchJson row) { rows.emplace_back(table, std::move(row)); };
    standin::generateCatalogue(shape, sink);
    const std::vector<std::string> storages =
        organizationId.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{"st-main", "st-2", "st-3"};
    if (!storages.empty())
        standin::generateMovements(shape, storages, movements, sink);
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&rows, &storages, &organizationId](syncdb::Connection &c) {
        c.setCapture(false);
        // The whole catalogue is one transaction of some 600 MB: a page cache that holds it spares
        // re-reading and decrypting every spilled page; the usual size comes back afterwards.
        const QVariant cacheSize = c.query(QStringLiteral("PRAGMA cache_size")).first().value(QStringLiteral("cache_size"));
        c.execScript(QStringLiteral("PRAGMA cache_size = -1048576"));
        c.exec(QStringLiteral("BEGIN"));
        int k = 0;
        for (const std::string &s : storages)
            c.exec(QStringLiteral("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) "
                                  "VALUES (?, ?, ?, ?, 1)"),
                   {QString::fromStdString(s), organizationId, QString::fromStdString(s), k++ == 0 ? 1 : 0});
        // Rows of one table and column set go out together as multi-row statements, a block at a
        // time.
        struct Pending {
            QString sql;
            QList<QVariantList> rows;
        };
        std::map<std::string, Pending> statements;
        constexpr qsizetype kBlock = 10000;
        for (const auto &[table, row] : rows) {
            std::string key = table;
            QStringList columns;
            QVariantList values;
            for (auto it = row.begin(); it != row.end(); ++it) {
                key += "," + it.key();
                columns << QString::fromStdString(it.key());
                values << benchToVariant(it.value());
            }
            Pending &p = statements[key];
            if (p.sql.isEmpty())
                p.sql = QStringLiteral("INSERT INTO ") + QString::fromStdString(table) + QStringLiteral(" (") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?)");
            p.rows.append(std::move(values));
            if (p.rows.size() == kBlock) {
                c.executeMany(p.sql, p.rows);
                p.rows.clear();
            }
        }
        for (auto &[key, p] : statements)
            c.executeMany(p.sql, p.rows);
        c.exec(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("PRAGMA cache_size = ") + cacheSize.toString());
        c.setCapture(true);
        c.dropChangedTables();
    }));
    settleBenchLog();
}

// The benchmark catalogue of the pharmacy.
inline void writeBenchCatalogue(const QString &organizationId, int carried = 20000, int movements = 1000000)
{
    standin::CatalogueShape shape;
    shape.products = benchSize(100000, 2000);
    shape.ingredients = benchSize(5000, 100);
    shape.ingredientLinks = benchSize(150000, 3000);
    shape.identifiers = benchSize(60000, 1200);
    shape.organizationId = organizationId.toStdString();
    shape.carried = benchSize(carried, std::max(1, carried / 50));
    writeBenchCatalogueShape(shape, benchSize(movements, std::max(1, movements / 50)));
}


// 2,001 products of one ingredient set ("eq-0000" … "eq-2000", ingredient "eq-ingredient"), every
// other one carried by the pharmacy with a batch in stock in "st-main"; inside the caller's
// transaction.
inline void writeBenchEquivalents(syncdb::Connection &c, const QString &organizationId)
{
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) ");
    c.exec(n + QStringLiteral("INSERT INTO products (id, name, dosage_form_id, created_at, updated_at) SELECT printf('eq-%04d', i), "
                              "printf('Equivalent %04d', (i * 7919) % 2001), CASE WHEN i % 3 = 0 THEN 'syrup' ELSE 'tablets' END, "
                              "'2026-01-01T09:00:00', '2026-01-01T09:00:00' FROM n"));
    c.exec(n + QStringLiteral("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id) "
                              "SELECT printf('eql-%04d', i), printf('eq-%04d', i), 'eq-ingredient', '500', 'mg' FROM n"));
    c.exec(n + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, sell_price, created_at, updated_at) "
                              "SELECT printf('eqop-%04d', i), ?, printf('eq-%04d', i), 10, '2026-01-01', '2026-01-01' FROM n "
                              "WHERE i % 2 = 0"),
           {organizationId});
    c.exec(n + QStringLiteral("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) "
                              "SELECT printf('eqb-%04d', i), printf('eqop-%04d', i), ?, date('2026-06-01', printf('+%d days', i)) "
                              "FROM n WHERE i % 2 = 0"),
           {organizationId});
    c.exec(n + QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                              "batch_id, storage_id, type, quantity) SELECT printf('eqt-%04d', i), ?, printf('eqop-%04d', i), "
                              "printf('eqb-%04d', i), 'st-main', 'in', CAST(1 + i % 5 AS TEXT) FROM n WHERE i % 2 = 0"),
           {organizationId});
}

// Turns the event loop until the point of sale's copies of the catalogue and of the ingredient links
// are read for the pharmacy, as they are after a counter's first search; gives the main storage's id.
inline QString awaitBenchPosCopies(const QString &organizationId)
{
    const QString mainStorage = QCoro::waitFor(StoragesService::getMainStorageId(organizationId));
    while (!OrganizationProductsMirror::readyForPos(organizationId, mainStorage) || !ActiveIngredientSearchCache::linksReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return mainStorage;
}

// The point of sale's typed search terms over the benchmark catalogue's names ("Voltaren …",
// "كلاريتين …"), an ingredient and a 13-digit code of the catalogue.
struct BenchSearchTerm {
    const char *what;
    QString term;
};

inline std::vector<BenchSearchTerm> benchPosSearchTerms(const QString &code13)
{
    return {
        {"2 Latin", QStringLiteral("vo")},
        {"3 Latin", QStringLiteral("vol")},
        {"5 Latin", QStringLiteral("volta")},
        {"2 Arabic", QString::fromUtf8("\u0643\u0644")},
        {"3 Arabic", QString::fromUtf8("\u0643\u0644\u0627")},
        {"5 Arabic", QString::fromUtf8("\u0643\u0644\u0627\u0631\u064A")},
        {"ingredient name", QStringLiteral("cetirizine")},
        {"13-digit code", code13},
    };
}

// A bench program without widgets on the bench catalogue: a home, the database, the catalogue and the
// program's own rows written (saying how long it took), its figures, the database closed.
inline int runOnBenchCatalogue(int &argc, char **argv, const QString &organizationId,
                               const std::function<void()> &writeOwnRows, const std::function<void()> &figures)
{
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    QElapsedTimer t;
    t.start();
    writeBenchCatalogue(organizationId);
    writeOwnRows();
    std::fprintf(stderr, "benchmark data written in %lld ms\n", static_cast<long long>(t.elapsed()));
    figures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
