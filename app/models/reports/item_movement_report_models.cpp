#include "models/reports/item_movement_report_models.h"

#include "core/utils/clock.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

namespace {
double number(const QVariantMap &row, const char *column)
{
    return ModelUtils::parseDouble(row.value(QLatin1String(column)));
}
QString text(const QVariantMap &row, const char *column)
{
    return RowValues::toText(row.value(QLatin1String(column)));
}
template <typename M>
M totalsOf(const QVariantMap &row)
{
    M m;
    m.productId = text(row, "product_id");
    m.productName = text(row, "product_name");
    m.totalIncoming = number(row, "total_incoming");
    m.totalOutgoing = number(row, "total_outgoing");
    m.balance = number(row, "balance");
    return m;
}
} // namespace

ItemMovementReportModel ItemMovementReportModel::fromMap(const QVariantMap &row)
{
    ItemMovementReportModel m;
    m.createdAt = ModelUtils::parseDate(row.value(QStringLiteral("created_at"))).value_or(Clock::now());
    const QString type = text(row, "type").toLower();
    const double quantity = number(row, "quantity");
    m.incomingQuantity = type == QLatin1String("in") ? quantity : 0;
    m.outgoingQuantity = type == QLatin1String("out") ? quantity : 0;
    m.productName = text(row, "product_name");
    m.balance = number(row, "balance");
    return m;
}

ItemMovementSummaryModel ItemMovementSummaryModel::fromMap(const QVariantMap &row)
{
    return totalsOf<ItemMovementSummaryModel>(row);
}

ItemMovementCardModel ItemMovementCardModel::fromMap(const QVariantMap &row)
{
    return totalsOf<ItemMovementCardModel>(row);
}

ItemMovementTransactionDetailModel ItemMovementTransactionDetailModel::fromMap(const QVariantMap &row)
{
    ItemMovementTransactionDetailModel m;
    m.transactionId = text(row, "transaction_id");
    m.productId = text(row, "product_id");
    m.productName = text(row, "product_name");
    m.transactionKind = text(row, "transaction_kind");
    m.transactionDate = ModelUtils::parseDate(row.value(QStringLiteral("transaction_date")));
    m.invoiceNumber = text(row, "invoice_number");
    m.quantity = number(row, "quantity");
    m.bonusQuantity = number(row, "bonus_quantity");
    m.unitPrice = number(row, "unit_price");
    m.totalAmount = number(row, "total_amount");
    m.discount = number(row, "discount");
    m.customerName = text(row, "customer_name");
    m.employeeName = text(row, "employee_name");
    return m;
}
