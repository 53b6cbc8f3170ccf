// The zakat calculator on a large pharmacy: 100,000 products (one in fifty without a price) with
// 1,000,000 movements (a twentieth of the deliveries past their expiry), 200,000 money-ledger rows on
// cash and bank, 5,000 customers (2,000 owing) with 200,000 customer ledger rows and 2,000 suppliers
// with 50,000 rows; the pharmacy is one of three managed branches. Figures: each statement of the load
// and of the hand-written queries of the same figures with its plan, then the branch figures' load
// beside those queries on the same file; on screen, a keystroke in a money box and in the customer
// search redrawn and painted, the longest UI stall of opening the screen; a save and a payment each
// to the redrawn screen, with the longest UI stall meanwhile.
#include "bindings/registry.h"
#include "controllers/financial/zakat_controller.h"
#include "core/config/guest_account.h"
#include "core/localization/app_language.h"
#include "core/styles/theme_manager.h"
#include "core/utils/clock.h"
#include "services/money/expenses_service.h"
#include "views/financial_department/screens/zakat/zakat_screen.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/shell_session.h"
#include "bench_database.h"
#include "bench_pos_sale.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {
using bench_pos_sale::kOrg;
const QString kSouth = QStringLiteral("bench-south");
const QString kEast = QStringLiteral("bench-east");
const QString kUser = QStringLiteral("u1");

int customers() { return benchSize(5000, 100); }
int customerRows() { return benchSize(200000, 4000); }
int suppliers() { return benchSize(2000, 50); }
int supplierRows() { return benchSize(50000, 1000); }
// Calculations of this pharmacy written ahead, one per timed payment.
int payments() { return benchRuns(20); }

// The pharmacy of the sale benchmark with prices, expiries, its parties and the other two branches'
// calculations. Customers with i % 5 < 2 owe: their payments fall short of their debts; the others
// have paid everything.
void seed()
{
    bench_pos_sale::seed();
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("INSERT INTO organizations (id, name, created_at) VALUES (?, 'North', '2020-01-01T00:00:00.000'), "
                              "(?, 'South', '2020-01-01T00:00:00.000'), (?, 'East', '2020-01-01T00:00:00.000')"),
               {kOrg, kSouth, kEast});
        c.exec(QStringLiteral("UPDATE organization_products SET sell_price = CASE WHEN rowid % 50 = 0 THEN NULL "
                              "ELSE 5 + rowid % 40 END"));
        c.exec(QStringLiteral("UPDATE organization_product_transactions SET expire_date = CASE WHEN rowid % 20 = 0 THEN "
                              "'2024-0' || (1 + rowid % 9) || '-15' ELSE '2028-0' || (1 + rowid % 9) || '-01' END WHERE type = 'in'"));
        const QString at = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 311) || ' seconds')");
        // Names of many shapes, so that a search narrows them step by step.
        c.exec(benchSeries(customers()) +
                   "INSERT INTO users (id, name) SELECT 'uc' || i, "
                   "CASE i % 4 WHEN 0 THEN 'محمد ' WHEN 1 THEN 'أحمد ' WHEN 2 THEN 'Customer ' ELSE 'إبراهيم ' END || "
                   "CASE i % 3 WHEN 0 THEN 'السيد ' WHEN 1 THEN 'الخطيب ' ELSE 'Noor ' END || i FROM n");
        c.exec(benchSeries(customers()) + "INSERT INTO customers (id, organization_id, user_id) SELECT 'c' || i, ?, 'uc' || i FROM n",
               {kOrg});
        const int each = customerRows() / customers();
        c.exec(benchSeries(customerRows()) +
                   "INSERT INTO customer_transactions (id, organization_id, customer_id, employee_id, transaction_type, amount, discount, "
                   "created_at) SELECT 'ct' || i, ?1, 'c' || (i % ?2), 'emp-1', CASE WHEN (i / ?2) % 2 = 0 THEN 'debit' ELSE 'credit' END, "
                   "CAST(CASE WHEN (i / ?2) % 2 = 0 OR (i % ?2) % 5 >= 2 THEN 10 + (i % ?2) % 7 ELSE 4 END AS TEXT), "
                   "CASE WHEN i % 7 = 0 THEN '0' END, " + at + " FROM n",
               {kOrg, customers()});
        std::fprintf(stderr, "%d customer rows each\n", each);
        c.exec(benchSeries(suppliers()) + "INSERT INTO suppliers (id, organization_id) SELECT 's' || i, ? FROM n", {kOrg});
        c.exec(benchSeries(supplierRows()) +
                   "INSERT INTO supplier_transactions (id, organization_id, supplier_id, transaction_type, amount, discount, created_at) "
                   "SELECT 'st' || i, ?, 's' || (i % ?), CASE WHEN i % 3 = 2 THEN 'debit' ELSE 'credit' END, "
                   "CAST(CASE WHEN i % 3 = 2 THEN 40 + (i % 11) * 10 ELSE 30 + i % 50 END AS TEXT), '1', " + at + " FROM n",
               {kOrg, suppliers()});
        c.exec(QStringLiteral("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, status) "
                              "VALUES ('cc1', ?, 1, '2026-01-05T18:00:00.000', 'closed')"),
               {kOrg});
        // The other branches' calculations, so that the owner's verdict can be judged.
        for (const QString &branch : {kSouth, kEast})
            c.exec(QStringLiteral("INSERT INTO zakat_calculations (id, organization_id, created_by, calendar, hawl_date, next_hawl_date, "
                                  "lines, branch_amount, created_at, updated_at) VALUES (?, ?, ?, 'hijri', '2026-01-01', '2026-12-21', "
                                  "'{}', 250000, '2026-01-01T09:00:00.000', '2026-01-01T09:00:00.000')"),
                   {QStringLiteral("z-") + branch, branch, kUser});
        // One payable calculation per timed payment, each of its own hawl, older than every save.
        c.exec(benchSeries(payments()) +
                   "INSERT INTO zakat_calculations (id, organization_id, created_by, calendar, hawl_date, next_hawl_date, lines, "
                   "branch_amount, gold_price, nisab, owner_total, zakat_amount, created_at, updated_at) SELECT 'zp' || i, ?, ?, 'hijri', "
                   "date('2021-01-01', '+' || (i * 3) || ' days'), date('2021-12-21', '+' || (i * 3) || ' days'), '{}', 100000, 300, "
                   "25500, 600000, 15000, '2021-01-01T09:00:00.000', '2021-01-01T09:00:00.000' FROM n",
               {kOrg, kUser});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

