// The partners and loans pages on the finance benchmark file (bench_finance.h over the benchmark
// catalogue of bench_catalogue.h: 100,000 products, 1,000,000 movements, 200,000 ledger rows, 20
// partners with 5,000 movements, 500 loans with 5,000 repayments). Figures: listContributions of the
// busiest partner beside the same query by hand on the same file; the partners page's 20 tiles
// rendered and painted once its data is there, its whole load and the longest UI stall of it;
// saveShares of the 20 partners; watchLoans delivered again after a repayment (and the repayment's
// write alone); the loans page redrawn after a repayment with the longest UI stall meanwhile.
#include "bench_catalogue.h"
#include "bench_finance.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "bench_statements_by_hand.h"
#include "ui_stall.h"

#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/loans/loans_service.h"
#include "services/partners/organization_partners_service.h"
#include "views/financial_department/screens/loans/loans_screen.h"
#include "views/financial_department/screens/partners/partners_screen.h"
#include "views/shell/desktop_layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <syncdb/database.h>

#include <memory>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");

BenchFinanceShape shape;

QString sizeText() { return shape.label(); }

void seed()
{
    writeBenchCatalogue(kOrg);
    writeBenchFinance(kOrg, shape);
    writeBenchPartnersAndLoans(kOrg, shape);
}

void contributionFigures()
{
    OrganizationPartnersService service;
    const QString busiest = benchPartnerId(0);
    std::size_t listed = 0;
    timeFigure(QStringLiteral("listContributions of the busiest partner"), sizeText(), benchRuns(50),
               [&](int) { listed = std::size_t(wait(service.listContributions(kOrg, busiest)).size()); }, 20,
               QStringLiteral("raw: the busiest partner's 200 latest movements"));
    timeFigure(QStringLiteral("raw: the busiest partner's 200 latest movements"), sizeText(), benchRuns(50), [&](int) {
        const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT id, organization_id, organization_partner_id, kind, amount, occurred_at, description, created_at, "
                           "updated_at FROM organization_partner_contributions WHERE organization_id = ? AND organization_partner_id = ? "
                           "AND deleted_at IS NULL ORDER BY occurred_at DESC, id DESC LIMIT 200"),
            {kOrg, busiest}));
        benchmark::DoNotOptimize(rows);
    });
    std::fprintf(stderr, "  (%zu movements listed)\n", listed);
}

// The parts just put into the shown page are shown (their show is posted), laid out, then the window
// is painted: what the user sees once the turn is over.
void shownAndPainted(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    window.repaint();
}

// The partners page's tiles come a few a turn after the first ones: turns of the event loop until the
// last partner's tile is there, then shown and painted.
void tilesShownAndPainted(QWidget &window, const PartnersScreen &screen)
{
    const QString last = screen.partners().isEmpty() ? QString() : QStringLiteral("partner_tile_") + screen.partners().last().id;
    runEventsUntil([&] { return last.isEmpty() || window.findChild<QWidget *>(last); });
    shownAndPainted(window);
}

