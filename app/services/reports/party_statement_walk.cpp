/*
 * Turns the ledger rows of a customer, supplier or employee into a statement with opening, running
 * and closing balances. statementSteps judges each row alone, by its effect on the balance and its
 * place before, inside or after the period; walkSteps then adds the steps up in the order given,
 * so the rows have to arrive in statement order. walkStatementInWorker does both off the calling
 * thread. The other functions run the SQL, including reads for long id lists split into batches.
 */
#include "services/reports/party_statement_walk.h"

#include "core/utils/local_day_offsets.h"
#include "core/utils/row_values.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <vector>

namespace {

// Compared exactly, case included: statementSteps lowers the type before the comparison, but
// passes the source as it is stored.
const QString kDebit = QStringLiteral("debit");
const QString kCredit = QStringLiteral("credit");
const QString kSupplierSource = QStringLiteral("supplier");

// Accepts the number 1 and the text "1"; null and other numbers are false.
bool isVisaValue(const QVariant &value)
{
    if (RowValues::isNumber(value))
        return value.toDouble() == 1;
    return !RowValues::isNull(value) && value.toString() == QLatin1String("1");
}

// A cell's text: the cell's own string when it holds one (neither converted nor copied), else the
// text RowValues reads, kept in `spare`.
const QString &cellText(const QVariant &value, QString &spare)
{
    // The returned reference points into the variant or into spare, so it holds only while the
    // variant lives and spare is not written again.
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    spare = RowValues::toText(value);
    return spare;
}

// Julian day times the milliseconds of a day, plus the time of day: 01:00 lies 3600000 above
// midnight of its day. A day counts 24 hours even when the clocks change, so a key is not an epoch
// time and may be compared only with other keys of this kind.
qint64 wallClockKey(QDate date, QTime time)
{
    return date.toJulianDay() * 86400000LL + time.msecsSinceStartOfDay();
}

qint64 wallClockKey(const QDateTime &local)
{
    return wallClockKey(local.date(), local.time());
}

// A stored creation time: its local wall-clock key (none when it does not parse) and, on demand,
// the local date-time.
struct StoredTime {
    std::optional<qint64> key;
    QDate date;
    QTime time;
    std::optional<QDateTime> converted; // for a time with a zone

    // Without a key, converted is empty as well, so an unreadable time gives none. A time without
    // a zone is converted only here, because most callers of the key never need the date.
    std::optional<QDateTime> local(LocalDateTimes &times) const
    {
        if (converted || !key)
            return converted;
        return times.of(date, time);
    }
};

// A time with a zone is converted at once, since its local wall clock is not known before that.
// One without a zone gets its key from its parts alone.
StoredTime storedTime(const QString &text)
{
    StoredTime out;
    const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(QStringView(text));
    if (!parts)
        return out;
    if (parts->hasZone) {
        out.converted = RowValues::parseIsoLocal(QStringView(text));
        if (out.converted)
            out.key = wallClockKey(*out.converted);
        return out;
    }
    out.date = QDate(parts->year, parts->month, parts->day);
    out.time = QTime(parts->hour, parts->minute, parts->second, parts->msec);
    // Parts that name no real day, such as 30 February, leave the key unset, and the time then
    // counts as unreadable.
    if (out.date.isValid() && out.time.isValid())
        out.key = wallClockKey(out.date, out.time);
    return out;
}

} // namespace

// Gives debit, credit and signed change of the balance for one row. With amount 100 and discount
// 10, a customer's debit is 90 and raises the balance by 90, while a credit is 110 and lowers it
// by 110. For a supplier both sides are 110, and it is the credit that raises the balance. In
// these two ledgers a type other than debit counts as credit.
StatementEffect statementEffect(StatementLedger ledger, const QString &source, const QString &type, double amount,
                                double discount)
{
    const double less = amount - discount;
    const double more = amount + discount;
    switch (ledger) {
    case StatementLedger::customer:
        return type == kDebit ? StatementEffect{less, 0, less} : StatementEffect{0, more, -more};
    case StatementLedger::supplier:
        return type == kDebit ? StatementEffect{more, 0, -more} : StatementEffect{0, more, more};
    case StatementLedger::employee:
        break;
    }
    // The employee's balance rises with what the customers owe and what the pharmacy owes the
    // suppliers, over the rows the employee recorded.
    if (source == kSupplierSource)
        return type == kCredit ? StatementEffect{more, 0, more} : StatementEffect{0, more, -more};
    if (type == kDebit)
        return {less, 0, less};
    if (type == kCredit)
        return {0, more, -more};
    // A type that is neither debit nor credit lowers the employee's balance by the amount less the
    // discount: 100 and 10 give a credit of 90, where a credit row gives 110.
    return {0, less, -less};
}

