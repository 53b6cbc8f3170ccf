#pragma once

#include "controllers/reports/report_controller_base.h"
#include "models/reports/item_movement_days.h"
#include "models/reports/item_movement_report_models.h"
#include "models/reports/report_chart_data.h"

#include <QCoroTask>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The items movement report for its screen: the per-product totals of a range, four headline totals,
// the document distribution for the pie chart and the bars of the current week, month or year, drawn
// over the range's movements placed on their local days.
class ItemMovementReportController : public ReportControllerBase {
    Q_OBJECT
public:
    explicit ItemMovementReportController(QObject *parent = nullptr);

    // One bucket: the outgoing, then the incoming quantity.
    using Bucket = std::pair<double, double>;
    using When = std::optional<QDateTime>;

    Observable<QList<ItemMovementSummaryModel>> summaries;
    Observable<double> totalIncoming{0};
    Observable<double> totalOutgoing{0};
    Observable<int> transactionsCount{0};
    Observable<double> netMovement{0};
    Observable<QMap<QString, double>> transactionTypeTotals;
    Observable<QString> selectedChartPeriod{QStringLiteral("weekly")}; // "weekly", "monthly", "yearly"
    // The first rows of the all-time totals (how many), shown while the rest are read; unset, the
    // report's own read (tests give their own).
    std::function<QCoro::Task<QList<ItemMovementSummaryModel>>(int)> firstSummariesLoader;
    // How many products' totals the first screen of all time shows before the rest fill in.
    static constexpr int kFirstSummaries = 100;
    // Whether `summaries` holds every product of the load, not only the first screen of them (a
    // sort, a search or an export over every row waits for the rest).
    bool hasAllSummaries() const { return allSummaries_; }

    void onInit() override;
    QCoro::Task<void> loadAll(When from = std::nullopt, When to = std::nullopt);
    void setSelectedChartPeriod(const QString &period);
    // One series of buckets over the current period of today.
    QList<QList<Bucket>> getChartData() const;
    QStringList getChartBottomTitles() const;
    // Sales, purchases, sales returns and purchase returns, in that order.
    QList<PieChartSectionData> getTransactionTypeSections(bool dark, const QColor &primary) const;
    QList<PieChartSectionData> getTransactionTypeSections() const;

    // The periods' buckets and labels for a given today (the chart uses the current date).
    static QList<Bucket> _weekBuckets(const QList<ItemMovementReportModel> &rows, const QDate &today);
    static QList<Bucket> _monthBuckets(const QList<ItemMovementReportModel> &rows, const QDate &today);
    static QList<Bucket> _yearBuckets(const QList<ItemMovementReportModel> &rows, const QDate &today);
    static QDate _weekStart(const QDate &today);
    // The first day any period of the chart draws from today on (the year's first day, or the
    // week's start when the week began the year before): the chart's days are read from it.
    static QDate _chartFrom(const QDate &today);
    static QStringList _titles(const QString &period, const QDate &today);

    // One local calendar day (Julian day number) as the chart places it, with the quantities of its
    // movements.
    using DayQuantity = ItemMovementDayQuantity;
    using DayQuantities = std::vector<DayQuantity>;
    static DayQuantities _dayQuantities(const QList<ItemMovementReportModel> &rows);
    // The range's movements on their local days (in the order the days are first met), what the
    // chart is drawn over: a period switch is one pass over them. Only the days from _chartFrom of
    // the load's today on are read: no period of the chart draws an earlier one, then or later.
    Observable<DayQuantities> chartDays;
    // The chart days' read of a load; unset, the report's own read from _chartFrom (tests give a
    // slower one).
    std::function<QCoro::Task<DayQuantities>(When, When)> chartDaysLoader;

private:
    QCoro::Task<QList<ItemMovementSummaryModel>> firstSummaries(int count);
    QCoro::Task<DayQuantities> readChartDays(When from, When to);
    bool allSummaries_ = true;
};

// The product cards of the movement lookup, narrowed by a search on name or product id.
class ItemReportMovementController : public ReportControllerBase {
    Q_OBJECT
public:
    explicit ItemReportMovementController(QObject *parent = nullptr);

    Observable<QString> searchText;
    Observable<QList<ItemMovementCardModel>> filteredCards;
    Observable<QList<ItemMovementCardModel>> allCards;

    void onInit() override;
    QCoro::Task<void> loadItems();
    void onSearchChanged(const QString &text);
    void clearSearch();

protected:
    void _clearData() override;

private:
    void _filter();
    // The lower-cased name and id of each of allCards, made on a worker with their load (cards given
    // otherwise have theirs made at the first search over them).
    QList<std::pair<QString, QString>> lowered_;
    // The cards of the last few searches over allCards (their positions), newest last: a term that
    // holds one of them is looked for among that search's cards only, a term typed again is taken
    // as it was.
    struct Search {
        QString term;
        std::vector<qsizetype> matching;
    };
    QList<Search> searches_;
};
