#include "controllers/organization_products/organization_products_controller.h"

#include "controllers/auth/auth_controller.h"
#include "core/error/app_errors.h"
#include "core/utils/arabic_search.h"
#include "core/utils/clock.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/owned_wait.h"
#include "services/organization_products/organization_products_service.h"

#include <QDebug>
#include <QTimer>


#include <algorithm>
#include <chrono>

namespace {

void logLine(const QString &line) { qInfo().noquote() << line; }

bool isLowStock(const OrganizationProductModel &p)
{
    return p.quantity && p.reorderLimit && *p.quantity < double(*p.reorderLimit);
}

bool isOutOfStock(const OrganizationProductModel &p) { return p.quantity.value_or(0) <= 0; }

} // namespace

int &OrganizationProductsController::loadMoreDelayMs()
{
    static int ms = 200;
    return ms;
}

int &OrganizationProductsController::refreshSettleMs()
{
    static int ms = 500;
    return ms;
}

OrganizationProductsController::OrganizationProductsController(AuthController &auth, OrganizationProductsService &service)
    : auth_(auth), service_(service)
{
}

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

std::optional<QString> OrganizationProductsController::_organizationId() const
{
    std::optional<QString> id = auth_.currentOrganizationId();
    if (id && id->isEmpty())
        return std::nullopt;
    return id;
}

void OrganizationProductsController::_update()
{
    // One signal per event-loop turn, queued behind the paint that is already due.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        emit refresh();
    });
}

void OrganizationProductsController::startWatchingProducts()
{
    const std::optional<QString> organizationId = _organizationId();
    if (!organizationId) {
        errorMessage = QStringLiteral("No organization found");
        _update();
        return;
    }
    isLoading = true;
    firstResultPending = true;
    errorMessage.clear();
    _update();
    logLine(QStringLiteral("📦 Watching products of organization ") + *organizationId);
    if (watch_) {
        watch_->cancel();
        watch_->deleteLater();
        watch_ = nullptr;
    }
    try {
        watch_ = service_.watchOrganizationProducts(*organizationId, ascending, sortKey, this);
        connect(watch_, &OrganizationProductsWatch::results, this,
                [this](const QList<OrganizationProductModel> &products) { _onProducts(products); });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrganizationProductsController.startWatchingProducts"));
        errorMessage.clear();
        isLoading = false;
        _update();
    }
}

void OrganizationProductsController::_onProducts(const QList<OrganizationProductModel> &products)
{
    // Folded once per live result; a row whose name and codes are the texts of the previous result
    // keeps its folded form.
    QHash<QString, qsizetype> previous;
    previous.reserve(all_.size());
    for (qsizetype i = 0; i < all_.size(); ++i)
        previous.insert(all_[i].id + QLatin1Char('|') + all_[i].productId, i);
    QList<Folded> folded;
    folded.reserve(products.size());
    for (const OrganizationProductModel &p : products) {
        const auto it = previous.constFind(p.id + QLatin1Char('|') + p.productId);
        if (it != previous.constEnd()) {
            const OrganizationProductModel &old = all_[*it];
            if (old.name == p.name && old.barCode == p.barCode && old.qrCode == p.qrCode) {
                folded.append(folded_[*it]);
                continue;
            }
        }
        folded.append({ArabicSearch::normalizeTerm(p.name), ArabicSearch::normalizeTerm(p.barCode.value_or(QString())),
                       ArabicSearch::normalizeTerm(p.qrCode.value_or(QString()))});
    }
    all_ = products;
    folded_ = std::move(folded);
    readOnlyAll_.reset();
    _applyFiltersAndSearch(firstResultPending);
    firstResultPending = false;
    _calculateStatisticsInMemory();
    isLoading = false;
    logLine(QStringLiteral("✅ Products loaded: %1 total, %2 displayed").arg(all_.size()).arg(displayedProducts.size()));
    _update();
}

std::shared_ptr<const QList<OrganizationProductModel>> OrganizationProductsController::allProducts()
{
    if (!readOnlyAll_)
        readOnlyAll_ = std::make_shared<const QList<OrganizationProductModel>>(all_);
    return readOnlyAll_;
}

void OrganizationProductsController::_applyFiltersAndSearch(bool resetWindow)
{
    QList<int> rows;
    rows.reserve(all_.size());
    const QString term = searchText.isEmpty() ? QString() : ArabicSearch::normalizeTerm(searchText);
    const bool searching = !searchText.isEmpty();
    // Read once for every record: a local date-time asks the C library at each conversion.
    const qint64 now = Clock::nowMs();
    LocalDayOffsets offsets;
    if (!searching || !term.isEmpty()) {
        for (int i = 0; i < all_.size(); ++i) {
            const OrganizationProductModel &p = all_[i];
            if (searching) {
                const Folded &f = folded_[i];
                if (!f.name.contains(term) && !f.barCode.contains(term) && !f.qrCode.contains(term))
                    continue;
            }
            if (lowStockFilter && !isLowStock(p))
                continue;
            if (expiringSoonFilter && !p.isExpiringSoon(now, offsets))
                continue;
            if (outOfStockFilter && !isOutOfStock(p))
                continue;
            rows.append(i);
        }
    }
    _sortFilteredProducts(rows);
    filteredProducts.clear();
    filteredProducts.reserve(rows.size());
    for (int i : rows)
        filteredProducts.append(all_[i]);
    const int size = int(filteredProducts.size());
    displayedCount = resetWindow ? std::min(kWindow, size) : std::clamp(displayedCount, 0, size);
    displayedProducts = filteredProducts.mid(0, displayedCount);
}

