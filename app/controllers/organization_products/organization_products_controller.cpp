/*
 * Keeps an organization's products in memory and derives from them the filtered, sorted and
 * windowed list and the stock figures. A live result passes through _onProducts, _pass,
 * _takeLiveResult and _showLiveResult, with large ones computed on a worker; user changes to
 * search, filters or sort go through _refilter on the same stored rows. Until the first live
 * result arrives, _readFirstRows may show a short provisional list. Generation counters drop
 * answers overtaken by newer ones, and coroutines test a QPointer after each wait before touching
 * members. State changes reach the screens through _update, which merges them into one refresh
 * signal.
 */
#include "controllers/organization_products/organization_products_controller.h"

#include "controllers/auth/auth_controller.h"
#include "core/error/app_errors.h"
#include "core/utils/arabic_search.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/owned_wait.h"
#include "core/utils/worker_result.h"
#include "services/organization_products/organization_products_service.h"

#include <QDebug>
#include <QFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// noquote stops QDebug from putting the text in quotation marks and escaping characters in it.
void logLine(const QString &line) { qInfo().noquote() << line; }

// Needs both numbers, so a product without a reorder limit is not low. The limit itself is still
// enough stock: with a limit of 10, a quantity of 9 is low and 10 is not.
bool isLowStock(const OrganizationProductModel &p)
{
    return p.quantity && p.reorderLimit && *p.quantity < double(*p.reorderLimit);
}

// An unknown quantity counts as 0 and a negative one is out as well. A product can be both low and
// out of stock, for instance quantity 0 with a limit of 5.
bool isOutOfStock(const OrganizationProductModel &p) { return p.quantity.value_or(0) <= 0; }

// Lets go of large lists on a worker: freeing tens of thousands of records would hold the UI thread.
template <typename... Lists>
void releaseOnWorker(Lists &&...lists)
{
    (void)QtConcurrent::run([... held = std::move(lists)]() mutable { (held.clear(), ...); });
}

} // namespace

// Hands out a reference to the function's static, so assigning through it changes the delay for
// later loadMoreProducts calls. The value is in milliseconds.
int &OrganizationProductsController::loadMoreDelayMs()
{
    static int ms = 200;
    return ms;
}

// Pause in milliseconds between the statistics read of refreshProducts and its closing signal;
// adjustable through the reference like the delay above.
int &OrganizationProductsController::refreshSettleMs()
{
    static int ms = 500;
    return ms;
}

// Row count from which live results are computed on a worker. The comparison is strict, so with
// 2000 a list of 1999 rows is handled in place and one of 2000 goes to the worker.
int &OrganizationProductsController::workerFromRows()
{
    static int rows = 2000;
    return rows;
}

OrganizationProductsController::OrganizationProductsController(AuthController &auth, OrganizationProductsService &service)
    : auth_(auth), service_(service)
{
}

// Cancels here as well as in onClose, so the subscription also ends when the controller is
// destroyed without having been closed.
OrganizationProductsController::~OrganizationProductsController()
{
    if (watch_)
        watch_->cancel();
}

void OrganizationProductsController::onInit() { logLine(QStringLiteral("🎯 OrganizationProductsController initialized")); }

void OrganizationProductsController::onClose()
{
    if (watch_) {
        watch_->cancel();
        watch_->deleteLater();
    }
}

// Turns an empty id into nullopt, so callers have a single test for "no organization" and do not
// query with an empty id.
std::optional<QString> OrganizationProductsController::_organizationId() const
{
    std::optional<QString> id = auth_.currentOrganizationId();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

// Call it after changing state; it can be called repeatedly at no cost. Two calls in the same
// turn, such as one on starting a load and one from a quick result, give a single refresh that
// shows the latest state.
void OrganizationProductsController::_update()
{
    // One signal per event-loop turn, queued behind the paint that is already due.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a slot that changes state and calls _update again gets a
        // further refresh queued instead of being swallowed by the flag.
        updatePending_ = false;
        emit refresh();
    });
}

