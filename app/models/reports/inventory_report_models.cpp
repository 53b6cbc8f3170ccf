/*
 * Reads stocktaking cards, their summary and the counted products from rows. Small templates fetch
 * a cell by column and convert it, so the same code serves a row map and a grid row. Products go
 * through one shared reader that is given a function for time cells, which is where the map and
 * grid paths differ. The employee names are passed in by the caller and moved into the record
 * rather than read from the row.
 */
#include "models/reports/inventory_report_models.h"

#include "core/utils/grid_row.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

namespace {
// A row map or a grid row (GridRow reads like a row map).
template <typename Row>
double number(const Row &row, const QString &column)
{
    return ModelUtils::parseDouble(row.value(column));
}
template <typename Row>
qint64 whole(const Row &row, const QString &column)
{
    return RowValues::toInt(row.value(column));
}
template <typename Row>
QString text(const Row &row, const QString &column)
{
    return RowValues::toText(row.value(column));
}
template <typename Row>
std::optional<QDateTime> date(const Row &row, const QString &column)
{
    return ModelUtils::parseDate(row.value(column));
}

// `when` reads a time cell.
template <typename Row, typename When>
InventoryReportProductModel readProduct(const Row &row, QString employeeNames, When when)
{
    // `when` is called for the expiry and the creation time alike, so both dates of a product
    // follow the same parsing path.
    InventoryReportProductModel m;
    m.productName = text(row, QStringLiteral("product_name"));
    m.costPrice = number(row, QStringLiteral("cost_price"));
    m.productsCount = number(row, QStringLiteral("products_count"));
    m.productsCountInStock = number(row, QStringLiteral("products_count_in_stock"));
    // Packs, strips and pills are read as whole numbers, while the product counts above and the
    // differences below may carry fractions.
    m.productPacksCount = whole(row, QStringLiteral("product_packs_count"));
    m.productStripsCount = whole(row, QStringLiteral("product_strips_count"));
    m.productPillsCount = whole(row, QStringLiteral("product_pills_count"));
    m.difference = number(row, QStringLiteral("difference"));
    m.differenceCost = number(row, QStringLiteral("difference_cost"));
    m.employeeNames = std::move(employeeNames);
    m.expireDate = when(row.value(QStringLiteral("expire_date")));
    m.createdAt = when(row.value(QStringLiteral("created_at")));
    const QString storage = text(row, QStringLiteral("storage_name"));
    // A missing or blank storage name leaves the member at its default. The trim serves the test
    // alone: " A1 " is stored with its spaces.
    if (!storage.trimmed().isEmpty())
        m.storageName = storage;
    return m;
}
} // namespace

InventoryReportCardModel InventoryReportCardModel::fromMap(const QVariantMap &row)
{
    InventoryReportCardModel m;
    m.stocktakingId = text(row, QStringLiteral("stocktaking_id"));
    m.title = text(row, QStringLiteral("title"));
    // The "pending" default applies when the status cell is null; any other value is passed on as
    // its text, without a check against known statuses.
    m.status = RowValues::isNull(row.value(QStringLiteral("status"))) ? QStringLiteral("pending") : text(row, QStringLiteral("status"));
    m.type = text(row, QStringLiteral("type"));
    // Exactly 1 marks a partial stocktaking; every other number reads as false.
    m.isPartial = whole(row, QStringLiteral("is_partial")) == 1;
    m.quantity = number(row, QStringLiteral("quantity"));
    m.differenceCost = number(row, QStringLiteral("difference_cost"));
    m.countedValue = number(row, QStringLiteral("counted_value"));
    m.approvedAt = date(row, QStringLiteral("approved_at"));
    m.createdAt = date(row, QStringLiteral("created_at"));
    m.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    return m;
}

InventoryReportSummaryModel InventoryReportSummaryModel::fromMap(const QVariantMap &row)
{
    // Lost quantity, cost of difference and items with differences are all doubles given by
    // position, so this order has to match the struct's members.
    return {number(row, QStringLiteral("total_lost_quantity")), number(row, QStringLiteral("total_cost_of_difference")), number(row, QStringLiteral("items_with_differences"))};
}

InventoryReportProductModel InventoryReportProductModel::fromMap(const QVariantMap &row, QString employeeNames)
{
    return readProduct(row, std::move(employeeNames), [](const QVariant &v) { return ModelUtils::parseDate(v); });
}

InventoryReportProductModel InventoryReportProductModel::fromGridRow(const GridRow &row, QString employeeNames, LocalDateTimes &times)
{
    // The lambda holds `times` by reference, which is sound because readProduct calls it before
    // returning and does not keep it. Sharing one `times` across the rows of a read lets both date
    // columns reuse its offsets.
    return readProduct(row, std::move(employeeNames), [&times](const QVariant &v) { return ModelUtils::parseDate(v, times); });
}
