// The income statement and the balance sheet on the finance benchmark file (bench_finance.h over the
// benchmark catalogue of bench_catalogue.h: 100,000 products with 1,000,000 stock movements spread
// over the two years, 100,000 sale orders, 20,000 purchase invoices, 200,000 ledger rows, 200,000
// customer and 50,000 supplier ledger rows, 10,000 expenses, 20 partners with 5,000 movements).
// Figures: IncomeStatementService.compute of one month and BalanceSheetService.compute as of now, each
// beside hand-written statements of the same figures on the same file (asked within 1.3x); both
// screens' longest UI stall while they compute and their bodies rendered and painted once the figures
// are there; the profit withdrawal screen opened to its partners' available profit, beside the
// balance sheet it waits for.
#include "bench_catalogue.h"
#include "bench_finance.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "bench_statements_by_hand.h"
#include "ui_stall.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"
#include "views/financial_department/screens/cashbox/cashbox_profit_withdrawal_screen.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/financial_department/screens/statements/income_statement_screen.h"
#include "views/shell/desktop_layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/database.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace statements_by_hand;

namespace {
const QString kOrg = QStringLiteral("bench-org");
BenchFinanceShape shape;

QString sizeText()
{
    return QStringLiteral("%L1 products, %L2 movements, %L3 orders, ").arg(benchSize(100000, 2000)).arg(benchSize(1000000, 20000)).arg(shape.orders) +
           shape.label();
}

// The stock movements of the catalogue spread over the two years, some of them primary stocktaking
// lines, bracketed capital notes and lines of a count; discounts on some payments; a few count
// adjustments and other income in the ledger, the employees' advances and the fixed assets.
void seed()
{
    writeBenchCatalogue(kOrg, 20000, 1000000);
    writeBenchFinance(kOrg, shape);
    writeBenchPartnersAndLoans(kOrg, shape);
    benchWriteAnalysed([](syncdb::Connection &c) {
        const int movements = c.query(QStringLiteral("SELECT COUNT(*) AS n FROM organization_product_transactions")).first().value("n").toInt();
        c.exec(QStringLiteral("INSERT INTO stocktakings (id, organization_id, type, created_at, updated_at) VALUES "
                              "('bench-st-primary', ?1, 'primary', '2025-01-02T00:00:00.000', '2025-01-02T00:00:00.000'), "
                              "('bench-st-count', ?1, 'general', '2025-06-02T00:00:00.000', '2025-06-02T00:00:00.000')"),
               {kOrg});
        c.exec(QStringLiteral("UPDATE organization_product_transactions SET created_at = %1, "
                              "stocktaking_id = CASE WHEN rowid % 997 = 0 THEN 'bench-st-primary' WHEN rowid % 1013 = 0 THEN 'bench-st-count' END, "
                              "description = CASE WHEN rowid % 1009 = 0 THEN '[رأس مال] بضاعة' ELSE description END")
                   .arg(benchTwoYears(QStringLiteral("rowid - 1"), movements)));
        // Some payments with a discount: a customer's credit rows and a supplier's debit rows.
        c.exec(QStringLiteral("UPDATE customer_transactions SET discount = CAST(rowid % 3 AS TEXT) WHERE transaction_type = 'credit'"));
        c.exec(QStringLiteral("UPDATE supplier_transactions SET discount = CAST(rowid % 4 AS TEXT) WHERE transaction_type = 'debit'"));
        c.exec(benchSeries(2000) + QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, "
                                                  "amount, user_id, is_reversal, created_at, updated_at) SELECT 'bca' || i, ?1, %1, "
                                                  "CASE WHEN i % 3 = 0 THEN 'other_income' ELSE 'count_adjustment' END, 'cash', "
                                                  "CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, 1 + i % 20, 'u1', 0, %1, %1 FROM n")
                                       .arg(benchTwoYears(QStringLiteral("i"), 2000)),
               {kOrg});
        c.exec(benchSeries(30) + QStringLiteral("INSERT INTO employees (id, organization_id, user_id) SELECT 'bench-emp-' || i, ?1, 'u1' FROM n"),
               {kOrg});
        c.exec(benchSeries(3000) + QStringLiteral("INSERT INTO employee_transactions (id, organization_id, employee_id, transaction_type, "
                                                  "amount, discount, created_at, updated_at) SELECT 'bet' || i, ?1, 'bench-emp-' || (i % 30), "
                                                  "CASE WHEN i % 3 = 0 THEN 'credit' ELSE 'debit' END, CAST(50 + i % 100 AS TEXT), '0', %1, %1 "
                                                  "FROM n")
                                       .arg(benchTwoYears(QStringLiteral("i"), 3000)),
               {kOrg});
        c.exec(benchSeries(200) + QStringLiteral("INSERT INTO fixed_assets (id, organization_id, name, value, created_at, updated_at) "
                                                 "SELECT 'bfa' || i, ?1, 'Asset ' || i, 500 + i * 10, '2025-01-01T00:00:00.000', "
                                                 "'2025-01-01T00:00:00.000' FROM n"),
               {kOrg});
        c.exec(QStringLiteral("UPDATE organizations SET created_at = '2025-01-01T00:00:00.000' WHERE id = ?"), {kOrg});
    });
}

