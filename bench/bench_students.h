#pragma once

// Student mode's benchmark data, written straight into the open local database: the catalogue an
// approved student browses (bench_catalogue.h's rows with two ingredient links per product and a
// second identifier for half the products), a pharmacy's student requests with their users, and
// the products of a download arriving in batches.

#include "services/sync/power_sync_manager.h"

#include "bench_catalogue.h"
#include "bench_database.h"
#include "bench_report.h"

#include <QCoroTask>

#include <syncdb/database.h>

// The catalogue of no pharmacy: `products` products, `links` ingredient links over 5,000
// ingredients, and `identifiers` product identifiers (one for each product and a second, a case
// pack's GTIN, for the rest).
inline void writeBenchStudentCatalogue(int products, int links, int identifiers)
{
    standin::CatalogueShape shape;
    shape.products = products;
    shape.ingredients = benchSize(5000, 100);
    shape.ingredientLinks = links;
    shape.identifiers = std::min(identifiers, products);
    writeBenchCatalogueShape(shape, 0);
    const int second = identifiers - shape.identifiers;
    if (second <= 0)
        return;
    QCoro::waitFor(PowerSyncManager::db().writeRaw([second](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("INSERT INTO product_identifiers (id, product_id, type, value, is_primary, packaging_note, "
                              "created_at, updated_at) SELECT 'case-' || id, id, 'gtin', printf('2629%010d', rowid), 0, "
                              "'Case of 24', created_at, updated_at FROM products ORDER BY rowid LIMIT ?"),
               {second});
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

// `n` requests of the pharmacy with their users, all pending, one a minute from 2026-01-01: the
// users "Student 0001" … with e-mails, every third with a university and a student number.
inline void writeBenchStudentRequests(const QString &organizationId, int n)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([organizationId, n](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        c.exec(benchSeries(n) + QStringLiteral("INSERT INTO users (id, name, email, created_at, updated_at) SELECT "
                                               "printf('su-%05d', i), printf('Student %05d', i), printf('student%05d@uni.test', i), "
                                               "'2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n"));
        c.exec(benchSeries(n) +
                   QStringLiteral("INSERT INTO students (id, user_id, organization_id, status, card_image, university, "
                                  "student_number, created_at, updated_at) SELECT printf('st-%05d', i), printf('su-%05d', i), ?, "
                                  "'pending', printf('students/cards/%05d.png', i), CASE WHEN i % 3 = 0 THEN 'An-Najah National "
                                  "University' END, CASE WHEN i % 3 = 0 THEN printf('1180%04d', i) END, "
                                  "strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', printf('+%d minutes', i)), "
                                  "strftime('%Y-%m-%dT%H:%M:%fZ', '2026-01-01', printf('+%d minutes', i)) FROM n"),
               {organizationId});
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

// One batch of a catalogue download: products `first` … `first` + `count` − 1 of the download,
// written as the sync client applies a batch (capture off, one transaction; the live queries over
// `products` hear of it).
inline QCoro::Task<void> writeBenchDownloadBatch(int first, int count)
{
    co_await PowerSyncManager::db().writeRaw([first, count](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        c.exec(benchSeries(count) +
                   QStringLiteral("INSERT INTO products (id, name, description, company, bar_code, product_strips_count, "
                                  "product_pills_count, created_at, updated_at) SELECT printf('dl-%07d', ?1 + i), "
                                  "printf('Downloaded product %07d', ?1 + i), 'Arrived with the download', 'Birzeit "
                                  "Pharmaceutical Company', printf('7290%09d', ?1 + i), 1, 10, '2026-01-02T00:00:00Z', "
                                  "'2026-01-02T00:00:00Z' FROM n"),
               {first});
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
    });
}
