#pragma once

#include "core/error/result.h"
#include "models/organization_products/cost_layer.h"
#include "models/organization_products/cost_layer_provenance.h"
#include "models/organization_products/organization_product_model.h"
#include "models/organization_products/pos_catalog_results.h"
#include "services/organization_products/query_builders/organization_products_query_builder.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class FollowingLiveQuery;

namespace syncdb {
class WriteContext;
} // namespace syncdb

// Counts and value of a pharmacy's catalogue.
struct ProductStatistics {
    qint64 totalCount = 0;
    qint64 lowStockCount = 0;
    qint64 outOfStockCount = 0;
    qint64 expiringCount = 0;
    double totalValue = 0;
    static ProductStatistics empty() { return {}; }
    bool operator==(const ProductStatistics &) const = default;
};

// A product's cost layers newest first, and the id of its organization_products row (empty when it
// has none).
struct CostLayersWithProvenance {
    QList<CostLayerProvenance> layers;
    QString orgProductId;
};

// The codes of a shared product beyond its own barcode and QR code: its identifier rows (type,
// value, packaging_note, is_primary; primary first, then by type and value) and the stored
// alternative_barcodes column of its products row (null when there is no row).
struct ProductCodeRows {
    QList<QVariantMap> identifiers;
    QVariant alternativeBarcodes;
};

// The live list of a pharmacy's products. After a local write it reads again only the products the
// write touched (see FollowingLiveQuery). Errors of the live query are reported and swallowed.
class OrganizationProductsWatch : public QObject {
    Q_OBJECT
public:
    OrganizationProductsWatch(FollowingLiveQuery *live, QObject *parent = nullptr);
    void cancel();
    // The live query under it (none once cancelled).
    FollowingLiveQuery *live() const { return live_; }

signals:
    void results(const QList<OrganizationProductModel> &products);

private:
    FollowingLiveQuery *live_;
};

// How the catalogue list shows a pharmacy's live list: the list's own sort (that of
// watchOrganizationProducts), the sort it is shown in and its stock filters.
struct CatalogueShownOrder {
    QString listKey = QStringLiteral("name");
    bool listAscending = true;
    QString key = QStringLiteral("name");
    bool ascending = true;
    bool lowStock = false;
    bool outOfStock = false;
    bool operator==(const CatalogueShownOrder &) const = default;
};

// A pharmacy's products on the local database: the catalogue select for single products, pages,
// live lists, searches and statistics, and the few statements that create or probe
// organization_products rows and record a receipt movement. Holds no state.
class OrganizationProductsService {
public:
    static constexpr int kWatchThrottleMs = 250;

    QCoro::Task<Result<std::optional<OrganizationProductModel>>> getProductById(QString productId, QString organizationId);
    QCoro::Task<Result<QList<OrganizationProductModel>>> getOrganizationProducts(QString organizationId, int limit = 50);
    // Throws ValidationException "INVALID_ORG_ID" for an empty id, DatabaseException
    // "WATCH_SETUP_ERROR" when the live query cannot be set up. The watch belongs to the parent.
    OrganizationProductsWatch *watchOrganizationProducts(const QString &organizationId, bool ascending,
                                                         const QString &sortKey, QObject *parent = nullptr);
    // The first `limit` rows of the pharmacy's live list as the catalogue list shows them (see
    // OrganizationProductsQueryBuilder::buildFirstShown): read long before the whole list is.
    QCoro::Task<Result<QList<OrganizationProductModel>>> getFirstShownProducts(QString organizationId, CatalogueShownOrder order,
                                                                               int limit);
    QCoro::Task<Result<QList<OrganizationProductModel>>> searchOrganizationProducts(QString organizationId, QString query);
    QCoro::Task<Result<ProductStatistics>> getProductStatistics(QString organizationId);
    // Never fails.
    QCoro::Task<std::optional<QString>> resolveOrganizationProductForOrg(QString organizationId, QString rowId,
                                                                         QString productId, double costPrice,
                                                                         double sellPrice);
    // Runs on tx when one is given (it must outlive the call).
    QCoro::Task<Result<QString>> ensureOrganizationProductWithoutQuantity(
        std::optional<double> costPrice, QString organizationId, QString productId,
        std::optional<QDateTime> expireDate = std::nullopt, std::optional<qint64> reorderLimit = std::nullopt,
        std::optional<double> sellPrice = std::nullopt, syncdb::WriteContext *tx = nullptr);
    // Never fails.
    QCoro::Task<bool> belongsToOrganization(QString organizationId, QString rowId);
    // The ids among rowIds that belongToOrganization (live rows of that pharmacy), in one read per
    // 998 ids. Never fails: none on a failure.
    QCoro::Task<QSet<QString>> rowsOfOrganization(QString organizationId, QStringList rowIds);
    QCoro::Task<Result<Unit>> addOrganizationProductTransaction(QString description, std::optional<QDateTime> expireDate,
                                                                QString organizationId, QString organizationProductId,
                                                                qint64 quantity, double costPrice,
                                                                syncdb::WriteContext &tx);
    // Does not catch: database errors reach the caller.
    QCoro::Task<std::optional<QString>> firstStockedProductId(QStringList productIds, QString organizationId);

