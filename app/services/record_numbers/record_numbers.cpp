/*
 * Numbers an organization's orders or expenses by their place in creation order, and turns a
 * quoted number back into a row id. `of` first reads the earliest and latest creation times of the
 * asked ids, then `within` counts the rows before that span and walks the span itself. A caller
 * that already holds the times can go through `boundsOf` straight to `within`. The way back parses
 * the text with `quotedNumber` and fetches a single row by offset through `idSql`. Both directions
 * depend on one sort order, so the ORDER BY in `within` and the one in `idSql` must change
 * together.
 */
#include "services/record_numbers/record_numbers.h"

#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QString tableOf(RecordNumbers::Kind kind)
{
    return kind == RecordNumbers::Kind::Invoice ? QStringLiteral("orders") : QStringLiteral("expenses");
}

// SQLite binds at most 999 values in one statement.
constexpr qsizetype kChunk = 900;

} // namespace

QCoro::Task<QHash<QString, QString>> RecordNumbers::of(Kind kind, QString organizationId, QStringList ids)
{
    QHash<QString, QString> numbers;
    // A blank id names no row, and a repeated one would take another bind slot, so both go before
    // the chunks are cut.
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty() || organizationId.isEmpty())
        co_return numbers;
    const QString table = tableOf(kind);
    auto &db = PowerSyncManager::db();
    // The earliest and the latest of the asked rows bound the run that is read in order (over the
    // pharmacy's creation-time index); rows without a time come first.
    QString first, last;
    bool timed = false, untimed = false;
    // The chunks are read at once, so that the readers share them rather than take them in turn.
    std::vector<QCoro::Task<syncdb::Rows>> chunkReads;
    // 2000 ids give chunks of 900, 900 and 200. Each statement also binds the organization, so the
    // largest carries 901 values.
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QStringList chunk = ids.mid(at, kChunk);
        QVariantList params;
        params << organizationId;
        for (const QString &id : chunk)
            params << id;
        // Three ids give "?,?,?,", and chopped(1) takes off the last comma.
        const QString marks = QStringLiteral("?,").repeated(chunk.size()).chopped(1);
        // An aggregate without GROUP BY returns one row even when no id matches; MIN and MAX are
        // then null.
        chunkReads.push_back(db.getAll(
            QStringLiteral("SELECT MIN(created_at) AS first, MAX(created_at) AS last, "
                           "SUM(CASE WHEN created_at IS NULL THEN 1 ELSE 0 END) AS untimed FROM ") +
                table + QStringLiteral(" WHERE organization_id = ? AND id IN (") + marks + QStringLiteral(")"),
            params));
    }
    for (QCoro::Task<syncdb::Rows> &read : chunkReads) {
        const syncdb::Rows rows = co_await std::move(read);
        if (rows.isEmpty())
            continue;
        const syncdb::Row &row = rows.front();
        untimed = untimed || RowValues::toInt(row.value(QStringLiteral("untimed"))) > 0;
        // MIN skips nulls, so a null here means that no matched row of the chunk has a time.
        // `untimed` has to be taken before this, since the rest of the loop body is skipped.
        if (row.value(QStringLiteral("first")).isNull())
            continue;
        const QString chunkFirst = RowValues::toText(row.value(QStringLiteral("first")));
        const QString chunkLast = RowValues::toText(row.value(QStringLiteral("last")));
        // The first chunk with times sets both bounds as they are: no text sorts below the empty
        // `first`, so a plain comparison would never set it.
        if (!timed || chunkFirst < first)
            first = chunkFirst;
        if (!timed || chunkLast > last)
            last = chunkLast;
        timed = true;
    }
    if (!timed && !untimed)
        co_return numbers;
    Bounds bounds{first, last, timed, untimed};
    co_return co_await within(kind, std::move(organizationId), std::move(ids), std::move(bounds));
}

// Works out in memory what `of` reads from the database. Times of null, "b" and "a" give first
// "a", last "b" and both flags true; an empty list leaves both flags false, for which `within`
// returns nothing.
std::optional<RecordNumbers::Bounds> RecordNumbers::boundsOf(const QList<QVariant> &times)
{
    Bounds bounds;
    for (const QVariant &time : times) {
        if (time.isNull()) {
            bounds.untimed = true;
            continue;
        }
        if (time.typeId() != QMetaType::QString)
            return std::nullopt;
        const QString text = time.toString();
        // QString orders by UTF-16 units and SQLite's default collation by bytes; the two can
        // differ beyond ASCII.
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x7f; }))
            return std::nullopt;
        // "" is also what a read that gives a missing time as "" shows for a null: the run is then
        // read from the start, nulls and "" among it.
        if (text.isEmpty())
            bounds.untimed = true;
        if (!bounds.timed || text < bounds.first)
            bounds.first = text;
        if (!bounds.timed || text > bounds.last)
            bounds.last = text;
        bounds.timed = true;
    }
    return bounds;
}

