/*
 * Turns rows of the customer movement report into typed records: customers found by search,
 * orders, chart days and the account summary. The row readers are static functions that keep no
 * state, and each takes its values by column name through the shared text, number and date
 * parsers. Orders come from either a row map or a grid row, so both paths meet in one template and
 * differ just in how the date is parsed. Display names and avatar letters are worked out on
 * request from the stored fields.
 */
#include "models/reports/customer_movement_report_model.h"

#include "core/utils/grid_row.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"
#include "models/reports/report_avatar.h"

QString CustomerMovementSearchModel::displayName() const
{
    // The inner call settles nickname against id, and its result is the fallback for the name.
    // With a blank name, nickname "Sam" and id "17" the answer is "Sam"; with both blank it is
    // "17".
    return reportDisplayName(customerName, reportDisplayName(nickname, customerId));
}

QString CustomerMovementSearchModel::avatarLetter() const
{
    return reportAvatarLetter(displayName(), QStringLiteral("C"));
}

CustomerMovementSearchModel CustomerMovementSearchModel::fromMap(const QVariantMap &row)
{
    const auto text = [&row](const char *key) { return RowValues::toText(row.value(QLatin1String(key))); };
    // The values are positional and all four are QString, so a changed member order in the struct
    // would still compile and put texts in the wrong fields.
    return {text("customer_id"), text("customer_name"), text("nickname"), text("id_number")};
}

namespace {

// One reader for a row map and a grid row.
template <typename Row>
CustomerMovementOrderModel orderOf(const Row &row, std::optional<QDateTime> orderDate)
{
    const auto text = [&row](const QString &key) { return RowValues::toText(row.value(key)); };
    const auto real = [&row](const QString &key) { return ModelUtils::parseDouble(row.value(key)); };
    CustomerMovementOrderModel m;
    m.invoiceNumber = text(QStringLiteral("invoice_number"));
    m.itemName = text(QStringLiteral("item_name"));
    m.customerName = text(QStringLiteral("customer_name"));
    m.employeeName = text(QStringLiteral("employee_name"));
    // The date arrives already parsed because the two callers use different parsers. The running
    // number, invoiceNo, is not read here and stays empty until something else sets it.
    m.orderDate = std::move(orderDate);
    m.quantity = real(QStringLiteral("quantity"));
    m.invoiceValue = real(QStringLiteral("invoice_value"));
    m.discount = real(QStringLiteral("discount"));
    m.payments = real(QStringLiteral("payments"));
    m.balance = real(QStringLiteral("balance"));
    m.totalInvoice = real(QStringLiteral("total_invoice"));
    m.totalAccountStatement = real(QStringLiteral("total_account_statement"));
    return m;
}

} // namespace

CustomerMovementOrderModel CustomerMovementOrderModel::fromMap(const QVariantMap &row)
{
    return orderOf(row, ModelUtils::parseDate(row.value(QStringLiteral("order_date"))));
}

CustomerMovementOrderModel CustomerMovementOrderModel::fromGridRow(const GridRow &row, LocalDateTimes &times)
{
    // Passing the same `times` for all the rows of one read is what lets its day offsets be
    // reused.
    return orderOf(row, ModelUtils::parseDate(row.value(QStringLiteral("order_date")), times));
}

CustomerMovementChartPointModel CustomerMovementChartPointModel::fromMap(const QVariantMap &row)
{
    CustomerMovementChartPointModel m;
    const std::optional<QDateTime> day = ModelUtils::parseDate(row.value(QStringLiteral("bucket_date")));
    // The optional is tested before it is dereferenced, and a date that parsed but is invalid
    // counts as missing too. The row is kept with a fixed date: in a zone two hours ahead of UTC
    // it becomes 1 January 1970, 02:00.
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