// The end is the midnight after the last day and is itself excluded: up to 31 March means before 1
// April 00:00. A missing or invalid date leaves its side open.
StatementPeriod StatementPeriod::of(std::optional<QDate> from, std::optional<QDate> to)
{
    StatementPeriod period;
    if (from && from->isValid())
        period.start = QDateTime(*from, QTime(0, 0));
    if (to && to->isValid())
        period.end = QDateTime(to->addDays(1), QTime(0, 0));
    return period;
}

std::optional<QString> firstRecordId(const QString &text)
{
    const qsizetype at = TransactionDescriptionHelper::findRecordId(text);
    if (at < 0)
        return std::nullopt;
    return text.mid(at, 36);
}

// Makes one step per row, at the row's own index, without looking at other rows. Sums are left to
// walkSteps.
QList<StatementStep> statementSteps(const syncdb::RowGrid &rows, StatementLedger ledger, const StatementPeriod &period)
{
    const int amountColumn = rows.column(QStringLiteral("amount")), discountColumn = rows.column(QStringLiteral("discount")),
              typeColumn = rows.column(QStringLiteral("transaction_type")),
              descriptionColumn = rows.column(QStringLiteral("description")), visaColumn = rows.column(QStringLiteral("is_visa")),
              createdColumn = rows.column(QStringLiteral("created_at")), keyColumn = rows.column(QStringLiteral("created_key")),
              sourceColumn = rows.column(QStringLiteral("source"));
    // Times are compared on the local wall clock, which the stored times without a zone already
    // are: a conversion through the time zone (slow) is made only for a time with a zone, and for
    // the date of a listed row.
    const std::optional<qint64> start = period.start ? std::optional<qint64>(wallClockKey(*period.start)) : std::nullopt;
    const std::optional<qint64> end = period.end ? std::optional<qint64>(wallClockKey(*period.end)) : std::nullopt;
    const qsizetype count = rows.rowCount();
    QList<StatementStep> steps(count);
    // One spare per column, because cellText may return a reference to it: the type is still in
    // use while the source is read, and a shared spare would overwrite it.
    QString typeSpare, sourceSpare, createdSpare, keySpare, descriptionSpare;
    LocalDateTimes localTimes;
    const QString noSource;
    for (qsizetype r = 0; r < count; ++r) {
        StatementStep &step = steps[r];
        // The ledger reads lower-case the type already; a copy is made only when one is not.
        const QString &readType = cellText(rows.at(r, typeColumn), typeSpare);
        const bool lowered = std::none_of(readType.cbegin(), readType.cend(), [](QChar c) { return c.isUpper(); });
        const QString type = lowered ? QString() : readType.toLower();
        // The source is read for the employee ledger only, the one ledger whose effect depends on
        // it.
        step.effect =
            statementEffect(ledger, ledger == StatementLedger::employee ? cellText(rows.at(r, sourceColumn), sourceSpare) : noSource,
                            lowered ? readType : type, RowValues::toDouble(rows.at(r, amountColumn)),
                            RowValues::toDouble(rows.at(r, discountColumn)));
        const QString &createdAt = cellText(rows.at(r, createdColumn), createdSpare);
        const StoredTime at = storedTime(createdAt);
        const std::optional<qint64> ms = at.key;
        // With a start bound, a row whose time cannot be read goes into the opening balance, so
        // its amount is not lost. Without a start bound it is listed, with no date.
        if (start && (!ms || *ms < *start)) {
            step.place = StatementStep::Place::opening;
            continue;
        }
        // A row at or after the end keeps the place a new step starts with and gets no line.
        if (end && ms && *ms >= *end)
            continue;
        step.place = StatementStep::Place::listed;
        StatementLine &line = step.line;
        line.createdKey = cellText(rows.at(r, keyColumn), keySpare);
        line.credit = step.effect.credit;
        line.date = at.local(localTimes);
        line.debit = step.effect.debit;
        line.description = cellText(rows.at(r, descriptionColumn), descriptionSpare);
        line.isVisa = isVisaValue(rows.at(r, visaColumn));
        if (ledger == StatementLedger::customer)
            line.orderId = firstRecordId(line.description);
    }
    return steps;
}

