#include "models/reports/inventory_report_models.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

namespace {
double number(const QVariantMap &row, const char *column)
{
    return ModelUtils::parseDouble(row.value(QLatin1String(column)));
}
qint64 whole(const QVariantMap &row, const char *column)
{
    return RowValues::toInt(row.value(QLatin1String(column)));
}
QString text(const QVariantMap &row, const char *column)
{
    return RowValues::toText(row.value(QLatin1String(column)));
}
std::optional<QDateTime> date(const QVariantMap &row, const char *column)
{
    return ModelUtils::parseDate(row.value(QLatin1String(column)));
}
} // namespace

InventoryReportCardModel InventoryReportCardModel::fromMap(const QVariantMap &row)
{
    InventoryReportCardModel m;
    m.stocktakingId = text(row, "stocktaking_id");
    m.title = text(row, "title");
    m.status = RowValues::isNull(row.value(QStringLiteral("status"))) ? QStringLiteral("pending") : text(row, "status");
    m.type = text(row, "type");
    m.isPartial = whole(row, "is_partial") == 1;
    m.quantity = number(row, "quantity");
    m.differenceCost = number(row, "difference_cost");
    m.countedValue = number(row, "counted_value");
    m.approvedAt = date(row, "approved_at");
    m.createdAt = date(row, "created_at");
    m.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    return m;
}

InventoryReportSummaryModel InventoryReportSummaryModel::fromMap(const QVariantMap &row)
{
    return {number(row, "total_lost_quantity"), number(row, "total_cost_of_difference"), number(row, "items_with_differences")};
}

InventoryReportProductModel InventoryReportProductModel::fromMap(const QVariantMap &row, QString employeeNames)
{
    InventoryReportProductModel m;
    m.productName = text(row, "product_name");
    m.costPrice = number(row, "cost_price");
    m.productsCount = number(row, "products_count");
    m.productsCountInStock = number(row, "products_count_in_stock");
    m.productPacksCount = whole(row, "product_packs_count");
    m.productStripsCount = whole(row, "product_strips_count");
    m.productPillsCount = whole(row, "product_pills_count");
    m.difference = number(row, "difference");
    m.differenceCost = number(row, "difference_cost");
    m.employeeNames = std::move(employeeNames);
    m.expireDate = date(row, "expire_date");
    m.createdAt = date(row, "created_at");
    const QString storage = text(row, "storage_name");
    if (!storage.trimmed().isEmpty())
        m.storageName = storage;
    return m;
}
