#pragma once

#include "bindings/lifecycle.h"
#include "models/organization_products/organization_product_model.h"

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
class OrganizationProductsService;
class OrganizationProductsWatch;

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
    void _applyFiltersAndSearch(bool resetWindow = true);
    void _sortFilteredProducts(QList<int> &rows) const;
    void _calculateStatisticsInMemory();
    QCoro::Task<void> _calculateStatisticsFromDatabase();

signals:
    // Every change of state; merged into one signal per event-loop turn, after the current paint.
    void refresh();

private:
    struct Folded {
        QString name, barCode, qrCode;
    };
    void _update();
    std::optional<QString> _organizationId() const;

    AuthController &auth_;
    OrganizationProductsService &service_;
    QList<OrganizationProductModel> all_;
    QList<Folded> folded_; // of all_, made once per live result
    std::shared_ptr<const QList<OrganizationProductModel>> readOnlyAll_;
    QPointer<OrganizationProductsWatch> watch_;
    bool updatePending_ = false;
    int posSearchGeneration_ = 0; // the latest point-of-sale search wins
};
