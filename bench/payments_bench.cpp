// Payments on a large pharmacy: 200,000 ledger rows, 100,000 customer transactions and 50,000
// payments (5,000 of them cheques) over 5,000 customers and 200 suppliers. Times, each in a write
// transaction of its own, a customer's cash payment, a bank payment whose bank is found by its title,
// a sale's two payment legs and a refund with its ceiling read (median and 95th percentile over 200
// writes); PaymentController::loadPayments with the party names and the opening of the cheque log,
// each with the longest stall of the UI thread's event loop meanwhile; and a filter and a sort change
// of the open cheque log.
#include "controllers/payment/payment_controller.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "models/payment/payment_json.h"
#include "services/payments/payments_service.h"
#include "views/payment/screens/check_history_screen.h"
#include "bench_home.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");
const QString kEmployee = QStringLiteral("emp-1");
// A quick run (KAVELO_BENCH_QUICK=1) writes a twentieth of the rows and times 20 writes a case.
const int kCustomers = benchSize(5000, 500), kSuppliers = 200, kLedger = benchSize(200000, 10000),
          kCustomerRows = benchSize(100000, 5000), kPayments = benchSize(50000, 2500), kWrites = benchSize(200, 20);

QString stamp(int i)
{
    return QStringLiteral("2025-%1-%2T10:%3:00.000")
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

void seed()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('u1', 'Bench')"));
        c.exec(QStringLiteral("INSERT INTO employees (id, organization_id, user_id) VALUES (?, ?, 'u1')"), {kEmployee, kOrg});
        for (int i = 0; i < 4; ++i)
            c.exec(QStringLiteral("INSERT INTO banks (id, title, created_at, updated_at) VALUES (?, ?, '2025-01-01T00:00:00.000', "
                                  "'2025-01-01T00:00:00.000')"),
                   {QStringLiteral("b%1").arg(i), QStringLiteral("Bank %1").arg(i)});
        const char *accountBank[] = {"b0", "b0", "b1", "b2"};
        for (int i = 0; i < 4; ++i)
            c.exec(QStringLiteral("INSERT INTO organization_banks (id, organization_id, bank_id, is_active, created_at, updated_at) "
                                  "VALUES (?, ?, ?, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"),
                   {QStringLiteral("a%1").arg(i), kOrg, accountBank[i]});
        for (int i = 0; i < kCustomers; ++i) {
            c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES (?, ?)"),
                   {QStringLiteral("cu%1").arg(i), QStringLiteral("Customer %1").arg(i)});
            c.exec(QStringLiteral("INSERT INTO customers (id, organization_id, user_id) VALUES (?, ?, ?)"),
                   {QStringLiteral("c%1").arg(i), kOrg, QStringLiteral("cu%1").arg(i)});
        }
        for (int i = 0; i < kSuppliers; ++i) {
            c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES (?, ?)"),
                   {QStringLiteral("su%1").arg(i), QStringLiteral("Supplier %1").arg(i)});
            c.exec(QStringLiteral("INSERT INTO suppliers (id, organization_id, user_id) VALUES (?, ?, ?)"),
                   {QStringLiteral("s%1").arg(i), kOrg, QStringLiteral("su%1").arg(i)});
        }
        for (int i = 0; i < kLedger; ++i) {
            const bool cash = i % 3 == 0;
            c.exec(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                                  "organization_bank_id, direction, amount, user_id, source_type, source_id, is_reversal, "
                                  "created_at, updated_at) VALUES (?, ?, ?, 'sale', ?, ?, ?, ?, ?, 'u1', 'Payment', ?, 0, ?, ?)"),
                   {QStringLiteral("l%1").arg(i), kOrg, stamp(i), cash ? "cash" : "bank",
                    cash ? QVariant() : QVariant(accountBank[i % 4]), cash ? QVariant() : QVariant(QStringLiteral("a%1").arg(i % 4)),
                    i % 4 ? "in" : "out", 10.0 + i % 97, QStringLiteral("p%1").arg(i % kPayments), stamp(i), stamp(i)});
        }
        for (int i = 0; i < kCustomerRows; ++i)
            c.exec(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, "
                                  "transaction_type, description, created_at, updated_at) VALUES (?, ?, ?, ?, '0', ?, 'x', ?, ?)"),
                   {QStringLiteral("t%1").arg(i), kOrg, QStringLiteral("c%1").arg(i % kCustomers),
                    QString::number(5.0 + i % 40, 'f', 2), i % 4 ? "debit" : "credit", stamp(i), stamp(i)});
        const QString cashData = PaymentJson::cashData(25, 0);
        for (int i = 0; i < kPayments; ++i) {
            const bool supplier = i % 10 == 0;
            const bool cheque = i % 10 == 5;
            PaymentJson::Check check{QString::number(i), QStringLiteral("05/04/2026"), QString(), QStringLiteral("Bank 1"),
                                     25, 0, i % 20 == 15, QStringLiteral("a2")};
            c.exec(QStringLiteral("INSERT INTO payments (id, organization_id, customer_id, supplier_id, employee_id, amount, "
                                  "discount, payment_type, direction, cash_data, bank_check_data, notes, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, ?, 25, 0, ?, 'payment', ?, ?, 'bench', ?, ?)"),
                   {QStringLiteral("p%1").arg(i), kOrg,
                    supplier ? QVariant() : QVariant(QStringLiteral("c%1").arg(i % kCustomers)),
                    supplier ? QVariant(QStringLiteral("s%1").arg(i % kSuppliers)) : QVariant(), kEmployee,
                    cheque ? "check" : "cash", cheque ? QVariant() : QVariant(cashData),
                    cheque ? QVariant(PaymentJson::bankCheckData(check)) : QVariant(), stamp(i), stamp(i)});
        }
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

