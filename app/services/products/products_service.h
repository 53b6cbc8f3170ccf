#pragma once

#include "models/products/product_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// A scan in the catalogue picker: the chosen product and, when a second one ranks exactly as high,
// that one, so that the screen can ask which was meant.
struct ScannedCodeResolution {
    ProductModel best;
    std::optional<ProductModel> runnerUp;
};

enum class GtinAttachStatus { created, alreadyLinked, conflict, invalid };

struct GtinAttachOutcome {
    GtinAttachStatus status = GtinAttachStatus::invalid;
    std::optional<QString> gtin; // the 14-digit GTIN; absent when invalid
    std::optional<QString> conflictProductId;
    std::optional<QString> conflictProductName;

    static GtinAttachOutcome invalid() { return {}; }
    bool operator==(const GtinAttachOutcome &) const = default;
};

// The shared catalogue without a pharmacy's prices: search and pages for the product picker, the
// ranking of a scanned code, and the link of a scanned GTIN to a product. Holds no state; no
// operation raises an error to its caller (each reports and returns its empty answer).
class ProductsService {
public:
    static constexpr int kSearchLimit = 50;
    static constexpr int kPageSize = 30;

    QCoro::Task<QList<ProductModel>> searchProductsWithFallback(QString term);
    QCoro::Task<QList<ProductModel>> getProductsPage(int offset);
    QCoro::Task<std::optional<ScannedCodeResolution>> resolveScannedCode(QString code, QString organizationId);
    QCoro::Task<GtinAttachOutcome> attachGtin(QString productId, QString scannedCode);
    QCoro::Task<std::optional<QString>> findProductIdByGtin(QString scannedCode);

    // Backslashes doubled, then "%" and "_" escaped with a backslash (LIKE ... ESCAPE '\').
    static QString _likeEscape(const QString &text);
    static std::optional<ProductModel> _rowToProduct(const QVariantMap &row);
    static void _refreshCodeIndex();

private:
    static QList<ProductModel> _rowsToProducts(const QList<QVariantMap> &rows);
    // The index path of searchProductsWithFallback from the in-memory copies; none when they cannot
    // serve it.
    static QCoro::Task<std::optional<QList<ProductModel>>> _firstMatchesFromMemory(QString folded);
    // The live products of these ids whole, in this order; none when one of them is no longer there.
    static QCoro::Task<std::optional<QList<ProductModel>>> _productsInOrder(QStringList ids);
};