// Replaces any current subscription by one for the present organization and sort. Without an
// organization it returns before touching the old subscription, leaving only an error text.
void OrganizationProductsController::startWatchingProducts()
{
    const std::optional<QString> organizationId = _organizationId();
    if (!organizationId) {
        errorMessage = QStringLiteral("No organization found");
        _update();
        return;
    }
    isLoading = true;
    // Stays true until a live result has been shown or a refresh is asked for. It lets
    // _readFirstRows fill the screen and makes the first live result start from the first window.
    firstResultPending = true;
    errorMessage.clear();
    _update();
    logLine(QStringLiteral("📦 Watching products of organization ") + *organizationId);
    if (watch_) {
        watch_->cancel();
        watch_->deleteLater();
        watch_ = nullptr;
    }
    // A result of the previous subscription still on a worker is not taken.
    ++liveGeneration_;
    applying_ = false;
    // Remembers the order the subscription was opened with, which can differ from the sort chosen
    // later. It must be set before _readFirstRows starts, since _firstShownOrder reads it.
    watchSortKey_ = sortKey;
    watchAscending_ = ascending;
    try {
        watch_ = service_.watchOrganizationProducts(*organizationId, ascending, sortKey, this);
        connect(watch_, &OrganizationProductsWatch::results, this,
                [this](const QList<OrganizationProductModel> &products) { _onProducts(products); });
        // Runs alongside the subscription; whichever answers first is shown, and the live list
        // wins once it is in.
        startDetached(_readFirstRows(), this);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrganizationProductsController.startWatchingProducts"));
        errorMessage.clear();
        isLoading = false;
        _update();
    }
}

// Entry point for each live result. Small lists are finished before it returns; larger ones come
// back later through _takeLiveResult, and all_ keeps the previous result until then.
void OrganizationProductsController::_onProducts(const QList<OrganizationProductModel> &products)
{
    // Numbered before the work begins, so a worker still busy with an earlier result finds its
    // number outdated in _takeLiveResult and is ignored.
    const int generation = ++liveGeneration_;
    const Criteria criteria = _criteria();
    // Taken once, so the expiry filter and the expiry count of this result are judged against the
    // same moment.
    const qint64 now = Clock::nowMs();
    if (products.size() < workerFromRows()) {
        applying_ = false;
        _takeLiveResult(generation, products, _pass(products, all_, folded_, criteria, now), criteria);
        return;
    }
    // Folding, filtering and sorting tens of thousands of rows would hold the UI thread: a worker
    // makes them from this result and the folded texts of the last one.
    applying_ = true;
    QPointer<OrganizationProductsController> self(this);
    // The lists are captured by value. QList shares its storage between copies, so this is cheap,
    // and the worker keeps reading its own lists even if all_ and folded_ are replaced meanwhile.
    QFuture<Pass> made = QtConcurrent::run([products, previous = all_, previousFolded = folded_, criteria, now] {
        return _pass(products, previous, previousFolded, criteria, now);
    });
    made.then(workerResultContext(), [self, generation, products, criteria](Pass pass) {
        if (self)
            self->_takeLiveResult(generation, products, std::move(pass), criteria);
    });
}

// Works from its arguments alone and touches no member state, which is what allows it to run on a
// worker. Folding comes first because the filter searches the folded texts.
OrganizationProductsController::Pass OrganizationProductsController::_pass(const QList<OrganizationProductModel> &products,
                                                                           const QList<OrganizationProductModel> &previous,
                                                                           const QList<Folded> &previousFolded, const Criteria &criteria,
                                                                           qint64 nowMs)
{
    Pass pass;
    pass.folded = _fold(products, previous, previousFolded);
    _filter(products, pass.folded, criteria, nowMs, pass.filtered);
    pass.statistics = _statistics(products, nowMs);
    return pass;
}

// Stores a computed result. Rows and folded texts are replaced together because _filter pairs them
// by index; changing only one would match a search against another product's texts.
void OrganizationProductsController::_takeLiveResult(int generation, const QList<OrganizationProductModel> &products, Pass pass,
                                                     const Criteria &criteria)
{
    if (generation != liveGeneration_)
        return;
    // The last result's lists are let go of off the UI thread.
    releaseOnWorker(std::exchange(all_, products), std::exchange(folded_, std::move(pass.folded)));
    // Drops the snapshot made from the old rows, so the next allProducts call builds a new one.
    // Holders of the old pointer keep their list unchanged.
    readOnlyAll_.reset();
    _setStatistics(pass.statistics);
    _showLiveResult(generation, std::move(pass.filtered), criteria, firstResultPending);
}

