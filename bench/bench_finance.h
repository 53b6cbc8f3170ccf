#pragma once

// The finance benchmark file written straight into the open local database (capture off, one
// transaction, INSERT … SELECT over a series): the money rows the income statement and the balance
// sheet read — 200,000 ledger rows over two years (cash and two bank accounts), 200,000 customer and
// 50,000 supplier ledger rows, 10,000 expenses, 100,000 sale orders (a tenth returns) and 20,000
// purchase invoices — and the partners and loans: 20 partners with 5,000 capital movements (the
// busiest with 2,000), 500 loans with 5,000 repayments, each movement with its ledger row. The
// catalogue and its stock movements come from bench_catalogue.h. A fiftieth of everything in a quick
// run (at least one of each).

#include "bench_database.h"
#include "bench_report.h"

#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <algorithm>

struct BenchFinanceShape {
    int ledger = 200000, customerRows = 200000, supplierRows = 50000, expenses = 10000, orders = 100000, invoices = 20000;
    int partners = 20, partnerMovements = 5000, busiestMovements = 2000, loans = 500, repayments = 5000;

    QString label() const
    {
        return QStringLiteral("%L1 ledger rows, %L2 partners with %L3 movements (busiest %L4), %L5 loans with %L6 repayments")
            .arg(ledger)
            .arg(partners)
            .arg(partnerMovements)
            .arg(busiestMovements)
            .arg(loans)
            .arg(repayments);
    }
};

// The full shape, or a fiftieth of its rows in a quick run (the 20 partners stay).
inline BenchFinanceShape benchFinanceShape()
{
    BenchFinanceShape s;
    if (!benchQuick())
        return s;
    const auto cut = [](int &n) { n = std::max(1, n / 50); };
    for (int *n : {&s.ledger, &s.customerRows, &s.supplierRows, &s.expenses, &s.orders, &s.invoices, &s.partnerMovements,
                   &s.busiestMovements, &s.loans, &s.repayments})
        cut(*n);
    return s;
}

// The id of partner k (0 is the busiest) and of loan k.
inline QString benchPartnerId(int k) { return QStringLiteral("partner-%1").arg(k, 2, 10, QLatin1Char('0')); }
inline QString benchLoanId(int k) { return QStringLiteral("loan-%1").arg(k, 4, 10, QLatin1Char('0')); }

// The stored text of the moment `seconds` (an SQL expression) after the start of 2025.
inline QString benchMomentSql(const QString &seconds)
{
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2025-01-01', '+' || CAST(%1 AS INTEGER) || ' seconds')").arg(seconds);
}

// A moment of the two years 2025–2026, spread by the SQL expression `index` over n rows.
inline QString benchTwoYears(const QString &index, int n)
{
    return benchMomentSql(QStringLiteral("(%1) * %2").arg(index).arg(63072000 / std::max(1, n)));
}

