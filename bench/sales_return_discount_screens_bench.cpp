// The sales return and sales discount report screens once their controller's data have arrived,
// without a database (the queries are measured in sales_reports_bench): a month of about 800 returns
// and 1,200 discounted sales shown on a desktop window, all time of 20,000 returns and 30,000
// discounted sales shown, the card list's search keystroke over 30,000 cards, the longest UI stall of
// each all-time redraw, and a PDF of 5,000 rows exported from the shown screen (its cells, document and
// file made in workers) with the longest UI stall meanwhile.
#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "views/reports/screens/sales_reports/sales_return_discount_reports_screens.h"
#include "views/reports/widgets/report_card_list.h"
#include "bench_database.h"
#include "bench_export.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

SalesReturnReportDataModel returnsOf(int n)
{
    SalesReturnReportDataModel d;
    for (int i = 0; i < n; ++i) {
        SalesReturnRowModel r;
        r.invoiceNumber = QStringLiteral("R-%1").arg(100000 + i);
        r.itemName = QStringLiteral("Item %1, Item %2").arg(i % 997).arg(i % 613);
        r.employeeName = QStringLiteral("Employee %1").arg(i % 7);
        r.customerName = i % 5 == 0 ? QString() : QStringLiteral("Customer %1").arg(i % 503);
        r.returnDate = QDateTime(QDate(2024, 1, 1).addDays(i / 30), QTime(9 + i % 10, 0));
        r.returnQuantity = 1 + i % 4;
        r.returnValue = 5.5 + i % 90;
        r.returnReason = i % 3 == 0 ? QStringLiteral("Expired") : QString();
        r.returnMethod = i % 4 == 0 ? QStringLiteral("cash,debt") : QStringLiteral("cash");
        r.returnStatement = QStringLiteral("completed");
        d.rows << r;
        d.summary.totalReturnValue += r.returnValue;
    }
    d.summary.returnedSalesInvoicesCount = n;
    for (int i = 0; i < 5; ++i) {
        d.mostReturnedItems << SalesChartPointModel{QStringLiteral("Item %1").arg(i), 50.0 - i};
        d.employeeReturns << SalesChartPointModel{QStringLiteral("Employee %1").arg(i), 900.0 - 10 * i};
    }
    return d;
}

SalesDiscountReportDataModel discountsOf(int n)
{
    SalesDiscountReportDataModel d;
    for (int i = 0; i < n; ++i) {
        SalesDiscountRowModel r;
        r.invoiceNumber = QStringLiteral("S-%1").arg(200000 + i);
        r.itemName = QStringLiteral("Item %1").arg(i % 997);
        r.employeeName = QStringLiteral("Employee %1").arg(i % 7);
        r.customerName = i % 4 == 0 ? QString() : QStringLiteral("Customer %1").arg(i % 503);
        r.invoiceDate = QDateTime(QDate(2024, 1, 1).addDays(i / 45), QTime(10, 30));
        r.invoiceValue = 40 + i % 200;
        r.paymentMethod = i % 3 == 0 ? QStringLiteral("bank") : QStringLiteral("cash");
        r.discountPercentage = 5 + i % 11;
        r.discountValue = r.invoiceValue * r.discountPercentage / 100;
        d.rows << r;
        d.summary.totalDiscountValue += r.discountValue;
    }
    for (int i = 0; i < 5; ++i)
        d.employeeDiscounts << SalesChartPointModel{QStringLiteral("Employee %1").arg(i), 300.0 - 10 * i};
    return d;
}

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// The data the next load brings.
SalesReturnReportDataModel nextReturns;
SalesDiscountReportDataModel nextDiscounts;