void partnersPageFigures()
{
    const int runs = benchRuns(10);
    std::vector<double> loads, renders;
    qint64 stall = 0;
    BenchPageWindow page;
    QWidget &window = page.window;
    auto *screen = page.open<PartnersScreen>([](const PartnersScreen &s) { return s.loadsDone() > 0 && !s.loading(); });
    for (int k = 0; k < runs; ++k) {
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(screen->_hydrate());
        tilesShownAndPainted(window, *screen);
        loads.push_back(t.nsecsElapsed() / 1e6);
        probe.stop();
        stall = std::max(stall, probe.longestStallMs());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.restart();
        screen->render();
        tilesShownAndPainted(window, *screen);
        renders.push_back(t.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int tiles = 0;
    for (const OrganizationPartnerModel &p : screen->partners())
        tiles += window.findChild<QWidget *>(QStringLiteral("partner_tile_") + p.id) ? 1 : 0;
    std::fprintf(stderr, "  (%d partner tiles shown)\n", tiles);
    reportFigure(figureOf(QStringLiteral("partners page: 20 tiles rendered and painted (data there)"), sizeText(), renders, 50));
    reportFigure(figureOf(QStringLiteral("partners page: whole load (balance sheet included) and paint"), sizeText(), loads));
    reportFigure(figureOf(QStringLiteral("partners page: longest UI stall of a load"), sizeText(), {double(stall)}, 50));
}

void sharesFigures()
{
    OrganizationPartnersService service;
    const QList<OrganizationPartnerModel> partners = wait(service.listPartners(kOrg));
    timeFigure(QStringLiteral("saveShares of 20 partners"), sizeText(), benchRuns(30), [&](int k) {
        OrganizationPartnersService::Shares shares;
        double left = 100;
        for (int i = 0; i < partners.size(); ++i) {
            const double share = i + 1 == partners.size() ? left : (k % 2 ? 4.5 : 5.25);
            shares.insert(partners.at(i).id, share);
            left -= share;
        }
        QCoro::waitFor(service.saveShares(kOrg, shares));
    }, 50);
    QCoro::waitFor(service.useCapitalShares(kOrg));
}

// Loan k of those still owed enough for a repayment of 1 per run.
QString owedLoan(int k)
{
    const int loans = std::max(1, shape.loans);
    int i = (7 + k * 5) % loans;
    if (i % 5 == 0)
        i = (i + 1) % loans;
    return benchLoanId(i);
}

void loanWatchFigures()
{
    LoansService service;
    QObject owner;
    LoansWatch *watch = service.watchLoans(kOrg, &owner);
    int delivered = 0;
    QList<LoanModel> last;
    QObject::connect(watch, &LoansWatch::loans, &owner, [&](const QList<LoanModel> &list) {
        ++delivered;
        last = list;
    });
    runEventsUntil([&] { return delivered > 0; });
    const int runs = benchRuns(30);
    std::vector<double> writes, deliveries;
    for (int k = 0; k < runs; ++k) {
        const int before = delivered;
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(service.repay(kOrg, QStringLiteral("u1"), owedLoan(k), 1, Clock::now(), QStringLiteral("سداد"),
                                     QStringLiteral("cash"), std::nullopt, std::nullopt));
        writes.push_back(t.nsecsElapsed() / 1e6);
        runEventsUntil([&] { return delivered > before; });
        deliveries.push_back(t.nsecsElapsed() / 1e6);
        // past the watch's throttle, so that each run measures a delivery of its own
        runEventsFor(40);
    }
    std::fprintf(stderr, "  (%lld loans delivered)\n", static_cast<long long>(last.size()));
    reportFigure(figureOf(QStringLiteral("loan repayment written"), sizeText(), writes));
    reportFigure(figureOf(QStringLiteral("watchLoans delivered again after a repayment (from the call)"), sizeText(), deliveries, 50));
}

void loansPageFigures()
{
    BenchPageWindow page;
    QWidget &window = page.window;
    QVBoxLayout *column = page.column;
    QElapsedTimer opened;
    opened.start();
    UiStallProbe openProbe;
    openProbe.start();
    auto *screen = new LoansScreen(&window);
    column->addWidget(screen);
    runEventsUntil([&] { return screen->loans().has_value() && !screen->walletsLoading(); });
    window.repaint();
    const double openMs = opened.nsecsElapsed() / 1e6;
    const QRegularExpression tileName(QStringLiteral("^loan_tile_"));
    runEventsUntil([&] { return screen->findChildren<QWidget *>(tileName).size() >= screen->loans()->size(); });
    window.repaint();
    const double allMs = opened.nsecsElapsed() / 1e6;
    openProbe.stop();
    LoansService service;
    const int runs = benchRuns(10);
    std::vector<double> redraws;
    qint64 stall = 0;
    for (int k = 0; k < runs; ++k) {
        const QString id = owedLoan(100 + k);
        double outstanding = 0;
        for (const LoanModel &l : *screen->loans())
            if (l.id == id)
                outstanding = l.outstanding;
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(service.repay(kOrg, QStringLiteral("u1"), id, 1, Clock::now(), QStringLiteral("سداد"), QStringLiteral("cash"),
                                     std::nullopt, std::nullopt));
        runEventsUntil([&] {
            for (const LoanModel &l : *screen->loans())
                if (l.id == id)
                    return l.outstanding < outstanding - 0.5;
            return false;
        });
        window.repaint();
        redraws.push_back(t.nsecsElapsed() / 1e6);
        probe.stop();
        stall = std::max(stall, probe.longestStallMs());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reportFigure(figureOf(QStringLiteral("loans page: opened with %1 loans, first tiles painted").arg(shape.loans), sizeText(), {openMs}));
    reportFigure(figureOf(QStringLiteral("loans page: every tile laid out and painted"), sizeText(), {allMs}));
    reportFigure(figureOf(QStringLiteral("loans page: longest UI stall of opening"), sizeText(), {double(openProbe.longestStallMs())}, 50));
    reportFigure(figureOf(QStringLiteral("loans page: redrawn after a repayment (from the call)"), sizeText(), redraws));
    reportFigure(figureOf(QStringLiteral("loans page: longest UI stall of a repayment's redraw"), sizeText(), {double(stall)}, 50));
}

syncdb::Rows rows(const QString &sql, const QVariantList &params)
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

// The partners page's load from its start to its first partner's tile (the first screen) and to the
// last one's, beside its reads by hand as the page reads them: the balance sheet whose equity the
// tiles show (statements_by_hand) and the partners, side by side. The wallets, read by the first
// load only, are there already. Checked: as many partners and the same equity.
void partnersFirstRowsFigures()
{
    BenchPageWindow page;
    QWidget &window = page.window;
    auto *screen = page.open<PartnersScreen>([](const PartnersScreen &s) { return s.loadsDone() > 0 && !s.loading(); });
    const auto tile = [&](bool last) -> QWidget * {
        if (screen->loading() || screen->partners().isEmpty())
            return nullptr;
        const OrganizationPartnerModel &p = last ? screen->partners().last() : screen->partners().first();
        return window.findChild<QWidget *>(QStringLiteral("partner_tile_") + p.id);
    };
    const auto load = [&]() -> QCoro::Task<void> {
        co_await screen->_hydrate();
        const std::function<bool()> lastShown = [&] { return tile(true) != nullptr; };
        co_await untilHolds(lastShown);
    };
    firstRowsAgainstRaw(
        {QStringLiteral("Partners page"), sizeText(), benchFirstLookRuns(), [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
         load, [&] { return tile(false) != nullptr; },
         [&] {
             return std::pair<long long, double>(screen->partners().size(), screen->sheet() ? screen->sheet()->totalEquity : 0.0);
         },
         [&] {
             // The sheet and the partners side by side, as the page reads them.
             QCoro::Task<BalanceSheetModel> sheet = statements_by_hand::rawBalanceSheetRead(kOrg, LocalIso::todayEnd());
             const long long partners = rows(QStringLiteral("SELECT id, organization_id, name, type, profit_share, loss_share, "
                                                            "profit_share_custom, opening_capital_share, notes, created_at, updated_at "
                                                            "FROM organization_partners WHERE organization_id = ? AND deleted_at IS NULL "
                                                            "ORDER BY created_at, id"),
                                              {kOrg})
                                             .size();
             return std::pair<long long, double>(partners, wait(std::move(sheet)).totalEquity);
         }});
}

// The loans page opened, to its first loan's tile (the first screen) and to every tile laid out,
// beside its reads by hand as the page starts them: the loans statement on one reader while the
// wallets (the active accounts, then each one's bank balance in turn) are read on another. Checked:
// as many loans and the same amount outstanding.
void loansFirstRowsFigures()
{
    BenchPageWindow page;
    QWidget &window = page.window;
    QVBoxLayout *column = page.column;
    QPointer<LoansScreen> screen;
    const QRegularExpression tileName(QStringLiteral("^loan_tile_"));
    const auto tiles = [&] { return screen ? screen->findChildren<QWidget *>(tileName).size() : 0; };
    const auto load = [&]() -> QCoro::Task<void> {
        screen = new LoansScreen(&window);
        column->addWidget(screen);
        const std::function<bool()> laidOut = [&] {
            return screen->loans().has_value() && !screen->walletsLoading() && tiles() >= screen->loans()->size();
        };
        co_await untilHolds(laidOut);
    };
    const QString loansSql = QStringLiteral("SELECT id, lender, principal, outstanding, taken_at, notes FROM loans WHERE organization_id = ? "
                                            "AND deleted_at IS NULL ORDER BY created_at DESC, id DESC");
    const auto byHand = [&] {
        QCoro::Task<syncdb::Rows> loans = PowerSyncManager::db().getAll(loansSql, {kOrg});
        const syncdb::Rows accounts = rows(QStringLiteral("SELECT ob.id AS id, ob.bank_id AS bank_id, ob.opening_balance, b.title, ob.label, "
                                                          "ob.account_holder, ob.account_number FROM organization_banks ob LEFT JOIN banks b "
                                                          "ON b.id = ob.bank_id WHERE ob.organization_id = ? AND ob.is_active = 1 AND "
                                                          "ob.deleted_at IS NULL ORDER BY b.title, COALESCE(ob.label, ob.account_holder, ''), "
                                                          "ob.created_at"),
                                           {kOrg});
        for (const syncdb::Row &a : accounts)
            benchmark::DoNotOptimize(rows(QStringLiteral("SELECT SUM(CASE WHEN direction = 'in' THEN amount ELSE -amount END) FROM "
                                                         "ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND "
                                                         "wallet_kind = 'bank' AND organization_bank_id = ?"),
                                          {kOrg, a.value(QStringLiteral("id"))}));
        const syncdb::Rows found = wait(std::move(loans));
        double outstanding = 0;
        for (const syncdb::Row &r : found)
            outstanding += r.value(QStringLiteral("outstanding")).toDouble();
        return std::pair<long long, double>(found.size(), outstanding);
    };
    firstRowsAgainstRaw({QStringLiteral("Loans page"), sizeText(), benchFirstLookRuns(),
                         [&] {
                             delete screen.data();
                             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                         },
                         load, [&] { return screen && screen->loans().has_value() && tiles() > 0; },
                         [&] {
                             double outstanding = 0;
                             for (const LoanModel &l : screen->loans().value_or(QList<LoanModel>()))
                                 outstanding += l.outstanding;
                             return std::pair<long long, double>(screen->loans().value_or(QList<LoanModel>()).size(), outstanding);
                         },
                         byHand});
    delete screen.data();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    BenchShellRegistry shell;
    signInBenchManager(kOrg);
    DesktopPageScaffold::desktopForTests() = true;
    shape = benchFinanceShape();
    seedTimed(seed);
    contributionFigures();
    partnersPageFigures();
    sharesFigures();
    loanWatchFigures();
    loansPageFigures();
    partnersFirstRowsFigures();
    loansFirstRowsFigures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
