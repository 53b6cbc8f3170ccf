/*
 * Spreads an expense evenly over the calendar days of its window and works out the part that falls
 * in a period or on each day. termsOf reads a stored row, expenseAccrualWindow turns its start,
 * end and type into a window, and the pro-rating functions clip that window to the days asked for.
 * Windows are held as UTC midnights, so day counts do not shift with daylight saving.
 */
#include "core/expense_accrual/expense_accrual.h"

#include "core/utils/row_values.h"

#include <algorithm>

namespace {
constexpr qint64 kDayMs = 86'400'000;

QString typeKey(const QString &type)
{
    return type.trimmed().toLower();
}

QDateTime utcDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

// Gives the last day of a span of n months: the day before the same day n months on, or the end of
// the target month if that is shorter. From 15 January with n = 1 it is 14 February; from 31
// January 2023 it is 28 February.
QDateTime _spanEnd(const QDateTime &s, int n)
{
    const QDate d = s.date();
    // Counts months from zero so that the year carries over: December with n = 1 gives t = 12,
    // hence January of the next year.
    const int t = d.month() - 1 + n;
    const int endYear = d.year() + t / 12;
    const int endMonth = t % 12 + 1;
    const int last = QDate(endYear, endMonth, 1).daysInMonth();
    const int endDay = d.day() <= last ? d.day() - 1 : last;
    // A start on the 1st leaves day 0, which QDate does not accept, so the result is the day
    // before the 1st: 1 January with n = 1 ends on 31 January.
    if (endDay == 0)
        return utcDay(endYear, endMonth, 1).addDays(-1);
    return utcDay(endYear, endMonth, endDay);
}

double _asDouble(const QVariant &value)
{
    return RowValues::toDouble(value);
}

// The division is exact for two UTC midnights; other times of day would lose the fraction.
qint64 wholeDays(const QDateTime &a, const QDateTime &b)
{
    return (b.toMSecsSinceEpoch() - a.toMSecsSinceEpoch()) / kDayMs;
}
} // namespace

int ExpenseAccrualWindow::days() const
{
    // The extra one counts the start day itself: a weekly window ends 6 days after its start and
    // has 7 days.
    return static_cast<int>(wholeDays(start, end)) + 1;
}

QDateTime expenseDateOnly(const QDateTime &value)
{
    return QDateTime(value.date(), QTime(0, 0), Qt::UTC);
}

ExpenseAccrualWindow expenseAccrualWindow(const QDateTime &start, const std::optional<QDateTime> &end, const QString &type)
{
    return expenseAccrualWindowOfDays(start.date(), end ? std::optional<QDate>(end->date()) : std::nullopt, type);
}

ExpenseAccrualWindow expenseAccrualWindowOfDays(const QDate &startDay, const std::optional<QDate> &endDay, const QString &type)
{
    const QDateTime s = utcDay(startDay.year(), startDay.month(), startDay.day());
    const std::optional<QDateTime> end = endDay ? std::optional<QDateTime>(utcDay(endDay->year(), endDay->month(), endDay->day())) : std::nullopt;
    const QString key = typeKey(type);
    if (key == QLatin1String("weekly"))
        return {s, s.addDays(6)};
    if (key == QLatin1String("monthly"))
        return {s, _spanEnd(s, 1)};
    if (key == QLatin1String("yearly"))
        return {s, _spanEnd(s, 12)};
    if (key == QLatin1String("custom") && end) {
        const QDateTime &e = *end;
        // An end before the start shrinks the window to the start day, which keeps the day count
        // at 1 or more for the divisions by it.
        return {s, e < s ? s : e};
    }
    // Daily expenses, unknown types and a custom type without an end all land here and fall on the
    // start day alone.
    return {s, s};
}

int expenseWindowDays(const QDateTime &start, const std::optional<QDateTime> &end, const QString &type)
{
    return expenseAccrualWindow(start, end, type).days();
}

double expenseDailyAmount(const QDateTime &start, const std::optional<QDateTime> &end, const QString &type, double amount)
{
    return amount / expenseWindowDays(start, end, type);
}

double expenseDailyAmountOfDays(const QDate &startDay, const std::optional<QDate> &endDay, const QString &type, double amount)
{
    return amount / expenseAccrualWindowOfDays(startDay, endDay, type).days();
}

std::optional<QDateTime> expenseAccrualStart(const std::optional<QDateTime> &due, const std::optional<QDateTime> &start,
                                             const QString &type)
{
    // Only a daily expense is placed on its due date, with the start as a stand-by; for other
    // types the due date is ignored.
    if (typeKey(type) == QLatin1String("daily"))
        return due ? due : start;
    return start;
}

double expenseRecognisedInPeriod(const QDateTime &start, const std::optional<QDateTime> &periodStart,
                                 const std::optional<QDateTime> &periodEnd, const std::optional<QDateTime> &end,
                                 const QString &type, double amount)
{
    if (amount == 0)
        return 0;
    const ExpenseAccrualWindow w = expenseAccrualWindow(start, end, type);
    // A missing period bound takes the window's own end, leaving that side open. A given one is
    // cut to its calendar day, so a period ending at 14:00 still counts that whole day.
    QDateTime a = periodStart ? expenseDateOnly(*periodStart) : w.start;
    QDateTime b = periodEnd ? expenseDateOnly(*periodEnd) : w.end;
    if (w.start > a)
        a = w.start;
    if (w.end < b)
        b = w.end;
    if (a > b)
        return 0;
    // For 300 over 1 to 30 April and a period from 21 April to 10 May, the overlap is 21 to 30
    // April, 10 days, which gives 300 * 10 / 30 = 100.
    const qint64 overlap = wholeDays(a, b) + 1;
    if (overlap < w.days())
        return amount * static_cast<double>(overlap) / w.days();
    // A fully covered window returns the amount itself, with no rounding from multiplying and
    // dividing.
    return amount;
}