// Loads the controller's report again and lets the screen draw it; the time from the data's arrival
// (the end of the load) to the screen's redraw is what a user waits for after the query.
template <typename Screen>
double shownAfterData(Screen *screen)
{
    QCoro::waitFor(screen->controller()->loadAll());
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

template <typename Screen>
void screenFigures(QWidget &window, const QString &name, int month, int all, const std::function<void(int)> &setData)
{
    auto *screen = new Screen;
    window.layout()->addWidget(screen);
    setData(1);
    QCoreApplication::processEvents();
    std::vector<double> monthMs, allMs, stalls;
    for (int k = 0; k < benchRuns(7); ++k) {
        setData(month);
        monthMs.push_back(shownAfterData(screen));
        setData(all);
        allMs.push_back(shownAfterData(screen));
    }
    reportFigure(figureOf(name + QStringLiteral(", one month: shown after the data"), QStringLiteral("%L1 rows").arg(month), monthMs, 200));
    reportFigure(figureOf(name + QStringLiteral(", all time: shown after the data"), QStringLiteral("%L1 rows").arg(all), allMs, 500));
    for (int k = 0; k < benchRuns(3); ++k) {
        setData(k % 2 == 0 ? month : all);
        QCoro::waitFor(screen->controller()->loadAll());
        QCoreApplication::processEvents();
        setData(all);
        stalls.push_back(longestStallMs([screen]() -> QCoro::Task<void> {
            co_await screen->controller()->loadAll();
            QCoreApplication::processEvents();
        }));
    }
    reportFigure(figureOf(name + QStringLiteral(", all time: longest UI stall"), QStringLiteral("%L1 rows").arg(all), stalls, 50));
    benchCheckCount(name + QStringLiteral(": rows loaded, all time"), screen->controller()->rows.get().size(), all);
    delete screen;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    const BenchDocumentViewer viewer;
    activeLanguageObs().set(AppLanguage::English);
    SessionState session;
    session.organizationId = QStringLiteral("bench-org");
    session.roleType = QStringLiteral("manager");
    SessionContext::publish(session);

    Registry registry;
    registry.lazy<SalesReturnReportController>([](Registry &) {
        auto c = std::make_unique<SalesReturnReportController>();
        c->canView = [] { return true; };
        c->fetchReport = [](std::optional<QDate>, std::optional<QDate>, std::optional<QStringList>) { return ready(nextReturns); };
        return c;
    });
    registry.lazy<SalesDiscountReportController>([](Registry &) {
        auto c = std::make_unique<SalesDiscountReportController>();
        c->canView = [] { return true; };
        c->fetchReport = [](std::optional<QDate>, std::optional<QDate>, std::optional<QStringList>) { return ready(nextDiscounts); };
        return c;
    });
    Registry::install(&registry);

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1440, 900);
    window.show();
    QCoreApplication::processEvents();

    const int returnsMonth = benchSize(800, 80), returnsAll = benchSize(20000, 400);
    const int discountsMonth = benchSize(1200, 120), discountsAll = benchSize(30000, 600);
    const SalesReturnReportDataModel returnsMonthData = returnsOf(returnsMonth), returnsAllData = returnsOf(returnsAll);
    const SalesDiscountReportDataModel discountsMonthData = discountsOf(discountsMonth), discountsAllData = discountsOf(discountsAll);
    screenFigures<SalesReturnReportsScreen>(window, QStringLiteral("Sales returns screen"), returnsMonth, returnsAll, [&](int n) {
        nextReturns = n == returnsAll ? returnsAllData : n == returnsMonth ? returnsMonthData : returnsOf(n);
    });
    screenFigures<SalesDiscountReportsScreen>(window, QStringLiteral("Sales discounts screen"), discountsMonth, discountsAll, [&](int n) {
        nextDiscounts = n == discountsAll ? discountsAllData : n == discountsMonth ? discountsMonthData : discountsOf(n);
    });

    // The card list of a narrow window: a keystroke's match over every card's texts.
    {
        QList<ReportCardData> cards;
        cards.reserve(discountsAllData.rows.size());
        for (const SalesDiscountRowModel &r : discountsAllData.rows)
            cards << SalesDiscountReportsScreen::design().card(AppLanguage::English, r);
        ReportCardList::Args a;
        a.items = cards;
        ReportCardList list(a, 0);
        const QStringList keys{QStringLiteral("c"), QStringLiteral("cu"), QStringLiteral("cus"), QStringLiteral("customer 4"),
                               QStringLiteral("s-2001")};
        timeFigure(QStringLiteral("Sales discounts cards: search keystroke"), QStringLiteral("%L1 cards").arg(cards.size()), benchRuns(20),
                   [&](int k) { benchmark::DoNotOptimize(list.matchQuery(keys.at(k % keys.size())).size()); }, 16);
        // The list's match is the cards' own match over their texts.
        for (const QString &key : keys)
            benchCheckCount(QStringLiteral("discount cards matching \"%1\"").arg(key), list.matchQuery(key).size(),
                            ReportCardList::matching(cards, key).size());
    }

    // A PDF of 5,000 rows: the export cells and the document are made in workers; the UI thread only
    // waits. The export menu is in the page's header, so an export starts once the page is shown.
    {
        nextReturns = returnsOf(benchSize(5000, 200));
        auto *screen = new SalesReturnReportsScreen;
        window.layout()->addWidget(screen);
        QCoro::waitFor(screen->controller()->loadAll());
        turnUntil([screen] {
            const QWidget *list = screen->findChild<QWidget *>(QStringLiteral("salesReturnsTableSection"));
            return list && list->isVisible() && !screen->pageInTheMaking();
        });
        runEventsFor(200);
        std::vector<double> stalls;
        const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        for (int k = 0; k < benchRuns(20); ++k)
            stalls.push_back(longestStallMs([screen] { return screen->_handleExport(QStringLiteral("pdf")); }));
        qint64 written = 0;
        for (const QFileInfo &f : documents.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            written = std::max(written, f.size());
        benchCheck(written > 0,
                   QStringLiteral("the sales returns PDF was not written to the documents folder"));
        reportFigure(figureOf(QStringLiteral("Sales returns PDF: longest UI stall"), QStringLiteral("%L1 rows").arg(nextReturns.rows.size()),
                              stalls, 50));
        delete screen;
    }
    Registry::install(nullptr);
    return benchExitCode();
}