// A figure of one run.
void reportOne(const QString &measure, const QString &size, double ms, std::optional<double> targetMs = std::nullopt)
{
    BenchFigure f;
    f.measure = measure;
    f.size = size;
    f.medianMs = ms;
    f.targetMs = targetMs;
    reportFigure(f);
}

QString sizeText()
{
    return QStringLiteral("%L1 products, %L2 movements, %L3 customers, %L4 customer rows, %L5 suppliers")
        .arg(bench_pos_sale::kProducts)
        .arg(bench_pos_sale::kMovements)
        .arg(customers())
        .arg(customerRows())
        .arg(suppliers());
}

// The same figures written by hand: the stock from the kept movement totals and expiry dates, a
// record's balances over every pharmacy and its greatest live date, the supplier balances,
// both wallets in one sum, the last count, the owing customers and every customer row read once.
const QStringList kRawFigures{
    QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN price > 0 AND NOT expired THEN qty * price END), 0), SUM(price <= 0), "
        "SUM(price > 0 AND expired), COALESCE(SUM(CASE WHEN price > 0 AND expired THEN qty * price END), 0) FROM "
        "(SELECT SUM(t.balance) AS qty, COALESCE(p.sell_price, 0) AS price, COALESCE((SELECT SUBSTR(MAX(e.expire_date), 1, 10) < ?2 "
        "FROM product_expiry_dates e WHERE e.organization_product_id = t.organization_product_id AND e.movements > 0), 0) AS expired "
        "FROM product_movement_totals t JOIN organization_products p ON p.id = t.organization_product_id AND p.organization_id = ?1 "
        "AND p.deleted_at IS NULL GROUP BY t.organization_product_id HAVING qty >= 0.0005)"),
    QStringLiteral("SELECT COALESCE(SUM(CASE WHEN b >= 0.005 THEN b END), 0), COALESCE(SUM(CASE WHEN b <= -0.005 THEN -b END), 0) FROM "
                   "(SELECT SUM(CASE t.transaction_type WHEN 'credit' THEN 1 ELSE -1 END * (CAST(t.amount AS REAL) + "
                   "COALESCE(CAST(t.discount AS REAL), 0))) AS b FROM supplier_transactions t JOIN suppliers s ON s.id = t.supplier_id "
                   "AND s.organization_id = ?1 AND s.deleted_at IS NULL WHERE t.organization_id = ?1 AND t.deleted_at IS NULL "
                   "GROUP BY t.supplier_id)"),
    QStringLiteral("SELECT wallet_kind, SUM(CASE direction WHEN 'in' THEN amount ELSE -amount END) FROM ledger_entries "
                   "WHERE organization_id = ?1 AND deleted_at IS NULL AND wallet_kind IN ('cash', 'bank') GROUP BY wallet_kind"),
    QStringLiteral("SELECT MAX(counted_at) FROM cashbox_counts WHERE organization_id = ?1 AND deleted_at IS NULL"),
    QStringLiteral("SELECT c.id, COALESCE(u.name, c.nickname, ''), b.balance FROM (SELECT customer_id, SUM(CASE transaction_type "
                   "WHEN 'debit' THEN CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0) ELSE -(CAST(amount AS REAL) + "
                   "COALESCE(CAST(discount AS REAL), 0)) END) AS balance FROM customer_transactions WHERE organization_id = ?1 AND "
                   "deleted_at IS NULL GROUP BY customer_id) b JOIN customers c ON c.id = b.customer_id AND c.deleted_at IS NULL "
                   "LEFT JOIN users u ON u.id = c.user_id WHERE b.balance >= 0.005 AND (u.email IS NULL OR u.email <> ?3) ORDER BY 2"),
    QStringLiteral("SELECT customer_id, transaction_type, amount, discount, created_at FROM customer_transactions "
                   "WHERE organization_id = ?1 AND deleted_at IS NULL"),
};

