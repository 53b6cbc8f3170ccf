/*
 * Reads expenses from database rows and spreads an expense's total over the days it covers. The
 * spread starts at fromDate, or at createdAt when there is none, and the window itself comes from
 * the shared accrual functions, so days, months and daily amount rest on the same three inputs.
 * Row reading is strict about types: a null usually gives a default, but a value of the wrong type
 * throws.
 */
#include "models/money/expense_model.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/clock.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {
bool present(const QVariantMap &row, const char *column)
{
    return !RowValues::isNull(row.value(QLatin1String(column)));
}

std::optional<QString> optText(const QVariantMap &row, const char *column)
{
    if (!present(row, column))
        return std::nullopt;
    return row.value(QLatin1String(column)).toString();
}

// Judges the stored type, not the content, so the text "12" is not a number here, nor is a bool.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Always throws; the callers rely on that and go straight on to use the value.
void malformed(const char *column)
{
    throw std::invalid_argument(std::string("ExpenseModel: malformed ") + column);
}

double number(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    if (!isNumber(v))
        malformed(column);
    return v.toDouble();
}

// Lenient about content, not type: null gives none and text goes to the date parser, but a number
// throws.
std::optional<QDateTime> lenientDate(const QVariantMap &row, const char *column)
{
    if (!present(row, column))
        return std::nullopt;
    const QVariant v = row.value(QLatin1String(column));
    if (v.typeId() != QMetaType::QString)
        malformed(column);
    return _parseDate(v);
}

// Unlike lenientDate, also throws when the text cannot be read as a date.
QDateTime strictDate(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    if (v.typeId() != QMetaType::QString)
        malformed(column);
    const std::optional<QDateTime> d = _parseDate(v);
    if (!d)
        malformed(column);
    return *d;
}
} // namespace

int Expense::accrualWindowDays() const
{
    return expenseWindowDays(fromDate.value_or(createdAt), toDate, type);
}

std::pair<QDate, QDate> Expense::accrualDays() const
{
    const ExpenseAccrualWindow window = expenseAccrualWindow(fromDate.value_or(createdAt), toDate, type);
    return {window.start.date(), window.end.date()};
}

QList<QDate> Expense::accrualMonths() const
{
    const auto [first, last] = accrualDays();
    QList<QDate> months;
    if (!first.isValid() || !last.isValid())
        return months;
    // Stepping from the first of the month keeps a short last month in: 20 January to 3 March
    // gives 1 January, 1 February and 1 March, whereas stepping from the 20th would pass 3 March
    // and lose it.
    for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1))
        months << month;
    return months;
}

// Derived from the total, so 300 over 30 days is 10 a day; the stored dailyAmount is not
// consulted.
double Expense::accrualDailyAmount() const
{
    return total / accrualWindowDays();
}

ExpenseModel ExpenseModel::fromMap(const QVariantMap &row)
{
    ExpenseModel m;
    m.id = optText(row, "id");
    m.organizationId = optText(row, "organization_id").value_or(QString());
    m.userId = optText(row, "user_id").value_or(QString());
    m.name = optText(row, "name").value_or(QString());
    m.type = optText(row, "type").value_or(QString());
    m.total = present(row, "total") ? number(row, "total") : 0.0;
    if (present(row, "daily_amount"))
        m.dailyAmount = number(row, "daily_amount");
    m.description = optText(row, "description");
    m.image = optText(row, "image");
    m.walletId = optText(row, "wallet_id");
    m.systemKey = optText(row, "system_key");
    m.fromDate = lenientDate(row, "from_date");
    m.toDate = lenientDate(row, "to_date");
    m.dueDate = lenientDate(row, "due_date");
    m.postedAt = lenientDate(row, "posted_at");
    // A missing creation time becomes now, but an unreadable one throws, since the accrual window
    // falls back on this date.
    m.createdAt = present(row, "created_at") ? strictDate(row, "created_at") : Clock::now();
    // This column and the next two are checked to reject a malformed row; their values are not
    // kept.
    if (present(row, "updated_at"))
        strictDate(row, "updated_at");
    if (present(row, "deleted_at") && row.value(QStringLiteral("deleted_at")).typeId() != QMetaType::QString)
        malformed("deleted_at");
    if (present(row, "is_synced") && !isNumber(row.value(QStringLiteral("is_synced"))))
        malformed("is_synced");
    if (const std::optional<QString> user = optText(row, "user_name"); user && !user->trimmed().isEmpty())
        m.userName = user->trimmed();
    return m;
}
