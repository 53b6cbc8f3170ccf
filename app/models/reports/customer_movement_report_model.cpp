#include "models/reports/customer_movement_report_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"
#include "models/reports/report_avatar.h"

QString CustomerMovementSearchModel::displayName() const
{
    return reportDisplayName(customerName, reportDisplayName(nickname, customerId));
}

QString CustomerMovementSearchModel::avatarLetter() const
{
    return reportAvatarLetter(displayName(), QStringLiteral("C"));
}

CustomerMovementSearchModel CustomerMovementSearchModel::fromMap(const QVariantMap &row)
{
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QLatin1String(key))); };
    return {text("customer_id"), text("customer_name"), text("nickname"), text("id_number")};
}

CustomerMovementOrderModel CustomerMovementOrderModel::fromMap(const QVariantMap &row)
{
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QLatin1String(key))); };
    const auto real = [&row](const char *key) { return ModelUtils::parseDouble(row.value(QLatin1String(key))); };
    CustomerMovementOrderModel m;
    m.invoiceNumber = text("invoice_number");
    m.itemName = text("item_name");
    m.customerName = text("customer_name");
    m.employeeName = text("employee_name");
    m.orderDate = ModelUtils::parseDate(row.value(QStringLiteral("order_date")));
    m.quantity = real("quantity");
    m.invoiceValue = real("invoice_value");
    m.discount = real("discount");
    m.payments = real("payments");
    m.balance = real("balance");
    m.totalInvoice = real("total_invoice");
    m.totalAccountStatement = real("total_account_statement");
    return m;
}

CustomerMovementChartPointModel CustomerMovementChartPointModel::fromMap(const QVariantMap &row)
{
    CustomerMovementChartPointModel m;
    const std::optional<QDateTime> day = ModelUtils::parseDate(row.value(QStringLiteral("bucket_date")));
    m.bucketDate = day && day->isValid() ? *day : QDateTime::fromMSecsSinceEpoch(0).toLocalTime();
    m.discountTotal = ModelUtils::parseDouble(row.value(QStringLiteral("discount_total")));
    m.expenseTotal = ModelUtils::parseDouble(row.value(QStringLiteral("expense_total")));
    return m;
}

const CustomerMovementSummaryModel CustomerMovementSummaryModel::empty{};

CustomerMovementSummaryModel CustomerMovementSummaryModel::fromMap(const QVariantMap &row)
{
    CustomerMovementSummaryModel m;
    m.operationsCount = ModelUtils::parseInt(row.value(QStringLiteral("operations_count")));
    m.totalPayments = ModelUtils::parseDouble(row.value(QStringLiteral("total_payments")));
    m.totalPurchases = ModelUtils::parseDouble(row.value(QStringLiteral("total_purchases")));
    m.currentBalance = ModelUtils::parseDouble(row.value(QStringLiteral("current_balance")));
    return m;
}