inline void writeBenchFinance(const QString &org, const BenchFinanceShape &s)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT OR IGNORE INTO organizations (id, name, created_at, updated_at) VALUES (?, 'Bench pharmacy', "
                              "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
               {org});
        c.exec(QStringLiteral("INSERT OR IGNORE INTO users (id, name) VALUES ('u1', 'Bench')"));
        c.exec(QStringLiteral("INSERT INTO banks (id, title, created_at, updated_at) VALUES ('bench-bank', 'Bench Bank', "
                              "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"));
        for (int a = 0; a < 2; ++a)
            c.exec(QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active, label, created_at, updated_at) "
                                  "VALUES (?, ?, 'bench-bank', 1, ?, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("bench-acct-%1").arg(a), org, QStringLiteral("Account %1").arg(a)});
        // Row i of each series at its moment %1 of the two years: the day's money (two thirds cash, the
        // rest on the two accounts; sales in, every fourth row out), the party ledgers, the expenses, the
        // sale orders (a tenth returns) and the purchase invoices (a twentieth returns).
        const std::pair<int, const char *> series[] = {
            {s.ledger,
             "INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, organization_bank_id, direction, "
             "amount, user_id, is_reversal, created_at, updated_at) SELECT 'bl' || i, ?1, %1, CASE WHEN i % 4 = 3 THEN 'expense' "
             "ELSE 'sale' END, CASE WHEN i % 3 = 0 THEN 'bank' ELSE 'cash' END, CASE WHEN i % 3 = 0 THEN 'bench-bank' END, "
             "CASE WHEN i % 3 = 0 THEN 'bench-acct-' || (i % 2) END, CASE WHEN i % 4 = 3 THEN 'out' ELSE 'in' END, 10 + i % 97, 'u1', 0, "
             "%1, %1 FROM n"},
            {s.customerRows,
             "INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, created_at, "
             "updated_at) SELECT 'bct' || i, ?1, 'bench-customer-' || (i % 5000), CAST(5 + i % 40 AS TEXT), '0', "
             "CASE WHEN i % 4 = 0 THEN 'credit' ELSE 'debit' END, %1, %1 FROM n"},
            {s.supplierRows,
             "INSERT INTO supplier_transactions (id, organization_id, supplier_id, amount, discount, transaction_type, created_at, "
             "updated_at) SELECT 'bst' || i, ?1, 'bench-supplier-' || (i % 200), CAST(50 + i % 400 AS TEXT), '0', "
             "CASE WHEN i % 3 = 0 THEN 'debit' ELSE 'credit' END, %1, %1 FROM n"},
            {s.expenses,
             "INSERT INTO expenses (id, organization_id, user_id, name, total, type, created_at, updated_at) SELECT 'bex' || i, ?1, "
             "'u1', 'Rent', 100 + i % 50, CASE WHEN i % 10 = 0 THEN 'monthly' ELSE 'once' END, %1, %1 FROM n"},
            {s.orders,
             "INSERT INTO orders (id, organization_id, customer_id, sub_total, discount, total, payment_method, type, status, created_at, "
             "updated_at) SELECT 'bo' || i, ?1, 'bench-customer-' || (i % 5000), 20 + i % 180, 0, 20 + i % 180, 'cash', "
             "CASE WHEN i % 10 = 9 THEN 'return' ELSE 'sale' END, 'completed', %1, %1 FROM n"},
            {s.invoices,
             "INSERT INTO order_requests (id, organization_id, supplier_id, type, invoice_number, sub_total, discount, total, status, "
             "created_at, updated_at) SELECT 'bor' || i, ?1, 'bench-supplier-' || (i % 200), CASE WHEN i % 20 = 19 THEN 'return' "
             "ELSE 'purchase' END, 'INV-' || i, CAST(500 + i % 900 AS TEXT), '0', CAST(500 + i % 900 AS TEXT), 'approved', %1, %1 FROM n"}};
        for (const auto &[rows, sql] : series)
            c.exec(benchSeries(rows) + QString::fromUtf8(sql).arg(benchTwoYears(QStringLiteral("i"), rows)), {org});
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

