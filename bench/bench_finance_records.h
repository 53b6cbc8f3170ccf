#pragma once

// The money records of the finance hub written over the finance benchmark file (bench_finance.h), straight
// into the open local database (capture off, one transaction, INSERT … SELECT over a series): 500 employees
// (a fifth with a limit of 1,000, every fiftieth without a user) with 50,000 advances and settlements over
// the two years; the sale orders of bench_finance.h handed to 20 cashiers (every fourth naming the
// cashier's user id, every hundredth a reversal child of the order before it); 2,200 cash-box counts, each
// with its count adjustment in the money ledger (two thirds cash, the rest on the two accounts; a third
// with a note), and 200 reversals naming one adjustment each, so that 2,000 adjustments are listed; and
// 1,000 fixed assets (every tenth without a purchase day). A fiftieth of each in a quick run (at least
// one, and at least two cashiers).

#include "bench_database.h"
#include "bench_finance.h"
#include "bench_report.h"

#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <algorithm>

struct BenchFinanceRecordsShape {
    int employees = 500, employeeMovements = 50000, cashiers = 20, counts = 2200, reversals = 200, assets = 1000;

    // The adjustments the over and short log lists: those no reversal names.
    int listedAdjustments() const { return counts - reversals; }

    QString label() const
    {
        return QStringLiteral("%L1 employees with %L2 movements, %L3 listed count adjustments, %L4 assets")
            .arg(employees)
            .arg(employeeMovements)
            .arg(listedAdjustments())
            .arg(assets);
    }
};

inline BenchFinanceRecordsShape benchFinanceRecordsShape()
{
    BenchFinanceRecordsShape s;
    if (!benchQuick())
        return s;
    for (int *n : {&s.employees, &s.employeeMovements, &s.counts, &s.reversals, &s.assets})
        *n = std::max(1, *n / 50);
    s.cashiers = 2;
    s.employees = std::max(s.employees, s.cashiers);
    s.counts = std::max(s.counts, s.reversals + 1);
    return s;
}

// The id of employee k and of its user.
inline QString benchEmployeeId(int k) { return QStringLiteral("bench-emp-%1").arg(k); }
inline QString benchEmployeeUserId(int k) { return QStringLiteral("bench-user-%1").arg(k); }

// The id of asset k.
inline QString benchAssetId(int k) { return QStringLiteral("bench-asset-%1").arg(k); }

