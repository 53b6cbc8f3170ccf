/*
 * Reads the expenses report's rows, totals and monthly points, and spreads an expense's total over
 * its accrual window to get a daily amount. Map rows and grid rows go through one template, which
 * receives the recording time already parsed and works out the window from the day values itself.
 * The summary takes its daily total from the caller rather than from its row.
 */
#include "models/reports/expense_report_data_model.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/grid_row.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

namespace {

// One reader for a row map and a grid row.
template <typename Row>
ExpenseReportRowModel expenseRowOf(const Row &map, std::optional<QDateTime> createdAt)
{
    ExpenseReportRowModel row;
    row.expenseId = RowValues::toText(map.value(QStringLiteral("expense_id")));
    row.expenseName = RowValues::toText(map.value(QStringLiteral("expense_name")));
    row.expenseType = RowValues::toText(map.value(QStringLiteral("expense_type")));
    row.attachment = RowValues::toText(map.value(QStringLiteral("attachment")));
    row.description = RowValues::toText(map.value(QStringLiteral("description")));
    row.totalAmount = ModelUtils::parseDouble(map.value(QStringLiteral("total_amount")));
    row.createdAt = std::move(createdAt);
    // The daily amount reads only the days of the dates.
    const std::optional<QDate> fromDay = _parseDay(map.value(QStringLiteral("from_date")));
    // The accrual starts on from_date; the recording day stands in when from_date yields no day.
    // With neither, the daily amount stays 0 and both window ends stay empty.
    const std::optional<QDate> startDay = fromDay ? fromDay : _parseDay(map.value(QStringLiteral("created_at")));
    if (startDay) {
        const ExpenseAccrualWindow window =
            expenseAccrualWindowOfDays(*startDay, _parseDay(map.value(QStringLiteral("to_date"))), row.expenseType);
        // A total of 700 over a window of 7 days gives 100 a day. The division relies on the
        // window holding at least one day.
        row.dailyAmount = row.totalAmount / window.days();
        row.windowStart = window.start.date();
        row.windowEnd = window.end.date();
    }
    return row;
}

} // namespace

ExpenseReportRowModel ExpenseReportRowModel::fromMap(const QVariantMap &map)
{
    return expenseRowOf(map, ModelUtils::parseDate(map.value(QStringLiteral("created_at"))));
}

ExpenseReportRowModel ExpenseReportRowModel::fromGridRow(const GridRow &row, LocalDateTimes &times)
{
    return expenseRowOf(row, ModelUtils::parseDate(row.value(QStringLiteral("created_at")), times));
}

ExpenseReportSummaryModel ExpenseReportSummaryModel::fromMap(const QVariantMap &map, double totalDailyAmount)
{
    // The count is parsed as a 64-bit number and narrowed to int, explicitly because brace
    // initialisation refuses an implicit narrowing.
    return {int(ModelUtils::parseInt(map.value(QStringLiteral("registered_expenses_count")))),
            ModelUtils::parseDouble(map.value(QStringLiteral("total_amount_spent"))), totalDailyAmount};
}

ExpenseMonthlyPointModel ExpenseMonthlyPointModel::fromMap(const QVariantMap &map)
{
    return {RowValues::toText(map.value(QStringLiteral("ym"))), ModelUtils::parseDouble(map.value(QStringLiteral("total_amount")))};
}
