#include "controllers/reports/item_movement_report_controller.h"

#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"
#include "core/utils/clock.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports/report_tasks.h"
#include "services/reports_service.h"

#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kItemsRight = QStringLiteral("reports_items");

using DayQuantities = ItemMovementReportController::DayQuantities;

// Places each movement's quantities in the bucket the function gives for its local day (none: outside).
template <typename IndexOf>
QList<ItemMovementReportController::Bucket> bucketed(const DayQuantities &days, int count, IndexOf indexOf)
{
    QList<ItemMovementReportController::Bucket> buckets(count, {0.0, 0.0});
    for (const ItemMovementReportController::DayQuantity &d : days) {
        const std::optional<int> index = indexOf(QDate::fromJulianDay(d.day));
        if (!index || *index < 0 || *index >= count)
            continue;
        buckets[*index].first += d.outgoing;
        buckets[*index].second += d.incoming;
    }
    return buckets;
}

QList<ItemMovementReportController::Bucket> weekBuckets(const DayQuantities &days, const QDate &today)
{
    const QDate start = ItemMovementReportController::_weekStart(today);
    // Whole days between the two dates at midnight UTC, so that a clock change does not move a day.
    const QDateTime startUtc(start, QTime(0, 0), QTimeZone::utc());
    return bucketed(days, 7, [&](const QDate &day) -> std::optional<int> {
        if (day < start || day >= start.addDays(7))
            return std::nullopt;
        return int(startUtc.secsTo(QDateTime(day, QTime(0, 0), QTimeZone::utc())) / 86400);
    });
}

QList<ItemMovementReportController::Bucket> monthBuckets(const DayQuantities &days, const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return bucketed(days, today.daysInMonth(), [&](const QDate &day) -> std::optional<int> {
        if (day < first || day >= first.addMonths(1))
            return std::nullopt;
        return day.day() - 1;
    });
}

QList<ItemMovementReportController::Bucket> yearBuckets(const DayQuantities &days, const QDate &today)
{
    return bucketed(days, 12, [&](const QDate &day) -> std::optional<int> {
        if (day.year() != today.year())
            return std::nullopt;
        return day.month() - 1;
    });
}

// Month names in English whatever the active language.
QString englishDate(const QDate &date, const QString &pattern)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(date, pattern);
}

} // namespace

ItemMovementReportController::ItemMovementReportController(QObject *parent) : ReportControllerBase(kItemsRight, parent)
{
}

void ItemMovementReportController::onInit()
{
    QCoro::connect(loadAll(), this, [] {});
}

QCoro::Task<void> ItemMovementReportController::loadAll(When from, When to)
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    QPointer<ItemMovementReportController> self(this);
    // Every read starts at once. Over all time the first screen of products' totals is read apart
    // (a short walk by name), and with the headline figures and the document counts it is shown
    // first; every product's totals and the chart's days fill in behind. Within a range the totals
    // per product are the first rows. Over all time the headline's one row of kept totals, the first
    // screen's walk and the row without a product share the reader long reads leave free; the
    // chart's days, the longest read, are started before every product's totals so that each of
    // the two takes a reader of its own at once (the short document counts go before one of them):
    // neither waits behind the other.
    auto headlineLoad = ReportTasks::settle(ReportsService::getItemMovementHeadline(from, to));
    auto distributionLoad = ReportTasks::settle(ReportsService::getTransactionTypeDistribution());
    auto daysLoad = ReportTasks::settle(readChartDays(from, to));
    auto summaryLoad = ReportTasks::settle(ReportsService::getItemMovementSummary(from, to));
    std::optional<QCoro::Task<ReportTasks::Settled<QList<ItemMovementSummaryModel>>>> firstLoad;
    if (!from && !to)
        firstLoad.emplace(ReportTasks::settle(firstSummaries(kFirstSummaries)));
    std::optional<ReportTasks::Settled<QList<ItemMovementSummaryModel>>> totals;
    if (firstLoad)
        totals = co_await std::move(*firstLoad);
    else
        totals = co_await std::move(summaryLoad);
    ReportTasks::Settled<ItemMovementHeadline> headline = co_await std::move(headlineLoad);
    ReportTasks::Settled<QMap<QString, double>> distribution = co_await std::move(distributionLoad);
    bool firstShown = false;
    if (self && _isCurrent(*generation)) {
        ReportTasks::FirstError failure;
        QList<ItemMovementSummaryModel> totalList = failure.take(*totals);
        const ItemMovementHeadline figures = failure.take(headline);
        QMap<QString, double> counts = failure.take(distribution);
        if (!failure.error) {
            ReportTasks::freeOffThread(std::exchange(summaries.mutableValue(), {}));
            allSummaries_ = !firstLoad;
            _replace(summaries, std::move(totalList));
            transactionTypeTotals.set(std::move(counts));
            totalIncoming.set(figures.incoming);
            totalOutgoing.set(figures.outgoing);
            netMovement.set(figures.incoming - figures.outgoing);
            transactionsCount.set(figures.movements);
            _showFirstRows(*generation);
            firstShown = true;
        }
    }
    // Over all time every product's totals come next: they replace the first screen of them.
    if (firstLoad) {
        ReportTasks::Settled<QList<ItemMovementSummaryModel>> whole = co_await std::move(summaryLoad);
        if (firstShown && self && _isCurrent(*generation) && whole.value) {
            ReportTasks::freeOffThread(std::exchange(summaries.mutableValue(), {}));
            allSummaries_ = true;
            _replace(summaries, std::move(*whole.value));
        }
        if (!whole.value)
            totals = std::move(whole);
    }
    // The chart's days are awaited whatever came first: a running read is not left behind.
    ReportTasks::Settled<DayQuantities> dayRead = co_await std::move(daysLoad);
    if (!self || !_isCurrent(*generation))
        co_return;
    ReportTasks::FirstError failure;
    if (!firstShown || !allSummaries_) {
        failure.take(*totals);
        failure.take(headline);
        failure.take(distribution);
    }
    DayQuantities days = failure.take(dayRead);
    QString error;
    try {
        failure.raise();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isNull()) {
        _finish(*generation, error, false);
        co_return;
    }
    _replace(chartDays, std::move(days));
    _endFill(*generation, QString());
}