// Last step of a live result: shows the filtered list if it still fits what the user has chosen,
// otherwise filters again first. The loading flags change only once a list is really shown.
void OrganizationProductsController::_showLiveResult(int generation, QList<OrganizationProductModel> filtered, const Criteria &criteria,
                                                     bool resetWindow)
{
    if (generation != liveGeneration_)
        return;
    const Criteria current = _criteria();
    if (criteria != current) {
        // A search, filter or sort given while the result was made: it is made again for them, from
        // the first window as they re-filter.
        resetWindow = true;
        if (all_.size() < workerFromRows()) {
            _filter(all_, folded_, current, Clock::nowMs(), filtered);
        } else {
            applying_ = true;
            QPointer<OrganizationProductsController> self(this);
            QFuture<QList<OrganizationProductModel>> made = QtConcurrent::run(
                [all = all_, folded = folded_, current, now = Clock::nowMs()] {
                    QList<OrganizationProductModel> again;
                    _filter(all, folded, current, now, again);
                    return again;
                });
            // Comes back through this same method with the criteria just used, so a further change
            // made during this second run is noticed too and leads to another one. A newer live
            // result ends the chain through the generation test.
            made.then(workerResultContext(), [self, generation, current](QList<OrganizationProductModel> again) {
                if (self)
                    self->_showLiveResult(generation, std::move(again), current, true);
            });
            return;
        }
    }
    applying_ = false;
    _show(std::move(filtered), resetWindow);
    firstResultPending = false;
    isLoading = false;
    logLine(QStringLiteral("✅ Products loaded: %1 total, %2 displayed").arg(all_.size()).arg(displayedProducts.size()));
    _update();
}

// Builds the snapshot on first request and hands the same one to later callers until a live result
// replaces the rows. It holds the full list, whatever search or filters are active.
std::shared_ptr<const QList<OrganizationProductModel>> OrganizationProductsController::allProducts()
{
    if (!readOnlyAll_)
        readOnlyAll_ = std::make_shared<const QList<OrganizationProductModel>>(all_);
    return readOnlyAll_;
}

// Copies the choices into one value that can go to a worker and be compared afterwards to see
// whether the user changed anything meanwhile.
OrganizationProductsController::Criteria OrganizationProductsController::_criteria() const
{
    return {searchText, sortKey, ascending, lowStockFilter, expiringSoonFilter, outOfStockFilter};
}

// Returns one entry per product in the same order, which _filter relies on. Both "previous" lists
// must belong together, since an index found in one is used in the other. With no previous result,
// every row is folded anew.
QList<OrganizationProductsController::Folded> OrganizationProductsController::_fold(const QList<OrganizationProductModel> &products,
                                                                                     const QList<OrganizationProductModel> &previous,
                                                                                     const QList<Folded> &previousFolded)
{
    // A row whose name and codes are the texts of the previous result keeps its folded form.
    QHash<QString, qsizetype> at;
    at.reserve(previous.size());
    for (qsizetype i = 0; i < previous.size(); ++i)
        at.insert(previous[i].id + QLatin1Char('|') + previous[i].productId, i);
    QList<Folded> folded;
    folded.reserve(products.size());
    for (const OrganizationProductModel &p : products) {
        const auto it = at.constFind(p.id + QLatin1Char('|') + p.productId);
        if (it != at.constEnd()) {
            const OrganizationProductModel &old = previous[*it];
            // Equality of these three texts is enough, because the folded form depends on nothing
            // else; a changed price or quantity does not cost a new folding.
            if (old.name == p.name && old.barCode == p.barCode && old.qrCode == p.qrCode) {
                folded.append(previousFolded[*it]);
                continue;
            }
        }
        // A missing code is folded as empty text. It cannot match a search, because _filter does
        // not run with an empty term while searching.
        folded.append({ArabicSearch::normalizeTerm(p.name), ArabicSearch::normalizeTerm(p.barCode.value_or(QString())),
                       ArabicSearch::normalizeTerm(p.qrCode.value_or(QString()))});
    }
    return folded;
}