void rawFigures(const QString &today)
{
    const QVariantList params{kOrg, today, QString::fromLatin1(kGuestAccountEmail)};
    for (const QString &sql : kRawFigures) {
        const int binds = sql.contains(QLatin1String("?3")) ? 3 : sql.contains(QLatin1String("?2")) ? 2 : 1;
        benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params.mid(0, binds))).size());
    }
}

// The pharmacy and the first n owing customers, as the customer rows statement binds them.
QVariantList owingIds(int n)
{
    QVariantList params{kOrg};
    for (int i = 0; params.size() <= n && i < customers(); ++i)
        if (i % 5 < 2)
            params << QStringLiteral("c%1").arg(i);
    return params;
}

// Each statement of the load and of the hand-written figures apart, beside its query plan.
void statementFigures(const QString &today)
{
    const QString guest = QString::fromLatin1(kGuestAccountEmail);
    const QVariantList slice = owingIds(ZakatService::kIdsPerStatement);
    const QList<std::pair<QString, std::pair<QString, QVariantList>>> ours{
        {QStringLiteral("stock"), {ZakatQueries::stock, {today, kOrg, 0.0005}}},
        {QStringLiteral("supplier balances"), {ZakatQueries::supplierBalances, {0.005, -0.005, "credit", "debit", kOrg, kOrg}}},
        {QStringLiteral("last count"), {ZakatQueries::lastCashboxCount, {kOrg}}},
        {QStringLiteral("cash"), {QStringLiteral("SELECT COALESCE(SUM(CASE WHEN direction = 'in' THEN amount ELSE -amount END), 0) FROM "
                                                 "ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND wallet_kind = ?"),
                                  {kOrg, "cash"}}},
        {QStringLiteral("customers owing"), {ZakatQueries::customersOwing, {"debit", "credit", kOrg, kOrg, guest, 0.005}}},
        {QStringLiteral("customer rows (a slice of owing customers)"), {ZakatQueries::customerRows(int(slice.size() - 1)), slice}},
    };
    const auto one = [](const QString &measure, const QString &sql, const QVariantList &params) {
        timeFigure(measure, sizeText(), benchRuns(5), [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(sql, params)).size()); });
        for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params)))
            std::fprintf(stderr, "    plan: %s\n", qPrintable(r.value(QStringLiteral("detail")).toString()));
    };
    for (const auto &[name, statement] : ours)
        one(QStringLiteral("statement: ") + name, statement.first, statement.second);
    const QVariantList params{kOrg, today, QString::fromLatin1(kGuestAccountEmail)};
    for (qsizetype i = 0; i < kRawFigures.size(); ++i) {
        const QString &sql = kRawFigures.at(i);
        const int binds = sql.contains(QLatin1String("?3")) ? 3 : sql.contains(QLatin1String("?2")) ? 2 : 1;
        one(QStringLiteral("raw statement %1").arg(i + 1), sql, params.mid(0, binds));
    }
}

