/*
 * Reads the general supplier report's totals and invoice lines from query rows, and settles which
 * name and avatar letter represent a supplier. List entries and chart bars share one naming
 * function, so a supplier is labelled alike in both.
 */
#include "models/reports/general_supplier_report_models.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

const GeneralSupplierSummaryModel GeneralSupplierSummaryModel::zero{};

GeneralSupplierSummaryModel GeneralSupplierSummaryModel::fromMap(const QVariantMap &row)
{
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    // Four positional doubles: their order must follow the members, since a swap would compile and
    // mislabel the totals.
    return {real("total_purchase_value"), real("total_payments"), real("total_returns_value"), real("total_discounts")};
}

QString supplierDisplayName(const QString &supplierId, const QString &supplierName)
{
    const QString name = supplierName.trimmed();
    return name.isEmpty() ? supplierId : name;
}

QString SupplierListItemModel::avatarLetter() const
{
    // The id fallback is returned untrimmed, hence the trim here; "S" remains when both name and
    // id are blank.
    const QString name = displayName().trimmed();
    return name.isEmpty() ? QStringLiteral("S") : name.left(1).toUpper();
}

GeneralSupplierInvoiceItemModel GeneralSupplierInvoiceItemModel::fromMap(const QVariantMap &row)
{
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    GeneralSupplierInvoiceItemModel m;
    m.itemName = RowValues::toText(row.value(QStringLiteral("item_name")));
    m.quantity = real("quantity");
    m.unitPrice = real("unit_price");
    m.costPrice = real("cost_price");
    m.discount = real("discount");
    return m;
}