bool near(double a, double b)
{
    return std::fabs(a - b) <= 0.01 + 1e-9 * std::fabs(a);
}

// A figure's name, ours and the one by hand.
using FigureByHand = std::pair<const char *, std::pair<double, double>>;

// Prints each figure that differs from the one by hand; whether none does.
bool printDifferences(std::initializer_list<FigureByHand> figures)
{
    bool same = true;
    for (const auto &[name, pair] : figures)
        if (!near(pair.first, pair.second)) {
            same = false;
            std::fprintf(stderr, "  %s: %.2f, by hand %.2f\n", name, pair.first, pair.second);
        }
    return same;
}

void serviceFigures(const QDateTime &monthFrom, const QDateTime &monthTo, const QDateTime &now)
{
    const int runs = benchRuns(3);
    IncomeStatementModel ours, byHand;
    // Its ratio to the hand read is asked: twenty runs in turn give it an honest p95 (about a minute at full size).
    timeAgainstRaw(QStringLiteral("IncomeStatementService.compute, one month"), sizeText(), benchRuns(20),
                   [&](int) { byHand = rawIncomeStatement(kOrg, monthFrom, monthTo); },
                   [&](int) { ours = wait(IncomeStatementService().compute(kOrg, monthFrom, monthTo)); }, std::nullopt, 1.3);
    // Every figure of the statement, ours beside the one by hand.
    const bool sameMonth = printDifferences({
        {"net sales", {ours.netSales, byHand.netSales}}, {"net purchases", {ours.netPurchases, byHand.netPurchases}},
        {"opening", {ours.openingInventory, byHand.openingInventory}}, {"closing", {ours.closingInventory, byHand.closingInventory}},
        {"capital stock", {ours.openingCapitalStock, byHand.openingCapitalStock}},
        {"count difference", {ours.stockCountDifference, byHand.stockCountDifference}},
        {"other income", {ours.otherIncome, byHand.otherIncome}}, {"over", {ours.cashOver, byHand.cashOver}},
        {"short", {ours.cashShort, byHand.cashShort}}, {"discounts earned", {ours.discountsEarned, byHand.discountsEarned}},
        {"discounts granted", {ours.discountsGranted, byHand.discountsGranted}}, {"expenses", {ours.expenses, byHand.expenses}},
        {"net", {ours.netProfit, byHand.netProfit}}});
    std::fprintf(stderr, "  month: net sales %.2f, net purchases %.2f, opening %.2f, closing %.2f, capital stock %.2f, expenses %.2f, "
                         "net %.2f (by hand %.2f): %s\n",
                 ours.netSales, ours.netPurchases, ours.openingInventory, ours.closingInventory, ours.openingCapitalStock, ours.expenses,
                 ours.netProfit, byHand.netProfit, sameMonth ? "the same" : "DIFFERENT");
    benchCheck(sameMonth, QStringLiteral("the month's income statement differs from the one by hand"));
    const QVariantList bounds{LocalIso::format(monthFrom), kOrg, LocalIso::format(monthTo)};
    for (const syncdb::Row &r : raw(QStringLiteral("EXPLAIN QUERY PLAN ") + rawStockSql(), bounds))
        std::fprintf(stderr, "  plan: %s\n", qUtf8Printable(r.value(QStringLiteral("detail")).toString()));
    timeFigure(QStringLiteral("stock of one month, one row per movement joined"), sizeText(), benchRuns(3),
               [&](int) { benchmark::DoNotOptimize(raw(rawStockPerMovementSql(), bounds).size()); });
    // The screen opens on the current month: its stock reads the movements up to the month's end.
    const std::pair<QDateTime, QDateTime> thisMonth = IncomeStatementScreen::thisMonth(Clock::now().date());
    timeFigure(QStringLiteral("IncomeStatementService.compute, this month (the screen's first period)"), sizeText(), runs,
               [&](int) { benchmark::DoNotOptimize(wait(IncomeStatementService().compute(kOrg, thisMonth.first, thisMonth.second)).netProfit); });
    BalanceSheetModel sheet, sheetByHand;
    timeAgainstRaw(QStringLiteral("BalanceSheetService.compute, as of now"), sizeText(), runs,
                   [&](int) { sheetByHand = rawBalanceSheet(kOrg, now); }, [&](int) { sheet = wait(BalanceSheetService().compute(now, kOrg)); },
                   std::nullopt, 1.3);
    const bool same = near(sheet.totalAssets, sheetByHand.totalAssets) && near(sheet.totalLiabilities, sheetByHand.totalLiabilities) &&
                      near(sheet.totalEquity, sheetByHand.totalEquity) && near(sheet.inventoryValue, sheetByHand.inventoryValue);
    printDifferences({
        {"cash", {sheet.cash, sheetByHand.cash}}, {"bank", {sheet.bank, sheetByHand.bank}},
        {"receivables", {sheet.customerReceivables, sheetByHand.customerReceivables}},
        {"advances", {sheet.employeeAdvances, sheetByHand.employeeAdvances}},
        {"cheques in", {sheet.chequesReceivable, sheetByHand.chequesReceivable}}, {"stock", {sheet.inventoryValue, sheetByHand.inventoryValue}},
        {"fixed assets", {sheet.fixedAssets, sheetByHand.fixedAssets}}, {"payables", {sheet.supplierPayables, sheetByHand.supplierPayables}},
        {"cheques out", {sheet.chequesPayable, sheetByHand.chequesPayable}}, {"accrued", {sheet.accruedExpenses, sheetByHand.accruedExpenses}},
        {"loans", {sheet.loans, sheetByHand.loans}}, {"opening capital", {sheet.openingCapital, sheetByHand.openingCapital}},
        {"contributed", {sheet.contributed, sheetByHand.contributed}}, {"retained", {sheet.retainedEarnings, sheetByHand.retainedEarnings}},
        {"paid ahead", {sheet.prepaidExpenses, sheetByHand.prepaidExpenses}}});
    std::fprintf(stderr, "  sheet: assets %.2f (stock %.2f), liabilities %.2f, equity %.2f (retained %.2f), difference %.2f: %s\n",
                 sheet.totalAssets, sheet.inventoryValue, sheet.totalLiabilities, sheet.totalEquity, sheet.retainedEarnings,
                 sheet.difference, same ? "the same by hand" : "DIFFERENT by hand");
    benchCheck(same, QStringLiteral("the balance sheet differs from the one by hand"));
}