// Filters the stored rows in place, at once and on the calling thread, for changes made by the
// user.
void OrganizationProductsController::_applyFiltersAndSearch(bool resetWindow)
{
    // Into the filtered list's own storage, kept from the last time.
    _filter(all_, folded_, _criteria(), Clock::nowMs(), filteredProducts);
    _showWindow(resetWindow);
}

void OrganizationProductsController::_show(QList<OrganizationProductModel> filtered, bool resetWindow)
{
    // The last list is let go of off the UI thread.
    releaseOnWorker(std::exchange(filteredProducts, std::move(filtered)));
    _showWindow(resetWindow);
}

// Cuts the visible part out of filteredProducts. Without a reset the number of rows already opened
// is kept, but not beyond the list: 150 shown rows become 120 when only 120 remain.
void OrganizationProductsController::_showWindow(bool resetWindow)
{
    isFilling = false;
    const int size = int(filteredProducts.size());
    displayedCount = resetWindow ? std::min(kWindow, size) : std::clamp(displayedCount, 0, size);
    displayedProducts = filteredProducts.mid(0, displayedCount);
}

// Filters first and sorts afterwards, on row numbers instead of whole models, so sorting moves
// only integers. `folded` must match `all` index by index, and `into` must be a different list
// from `all` because it is cleared before the rows are copied. Active filters combine: a row has
// to pass every one.
void OrganizationProductsController::_filter(const QList<OrganizationProductModel> &all, const QList<Folded> &folded, const Criteria &c,
                                             qint64 now, QList<OrganizationProductModel> &into)
{
    QList<int> rows;
    rows.reserve(all.size());
    const QString term = c.searchText.isEmpty() ? QString() : ArabicSearch::normalizeTerm(c.searchText);
    const bool searching = !c.searchText.isEmpty();
    // Read once for every record: a local date-time asks the C library at each conversion.
    std::optional<LocalDayOffsets> offsets;
    if (c.expiringSoon)
        offsets.emplace();
    // A search text that folds to nothing gives no rows. Without this test the empty term would be
    // contained in every name and the whole list would match.
    if (!searching || !term.isEmpty()) {
        for (int i = 0; i < all.size(); ++i) {
            const OrganizationProductModel &p = all[i];
            if (searching) {
                const Folded &f = folded[i];
                if (!f.name.contains(term) && !f.barCode.contains(term) && !f.qrCode.contains(term))
                    continue;
            }
            if (c.lowStock && !isLowStock(p))
                continue;
            if (c.expiringSoon && !p.isExpiringSoon(now, *offsets))
                continue;
            if (c.outOfStock && !isOutOfStock(p))
                continue;
            rows.append(i);
        }
    }
    enum class Key { name, price, quantity, expiry, other };
    const Key key = c.sortKey == QLatin1String("name")       ? Key::name
                    : c.sortKey == QLatin1String("price")    ? Key::price
                    : c.sortKey == QLatin1String("quantity") ? Key::quantity
                    : c.sortKey == QLatin1String("expiry")   ? Key::expiry
                                                             : Key::other;
    // An unknown sort key leaves the rows in the order they arrived.
    if (key != Key::other) {
        const auto compare = [key](const OrganizationProductModel &a, const OrganizationProductModel &b) -> int {
            const auto order = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
            if (key == Key::name) {
                // Sorting by name compares quantity first, larger before smaller when ascending,
                // and the name only between equal quantities. A row with 9 pieces thus precedes
                // one with 5 whatever their names; descending turns both comparisons round.
                const int byQuantity = order(b.quantity.value_or(0), a.quantity.value_or(0));
                if (byQuantity != 0)
                    return byQuantity;
                return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
            }
            if (key == Key::price)
                return order(a.sellPrice.value_or(0), b.sellPrice.value_or(0));
            if (key == Key::quantity)
                return order(a.quantity.value_or(0), b.quantity.value_or(0));
            // Compared ascending, a dated product comes before an undated one, and two undated
            // ones are equal.
            if (!a.expireDate || !b.expireDate)
                return a.expireDate ? -1 : (b.expireDate ? 1 : 0);
            return *a.expireDate < *b.expireDate ? -1 : (*b.expireDate < *a.expireDate ? 1 : 0);
        };
        const bool up = c.ascending;
        // Descending tests for a positive order instead of reversing the list, so equal rows keep
        // their incoming order in both directions.
        std::stable_sort(rows.begin(), rows.end(), [&all, &compare, up](int x, int y) {
            const int order = compare(all[x], all[y]);
            return up ? order < 0 : order > 0;
        });
    }
    into.clear();
    into.reserve(rows.size());
    for (int i : rows)
        into.append(all[i]);
}

