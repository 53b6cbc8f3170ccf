/*
 * Turns supplier purchase rows into the list, summary and search models, and gives the report's
 * enums a text form. A search model comes either from a map or from a list item already loaded;
 * both ways carry only the id and the name, and the display name and avatar letter are worked out
 * from these on each call.
 */
#include "models/reports/supplier_purchase_report_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"
#include "models/reports/report_avatar.h"

QString toText(SupplierPurchaseChartPeriod period)
{
    switch (period) {
    case SupplierPurchaseChartPeriod::daily:
        return QStringLiteral("SupplierPurchaseChartPeriod.daily");
    case SupplierPurchaseChartPeriod::weekly:
        return QStringLiteral("SupplierPurchaseChartPeriod.weekly");
    case SupplierPurchaseChartPeriod::monthly:
        return QStringLiteral("SupplierPurchaseChartPeriod.monthly");
    case SupplierPurchaseChartPeriod::yearly:
        return QStringLiteral("SupplierPurchaseChartPeriod.yearly");
    }
    // Reached only by a value outside the four enumerators. The switch has no default, so a
    // compiler that warns about unhandled enumerators can point out a new period here.
    return QString();
}

QString toText(SupplierPurchaseFilterMode mode)
{
    return mode == SupplierPurchaseFilterMode::supplier ? QStringLiteral("SupplierPurchaseFilterMode.supplier")
                                                        : QStringLiteral("SupplierPurchaseFilterMode.suppliers");
}

SupplierPurchaseListItemModel SupplierPurchaseListItemModel::fromMap(const QVariantMap &row)
{
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    SupplierPurchaseListItemModel m;
    m.supplierId = RowValues::toText(row.value(QStringLiteral("supplier_id")));
    m.supplierName = RowValues::toText(row.value(QStringLiteral("supplier_name")));
    // Kept as a double in the list item, whereas the summary reads the column of the same name as
    // a whole number.
    m.numberOfInvoices = real("number_of_invoices");
    m.totalValue = real("total_value");
    m.discounts = real("discounts");
    m.netAmount = real("net_amount");
    return m;
}

const SupplierPurchaseSummaryModel SupplierPurchaseSummaryModel::zero{};

SupplierPurchaseSummaryModel SupplierPurchaseSummaryModel::fromMap(const QVariantMap &row)
{
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    SupplierPurchaseSummaryModel m;
    m.numberOfInvoices = ModelUtils::parseInt(row.value(QStringLiteral("number_of_invoices")));
    m.totalPurchaseValue = real("total_purchase_value");
    m.invoiceDiscounts = real("invoice_discounts");
    m.paymentDiscounts = real("payment_discounts");
    return m;
}

QString SupplierPurchaseSearchModel::displayName() const
{
    return reportDisplayName(supplierName, supplierId);
}

QString SupplierPurchaseSearchModel::avatarLetter() const
{
    // Goes through displayName(), so a supplier with a blank name takes the letter from the id: a
    // blank name with id "k7" gives "K".
    return reportAvatarLetter(displayName(), QStringLiteral("S"));
}

SupplierPurchaseSearchModel SupplierPurchaseSearchModel::fromMap(const QVariantMap &row)
{
    // The values are matched to the fields by position, id first and then name. Both are QString,
    // so swapping them would still compile.
    return {RowValues::toText(row.value(QStringLiteral("supplier_id"))),
            RowValues::toText(row.value(QStringLiteral("supplier_name")))};
}

SupplierPurchaseSearchModel SupplierPurchaseSearchModel::fromListItem(const SupplierPurchaseListItemModel &item)
{
    return {item.supplierId, item.supplierName};
}