// Times each of 200 writes (20 in a quick run), each in a write transaction of its own, and reports median and p95.
void timeWrites(benchmark::State &state, const std::function<QCoro::Task<void>(syncdb::WriteContext &, int)> &body)
{
    int n = 0;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < kWrites; ++i, ++n) {
            QElapsedTimer t;
            t.start();
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> work =
                [&body, n](syncdb::WriteContext &tx) -> QCoro::Task<void> { co_await body(tx, n); };
            QCoro::waitFor(PowerSyncManager::db().writeTransaction(work));
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
        state.counters["samples"] = double(ms.size());
    }
}

PaymentInsert base(int n, const char *type)
{
    PaymentInsert p;
    p.customerId = QStringLiteral("c%1").arg(n % kCustomers);
    p.employeeId = kEmployee;
    p.notes = QStringLiteral("bench");
    p.organizationId = kOrg;
    p.amount = 20 + n % 7;
    p.paymentType = QString::fromLatin1(type);
    return p;
}

void BM_CustomerCashPayment(benchmark::State &state)
{
    timeWrites(state, [](syncdb::WriteContext &tx, int n) -> QCoro::Task<void> {
        PaymentInsert p = base(n, "cash");
        p.cashData = PaymentJson::cashData(p.amount, 0);
        co_await PaymentsService::createPayment(p, tx);
    });
}

void BM_BankPaymentByTitle(benchmark::State &state)
{
    timeWrites(state, [](syncdb::WriteContext &tx, int n) -> QCoro::Task<void> {
        PaymentInsert p = base(n, "bank");
        PaymentJson::Transfer t;
        t.bankNumber = QStringLiteral("0599");
        t.receivingBank = QStringLiteral("bank 1"); // one account there, found by the title alone
        t.amount = p.amount;
        p.bankTransferData = PaymentJson::bankTransferData(t, PaymentJson::TransferOrder::PaymentForm);
        co_await PaymentsService::createPayment(p, tx);
    });
}

void BM_SaleTwoLegs(benchmark::State &state)
{
    timeWrites(state, [](syncdb::WriteContext &tx, int n) -> QCoro::Task<void> {
        for (const char *type : {"bank", "cash"}) {
            PaymentInsert p = base(n, type);
            p.orderId = QStringLiteral("order-%1").arg(n);
            p.direction = QStringLiteral("payment");
            p.skipAutoTransaction = true;
            if (p.paymentType == QLatin1String("bank")) {
                PaymentJson::Transfer t;
                t.receivingBank = QStringLiteral("Bank 0");
                t.receivingOrganizationBankId = QStringLiteral("a0");
                t.amount = p.amount;
                p.bankTransferData = PaymentJson::bankTransferData(t, PaymentJson::TransferOrder::Sale);
            }
            co_await PaymentsService::createPayment(p, tx);
        }
    });
}