// Counts over the full list, independent of search and filters. One product may add to several
// counts.
OrganizationProductsController::Statistics OrganizationProductsController::_statistics(const QList<OrganizationProductModel> &all,
                                                                                       qint64 now)
{
    Statistics s;
    s.total = all.size();
    LocalDayOffsets offsets;
    for (const OrganizationProductModel &p : all) {
        s.lowStock += isLowStock(p) ? 1 : 0;
        s.expiring += p.isExpiringSoon(now, offsets) ? 1 : 0;
        s.outOfStock += isOutOfStock(p) ? 1 : 0;
        // Stock is valued at the average cost, else at the cost price, else at 0. Ten pieces with
        // an average of 2.5 add 25; with no average and a cost price of 3 they add 30.
        s.value += p.quantity.value_or(0) * (p.avgCostPrice ? *p.avgCostPrice : p.costPrice.value_or(0));
    }
    return s;
}

// Kept apart from _statistics so that the counting can run on a worker while the members are
// written here.
void OrganizationProductsController::_setStatistics(const Statistics &s)
{
    totalCount = s.total;
    lowStockCount = s.lowStock;
    expiringCount = s.expiring;
    outOfStockCount = s.outOfStock;
    totalValue = s.value;
}

// Fallback when the database figures cannot be had; the result reflects the rows held now, so it
// gives zeros while none have arrived.
void OrganizationProductsController::_calculateStatisticsInMemory() { _setStatistics(_statistics(all_, Clock::nowMs())); }

// Describes the order in which the first rows should be read: the subscription's own sort, then
// the user's sort and the two stock filters. nullopt means no early rows are read for this choice,
// and the screen waits for the live list.
std::optional<CatalogueShownOrder> OrganizationProductsController::_firstShownOrder() const
{
    const QString expiry = QStringLiteral("expiry");
    if (!searchText.isEmpty() || expiringSoonFilter || sortKey == expiry || watchSortKey_ == expiry)
        return std::nullopt;
    return CatalogueShownOrder{watchSortKey_, watchAscending_, sortKey, ascending, lowStockFilter, outOfStockFilter};
}

QCoro::Task<void> OrganizationProductsController::_readFirstRows()
{
    // A later call outdates this one even if the user has meanwhile returned to the same filters.
    const int generation = ++firstRowsGeneration_;
    const std::optional<CatalogueShownOrder> order = _firstShownOrder();
    const std::optional<QString> organizationId = _organizationId();
    // Only while nothing is shown: a list already there stands until the live list replaces it.
    if (!order || !organizationId || !firstResultPending || !all_.isEmpty())
        co_return;
    QPointer<OrganizationProductsController> self(this);
    const Result<QList<OrganizationProductModel>> rows = co_await service_.getFirstShownProducts(*organizationId, *order, kWindow);
    // Too late once the live list is in, or once the search, filters or sort changed.
    if (!self || generation != self->firstRowsGeneration_ || !self->firstResultPending || !self->all_.isEmpty() ||
        self->_firstShownOrder() != order || rows.isLeft() || rows.value().isEmpty())
        co_return;
    // Fills only the visible list. filteredProducts stays empty, so loadMoreProducts has nothing
    // to extend, and _showWindow clears isFilling when it next sets the list.
    self->displayedProducts = rows.value();
    self->isFilling = true;
    logLine(QStringLiteral("📦 First %1 products shown while the list loads").arg(rows.value().size()));
    self->_update();
}