QCoro::Task<ItemMovementReportController::DayQuantities> ItemMovementReportController::readChartDays(When from, When to)
{
    if (chartDaysLoader)
        return chartDaysLoader(from, to);
    return _ItemMovementReportService::getItemMovementDays(from, to, _chartFrom(Clock::now().toLocalTime().date()));
}

QCoro::Task<QList<ItemMovementSummaryModel>> ItemMovementReportController::firstSummaries(int count)
{
    if (firstSummariesLoader)
        return firstSummariesLoader(count);
    return _ItemMovementReportService::getItemMovementFirstSummaries(count);
}

void ItemMovementReportController::setSelectedChartPeriod(const QString &period)
{
    // Only the period's own change is told: the chart is drawn again over the movements loaded, the
    // rest of the screen stays.
    selectedChartPeriod.set(period);
}

QDate ItemMovementReportController::_weekStart(const QDate &today)
{
    return today.addDays(-((today.dayOfWeek() + 1) % 7));
}

QDate ItemMovementReportController::_chartFrom(const QDate &today)
{
    return std::min(_weekStart(today), QDate(today.year(), 1, 1));
}

ItemMovementReportController::DayQuantities ItemMovementReportController::_dayQuantities(const QList<ItemMovementReportModel> &rows)
{
    ItemMovementDays days;
    for (const ItemMovementReportModel &row : rows)
        days.add(row);
    return days.take();
}

QList<ItemMovementReportController::Bucket> ItemMovementReportController::_weekBuckets(const QList<ItemMovementReportModel> &rows,
                                                                                       const QDate &today)
{
    return weekBuckets(_dayQuantities(rows), today);
}

QList<ItemMovementReportController::Bucket> ItemMovementReportController::_monthBuckets(const QList<ItemMovementReportModel> &rows,
                                                                                        const QDate &today)
{
    return monthBuckets(_dayQuantities(rows), today);
}

QList<ItemMovementReportController::Bucket> ItemMovementReportController::_yearBuckets(const QList<ItemMovementReportModel> &rows,
                                                                                       const QDate &today)
{
    return yearBuckets(_dayQuantities(rows), today);
}

QList<QList<ItemMovementReportController::Bucket>> ItemMovementReportController::getChartData() const
{
    const QDate today = Clock::now().toLocalTime().date();
    const QString &period = selectedChartPeriod.get();
    const DayQuantities &days = chartDays.get();
    if (period == QLatin1String("monthly"))
        return {monthBuckets(days, today)};
    if (period == QLatin1String("yearly"))
        return {yearBuckets(days, today)};
    return {weekBuckets(days, today)};
}

