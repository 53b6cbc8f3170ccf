// The sale save on a large pharmacy: 100,000 products with a batch each, 1,000,000 past stock
// movements and 200,000 money-ledger rows. Times saveInvoice of 20 lines (cash; bank with a cash
// part), every row and the upload queue included (median and 95th percentile over 200 saves), and
// the same rows written by hand in one raw transaction on the writer connection, for comparison.
#include "core/cache/cache_controller.h"
#include "core/config/guest_account.h"
#include "core/utils/json_qt.h"
#include "services/pos/pos_order_service.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"
#include "bench_home.h"
#include "bench_pos_sale.h"
#include "bench_report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
using namespace bench_pos_sale;

PosInvoiceSave sale(int n, bool bank)
{
    PosInvoiceSave s;
    s.customerId = QStringLiteral("guest");
    s.employeeId = QStringLiteral("emp-1");
    s.organizationId = kOrg;
    s.paymentMethod = bank ? PosPaymentMethod::bank : PosPaymentMethod::cash;
    for (int i = 0; i < 20; ++i) {
        PosInvoiceItem item;
        item.organizationProductId = op((n * 37 + i * 4999) % kProducts);
        item.boxes = item.totalQuantity = 1 + i % 2;
        item.unitPrice = 10;
        item.amount = 10 * item.totalQuantity;
        item.costPrice = 6.5;
        s.items << item;
        s.total += item.amount;
    }
    s.subTotal = s.paymentAmount = s.total;
    if (bank) {
        s.cashPart = 20;
        s.bankName = QStringLiteral("Quds Bank");
        s.bankNumber = QStringLiteral("0599");
        s.receivingBankName = QStringLiteral("Bank 0");
        s.receivingOrganizationBankId = QStringLiteral("a0");
    }
    return s;
}

const QString kRaw = QStringLiteral("the rows of a cash sale of 20 lines written by hand");

QString sizeText() { return QStringLiteral("%L1 products").arg(kProducts); }

void timeSaves(benchmark::State &state, bool bank)
{
    static int n = 0;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < benchRuns(200); ++i, ++n) {
            QElapsedTimer t;
            t.start();
            QCoro::waitFor(PosOrderService::saveInvoice(sale(n, bank)));
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
        BenchFigure figure = figureOf(bank ? QStringLiteral("saveInvoice, bank sale with a cash part, 20 lines")
                                           : QStringLiteral("saveInvoice, cash sale of 20 lines"),
                                      sizeText(), ms, std::nullopt, kRaw);
        // Within 1.3 times the same rows written by hand.
        figure.targetRatio = 1.3;
        reportFigure(figure);
    }
}

void BM_SaveCashSaleOf20Lines(benchmark::State &state) { timeSaves(state, false); }
void BM_SaveBankSaleWithCashPartOf20Lines(benchmark::State &state) { timeSaves(state, true); }

// The rows of a cash sale of 20 lines written by hand: the order, the lines, one issue per line,
// the customer's debit and credit, the payment and its ledger row, the customer stamps; with the
// same capture triggers, in one transaction.
void BM_RawSameWrites(benchmark::State &state)
{
    static int n = 0;
    for (auto _ : state) {
        std::vector<double> ms;
        for (int k = 0; k < benchRuns(200); ++k, ++n) {
            QElapsedTimer t;
            t.start();
            const PosInvoiceSave s = sale(n, false);
            QCoro::waitFor(PowerSyncManager::db().writeBatch([s](syncdb::WriteScope &w) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QString at = QStringLiteral("2026-03-05T10:00:00.000");
                w.execute(QStringLiteral("INSERT INTO orders (id, organization_id, type, customer_id, total, created_at) "
                                         "VALUES (?, ?, 'purchase', 'guest', ?, ?)"),
                          {id, kOrg, s.total, at});
                QList<QVariantList> lines, issues;
                for (const PosInvoiceItem &item : s.items) {
                    lines << QVariantList{QUuid::createUuid().toString(QUuid::WithoutBraces), id, kOrg, item.organizationProductId,
                                          item.totalQuantity, item.amount, at};
                    issues << QVariantList{QUuid::createUuid().toString(QUuid::WithoutBraces), kOrg, item.organizationProductId,
                                           QStringLiteral("1"), at};
                }
                w.executeMany(QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, "
                                             "total_quantity, total, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              lines);
                w.executeMany(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                             "organization_product_id, type, quantity, created_at) VALUES (?, ?, ?, 'out', ?, ?)"),
                              issues);
                for (const char *type : {"debit", "credit"})
                    w.execute(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, "
                                             "transaction_type, created_at) VALUES (?, ?, 'guest', ?, ?, ?)"),
                              {QUuid::createUuid().toString(QUuid::WithoutBraces), kOrg, s.total, QString::fromLatin1(type), at});
                const QString pay = QUuid::createUuid().toString(QUuid::WithoutBraces);
                w.execute(QStringLiteral("INSERT INTO payments (id, organization_id, order_id, amount, payment_type, created_at) "
                                         "VALUES (?, ?, ?, ?, 'cash', ?)"),
                          {pay, kOrg, id, s.total, at});
                w.execute(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, source_type, source_id, amount, "
                                         "wallet_kind, direction, occurred_at) VALUES (?, ?, 'Payment', ?, ?, 'cash', 'in', ?)"),
                          {QUuid::createUuid().toString(QUuid::WithoutBraces), kOrg, pay, s.total, at});
                for (int i = 0; i < 2; ++i)
                    w.execute(QStringLiteral("UPDATE customers SET last_transaction_at = ? WHERE id = 'guest'"), {at});
            }));
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
        reportFigure(figureOf(kRaw, sizeText(), ms));
    }
}
} // namespace

BENCHMARK(BM_SaveCashSaleOf20Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBankSaleWithCashPartOf20Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSameWrites)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    CacheController().write(QStringLiteral("selectedRole"),
                            JsonQt::Json{{"id", "role-1"}, {"organization", {{"id", kOrg.toStdString()}}}});
    seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
