/*
 * Fills the stocktaking tables in one blocking call: the organization's products are read first,
 * then one transaction writes the headers and after them their lines. The products must already be
 * in the open database, since every line points at one of them. Ids and values follow from loop
 * counters, so a second call would produce the same ids again.
 */
#pragma once

// Stocktakings over the carried products of the benchmark catalogue (bench_catalogue.h), for the
// item and stocktaking report benches: `count` approved, pending and rejected counts of `lines`
// lines each and one more, the largest, of `largest` lines, every line on a carried product in one
// of the pharmacy's storages with a gain, a loss or no difference.

#include "services/sync/power_sync_manager.h"

#include "bench_database.h"

#include <syncdb/connection.h>

#include <QList>
#include <QString>
#include <QVariantList>

// The id of the largest stocktaking benchWriteStocktakings writes.
inline QString benchLargestStocktakingId() { return QStringLiteral("stk-largest"); }

inline void benchWriteStocktakings(const QString &organizationId, int count, int lines, int largest)
{
    const syncdb::Rows products = wait(PowerSyncManager::db().getAll(
        QStringLiteral("SELECT id, product_id FROM organization_products WHERE organization_id = ? ORDER BY id"), {organizationId}));
    // With no products, k % products.size() below would divide by zero, so nothing is written, not
    // even the headers.
    if (products.isEmpty())
        return;
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        const QStringList statuses{QStringLiteral("approved"), QStringLiteral("pending"), QStringLiteral("rejected")};
        QList<QVariantList> stocktakings;
        for (int i = 0; i <= count; ++i) {
            const bool big = i == count;
            // Difference and date come from i alone, not from the lines: "Count 4" is pending,
            // with difference 2, cost 9 and the date 2025-05-05. Days stop at 28 so that they
            // exist in every month.
            stocktakings.append({big ? benchLargestStocktakingId() : QStringLiteral("stk-%1").arg(i), organizationId,
                                 big ? QStringLiteral("Annual count") : QStringLiteral("Count %1").arg(i),
                                 big ? statuses.first() : statuses.at(i % 3), QStringLiteral("seasonal"), i % 5 - 2, (i % 5 - 2) * 4.5,
                                 QStringLiteral("2025-%1-%2T09:00:00.000").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'))});
        }
        c.executeMany(QStringLiteral("INSERT INTO stocktakings (id, organization_id, title, status, type, difference, "
                                     "difference_cost, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      stocktakings);
        const QString sql = QStringLiteral(
            "INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, organization_product_id, "
            "storage_id, cost_price, products_count, products_count_in_stock, product_packs_count, difference, "
            "difference_cost, expire_date, created_at) VALUES (?, ?, ?, ?, ?, ?, 4.5, ?, ?, ?, ?, ?, '2026-06-30', "
            "'2025-03-01T10:00:00.000')");
        const QStringList storages{QStringLiteral("st-main"), QStringLiteral("st-2"), QStringLiteral("st-3")};
        QList<QVariantList> block;
        int n = 0;
        const auto add = [&](const QString &stocktaking, int k) {
            const syncdb::Row &product = products.at(k % products.size());
            // The test for 7 wins over the one for 11: k = 77 is a loss, k = 11 a gain. For k = 7
            // the last five values are 10, 9, 9, -1 and -4.5.
            const int difference = k % 7 == 0 ? -1 : k % 11 == 0 ? 1 : 0;
            // The storage changes after each full pass over the products: with 1,000 of them, k =
            // 1000 is the first product again, now in st-2.
            block.append({QStringLiteral("stl-%1").arg(n++), stocktaking, organizationId, product.value(QStringLiteral("product_id")),
                          product.value(QStringLiteral("id")), storages.at((k / products.size()) % 3), 10, 10 + difference,
                          10 + difference, difference, difference * 4.5});
            if (block.size() == 10000) {
                c.executeMany(sql, block);
                block.clear();
            }
        };
        // Each count starts 97 products after the one before, wrapping at the end of the list.
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < lines; ++k)
                add(QStringLiteral("stk-%1").arg(i), i * 97 + k);
        for (int k = 0; k < largest; ++k)
            add(benchLargestStocktakingId(), k);
        // What is left below 10,000 rows, possibly an empty list, must go out before the commit.
        c.executeMany(sql, block);
        c.exec(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}