namespace {
// A stored date-time text read: its date and time as written, and the instant when it names its zone.
struct StoredStamp {
    QDate date;
    QTime time;
    std::optional<qint64> utcMs;
};

std::optional<StoredStamp> storedStamp(const QVariant &value)
{
    const std::optional<RowValues::IsoParts> p = RowValues::parseIsoParts(QStringView(value.toString()));
    if (!p)
        return std::nullopt;
    StoredStamp s{QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second, p->msec), std::nullopt};
    // Parts that form no real date or time, such as 30 February, count as unparsable.
    if (!s.date.isValid() || !s.time.isValid())
        return std::nullopt;
    if (p->hasZone)
        s.utcMs = RowValues::epochSecondsOf(*p) * 1000 + p->msec;
    return s;
}
} // namespace

std::optional<QDateTime> _parseDate(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const std::optional<StoredStamp> s = storedStamp(value);
    if (!s)
        return std::nullopt;
    if (s->utcMs)
        return QDateTime::fromMSecsSinceEpoch(*s->utcMs, Qt::UTC);
    return QDateTime(s->date, s->time, Qt::LocalTime);
}

std::optional<QDate> _parseDay(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const std::optional<StoredStamp> s = storedStamp(value);
    if (!s)
        return std::nullopt;
    // Must name the same day as _parseDate: 2024-03-01T01:00+03:00 is 22:00 UTC on the day before,
    // so the result is 29 February.
    return s->utcMs ? QDateTime::fromMSecsSinceEpoch(*s->utcMs, Qt::UTC).date() : s->date;
}

namespace {
// One expense row as the spreading reads it: its total and its window's ends and type; none for a
// row of no total or without a start.
struct ExpenseTerms {
    double total = 0;
    QDateTime start;
    std::optional<QDateTime> end;
    QString type;
};

std::optional<ExpenseTerms> termsOf(const QVariantMap &row)
{
    const double total = _asDouble(row.value(QStringLiteral("total")));
    if (total == 0)
        return std::nullopt;
    std::optional<QDateTime> start = _parseDate(row.value(QStringLiteral("from_date")));
    // An unparsable from_date is treated like a missing one, and the creation time takes its
    // place.
    if (!start)
        start = _parseDate(row.value(QStringLiteral("created_at")));
    if (!start)
        return std::nullopt;
    return ExpenseTerms{total, *start, _parseDate(row.value(QStringLiteral("to_date"))), RowValues::toText(row.value(QStringLiteral("type")))};
}
} // namespace

std::optional<ExpenseAccrualWindow> expenseRowWindow(const QVariantMap &row)
{
    const std::optional<ExpenseTerms> e = termsOf(row);
    if (!e)
        return std::nullopt;
    return expenseAccrualWindow(e->start, e->end, e->type);
}

double proRatedExpenseTotal(const QList<QVariantMap> &rows, const std::optional<QDateTime> &periodStart,
                            const std::optional<QDateTime> &periodEnd)
{
    double sum = 0;
    for (const QVariantMap &row : rows)
        if (const std::optional<ExpenseTerms> e = termsOf(row))
            sum += expenseRecognisedInPeriod(e->start, periodStart, periodEnd, e->end, e->type, e->total);
    return sum;
}

QList<double> proRatedExpenseByDay(const QList<QVariantMap> &rows, const QDate &first, const QDate &last)
{
    if (!first.isValid() || !last.isValid() || first > last)
        return {};
    const qint64 days = first.daysTo(last) + 1;
    // Each expense adds its daily part from the first day of its window inside the days and takes it
    // off after the last: one pass over the rows, one over the days.
    QList<double> steps(days + 1, 0.0);
    for (const QVariantMap &row : rows) {
        const std::optional<ExpenseTerms> e = termsOf(row);
        if (!e)
            continue;
        const ExpenseAccrualWindow w = expenseAccrualWindow(e->start, e->end, e->type);
        // Clips the window to the requested days; a row wholly outside them leaves a after b and
        // is skipped.
        const QDate a = std::max(first, w.start.date()), b = std::min(last, w.end.date());
        if (a > b)
            continue;
        // Divides by the whole window, not the clipped part, so days outside the range keep their
        // share.
        const double daily = e->total / w.days();
        steps[first.daysTo(a)] += daily;
        // When b is the last day this writes to the extra slot at the end of steps, which the
        // summing loop does not read. A weekly 70 from the 1st, asked for the 3rd to the 5th, puts
        // +10 at index 0 and -10 at index 3, so each of the three days gets 10.
        steps[first.daysTo(b) + 1] -= daily;
    }
    QList<double> byDay(days, 0.0);
    double running = 0;
    for (qint64 d = 0; d < days; ++d)
        byDay[d] = running += steps[d];
    return byDay;
}