// Reads the figures at most once per kDatabaseStatisticsMaxAgeMs, unless lastDatabaseStatisticsAt
// has been reset. Without an organization the present figures stay.
QCoro::Task<void> OrganizationProductsController::_calculateStatisticsFromDatabase()
{
    QPointer<OrganizationProductsController> self(this);
    if (lastDatabaseStatisticsAt) {
        const qint64 age = lastDatabaseStatisticsAt->msecsTo(Clock::now());
        if (age < kDatabaseStatisticsMaxAgeMs) {
            logLine(QStringLiteral("📊 Statistics kept (%1 s old)").arg(age / 1000));
            co_return;
        }
    }
    const std::optional<QString> organizationId = _organizationId();
    if (!organizationId)
        co_return;
    try {
        const Result<ProductStatistics> result = co_await service_.getProductStatistics(*organizationId);
        if (!self)
            co_return;
        if (result.isRight()) {
            const ProductStatistics &s = result.value();
            totalCount = s.totalCount;
            lowStockCount = s.lowStockCount;
            expiringCount = s.expiringCount;
            outOfStockCount = s.outOfStockCount;
            totalValue = s.totalValue;
            // Set only after a successful read, so after a failure the next call asks the database
            // again instead of keeping the fallback figures.
            lastDatabaseStatisticsAt = Clock::now();
            logLine(QStringLiteral("📊 Statistics read from the database at ") + lastDatabaseStatisticsAt->toString(Qt::ISODate));
        } else {
            logLine(QStringLiteral("⚠️ Statistics failure: ") + result.failure().message());
            _calculateStatisticsInMemory();
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrganizationProductsController._calculateStatisticsFromDatabase"));
        // The exception may arrive after the wait, when the controller could already be gone,
        // hence the test here too.
        if (self)
            _calculateStatisticsInMemory();
    }
}

// Common end of each search, filter and sort change. While the first live result is still awaited,
// the early rows must be read again, since those asked for earlier belong to the old choice.
void OrganizationProductsController::_refilter()
{
    _applyFiltersAndSearch();
    if (firstResultPending && all_.isEmpty())
        startDetached(_readFirstRows(), this);
    _update();
}

void OrganizationProductsController::searchProducts(QString text)
{
    searchText = std::move(text);
    _refilter();
}

// Flips one filter and leaves the others as they are, so several can be active together. An
// unknown key changes no filter.
void OrganizationProductsController::toggleFilter(const QString &key)
{
    if (key == QLatin1String("lowStock"))
        lowStockFilter = !lowStockFilter;
    else if (key == QLatin1String("expiringSoon"))
        expiringSoonFilter = !expiringSoonFilter;
    else if (key == QLatin1String("outOfStock"))
        outOfStockFilter = !outOfStockFilter;
    _refilter();
}

// Resets the search text and all three filters with one re-filter; the sort stays.
void OrganizationProductsController::clearFilters()
{
    lowStockFilter = expiringSoonFilter = outOfStockFilter = false;
    searchText.clear();
    _refilter();
}

// Choosing the current key flips the direction, a new key starts ascending: from name, "price"
// gives price ascending and "price" again gives it descending. The subscription is not reopened;
// the rows are sorted in memory.
void OrganizationProductsController::changeSortOrder(const QString &key)
{
    if (key == sortKey) {
        ascending = !ascending;
    } else {
        sortKey = key;
        ascending = true;
    }
    _refilter();
}

// Opens one more window after a short delay. isLoadingMore makes further calls during the delay do
// nothing, so repeated scrolling adds one window, not several.
void OrganizationProductsController::loadMoreProducts()
{
    if (isLoadingMore || displayedCount >= filteredProducts.size())
        return;
    isLoadingMore = true;
    _update();
    QTimer::singleShot(loadMoreDelayMs(), this, [this] {
        // Read again here because a live result or a new filter may have changed the list during
        // the delay. The last step is cut short: with a window of 50, 100 shown rows of 120 become
        // 120.
        const int size = int(filteredProducts.size());
        if (displayedCount < size) {
            displayedCount = std::min(displayedCount + kWindow, size);
            displayedProducts = filteredProducts.mid(0, displayedCount);
            logLine(QStringLiteral("📄 Displayed %1 of %2 products").arg(displayedCount).arg(size));
        }
        isLoadingMore = false;
        _update();
    });
}

QCoro::Task<void> OrganizationProductsController::refreshProducts()
{
    QPointer<OrganizationProductsController> self(this);
    try {
        _update();
        displayedCount = kWindow;
        // A first-rows read still under way is discarded from here on, and the next live result
        // keeps the number of rows shown instead of starting from the first window.
        firstResultPending = false;
        _applyFiltersAndSearch();
        // Forgetting the time of the last read forces the statistics to be fetched even if they
        // are recent.
        lastDatabaseStatisticsAt.reset();
        co_await _calculateStatisticsFromDatabase();
        if (!self)
            co_return;
        if (!co_await sleepWhileAlive(this, refreshSettleMs()))
            co_return;
        logLine(QStringLiteral("🔄 Refreshed: %1 displayed of %2").arg(displayedProducts.size()).arg(filteredProducts.size()));
        _update();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrganizationProductsController.refreshProducts"));
        if (self) {
            errorMessage.clear();
            _update();
        }
    }
}

// Looks through the full list first, ignoring case and outer spaces, so " AB12 " finds "ab12".
// Several products may share a code and all are returned. The service is asked only when nothing
// matches, and a failure there ends the scan with an empty result.
QCoro::Task<void> OrganizationProductsController::scanProductByCode(QString code)
{
    QPointer<OrganizationProductsController> self(this);
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return;
    scannedCode = trimmed;
    isScanning = true;
    _update();
    const QString lower = trimmed.toLower();
    QList<OrganizationProductModel> matches;
    for (const OrganizationProductModel &p : all_) {
        bool hit = p.barCode && p.barCode->toLower() == lower;
        hit = hit || (p.qrCode && p.qrCode->toLower() == lower);
        // Alternative codes are examined only when neither main code matched; the product is added
        // once however many of its codes fit.
        if (!hit && p.alternativeBarcodes)
            for (const QString &alt : *p.alternativeBarcodes)
                hit = hit || alt.toLower() == lower;
        if (hit)
            matches << p;
    }
    if (matches.isEmpty()) {
        if (const std::optional<QString> organizationId = _organizationId()) {
            const Result<std::optional<OrganizationProductModel>> result =
                co_await service_.getProductByBarcode(*organizationId, trimmed);
            if (!self)
                co_return;
            if (result.isRight()) {
                if (result.value())
                    matches << *result.value();
            } else {
                logLine(QStringLiteral("⚠️ Scan lookup failure: ") + result.failure().message());
            }
        }
    }
    scannedProducts = matches;
    isScanning = false;
    _update();
}

void OrganizationProductsController::clearScannedProducts()
{
    // With nothing to clear, no refresh is signalled.
    if (scannedProducts.isEmpty() && scannedCode.isEmpty())
        return;
    scannedProducts.clear();
    scannedCode.clear();
    isScanning = false;
    _update();
}

// Texts under two characters, or a missing organization, return early and leave earlier results as
// they are.
QCoro::Task<void> OrganizationProductsController::searchAllProductsForPos(QString query)
{
    QPointer<OrganizationProductsController> self(this);
    const QString trimmed = query.trimmed();
    const std::optional<QString> organizationId = _organizationId();
    if (trimmed.size() < 2 || !organizationId)
        co_return;
    // The newest search owns isPosSearching as well: an outdated one returns without clearing it,
    // so the busy state lasts until the current answer arrives.
    const int generation = ++posSearchGeneration_;
    isPosSearching = true;
    _update();
    const Result<PosCatalogSearchResult> result = co_await service_.searchAllProductsForPosDetailed(*organizationId, trimmed);
    // An answer for an older text never replaces that of the text typed since.
    if (!self || generation != self->posSearchGeneration_)
        co_return;
    if (result.isRight()) {
        posSearchResults = result.value().products;
        posIngredientMatches = result.value().ingredientMatches;
        logLine(QStringLiteral("🔎 Point-of-sale search \"%1\": %2 products, %3 by ingredient")
                    .arg(trimmed)
                    .arg(posSearchResults->size())
                    .arg(posIngredientMatches.size()));
    } else {
        // A failed search leaves an empty list, not an unset one; clearDbSearch is what returns
        // the results to the state of no search.
        posSearchResults = QList<OrganizationProductModel>();
        posIngredientMatches.clear();
        logLine(QStringLiteral("⚠️ Point-of-sale search failure: ") + result.failure().message());
    }
    isPosSearching = false;
    _update();
}

void OrganizationProductsController::clearDbSearch()
{
    // Raising the number also discards the answer of a search still running, which would otherwise
    // bring results back after the clearing.
    ++posSearchGeneration_;
    posSearchResults.reset();
    posIngredientMatches.clear();
    isPosSearching = false;
    _update();
}
