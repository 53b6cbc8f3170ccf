/*
 * Reads one employee of the general employee report from a query row and supplies the name and
 * avatar letter to show. The reader copies figures as the row gives them, while the two display
 * methods derive their text from the stored name and id at each call.
 */
#include "models/reports/general_employee_report_model.h"

#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"
#include "models/reports/report_avatar.h"

QString GeneralEmployeeReportModel::displayName() const
{
    return reportDisplayName(employeeName, employeeId);
}

QString GeneralEmployeeReportModel::avatarLetter() const
{
    return reportAvatarLetter(displayName(), QStringLiteral("E"));
}

GeneralEmployeeReportModel GeneralEmployeeReportModel::fromMap(const QVariantMap &row)
{
    const auto value = [&row](const char *key) { return row.value(QLatin1String(key)); };
    // Both typed readers go through `value`, which they hold by reference, so it must be declared
    // before them.
    const auto text = [&value](const char *key) { return RowValues::toText(value(key)); };
    const auto real = [&value](const char *key) { return ModelUtils::parseDouble(value(key)); };
    GeneralEmployeeReportModel m;
    m.employeeId = text("employee_id");
    m.userId = text("user_id");
    m.employeeName = text("employee_name");
    m.idNumber = text("id_number");
    m.email = text("email");
    m.address = text("address");
    m.employeeType = text("employee_type");
    m.phone1 = text("phone_1");
    m.phone2 = text("phone_2");
    m.birthDate = ModelUtils::parseDate(value("birth_date"));
    m.lastTransactionAt = ModelUtils::parseDate(value("last_transaction_at"));
    m.lastPaymentAt = ModelUtils::parseDate(value("last_payment_at"));
    m.lastPaymentAmount = real("last_payment_amount");
    m.salaryAmount = real("salary_amount");
    m.maxBalanceLimit = real("max_balance_limit");
    m.totalBalance = real("total_balance");
    // Any other number, such as 0 or 2, leaves the employee inactive.
    m.isActive = ModelUtils::parseInt(value("is_active")) == 1;
    m.totalInvoices = ModelUtils::parseInt(value("total_invoices"));
    m.totalPurchases = real("total_purchases");
    m.totalReturns = real("total_returns");
    // Taken from its own column, not computed here from purchases and returns, so the query must
    // keep the three figures consistent.
    m.totalSales = real("total_sales");
    return m;
}
