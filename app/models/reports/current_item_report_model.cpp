/*
 * Builds a line of the current stock report and decides which stock levels a quantity belongs to.
 * Map rows and grid rows go through one template, so both sources give the same fields by the same
 * rules. The level tests stand apart from the model and work on plain numbers.
 */
#include "models/reports/current_item_report_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

#include <cmath>

namespace {
template <typename Row>
std::optional<QString> optionalText(const Row &row, const QString &column)
{
    return RowValues::toOptionalText(row.value(column));
}

// Row needs only value() and contains(). A null times selects the plain date parser; otherwise the
// caller's object is passed to the parser.
template <typename Row>
CurrentItemReportModel readRow(const Row &row, LocalDateTimes *times = nullptr)
{
    CurrentItemReportModel m;
    m.name = RowValues::toText(row.value(QStringLiteral("name")));
    m.description = RowValues::toText(row.value(QStringLiteral("description")));
    m.productStripsCount = ModelUtils::parseInt(row.value(QStringLiteral("product_strips_count")));
    m.productPillsCount = ModelUtils::parseInt(row.value(QStringLiteral("product_pills_count")));
    m.categoryName = optionalText(row, QStringLiteral("category_name"));
    m.dosageForm = optionalText(row, QStringLiteral("dosage_form"));
    m.activeIngredientName = optionalText(row, QStringLiteral("active_ingredient_name"));
    m.sellPrice = ModelUtils::parseDouble(row.value(QStringLiteral("sell_price")));
    m.quantity = ModelUtils::parseDouble(row.value(QStringLiteral("quantity")));
    m.costPrice = ModelUtils::parseDouble(row.value(QStringLiteral("cost_price")));
    const QString display = QStringLiteral("display_cost_price");
    // The test is for the column, not its value: only a row without the column takes the cost
    // price, while a null in it still goes to parseDouble.
    m.displayCostPrice = row.contains(display) ? ModelUtils::parseDouble(row.value(display)) : m.costPrice;
    m.reorderLimit = ModelUtils::parseInt(row.value(QStringLiteral("reorder_limit")));
    const QVariant expiry = row.value(QStringLiteral("expire_date"));
    m.expireDate = times ? ModelUtils::parseDate(expiry, *times) : ModelUtils::parseDate(expiry);
    m.qrCode = optionalText(row, QStringLiteral("qr_code"));
    m.barCode = optionalText(row, QStringLiteral("bar_code"));
    m.manufacturerCompany = optionalText(row, QStringLiteral("manufacturer_company"));
    return m;
}
} // namespace

CurrentItemReportModel CurrentItemReportModel::fromMap(const QVariantMap &row) { return readRow(row); }

CurrentItemReportModel CurrentItemReportModel::fromGridRow(const GridRow &row) { return readRow(row); }

CurrentItemReportModel CurrentItemReportModel::fromGridRow(const GridRow &row, LocalDateTimes &times) { return readRow(row, &times); }

// Mixing in has_value keeps a missing code apart from an empty one. Rows that differ only in other
// fields, such as quantity, share a hash and merely collide.
size_t qHash(const CurrentItemReportModel &m, size_t seed)
{
    return qHashMulti(seed, m.name, m.qrCode.value_or(QString()), m.qrCode.has_value(), m.barCode.value_or(QString()),
                      m.barCode.has_value());
}

bool StockLevels::matches(StockLevelFilter filter, double q, double limit)
{
    // NaN belongs to no level.
    if (std::isnan(q))
        return false;
    switch (filter) {
    case StockLevelFilter::negative:
        return q < 0;
    case StockLevelFilter::zero:
        return q == 0;
    case StockLevelFilter::reorderLimit:
        // The limit itself still counts as low: with limit 10, both 4 and 10 match here, and 11 is
        // available. With limit 0 nothing matches here.
        return q > 0 && q <= limit;
    case StockLevelFilter::available:
        return q > limit;
    }
    return false;
}

bool StockLevels::matchesAny(const QList<StockLevelFilter> &chosen, double q, double limit)
{
    // No chosen level means no filtering, so even a NaN quantity passes.
    if (chosen.isEmpty())
        return true;
    for (StockLevelFilter f : chosen)
        if (matches(f, q, limit))
            return true;
    return false;
}