void BM_LoadPaymentsWithNames(benchmark::State &state)
{
    for (auto _ : state) {
        PaymentController controller;
        QElapsedTimer t;
        t.start();
        state.counters["longest_stall_ms"] = longestStallMs([&controller] { return controller.loadPayments(); });
        state.counters["load_ms"] = t.elapsed();
        state.counters["payments"] = controller.loadedPayments.get().size();
        state.counters["names"] = controller.customerNames.get().size() + controller.supplierNames.get().size();
    }
}
// The payment history as its screen waits for it: the controller's load from an empty list to its
// first rows (the newest payments with their parties' names, read on the lookup reader beside the
// whole list) and on to its end (every payment of the pharmacy, newest first, which the screen pages
// in memory, and the customers' and suppliers' names beside them). Beside them, by hand, each as one
// grid of cells: the newest payments and their parties' names on the lookup reader (checked: as many
// as shown first, the same amounts); every payment, then the names of its customers and of its
// suppliers, one after the other on a general reader as the controller reads them (checked: as many
// at the end, the same amounts).
void BM_PaymentHistoryFirstRows(benchmark::State &state)
{
    PaymentController controller;
    const QVariantList org{kOrg};
    const QString every = QStringLiteral("SELECT * FROM payments WHERE deleted_at IS NULL AND organization_id = ?");
    const QString live = every + QStringLiteral(" ORDER BY created_at DESC, id DESC");
    // The payments, then the names of the parties of `parties` (the same payments, unordered).
    const auto byHand = [&org](const QString &payments, const QString &parties, syncdb::ReadLane lane) {
        const syncdb::RowGrid rows = wait(PowerSyncManager::db().getGrid(payments, org, lane));
        const int amount = rows.column(QStringLiteral("amount"));
        double amounts = 0;
        for (qsizetype row = 0; row < rows.rowCount(); ++row)
            amounts += rows.at(row, amount).toDouble();
        for (const char *party : {"customer", "supplier"})
            benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(
                QStringLiteral("SELECT x.id, u.name FROM %1s x LEFT JOIN users u ON u.id = x.user_id WHERE x.id IN "
                               "(SELECT DISTINCT %1_id FROM (%2))")
                    .arg(QLatin1String(party), parties),
                org, lane)));
        return std::pair<long long, double>(rows.rowCount(), amounts);
    };
    // The newest walked in the time index, off the pharmacy's index (which would sort every payment first).
    const QString newest = QString(live).replace(QStringLiteral("AND organization_id"), QStringLiteral("AND +organization_id")) +
                           QStringLiteral(" LIMIT %1").arg(PaymentController::kFirstPayments);
    const auto loaded = [&controller] {
        double amounts = 0;
        for (const Payment &payment : controller.loadedPayments.get())
            amounts += payment.amount;
        return std::pair<long long, double>(controller.loadedPayments.get().size(), amounts);
    };
    // The rows as the first rows show them, taken as they are shown (on a small file the whole may follow
    // within the same turn of the event loop).
    std::pair<long long, double> atFirstRows{-1, 0};
    QObject::connect(&controller.loadedPayments, &ObservableBase::changed, &controller, [&] {
        if (atFirstRows.first < 0 && !controller.loadedPayments.get().isEmpty())
            atFirstRows = loaded();
    });
    for (auto _ : state) {
        figuresOnlyCase(state);
        firstRowsAgainstRaw({QStringLiteral("Payment history"), QStringLiteral("%L1 payments").arg(kPayments), benchFirstLookRuns(),
                             [&] {
                                 controller.loadedPayments.set({});
                                 controller.customerNames.set({});
                                 controller.supplierNames.set({});
                                 atFirstRows = {-1, 0};
                             },
                             [&] { return controller.loadPayments(); }, [&] { return !controller.loadedPayments.get().isEmpty(); },
                             loaded, [&] { return byHand(newest, newest, syncdb::ReadLane::lookup); }, [&] { return atFirstRows; },
                             [&] { return byHand(live, every, syncdb::ReadLane::general); }});
    }
}

void BM_RefundWithCeiling(benchmark::State &state)
{
    // Each refund takes 1 of a different customer payment of 25, after the sum of its earlier refunds.
    timeWrites(state, [](syncdb::WriteContext &tx, int n) -> QCoro::Task<void> {
        co_await PaymentsService::createRefund(std::nullopt, QStringLiteral("p%1").arg(1 + (n % 4000) * 10), tx, 1);
    });
}

void BM_ChequeLogOpen(benchmark::State &state)
{
    for (auto _ : state) {
        UiStallProbe probe;
        QElapsedTimer t;
        t.start();
        probe.start();
        CheckHistoryScreen screen;
        screen.resize(1280, 720);
        screen.show();
        while (screen.loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        probe.stop();
        state.counters["open_ms"] = t.elapsed();
        state.counters["longest_stall_ms"] = probe.longestStallMs();
        state.counters["cheques"] = screen.filteredChecks().size();

        // A filter and a sort change on the open log, each with its redraw.
        QElapsedTimer f;
        f.start();
        screen.setDirectionFilter(QStringLiteral("outgoing"));
        state.counters["filter_ms"] = f.nsecsElapsed() / 1e6;
        f.restart();
        screen.setSortOrder(QStringLiteral("oldest"));
        state.counters["sort_ms"] = f.nsecsElapsed() / 1e6;
    }
}
} // namespace

BENCHMARK(BM_CustomerCashPayment)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankPaymentByTitle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleTwoLegs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPaymentsWithNames)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentHistoryFirstRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefundWithCeiling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChequeLogOpen)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    return runSeededBenchmarks(argc, argv, seed);
}