// Takes the steps by value because it moves their lines into the result. The running balance
// covers opening and listed rows alike; rows after the period change nothing.
StatementWalk walkSteps(QList<StatementStep> steps)
{
    StatementWalk walk;
    double running = 0;
    // What moved the opening balance after k rows were listed (a time that does not parse sorts
    // anywhere): added to those rows' running balances at the end, so that every listed row
    // carries the opening balance in full.
    std::vector<double> lateOpening;
    walk.lines.reserve(steps.size());
    for (StatementStep &step : steps) {
        const StatementEffect &effect = step.effect;
        switch (step.place) {
        case StatementStep::Place::opening:
            walk.openingBalance += effect.change;
            running += effect.change;
            if (!walk.lines.isEmpty()) {
                // The index is the number of rows listed so far; the resize fills the indexes
                // skipped in between with 0.
                lateOpening.resize(size_t(walk.lines.size()) + 1, 0);
                lateOpening[size_t(walk.lines.size())] += effect.change;
            }
            break;
        case StatementStep::Place::listed:
            running += effect.change;
            walk.totalDebit += effect.debit;
            walk.totalCredit += effect.credit;
            step.line.running = running;
            walk.lines.append(std::move(step.line));
            break;
        case StatementStep::Place::later:
            break;
        }
    }
    // Goes backwards, so that each row receives all opening changes met after it. For a listed 10,
    // an opening 20 and a listed 5, the walk first gives 10 and 35; the 20 stands at index 1 and
    // is added to the first row, which becomes 30. The second row had it already.
    double carried = 0;
    for (size_t k = lateOpening.size(); k > 1; --k) {
        carried += lateOpening[k - 1];
        walk.lines[qsizetype(k) - 2].running += carried;
    }
    walk.closingBalance = running;
    return walk;
}

StatementWalk walkStatement(const syncdb::RowGrid &rows, StatementLedger ledger, const StatementPeriod &period)
{
    return walkSteps(statementSteps(rows, ledger, period));
}

QCoro::Task<StatementWalk> walkStatementInWorker(syncdb::RowGrid rows, StatementLedger ledger, StatementPeriod period)
{
    // The grid is moved into the worker, and the lambda is mutable so that it can give the grid
    // away again. That has to wait until the walk is done reading it.
    QFuture<StatementWalk> walking = QtConcurrent::run([rows = std::move(rows), ledger, period]() mutable {
        StatementWalk walk = walkStatement(std::as_const(rows), ledger, period);
        ReportTasks::freeOffThread(std::move(rows)); // on another worker, rather than before the walk is handed on
        return walk;
    });
    co_return co_await walking;
}

// Keeps the order of first appearance and drops missing and empty ids: b, none, a, b gives b, a.
QStringList distinctIds(const QList<std::optional<QString>> &ids)
{
    QStringList out;
    QSet<QString> seen;
    for (const std::optional<QString> &id : ids) {
        if (!id || id->isEmpty() || seen.contains(*id))
            continue;
        seen.insert(*id);
        out.append(*id);
    }
    return out;
}

// The last batch holds what is left. No ids give no batches, so statementItemRows then runs no
// statement.
QList<QStringList> statementItemBatches(const QStringList &ids)
{
    QList<QStringList> batches;
    for (qsizetype at = 0; at < ids.size(); at += kStatementItemBatch)
        batches.append(ids.mid(at, kStatementItemBatch));
    return batches;
}

// The leading parameters are bound before the ids in every batch, so the SQL from statementFor
// needs their placeholders ahead of the marks. Rows are joined batch by batch: an ORDER BY in the
// statement sorts within a batch, not across the whole result.
QCoro::Task<syncdb::Rows> statementItemRows(QStringList ids, std::function<QString(const QString &marks)> statementFor,
                                            QVariantList leading)
{
    syncdb::Rows all;
    for (const QStringList &batch : statementItemBatches(ids)) {
        QStringList marks;
        QVariantList params = leading;
        for (const QString &id : batch) {
            marks.append(QStringLiteral("?"));
            params.append(id);
        }
        const QString sql = statementFor(marks.join(QLatin1Char(',')));
        const syncdb::Rows rows = co_await statementQuery(sql, params);
        all.append(rows);
    }
    co_return all;
}

// Names the columns as statementSteps looks them up; created_key, and source for an employee, have
// to come from the statement around them. createdAt is an SQL expression inserted as text, not a
// bound value.
QString statementLedgerColumns(const QString &createdAt)
{
    return QStringLiteral("COALESCE(CAST(amount AS REAL), 0) AS amount, COALESCE(CAST(discount AS REAL), 0) AS discount, "
                          "LOWER(COALESCE(transaction_type, '')) AS transaction_type, COALESCE(description, '') AS description, "
                          "COALESCE(is_visa, 0) AS is_visa, %1 AS created_at")
        .arg(createdAt);
}

// The text and parameters are taken by value so that they live in the coroutine until the read has
// finished, even if the caller passed temporaries.
QCoro::Task<syncdb::Rows> statementQuery(QString sql, QVariantList params)
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getAll(sql, params);
}

QCoro::Task<syncdb::RowGrid> statementGrid(QString sql, QVariantList params)
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getGrid(sql, params);
}