// A screen opened in the window: the longest UI stall until it has computed and painted, and its
// body rendered and painted again with the figures there.
template <typename Screen>
void screenFigures(QWidget &window, const QString &name, const std::function<QWidget *(Screen *)> &body)
{
    std::vector<double> opened, stalls, bodies;
    // Enough openings for a p95: the process's first opening of a screen (its fonts and styles not yet
    // met) counts as one of them.
    for (int k = 0; k < benchRuns(20); ++k) {
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        auto *screen = new Screen;
        window.layout()->addWidget(screen);
        runEventsUntil([screen] { return !screen->loading(); }, 120000);
        window.repaint();
        opened.push_back(t.nsecsElapsed() / 1e6);
        probe.stop();
        stalls.push_back(double(probe.longestStallMs()));
        std::fprintf(stderr, "  %s opening %d: %.1f ms, longest stall %.0f ms\n", qPrintable(name), k + 1, opened.back(), stalls.back());
        t.restart();
        QWidget *b = body(screen);
        b->setParent(&window);
        window.layout()->addWidget(b);
        b->show();
        window.repaint();
        bodies.push_back(t.nsecsElapsed() / 1e6);
        delete b;
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportFigure(figureOf(name + QStringLiteral(": opened to its figures painted"), sizeText(), opened));
    reportFigure(figureOf(name + QStringLiteral(": longest UI stall while computing"), sizeText(), stalls, 50));
    reportFigure(figureOf(name + QStringLiteral(": body rendered and painted"), sizeText(), bodies, 50));
}

// A statement screen's load from its period to its figures shown, beside the same figures by hand
// (one statement after the other on the readers, as the service reads them): the statement is one
// whole (its first rows are its figures), the count its one statement and the figure summed one of
// its totals.
template <typename Screen>
void firstFiguresAgainstRaw(BenchPageWindow &page, const QString &name, const std::function<double(const Screen &)> &total,
                            const std::function<double(const Screen &)> &totalByHand)
{
    auto *screen = page.open<Screen>([](const Screen &s) { return !s.loading(); });
    firstRowsAgainstRaw({name, sizeText(), benchFirstLookRuns(), [] {}, [screen] { return screen->_load(); },
                         [screen] { return !screen->loading() && screen->model().has_value(); },
                         [&] { return std::pair<long long, double>(screen->model() ? 1 : 0, screen->model() ? total(*screen) : 0.0); },
                         [&] { return std::pair<long long, double>(1, totalByHand(*screen)); }});
    delete screen;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void firstFiguresFigures()
{
    BenchPageWindow page;
    firstFiguresAgainstRaw<IncomeStatementScreen>(
        page, QStringLiteral("Income statement (this month)"), [](const IncomeStatementScreen &s) { return s.model()->netProfit; },
        [](const IncomeStatementScreen &s) { return rawIncomeStatement(kOrg, s.periodFrom(), s.periodTo()).netProfit; });
    firstFiguresAgainstRaw<BalanceSheetV2Screen>(
        page, QStringLiteral("Balance sheet (as of now)"), [](const BalanceSheetV2Screen &s) { return s.model()->totalAssets; },
        [](const BalanceSheetV2Screen &s) { return rawBalanceSheet(kOrg, s.asOf()).totalAssets; });
}

void screensFigures()
{
    BenchPageWindow page;
    QWidget &window = page.window;
    QVBoxLayout *column = page.column;
    screenFigures<BalanceSheetV2Screen>(window, QStringLiteral("balance sheet screen"), [](BalanceSheetV2Screen *s) {
        return new BalanceSheetV2Screen::_Body(*s->model(), QStringLiteral("₪"), {});
    });
    screenFigures<IncomeStatementScreen>(window, QStringLiteral("income statement screen"),
                                         [](IncomeStatementScreen *s) { return new IncomeStatementScreen::_Body(*s->model(), QStringLiteral("₪")); });

    // The profit withdrawal screen waits for the balance sheet to show each partner's available profit.
    std::vector<double> opened, sheets;
    for (int k = 0; k < benchRuns(3); ++k) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(wait(BalanceSheetService().compute(Clock::now(), kOrg)).totalEquity);
        sheets.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        auto *screen = new CashboxProfitWithdrawalScreen;
        column->addWidget(screen);
        runEventsUntil([screen] { return !screen->loading(); }, 120000);
        window.repaint();
        opened.push_back(t.nsecsElapsed() / 1e6);
        delete screen;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportFigure(figureOf(QStringLiteral("profit withdrawal screen: opened to its partners' profit"), sizeText(), opened));
    reportFigure(figureOf(QStringLiteral("profit withdrawal screen: the balance sheet it waits for"), sizeText(), sheets));
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    drawTextOnce();
    openBenchDatabase(home);
    BenchShellRegistry shell;
    signInBenchManager(kOrg);
    DesktopPageScaffold::desktopForTests() = true;
    shape = benchFinanceShape();
    seedTimed(seed);
    const QDateTime monthFrom(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime monthTo(QDate(2026, 3, 31), QTime(23, 59, 59), Qt::LocalTime);
    serviceFigures(monthFrom, monthTo, Clock::now());
    screensFigures();
    firstFiguresFigures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
