/*
 * Reads one report row from a map and derives its status from the two parsed numbers, not from a
 * column.
 */
#include "models/reports/reorder_point_report_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

ReorderStatus ReorderPointReportModel::statusOf(double quantity, double reorderLimit)
{
    // This test must come first: a quantity of 1 with a limit of 5 is outOfStock, though it is
    // below the limit too.
    if (quantity <= 1)
        return ReorderStatus::outOfStock;
    if (quantity <= reorderLimit)
        return ReorderStatus::reorder;
    return ReorderStatus::ok;
}

ReorderPointReportModel ReorderPointReportModel::fromMap(const QVariantMap &row)
{
    ReorderPointReportModel m;
    m.productName = RowValues::toText(row.value(QStringLiteral("product_name")));
    m.reorderLimit = ModelUtils::parseDouble(row.value(QStringLiteral("reorder_limit")));
    m.currentQuantity = ModelUtils::parseDouble(row.value(QStringLiteral("current_quantity")));
    m.status = statusOf(m.currentQuantity, m.reorderLimit);
    return m;
}
