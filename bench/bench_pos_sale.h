/*
 * Seeds one organization with everything a sale touches, in a single transaction that blocks the
 * caller until it is committed. Reference rows come first, then products with their batches, then
 * stock movements and money-ledger rows. The rows are tied together by ids built from the same
 * index, so the loops must keep the same numbering. The ids are fixed, which makes the seed fit
 * for one run per database.
 */
#pragma once

// A large pharmacy for the sale benchmarks: 100,000 products with a batch each, 1,000,000 past
// stock movements and 200,000 money-ledger rows; a walk-in customer "guest", the employee "emp-1"
// of user "u1", the main storage "main" and the bank account "a0".

#include "bench_report.h"
#include "core/config/guest_account.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

namespace bench_pos_sale {
inline const QString kOrg = QStringLiteral("bench-org");
// A fiftieth of each in a quick run.
inline const int kProducts = benchSize(100000, 2000), kMovements = benchSize(1000000, 20000),
                 kLedger = benchSize(200000, 4000);

// Products, batches and movements all build this id here, so their references match; op(7) is
// "op7".
inline QString op(int i) { return QStringLiteral("op%1").arg(i); }

inline void seed()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench'), ('ug', 'Walk-in')"));
        // The guest address is bound from the shared constant, so it stays equal to the one the
        // application code uses. The row for 'ug' must exist by now.
        c.exec(QStringLiteral("UPDATE users SET email = ? WHERE id = 'ug'"), {QString::fromLatin1(kGuestAccountEmail)});
        c.exec(QStringLiteral("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-1', ?, 'u1')"), {kOrg});
        c.exec(QStringLiteral("INSERT INTO customers (id, organization_id, user_id) VALUES ('guest', ?, 'ug')"), {kOrg});
        c.exec(QStringLiteral("INSERT INTO organization_storages (id, organization_id, is_main, is_active) VALUES ('main', ?, 1, 1)"),
               {kOrg});
        c.exec(QStringLiteral("INSERT INTO banks (id, title) VALUES ('b0', 'Bank 0')"));
        c.exec(QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active) VALUES ('a0', ?, 'b0', 1)"),
               {kOrg});
        QList<QVariantList> products, orgProducts, batches, movements, ledger;
        // Index i links one product, its organization row and its batch: i = 4 gives p4, op4 with
        // reorder limit 0, and b4 expiring 2027-05-01. Every third product, from op0 on, has a
        // limit of 5.
        for (int i = 0; i < kProducts; ++i) {
            products << QVariantList{QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i)};
            orgProducts << QVariantList{op(i), kOrg, QStringLiteral("p%1").arg(i), i % 3 == 0 ? 5 : 0};
            batches << QVariantList{QStringLiteral("b%1").arg(i), op(i), kOrg, QStringLiteral("2027-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0'))};
        }
        c.executeMany(QStringLiteral("INSERT INTO products (id, name) VALUES (?, ?)"), products);
        c.executeMany(QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, reorder_limit) VALUES (?, ?, ?, ?)"),
                      orgProducts);
        c.executeMany(QStringLiteral("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) VALUES (?, ?, ?, ?)"),
                      batches);
        // The first kProducts movements bring 1,000 of each product in; the later ones move a
        // single unit. As kProducts is even, i and p are both odd or both even, so a product's
        // later movements all go one way. At full size each product has ten movements: op0 ends at
        // 1000 - 9 = 991 and op1 at 1009.
        for (int i = 0; i < kMovements; ++i) {
            const int p = i % kProducts;
            movements << QVariantList{QStringLiteral("m%1").arg(i), kOrg, op(p), QStringLiteral("main"),
                                      i < kProducts ? QStringLiteral("in") : (i % 2 ? QStringLiteral("in") : QStringLiteral("out")),
                                      i < kProducts ? QStringLiteral("1000") : QStringLiteral("1"), QStringLiteral("b%1").arg(p)};
            // Rows are written only when a block is full, so kMovements has to stay a multiple of
            // 20,000; the full 1,000,000 makes 50 blocks.
            if (movements.size() == 20000) {
                c.executeMany(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                                             "storage_id, type, quantity, batch_id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              movements);
                movements.clear();
            }
        }
        // Every third row, starting with l0, is a bank row and the others are cash. Amounts run
        // from 10 to 106 and then repeat: l96 has 106, l97 has 10 again.
        for (int i = 0; i < kLedger; ++i)
            ledger << QVariantList{QStringLiteral("l%1").arg(i), kOrg, i % 3 ? QStringLiteral("cash") : QStringLiteral("bank"),
                                   10.0 + i % 97};
        c.executeMany(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, "
                                     "amount, user_id, source_type, is_reversal) VALUES (?, ?, '2026-01-01T10:00:00.000', "
                                     "'sale', ?, 'in', ?, 'u1', 'Payment', 0)"),
                      ledger);
        c.execScript(QStringLiteral("COMMIT"));
    }));
}
} // namespace bench_pos_sale