// The partners (created a day apart, the types in turn, shares by capital) and their movements:
// the busiest partner's busiestMovements, the rest spread over the others; capital in on three rows
// of five, then a capital and a profit withdrawal. The loans: principal 1,000 to 50,000, taken over
// the two years, with the repayments spread over them (every fifth loan fully repaid); each
// movement has its ledger row, as the services write them.
inline void writeBenchPartnersAndLoans(const QString &org, const BenchFinanceShape &s)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        const char *types[] = {"owner", "partner", "investor", "mudarib"};
        for (int k = 0; k < s.partners; ++k) {
            const QString at = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addDays(k).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            c.exec(QStringLiteral("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, "
                                  "profit_share_custom, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                   {benchPartnerId(k), org, QStringLiteral("شريك %1").arg(k + 1), QString::fromLatin1(types[k % 4]), 100.0 / s.partners,
                    k % 4 == 3 ? 0.0 : 100.0 / s.partners, at, at});
        }
        const int others = std::max(1, s.partners - 1);
        const int rest = std::max(0, s.partnerMovements - s.busiestMovements);
        // Movement i: the busiest partner for i < busiest, else one of the others in turn.
        const QString partnerOf = QStringLiteral("'partner-' || substr('0' || (CASE WHEN i < %1 THEN 0 ELSE 1 + (i - %1) % %2 END), -2)")
                                      .arg(s.busiestMovements)
                                      .arg(others);
        const QString at = benchMomentSql(QStringLiteral("CASE WHEN i < %1 THEN i * %2 ELSE (i - %1) * %3 END")
                                              .arg(s.busiestMovements)
                                              .arg(63072000 / std::max(1, s.busiestMovements))
                                              .arg(63072000 / std::max(1, rest)));
        const QString kind = QStringLiteral("CASE WHEN i % 5 < 3 THEN 'contribution' WHEN i % 5 = 3 THEN 'capital_withdrawal' ELSE 'withdrawal' END");
        c.exec(benchSeries(s.partnerMovements) +
                   QStringLiteral("INSERT INTO organization_partner_contributions (id, organization_id, organization_partner_id, kind, amount, "
                                  "occurred_at, description, created_at, updated_at) SELECT 'bpc' || i, ?1, %1, %2, "
                                  "CASE WHEN i % 5 < 3 THEN 1000 + i % 900 ELSE 100 + i % 90 END, %3, "
                                  "CASE WHEN i % 7 = 0 THEN 'دفعة ' || i END, %3, %3 FROM n")
                       .arg(partnerOf, kind, at),
               {org});
        const QString ledgerOfSource = QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, "
                                                     "direction, amount, user_id, source_type, source_id, description, is_reversal, "
                                                     "created_at, updated_at) ");
        c.exec(ledgerOfSource + QStringLiteral("SELECT 'bpl' || id, organization_id, occurred_at, CASE kind WHEN 'contribution' THEN 'capital_contribution' "
                              "WHEN 'capital_withdrawal' THEN 'capital_withdrawal' ELSE 'profit_withdrawal' END, 'cash', "
                              "CASE kind WHEN 'contribution' THEN 'in' ELSE 'out' END, amount, 'u1', 'OrganizationPartnerContribution', id, "
                              "description, 0, created_at, updated_at FROM organization_partner_contributions WHERE organization_id = ?"),
               {org});
        const int loans = std::max(1, s.loans);
        c.exec(benchSeries(loans) +
                   QStringLiteral("INSERT INTO loans (id, organization_id, lender, principal, outstanding, taken_at, notes, created_at, updated_at) "
                                  "SELECT 'loan-' || substr('000' || i, -4), ?1, 'جهة ' || i, 1000 + (i % 50) * 1000, 1000 + (i % 50) * 1000, "
                                  "substr(%1, 1, 10), CASE WHEN i % 3 = 0 THEN 'قرض ' || i END, %1, %1 FROM n")
                       .arg(benchTwoYears(QStringLiteral("i"), loans)),
               {org});
        c.exec(ledgerOfSource + QStringLiteral("SELECT 'bll' || id, organization_id, created_at, 'loan_take', 'cash', 'in', principal, 'u1', 'Loan', id, "
                              "'Loan from ' || lender, 0, created_at, created_at FROM loans WHERE organization_id = ?"),
               {org});
        // Repayment j of loan j % loans: each of a loan's r repayments takes principal / (r + 1); every
        // fifth loan then counts as repaid in full.
        c.exec(benchSeries(s.repayments) +
                   QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                                  "organization_bank_id, direction, amount, user_id, source_type, source_id, description, is_reversal, "
                                  "created_at, updated_at) "
                                  "SELECT 'blr' || i, ?1, l.created_at, 'loan_repay', CASE WHEN i % 2 = 0 THEN 'bank' ELSE 'cash' END, "
                                  "CASE WHEN i % 2 = 0 THEN 'bench-bank' END, CASE WHEN i % 2 = 0 THEN 'bench-acct-0' END, 'out', "
                                  "l.principal / (%2 + 1), 'u1', 'Loan', l.id, 'سداد', 0, l.created_at, l.created_at "
                                  "FROM n JOIN loans l ON l.id = 'loan-' || substr('000' || (i % %1), -4)")
                       .arg(loans)
                       .arg(std::max(1, s.repayments / loans)),
               {org});
        c.exec(QStringLiteral("UPDATE loans SET outstanding = CASE WHEN CAST(substr(id, 6) AS INTEGER) % 5 = 0 THEN 0 ELSE principal - "
                              "(SELECT COALESCE(SUM(amount), 0) FROM ledger_entries e WHERE e.organization_id = loans.organization_id "
                              "AND e.source_type = 'Loan' AND e.source_id = loans.id AND e.kind = 'loan_repay') END "
                              "WHERE organization_id = ?"),
               {org});
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}
