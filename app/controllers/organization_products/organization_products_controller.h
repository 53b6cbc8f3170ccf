#pragma once

#include "bindings/lifecycle.h"
#include "models/organization_products/organization_product_model.h"
#include "services/organization_products/organization_products_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AuthController;

// The selected pharmacy's product list in memory for the catalogue and point-of-sale screens: the
// live list, the screen's search, stock filters and sort applied in memory, a growing window of rows,
// the catalogue statistics, scanned-code lookups and the point-of-sale catalogue search.
class OrganizationProductsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    static constexpr int kWindow = 50;
    static constexpr qint64 kDatabaseStatisticsMaxAgeMs = 30000;

    OrganizationProductsController(AuthController &auth, OrganizationProductsService &service);
    ~OrganizationProductsController() override;

    // Delays of the window growth and of the end of a refresh (tests shorten them).
    static int &loadMoreDelayMs();
    static int &refreshSettleMs();
    // A live result of at least this many rows is folded, filtered and sorted on a worker, the UI
    // thread left free; a smaller one at once (tests lower it).
    static int &workerFromRows();

    QList<OrganizationProductModel> displayedProducts;
    QList<OrganizationProductModel> filteredProducts;
    bool isLoading = false;
    bool isLoadingMore = false;
    QString errorMessage;
    std::optional<QList<OrganizationProductModel>> posSearchResults;
    bool isPosSearching = false;
    QHash<QString, QString> posIngredientMatches;
    QList<OrganizationProductModel> scannedProducts;
    QString scannedCode;
    bool isScanning = false;
    int displayedCount = kWindow;
    QString searchText;
    QString sortKey = QStringLiteral("name");
    bool ascending = true;
    bool lowStockFilter = false;
    bool expiringSoonFilter = false;
    bool outOfStockFilter = false;
    bool firstResultPending = true;
    // On while the displayed products are the first rows, read ahead of the live list's first result:
    // the whole list (and with it the counts and the rest of the rows) is still to come.
    bool isFilling = false;
    qint64 totalCount = 0;
    qint64 lowStockCount = 0;
    qint64 expiringCount = 0;
    qint64 outOfStockCount = 0;
    double totalValue = 0;
    std::optional<QDateTime> lastDatabaseStatisticsAt;

    void onInit() override;
    void onClose() override;

    void startWatchingProducts();
    // A read-only copy of the latest live result, made at most once per result.
    std::shared_ptr<const QList<OrganizationProductModel>> allProducts();
    void searchProducts(QString text);
    void toggleFilter(const QString &key);
    void clearFilters();
    void changeSortOrder(const QString &key);
    void loadMoreProducts();
    QCoro::Task<void> refreshProducts();
    QCoro::Task<void> scanProductByCode(QString code);
    void clearScannedProducts();
    QCoro::Task<void> searchAllProductsForPos(QString query);
    void clearDbSearch();

    // A live result as the subscription delivers it.
    void _onProducts(const QList<OrganizationProductModel> &products);
    // Whether a live result is still being folded, filtered and sorted on a worker.
    bool isApplyingLiveResult() const { return applying_; }
    void _applyFiltersAndSearch(bool resetWindow = true);
    void _calculateStatisticsInMemory();
    QCoro::Task<void> _calculateStatisticsFromDatabase();

signals:
    // Every change of state; merged into one signal per event-loop turn, after the current paint.
    void refresh();

private:
    struct Folded {
        QString name, barCode, qrCode;
    };
    // What the list shows of all products: the search text, the stock filters and the sort.
    struct Criteria {
        QString searchText, sortKey;
        bool ascending = true, lowStock = false, expiringSoon = false, outOfStock = false;
        bool operator==(const Criteria &) const = default;
    };
    struct Statistics {
        qint64 total = 0, lowStock = 0, expiring = 0, outOfStock = 0;
        double value = 0;
    };
    // A live result made ready off the UI thread.
    struct Pass {
        QList<Folded> folded;
        QList<OrganizationProductModel> filtered;
        Statistics statistics;
    };
    void _update();
    std::optional<QString> _organizationId() const;
    Criteria _criteria() const;
    // The folded texts of products, those of rows unchanged since `previous` kept.
    static QList<Folded> _fold(const QList<OrganizationProductModel> &products, const QList<OrganizationProductModel> &previous,
                               const QList<Folded> &previousFolded);
    // Puts into `into` the products (with their folded texts) that the criteria keep, in their
    // order; at a moment (milliseconds since the epoch) read once.
    static void _filter(const QList<OrganizationProductModel> &all, const QList<Folded> &folded, const Criteria &criteria,
                        qint64 nowMs, QList<OrganizationProductModel> &into);
    static Statistics _statistics(const QList<OrganizationProductModel> &all, qint64 nowMs);
    // A live result folded (from the previous result's texts), filtered and counted.
    static Pass _pass(const QList<OrganizationProductModel> &products, const QList<OrganizationProductModel> &previous,
                      const QList<Folded> &previousFolded, const Criteria &criteria, qint64 nowMs);
    void _setStatistics(const Statistics &s);
    // Shows the filtered list from the first window, or keeping the window's size.
    void _show(QList<OrganizationProductModel> filtered, bool resetWindow);
    void _showWindow(bool resetWindow);
    // Re-filters after a change of search, filter or sort, reading the first rows again while the
    // live list has not come yet.
    void _refilter();
    // The live result of that generation, folded, is all products; what it shows is `filtered`
    // (from the first window, or keeping the window's size) when the criteria are still those it
    // was made with, else it is made again (on a worker for a large list).
    void _takeLiveResult(int generation, const QList<OrganizationProductModel> &products, Pass pass, const Criteria &criteria);
    void _showLiveResult(int generation, QList<OrganizationProductModel> filtered, const Criteria &criteria, bool resetWindow);
    // How the first rows are read for the current criteria; none when they cannot be (a search, the
    // expiry order or the expiring rows need every row).
    std::optional<CatalogueShownOrder> _firstShownOrder() const;
    // Reads the first window of rows ahead of the live list's first result, when nothing is shown.
    QCoro::Task<void> _readFirstRows();

    AuthController &auth_;
    OrganizationProductsService &service_;
    QList<OrganizationProductModel> all_;
    QList<Folded> folded_; // of all_, made once per live result
    std::shared_ptr<const QList<OrganizationProductModel>> readOnlyAll_;
    QPointer<OrganizationProductsWatch> watch_;
    bool updatePending_ = false;
    int posSearchGeneration_ = 0; // the latest point-of-sale search wins
    int liveGeneration_ = 0;      // the latest live result (of the latest subscription) wins
    int firstRowsGeneration_ = 0; // the latest read of the first rows wins
    bool applying_ = false;
    // The sort of the subscription's live list.
    QString watchSortKey_ = QStringLiteral("name");
    bool watchAscending_ = true;
};