// The bounds must cover the rows of all the ids: a row outside them is not walked, and its id is
// simply absent from the result.
QCoro::Task<QHash<QString, QString>> RecordNumbers::within(Kind kind, QString organizationId, QStringList ids, Bounds bounds,
                                                           syncdb::ReadLane lane)
{
    QHash<QString, QString> numbers;
    ids.removeAll(QString());
    ids.removeDuplicates();
    if (ids.isEmpty() || organizationId.isEmpty() || (!bounds.timed && !bounds.untimed))
        co_return numbers;
    const QString table = tableOf(kind);
    auto &db = PowerSyncManager::db();
    const QString first = bounds.first, last = bounds.last;
    const bool timed = bounds.timed, untimed = bounds.untimed;
    qint64 number = 0;
    QString runSql = QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE organization_id = ? AND ");
    QVariantList runParams;
    runParams << organizationId;
    // Null times sort first, so the run then starts at the pharmacy's very first row and `number`
    // can stay 0.
    if (untimed) {
        runSql += timed ? QStringLiteral("(created_at IS NULL OR created_at <= ?)") : QStringLiteral("created_at IS NULL");
        if (timed)
            runParams << last;
    } else {
        // Rows strictly before `first` are counted here and the run takes those from `first` on,
        // so rows sharing that time are counted once. With 40 earlier rows the run begins at
        // number 41.
        QVariantList beforeParams;
        beforeParams << organizationId << first;
        const syncdb::Rows before = co_await db.getAll(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table +
                                                           QStringLiteral(" WHERE organization_id = ? AND (created_at IS NULL OR created_at < ?)"),
                                                       beforeParams, lane);
        number = before.isEmpty() ? 0 : RowValues::toInt(before.front().value(QStringLiteral("n")));
        runSql += QStringLiteral("created_at >= ? AND created_at <= ?");
        runParams << first << last;
    }
    // Tens of thousands of ids: read as a grid, no row map made per row.
    const syncdb::RowGrid run = co_await db.getGrid(runSql + QStringLiteral(" ORDER BY created_at, id"), runParams, lane);
    const QSet<QString> wanted(ids.begin(), ids.end());
    for (qsizetype row = 0; row < run.rowCount(); ++row) {
        // Counted before the test, because rows nobody asked about take up a place too.
        ++number;
        const QString id = RowValues::toText(run.at(row, 0));
        if (wanted.contains(id))
            numbers.insert(id, QString::number(number));
    }
    co_return numbers;
}

QCoro::Task<QList<QVariantMap>> RecordNumbers::attach(Kind kind, QString organizationId, QList<QVariantMap> rows)
{
    const auto idOf = [](const QVariantMap &row) { return RowValues::toText(row.value(QStringLiteral("id"))); };
    const auto put = [](QVariantMap &row, const QString &number) { row.insert(QStringLiteral("number"), number); };
    co_return co_await numbered(kind, std::move(organizationId), std::move(rows), idOf, put);
}

// Binds the organization, then the number less one: number 12 is OFFSET 11.
QString RecordNumbers::idSql(Kind kind)
{
    // The order `of` counts in: rows without a time first, then by time, then by id.
    return QStringLiteral("SELECT __rn.id FROM ") + tableOf(kind) +
        QStringLiteral(" __rn WHERE __rn.organization_id = ? ORDER BY __rn.created_at, __rn.id LIMIT 1 OFFSET ?");
}

std::optional<qint64> RecordNumbers::quotedNumber(const QString &quoted)
{
    QStringView text = QStringView(quoted).trimmed();
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1).trimmed();
    // Fifteen digits stay far below the qint64 maximum, so the sum below cannot overflow. Leading
    // zeros count towards the limit.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 number = 0;
    for (const QChar c : text) {
        // Only ASCII digits pass; "##12" fails here on its second #.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    // Rejects "0" and "000", which `idOf` would turn into an offset of -1.
    if (number <= 0)
        return std::nullopt;
    return number;
}

QCoro::Task<std::optional<QString>> RecordNumbers::idOf(Kind kind, QString organizationId, QString quoted)
{
    const std::optional<qint64> number = quotedNumber(quoted);
    if (!number || organizationId.isEmpty())
        co_return std::nullopt;
    const QVariantList params{organizationId, *number - 1};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(idSql(kind), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return RowValues::toText(rows.front().value(QStringLiteral("id")));
}