QStringList ItemMovementReportController::_titles(const QString &period, const QDate &today)
{
    QStringList titles;
    if (period == QLatin1String("monthly")) {
        for (int day = 1; day <= today.daysInMonth(); ++day)
            titles << englishDate(QDate(today.year(), today.month(), day), QStringLiteral("d,MMM\nyyyy"));
        return titles;
    }
    if (period == QLatin1String("yearly")) {
        for (int month = 1; month <= 12; ++month)
            titles << englishDate(QDate(today.year(), month, 1), QStringLiteral("MMM\nyyyy"));
        return titles;
    }
    return {QStringLiteral("Sat"), QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
            QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri")};
}

QStringList ItemMovementReportController::getChartBottomTitles() const
{
    return _titles(selectedChartPeriod.get(), Clock::now().toLocalTime().date());
}

QList<PieChartSectionData> ItemMovementReportController::getTransactionTypeSections(bool dark, const QColor &primary) const
{
    constexpr double kRadius = 40;
    const QMap<QString, double> &totals = transactionTypeTotals.get();
    const auto section = [&](const char *key, const QColor &color) {
        return PieChartSectionData{totals.value(QLatin1String(key), 0), QString(), kRadius, color};
    };
    return {section("sales", QColor::fromRgba(0xFFEF4444)), section("purchase", QColor::fromRgba(0xFFF4A261)),
            section("sales_return", QColor::fromRgba(dark ? 0xFF9DD37A : 0xFF49680C)), section("purchase_return", primary)};
}

QList<PieChartSectionData> ItemMovementReportController::getTransactionTypeSections() const
{
    return getTransactionTypeSections(isDarkMode(), ThemeManager::currentPrimary());
}

// ---- movement lookup cards ---------------------------------------------------------------------

namespace {
// The lower-cased name and id of each card, in the cards' order.
QList<std::pair<QString, QString>> loweredOf(const QList<ItemMovementCardModel> &cards)
{
    QList<std::pair<QString, QString>> lowered;
    lowered.reserve(cards.size());
    for (const ItemMovementCardModel &card : cards)
        lowered.append({card.productName.toLower(), card.productId.toLower()});
    return lowered;
}
} // namespace

ItemReportMovementController::ItemReportMovementController(QObject *parent) : ReportControllerBase(kItemsRight, parent)
{
    isLoading.set(true);
    connect(&allCards, &ObservableBase::changed, this, [this] {
        lowered_.clear();
        searches_.clear();
    });
}

void ItemReportMovementController::onInit()
{
    QCoro::connect(loadItems(), this, [] {});
}

void ItemReportMovementController::_clearData()
{
    _replace(allCards, {});
    _replace(filteredCards, {});
}

QCoro::Task<void> ItemReportMovementController::loadItems()
{
    const std::optional<int> generation = _beginLoad();
    if (!generation)
        co_return;
    QPointer<ItemReportMovementController> self(this);
    const Outcome<QList<ItemMovementCardModel>> outcome = co_await attempt(ReportsService::getItemMovementCards());
    if (!self || !_isCurrent(*generation))
        co_return;
    if (outcome.value) {
        // The lower-cased names and ids the search reads are made with the load, on a worker: the
        // first keystroke would otherwise lower every card's name.
        QList<ItemMovementCardModel> cards = *outcome.value;
        // Named before the co_await: GCC 12 destroys a lambda temporary inside one twice.
        auto lowering = [cards] { return loweredOf(cards); };
        QList<std::pair<QString, QString>> lowered = co_await ReportTasks::offThread(std::move(lowering));
        if (!self || !_isCurrent(*generation))
            co_return;
        _replace(allCards, std::move(cards));
        lowered_ = std::move(lowered);
        _filter();
    }
    _finish(*generation, outcome.error, true);
}

void ItemReportMovementController::onSearchChanged(const QString &text)
{
    searchText.set(text);
    _filter();
}

void ItemReportMovementController::clearSearch()
{
    onSearchChanged(QString());
}

void ItemReportMovementController::_filter()
{
    const QString term = searchText.get().trimmed().toLower();
    // The cards of the last search go on a worker: freeing thousands of them takes a good part of a
    // keystroke's frame.
    ReportTasks::freeOffThread(std::exchange(filteredCards.mutableValue(), {}));
    if (term.isEmpty()) {
        _replace(filteredCards, allCards.get());
    } else {
        // The lower-cased name and id of every card, made once per list of cards.
        const QList<ItemMovementCardModel> &cards = allCards.get();
        if (lowered_.size() != cards.size()) {
            lowered_ = loweredOf(cards);
            searches_.clear();
        }
        // The narrowest earlier search this term holds: a card holding the term holds that one too.
        const Search *within = nullptr;
        for (const Search &s : std::as_const(searches_))
            if (term.contains(s.term) && (!within || s.term.size() > within->term.size()))
                within = &s;
        std::vector<qsizetype> matching;
        if (within && within->term == term) {
            matching = within->matching;
        } else {
            const auto matches = [&](qsizetype i) { return lowered_.at(i).first.contains(term) || lowered_.at(i).second.contains(term); };
            if (within) {
                for (const qsizetype i : within->matching)
                    if (matches(i))
                        matching.push_back(i);
            } else {
                for (qsizetype i = 0; i < cards.size(); ++i)
                    if (matches(i))
                        matching.push_back(i);
            }
        }
        constexpr qsizetype kSearchesKept = 8;
        searches_.removeIf([&term](const Search &s) { return s.term == term; });
        if (searches_.size() >= kSearchesKept)
            searches_.removeFirst();
        searches_.append({term, matching});
        // Every card kept: the list of all of them is shared rather than copied.
        if (qsizetype(matching.size()) == cards.size()) {
            _replace(filteredCards, cards);
        } else {
            QList<ItemMovementCardModel> kept;
            kept.reserve(qsizetype(matching.size()));
            for (const qsizetype i : matching)
                kept.append(cards.at(i));
            _replace(filteredCards, std::move(kept));
        }
    }
    emit changed();
}