void BM_BranchFigures(benchmark::State &state)
{
    const QDateTime now = Clock::now();
    const QString today = now.date().toString(Qt::ISODate);
    ExpensesService expenses;
    ZakatService service(expenses);
    const int runs = benchRuns(15);
    for (auto _ : state) {
        statementFigures(today);
        // Alternately, so that both meet the same cache and load.
        std::vector<double> ours, raw;
        QElapsedTimer t;
        for (int k = 0; k < runs; ++k) {
            t.restart();
            rawFigures(today);
            raw.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const ZakatBranchFigures figures = wait(service.loadBranchFigures(kOrg, now));
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(figures.customerDebts.size());
            if (k == 0)
                std::fprintf(stderr, "stock %.2f (%d unpriced, %d expired %.2f), cash %.2f, bank %.2f, %lld owing, dues %.2f, debits %.2f\n",
                             figures.stock.stockValue, figures.stock.unpricedCount, figures.stock.expiredCount, figures.stock.expiredValue,
                             figures.cash, figures.bank, static_cast<long long>(figures.customerDebts.size()), figures.supplierDues,
                             figures.supplierDebits);
        }
        timeFigure(QStringLiteral("branch figures: owing customers with their debt ages"), sizeText(), benchRuns(5),
                   [&](int) { benchmark::DoNotOptimize(wait(service.loadCustomerDebts(kOrg, now)).size()); });
        const QString rawName = QStringLiteral("branch figures (raw SQL)");
        reportFigure(figureOf(rawName, sizeText(), raw));
        BenchFigure f = figureOf(QStringLiteral("branch figures: loadBranchFigures"), sizeText(), ours, std::nullopt, rawName);
        f.targetRatio = 1.3;
        reportFigure(f);
        reportOne(QStringLiteral("branch figures: longest UI stall"), sizeText(),
                  longestStallMs([&] { return service.loadBranchFigures(kOrg, now); }), 50.0);
    }
}
BENCHMARK(BM_BranchFigures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

Roles managerOf(const QString &id, const QString &name)
{
    Roles r;
    r.type = QStringLiteral("manager");
    Organization o;
    o.id = id;
    o.name = name;
    r.organization = o;
    return r;
}

// One key pressed and released in the widget, as typing sends it.
void typeKey(QWidget *widget, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        typeKey(widget, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : ch == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_unknown, QString(ch));
}

// The deferred redraw of the screen, then the window painted.
void redrawn(QWidget &window)
{
    QCoreApplication::processEvents();
    window.repaint();
}

// The calculator's load from its start to its branch figures (what the screen shows first: the
// stock, the money, the suppliers and the owing customers with their debt ages) and to its end (the
// branches' saved calculations too), beside the same figures by hand as the load reads them: the stock
// and the owing customers with their rows asked at once, the other statements of kRawFigures one
// after the other beside them.
// Checked: as many owing customers and the same debt.
void BM_ControllerFirstFigures(benchmark::State &state)
{
    const QString today = Clock::now().date().toString(Qt::ISODate);
    const QVariantList params{kOrg, today, QString::fromLatin1(kGuestAccountEmail)};
    const QList<Roles> roles{managerOf(kOrg, QStringLiteral("North")), managerOf(kSouth, QStringLiteral("South")),
                             managerOf(kEast, QStringLiteral("East"))};
    std::unique_ptr<ZakatController> controller;
    const auto byHand = [&] {
        const auto bound = [&](const QString &sql) {
            return params.mid(0, sql.contains(QLatin1String("?3")) ? 3 : sql.contains(QLatin1String("?2")) ? 2 : 1);
        };
        QCoro::Task<syncdb::Rows> stock = PowerSyncManager::db().getAll(kRawFigures.first(), bound(kRawFigures.first()));
        QCoro::Task<syncdb::Rows> owingRows = PowerSyncManager::db().getAll(kRawFigures.at(4), bound(kRawFigures.at(4)));
        QCoro::Task<syncdb::Rows> customerRows = PowerSyncManager::db().getAll(kRawFigures.at(5), bound(kRawFigures.at(5)));
        for (qsizetype i = 1; i < 4; ++i)
            benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(kRawFigures.at(i), bound(kRawFigures.at(i)))).size());
        std::pair<long long, double> owing{0, 0};
        const syncdb::Rows found = wait(std::move(owingRows));
        owing.first = found.size();
        for (const syncdb::Row &r : found)
            owing.second += r.value(QStringLiteral("balance")).toDouble();
        benchmark::DoNotOptimize(wait(std::move(customerRows)).size());
        benchmark::DoNotOptimize(wait(std::move(stock)).size());
        return owing;
    };
    for (auto _ : state)
        firstRowsAgainstRaw({QStringLiteral("Zakat calculator figures"), sizeText(), benchFirstLookRuns(),
                             [&] { controller = ZakatController::forSession(kOrg, kUser, roles); },
                             [&] { return controller->load(); }, [&] { return controller->figures().has_value(); },
                             [&] {
                                 std::pair<long long, double> owing{0, 0};
                                 if (controller->figures())
                                     for (const ZakatCustomerDebt &debt : controller->figures()->customerDebts) {
                                         ++owing.first;
                                         owing.second += debt.balance;
                                     }
                                 return owing;
                             },
                             byHand});
}
BENCHMARK(BM_ControllerFirstFigures)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ZakatScreen(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        window.resize(1440, 900);
        window.show();
        const QList<Roles> roles{managerOf(kOrg, QStringLiteral("North")), managerOf(kSouth, QStringLiteral("South")),
                                 managerOf(kEast, QStringLiteral("East"))};
        ZakatScreen::controllerFactory() = [roles] { return ZakatController::forSession(kOrg, kUser, roles); };

        // Opening: the screen from its creation to its shown sections.
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        auto *screen = new ZakatScreen(&window);
        column->addWidget(screen);
        ZakatController *controller = screen->controller();
        auto *sections = screen->findChild<QStackedWidget *>();
        runEventsUntil([&] {
            return controller && !controller->isLoading() && screen->findChild<QWidget *>(QStringLiteral("zakat_branch_section"));
        });
        redrawn(window);
        const double opened = double(t.nsecsElapsed()) / 1e6;
        probe.stop();
        benchmark::DoNotOptimize(sections);
        reportOne(QStringLiteral("screen opened: sections shown"), sizeText(), opened);
        reportOne(QStringLiteral("screen opened: longest UI stall"), sizeText(), double(probe.longestStallMs()), 50.0);

        auto *gold = screen->findChild<QLineEdit *>(QStringLiteral("zakat_gold"));
        auto *cash = screen->findChild<QLineEdit *>(QStringLiteral("zakat_cash"));
        auto *search = screen->findChild<QLineEdit *>(QStringLiteral("zakat_customer_search"));
        typeText(gold, QStringLiteral("300"));
        redrawn(window);

        // A money-box keystroke: the cash box typed, each key redrawn and painted.
        const QString owing = QStringLiteral("%L1 owing customers").arg(controller->figures()->customerDebts.size());
        cash->setFocus();
        cash->selectAll();
        const QString digits = QStringLiteral("1234567.5");
        timeFigure(QStringLiteral("money box keystroke: redrawn and painted"), owing, benchRuns(40), [&](int k) {
            if (k % digits.size() == 0)
                cash->clear();
            typeText(cash, digits.mid(k % digits.size(), 1));
            redrawn(window);
        }, 16);

        // A search keystroke: each key narrows the owing customers, backspace widens them again.
        search->setFocus();
        const QList<std::pair<Qt::Key, QString>> keys{{Qt::Key_unknown, QStringLiteral("م")}, {Qt::Key_unknown, QStringLiteral("ح")},
                                                      {Qt::Key_unknown, QStringLiteral("م")}, {Qt::Key_unknown, QStringLiteral("د")},
                                                      {Qt::Key_Backspace, QString()},        {Qt::Key_Backspace, QString()},
                                                      {Qt::Key_Backspace, QString()},        {Qt::Key_Backspace, QString()},
                                                      {Qt::Key_unknown, QStringLiteral("1")}, {Qt::Key_unknown, QStringLiteral("2")},
                                                      {Qt::Key_Backspace, QString()},        {Qt::Key_Backspace, QString()}};
        timeFigure(QStringLiteral("customer search keystroke: redrawn and painted"), owing, benchRuns(48), [&](int k) {
            const auto &[key, text] = keys.at(k % keys.size());
            if (key == Qt::Key_Backspace)
                typeKey(search, Qt::Key_Backspace);
            else
                typeText(search, text);
            redrawn(window);
        }, 16);
        search->clear();
        redrawn(window);

        // A save to the redrawn screen, and the payment of one earlier calculation.
        std::vector<double> saves, saveStalls;
        for (int k = 0; k < benchRuns(20); ++k) {
            typeText(cash, QString::number(k % 10));
            redrawn(window);
            probe.start();
            t.restart();
            const ZakatSaveOutcome outcome = wait(controller->save());
            redrawn(window);
            saves.push_back(double(t.nsecsElapsed()) / 1e6);
            probe.stop();
            saveStalls.push_back(double(probe.longestStallMs()));
            if (outcome != ZakatSaveOutcome::saved)
                std::fprintf(stderr, "save %d: not saved\n", k);
        }
        reportFigure(figureOf(QStringLiteral("save: written and redrawn"), owing, saves, 100));
        reportFigure(figureOf(QStringLiteral("save: longest UI stall"), owing, saveStalls, 50));

        std::vector<double> paid, payStalls;
        for (int k = 0; k < payments(); ++k) {
            ZakatSnapshot snapshot;
            snapshot.id = QStringLiteral("zp%1").arg(k);
            probe.start();
            t.restart();
            const ZakatPaymentOutcome outcome = wait(controller->recordPayment(QStringLiteral("مصاريف زكاة"), snapshot, QStringLiteral("cash")));
            redrawn(window);
            paid.push_back(double(t.nsecsElapsed()) / 1e6);
            probe.stop();
            payStalls.push_back(double(probe.longestStallMs()));
            if (outcome != ZakatPaymentOutcome::recorded)
                std::fprintf(stderr, "payment %d: not recorded (%d)\n", k, int(outcome));
        }
        reportFigure(figureOf(QStringLiteral("payment: recorded and redrawn"), QStringLiteral("%L1 ledger rows").arg(bench_pos_sale::kLedger),
                              paid, 100));
        reportFigure(figureOf(QStringLiteral("payment: longest UI stall"), owing, payStalls, 50));
        delete screen;
    }
}
BENCHMARK(BM_ZakatScreen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    // The application's fonts and look, as the running application has them before any screen opens.
    ThemeManager::loadFonts();
    ThemeManager::applyToApplication(false);
    // and the text machinery started, as the shell's first page has started it (the first line edit
    // of the process otherwise pays fontconfig's fallback search inside the opening)
    drawTextOnce();
    activeLanguageObs().set(AppLanguage::English);
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false")); // the expense service's console lines
    Registry registry;
    Registry::install(&registry);
    openBenchDatabase(home);
    signInBenchManager(kOrg, kUser);
    DesktopPageScaffold::desktopForTests() = false; // the screen alone, without the shell's header
    ShellSession::instance().isManager = [] { return true; };
    ShellSession::instance().terminalMode = [] { return false; };
    const int code = runSeededBenchmarks(argc, argv, seed);
    ShellSession::reset();
    Registry::install(nullptr);
    return code;
}