    // The point of sale: the typed search over the whole catalogue with the pharmacy's prices and
    // main-storage stock (in stock first), one product in the same shape, the scan with its ranking
    // and fallback to the typed search, and the expiry to pre-fill for a scanned pack.
    QCoro::Task<Result<PosCatalogSearchResult>> searchAllProductsForPosDetailed(QString organizationId, QString term);
    QCoro::Task<Result<QList<OrganizationProductModel>>> searchAllProductsForPos(QString organizationId, QString term);
    QCoro::Task<Result<std::optional<OrganizationProductModel>>> getPosCatalogProductById(QString organizationId,
                                                                                        QString productId);
    QCoro::Task<Result<PosScanResolution>> resolveScannedCodeForPos(QString organizationId, QString code);
    // Never fails: every error gives none.
    QCoro::Task<std::optional<QDateTime>> scannedCodeExpiry(QString organizationId, QString productId, QString code);
    // The catalogue list's scan: the best-ranked owner of the code that the pharmacy carries.
    QCoro::Task<Result<std::optional<OrganizationProductModel>>> getProductByBarcode(QString organizationId, QString code);

    // Cost of stock. The layer readers do not catch; the two cost answers never fail (errors are
    // reported and give none).
    QCoro::Task<CostLayersWithProvenance> _costLayersWithProvenance(QString organizationId, QString productId);
    QCoro::Task<QList<CostLayer>> _costLayers(QString organizationId, QString productId);
    QCoro::Task<std::optional<double>> getCurrentStockAvgCost(QString organizationId, QString productId, double onHand);
    QCoro::Task<std::optional<double>> getLastKnownUnitCost(QString organizationId, QString productId);
    // None for an empty id or a product without a row; the failure value (loadFailed) on an error.
    QCoro::Task<std::optional<CostProvenance>> costProvenance(QString organizationId, QString productId, double onHand);
    // Rewrites the cost price of the movements behind one layer. Never throws; every problem is a
    // DatabaseFailure. Requires "cost_price_correct" of the acting user.
    QCoro::Task<Result<Unit>> restateLayerCost(CostLayerProvenance layer, double newUnitCost);

    // The product sheet's reads. Both throw on a database error.
    // The names of a group and a dosage form (none when absent); both none when neither id is given.
    QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> lookupNames(QString groupId, QString dosageFormId);
    QCoro::Task<ProductCodeRows> productCodes(QString productId);

    // The index owners of a canonical code in the point-of-sale shape, ranked; none for an empty code.
    static QCoro::Task<QList<QVariantMap>> _resolveByCode(QString organizationId, QString mainStorageId, QString canonical);

    // The tolerant row reader of the lists: an unreadable row is logged and left out.
    static std::optional<OrganizationProductModel> _rowToProduct(const QVariantMap &row);
    static QList<OrganizationProductModel> _rowsToProducts(const QList<QVariantMap> &rows);

private:
    static QCoro::Task<Result<QList<OrganizationProductModel>>> _readProducts(OrganizationProductsQueryBuilder builder,
                                                                             const char *operation, bool needsSearchIndex);
};