void OrganizationProductsController::_sortFilteredProducts(QList<int> &rows) const
{
    enum class Key { name, price, quantity, expiry, other };
    const Key key = sortKey == QLatin1String("name")       ? Key::name
                    : sortKey == QLatin1String("price")    ? Key::price
                    : sortKey == QLatin1String("quantity") ? Key::quantity
                    : sortKey == QLatin1String("expiry")   ? Key::expiry
                                                           : Key::other;
    if (key == Key::other)
        return;
    const auto compare = [key](const OrganizationProductModel &a, const OrganizationProductModel &b) -> int {
        const auto order = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
        if (key == Key::name) {
            const int byQuantity = order(b.quantity.value_or(0), a.quantity.value_or(0));
            if (byQuantity != 0)
                return byQuantity;
            return a.name < b.name ? -1 : (b.name < a.name ? 1 : 0);
        }
        if (key == Key::price)
            return order(a.sellPrice.value_or(0), b.sellPrice.value_or(0));
        if (key == Key::quantity)
            return order(a.quantity.value_or(0), b.quantity.value_or(0));
        if (key == Key::expiry) {
            if (!a.expireDate || !b.expireDate)
                return a.expireDate ? -1 : (b.expireDate ? 1 : 0);
            return *a.expireDate < *b.expireDate ? -1 : (*b.expireDate < *a.expireDate ? 1 : 0);
        }
        return 0;
    };
    const bool up = ascending;
    std::stable_sort(rows.begin(), rows.end(), [this, &compare, up](int x, int y) {
        const int c = compare(all_[x], all_[y]);
        return up ? c < 0 : c > 0;
    });
}

void OrganizationProductsController::_calculateStatisticsInMemory()
{
    totalCount = all_.size();
    lowStockCount = expiringCount = outOfStockCount = 0;
    totalValue = 0;
    const qint64 now = Clock::nowMs();
    LocalDayOffsets offsets;
    for (const OrganizationProductModel &p : all_) {
        lowStockCount += isLowStock(p) ? 1 : 0;
        expiringCount += p.isExpiringSoon(now, offsets) ? 1 : 0;
        outOfStockCount += isOutOfStock(p) ? 1 : 0;
        totalValue += p.quantity.value_or(0) * (p.avgCostPrice ? *p.avgCostPrice : p.costPrice.value_or(0));
    }
}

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
            lastDatabaseStatisticsAt = Clock::now();
            logLine(QStringLiteral("📊 Statistics read from the database at ") + lastDatabaseStatisticsAt->toString(Qt::ISODate));
        } else {
            logLine(QStringLiteral("⚠️ Statistics failure: ") + result.failure().message());
            _calculateStatisticsInMemory();
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("OrganizationProductsController._calculateStatisticsFromDatabase"));
        if (self)
            _calculateStatisticsInMemory();
    }
}

void OrganizationProductsController::searchProducts(QString text)
{
    searchText = std::move(text);
    _applyFiltersAndSearch();
    _update();
}

void OrganizationProductsController::toggleFilter(const QString &key)
{
    if (key == QLatin1String("lowStock"))
        lowStockFilter = !lowStockFilter;
    else if (key == QLatin1String("expiringSoon"))
        expiringSoonFilter = !expiringSoonFilter;
    else if (key == QLatin1String("outOfStock"))
        outOfStockFilter = !outOfStockFilter;
    _applyFiltersAndSearch();
    _update();
}

void OrganizationProductsController::clearFilters()
{
    lowStockFilter = expiringSoonFilter = outOfStockFilter = false;
    searchText.clear();
    _applyFiltersAndSearch();
    _update();
}

void OrganizationProductsController::changeSortOrder(const QString &key)
{
    if (key == sortKey) {
        ascending = !ascending;
    } else {
        sortKey = key;
        ascending = true;
    }
    _applyFiltersAndSearch();
    _update();
}

void OrganizationProductsController::loadMoreProducts()
{
    if (isLoadingMore || displayedCount >= filteredProducts.size())
        return;
    isLoadingMore = true;
    _update();
    QTimer::singleShot(loadMoreDelayMs(), this, [this] {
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
        firstResultPending = false;
        _applyFiltersAndSearch();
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
    if (scannedProducts.isEmpty() && scannedCode.isEmpty())
        return;
    scannedProducts.clear();
    scannedCode.clear();
    isScanning = false;
    _update();
}

QCoro::Task<void> OrganizationProductsController::searchAllProductsForPos(QString query)
{
    QPointer<OrganizationProductsController> self(this);
    const QString trimmed = query.trimmed();
    const std::optional<QString> organizationId = _organizationId();
    if (trimmed.size() < 2 || !organizationId)
        co_return;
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
        posSearchResults = QList<OrganizationProductModel>();
        posIngredientMatches.clear();
        logLine(QStringLiteral("⚠️ Point-of-sale search failure: ") + result.failure().message());
    }
    isPosSearching = false;
    _update();
}

void OrganizationProductsController::clearDbSearch()
{
    ++posSearchGeneration_;
    posSearchResults.reset();
    posIngredientMatches.clear();
    isPosSearching = false;
    _update();
}
