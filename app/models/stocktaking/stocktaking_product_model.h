#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

struct GridRow;

// One count line of a stocktaking: a product, storage and expiry counted, the quantity the system
// expected, the quantity found and the value of the difference. Quantities are in boxes.
struct StocktakingProduct {
    std::optional<QString> id;
    QString stocktakingId;
    QString organizationId;
    QString productId;
    std::optional<QString> organizationProductId;
    std::optional<QString> storageId;
    std::optional<QDate> expireDate;
    double costPrice = 0;
    std::optional<double> sellPrice;
    std::optional<int> reorderLimit;
    double productsCount = 0;
    double productsCountInStock = 0;
    double difference = 0;
    double differenceCost = 0;
    int productPacksCount = 0;
    int productStripsCount = 0;
    int productPillsCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> productName;
    std::optional<QString> barCode;
    std::optional<QString> qrCode;
    std::optional<QString> countedByName;
};

struct StocktakingProductModel : StocktakingProduct {
    // Throws on a malformed row: a numeric column holding something other than a number, or a
    // creation or change time that is not a timestamp.
    static StocktakingProductModel fromMap(const QVariantMap &row);
    // The same from a row of a grid read.
    static StocktakingProductModel fromGridRow(const GridRow &row);
};