// Writes the records over a file that writeBenchFinance has written (its orders, accounts and bank).
inline void writeBenchFinanceRecords(const QString &org, const BenchFinanceRecordsShape &s)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        const QString created = QStringLiteral("'2025-01-01T00:00:00.000'");
        c.exec(benchSeries(s.employees) +
                   QStringLiteral("INSERT INTO users (id, name, created_at, updated_at) SELECT 'bench-user-' || i, 'موظف ' || i, %1, %1 "
                                  "FROM n WHERE i % 50 <> 49")
                       .arg(created));
        c.exec(benchSeries(s.employees) +
                   QStringLiteral("INSERT INTO employees (id, organization_id, user_id, type, max_balance_limit, is_active, created_at, "
                                  "updated_at) SELECT 'bench-emp-' || i, ?1, CASE WHEN i % 50 <> 49 THEN 'bench-user-' || i END, "
                                  "'employee', CASE WHEN i % 5 = 0 THEN 1000 ELSE 0 END, 1, %1, %1 FROM n")
                       .arg(created),
               {org});
        // Movement i of employee i % employees: two advances, then a settlement of the same size.
        c.exec(benchSeries(s.employeeMovements) +
                   QStringLiteral("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, discount, transaction_type, "
                                  "description, created_at, updated_at) SELECT 'bet' || i, ?1, 'bench-emp-' || (i % %1), "
                                  "CAST(50 + i % 200 AS TEXT), '0', CASE WHEN i % 3 = 2 THEN 'credit' ELSE 'debit' END, "
                                  "CASE WHEN i % 3 = 2 THEN 'تسوية سلفة' ELSE 'سلفة' END, %2, %2 FROM n")
                       .arg(s.employees)
                       .arg(benchTwoYears(QStringLiteral("i"), s.employeeMovements)),
               {org});
        c.exec(QStringLiteral("UPDATE orders SET employee_id = CASE WHEN CAST(substr(id, 3) AS INTEGER) % 4 = 0 "
                              "THEN 'bench-user-' ELSE 'bench-emp-' END || (CAST(substr(id, 3) AS INTEGER) % ?1), "
                              "parent_id = CASE WHEN CAST(substr(id, 3) AS INTEGER) % 100 = 99 "
                              "THEN 'bo' || (CAST(substr(id, 3) AS INTEGER) - 1) END "
                              "WHERE organization_id = ?2 AND id LIKE 'bo%'"),
               {s.cashiers, org});
        const QString at = benchTwoYears(QStringLiteral("i"), s.counts);
        c.exec(benchSeries(s.counts) +
                   QStringLiteral("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, counted_by, total_variance, "
                                  "notes, status, created_at, updated_at) SELECT 'bcc' || i, ?1, 0, %1, 'u1', "
                                  "CASE WHEN i % 2 = 0 THEN 1 ELSE -1 END * (1 + i % 50), "
                                  "CASE WHEN i % 3 = 0 THEN 'عدّ ' || i END, 'completed', %1, %1 FROM n")
                       .arg(at),
               {org});
        const QString ledgerHead = QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                                                  "organization_bank_id, direction, amount, user_id, source_type, source_id, description, "
                                                  "is_reversal, reverses_id, created_at, updated_at) ");
        c.exec(benchSeries(s.counts) + ledgerHead +
                   QStringLiteral("SELECT 'bca' || i, ?1, %1, 'count_adjustment', CASE WHEN i % 3 = 0 THEN 'bank' ELSE 'cash' END, "
                                  "CASE WHEN i % 3 = 0 THEN 'bench-bank' END, CASE WHEN i % 3 = 0 THEN 'bench-acct-' || (i % 2) END, "
                                  "CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, 1 + i % 50, 'u1', 'CashboxCount', 'bcc' || i, "
                                  "'تسوية عدّ', 0, NULL, %1, %1 FROM n")
                       .arg(at),
               {org});
        // Reversal j undoes the adjustment of count j * step, a day later, on the same wallet.
        const int step = std::max(1, s.counts / std::max(1, s.reversals));
        c.exec(benchSeries(s.reversals) + ledgerHead +
                   QStringLiteral("SELECT 'bcr' || n.i, a.organization_id, strftime('%Y-%m-%dT%H:%M:%S.000', a.occurred_at, '+1 day'), "
                                  "a.kind, a.wallet_kind, a.bank_id, a.organization_bank_id, CASE a.direction WHEN 'in' THEN 'out' "
                                  "ELSE 'in' END, a.amount, a.user_id, a.source_type, a.source_id, 'عكس عدّ خاطئ', 1, a.id, "
                                  "a.created_at, a.created_at FROM n JOIN ledger_entries a ON a.id = 'bca' || (n.i * %1)")
                       .arg(step));
        c.exec(benchSeries(s.assets) +
                   QStringLiteral("INSERT INTO fixed_assets (id, organization_id, name, value, acquired_at, useful_life_months, notes, "
                                  "created_at, updated_at) SELECT 'bench-asset-' || i, ?1, 'أصل ' || i, 100 + (i % 40) * 250, "
                                  "CASE WHEN i % 10 <> 9 THEN substr(%1, 1, 10) END, CASE WHEN i % 4 <> 3 THEN 12 * (1 + i % 10) END, "
                                  "CASE WHEN i % 5 = 0 THEN 'ملاحظة ' || i END, %1, %1 FROM n")
                       .arg(benchTwoYears(QStringLiteral("i"), s.assets)),
               {org});
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}
