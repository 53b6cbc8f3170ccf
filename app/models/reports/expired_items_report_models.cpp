/*
 * Reads product records of the expired items report from map or grid rows and names the status
 * filters. The public readers share one template and differ in the row type and in whether a cache
 * of local day offsets is handed on to the date parser.
 */
#include "models/reports/expired_items_report_models.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

QString expiryStatusFilterName(ExpiryStatusFilter filter)
{
    switch (filter) {
    case ExpiryStatusFilter::expired:
        return QStringLiteral("expired");
    case ExpiryStatusFilter::nearToExpire:
        return QStringLiteral("nearToExpire");
    case ExpiryStatusFilter::all:
        break;
    }
    // Reached for `all`, and also for a value outside the enumerators.
    return QStringLiteral("all");
}

namespace {
template <typename Row>
ExpiredItemReportModel readItem(const Row &row, LocalDateTimes *times = nullptr)
{
    ExpiredItemReportModel m;
    m.name = RowValues::toText(row.value(QStringLiteral("name")));
    const QString status = RowValues::toText(row.value(QStringLiteral("status"))).trimmed().toLower();
    // Case and outer spaces are ignored, so " Expired " matches. Other text, a blank included,
    // counts as valid.
    m.status = status == QLatin1String("expired")          ? ExpiryStatus::expired
               : status == QLatin1String("near_to_expire") ? ExpiryStatus::nearToExpire
                                                           : ExpiryStatus::valid;
    const QVariant expiry = row.value(QStringLiteral("expiry_date"));
    // A null pointer selects the plain parser, which lets callers without a cache use the same
    // reader.
    m.expiryDate = times ? ModelUtils::parseDate(expiry, *times) : ModelUtils::parseDate(expiry);
    m.quantity = ModelUtils::parseDouble(row.value(QStringLiteral("quantity")));
    return m;
}
} // namespace

ExpiredItemReportModel ExpiredItemReportModel::fromMap(const QVariantMap &row) { return readItem(row); }

ExpiredItemReportModel ExpiredItemReportModel::fromGridRow(const GridRow &row) { return readItem(row); }

ExpiredItemReportModel ExpiredItemReportModel::fromGridRow(const GridRow &row, LocalDateTimes &times) { return readItem(row, &times); }
