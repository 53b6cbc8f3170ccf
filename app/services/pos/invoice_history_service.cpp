/*
 * Builds and runs the statements behind the invoice history: its pages, day totals, employee
 * choices, one invoice's details and the search. _filterSql appends conditions and their values
 * together, so a caller starts with the values from _ordersParams and adds later ones in the order
 * of their placeholders. A term can also be matched in memory against an InvoiceSearchSnapshot,
 * whose firstMatch finds the place where a page can start. For that, the snapshot, the page
 * statement and the cursor must share one order: newest first, then by ascending id.
 */
#include "services/pos/invoice_history_service.h"

#include "core/utils/invoice_bank_filter.h"
#include "core/utils/invoice_item_search.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/record_numbers/record_numbers.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <cstring>

namespace {

// Rows of one "IN (…)" look-up, at most this many ids a statement (SQLite binds 999 at most).
constexpr int kChunk = 900;

// The text ends without a comma or space: listHead puts a comma before its further columns, and
// invoiceHeader goes straight on with orderJoins. The aliases used here are declared by
// orderJoins, so the two belong together.
QString selectOrderColumns()
{
    return QStringLiteral("SELECT o.*, u.name AS customer_name, eu.name AS employee_name, ") +
        InvoiceHistoryService::_paidColumnsSql();
}

// LEFT joins keep an invoice that has no customer or employee, with null names. The text begins
// and ends with a space so that a column list can stand before it and WHERE directly behind it.
QString orderJoins()
{
    return QStringLiteral(" FROM orders o LEFT JOIN customers c ON c.id = o.customer_id "
                          "LEFT JOIN users u ON u.id = c.user_id "
                          "LEFT JOIN employees e ON e.id = o.employee_id "
                          "LEFT JOIN users eu ON eu.id = e.user_id ");
}

// The list query's columns and joins, up to its WHERE.
QString listHead()
{
    // return_seq is a return's place among the live returns of the same sale: of three returns
    // made at 9:00, 10:00 and 10:00, the last two are told apart by id and get 2 and 3. Other
    // rows, and returns that name no sale, get 0. return_count looks the other way and counts the
    // live returns that name this row as their source.
    return selectOrderColumns() + QStringLiteral(", ") + InvoiceBankFilter::bankKeysSql() +
        QStringLiteral(" AS bank_keys, "
                       "EXISTS (SELECT 1 FROM orders __po WHERE __po.id = o.parent_id) AS is_reversal_child, "
                       "(SELECT COUNT(*) FROM orders __r WHERE __r.source_order_id = o.id AND __r.type = 'return' "
                       " AND __r.deleted_at IS NULL) AS return_count, "
                       "(CASE WHEN o.type = 'return' AND COALESCE(o.source_order_id, '') <> '' THEN "
                       " (SELECT COUNT(*) FROM orders __s WHERE __s.source_order_id = o.source_order_id "
                       "  AND __s.type = 'return' AND __s.deleted_at IS NULL "
                       "  AND (__s.created_at < o.created_at OR (__s.created_at = o.created_at AND __s.id <= o.id))) "
                       " ELSE 0 END) AS return_seq") +
        orderJoins();
}

// Ids bound as one text for ks_in_list.
QString sqlIdList(const QStringList &ids)
{
    // The separator, char 31, stands between the ids and at both ends. Written with a bar, the ids
    // 12 and 34 become |12|34|, so each id is enclosed and 1 is not to be found as an entry. One
    // bound text also keeps a long list clear of SQLite's limit on bound values.
    const QChar sep(0x1F);
    return sep + ids.join(sep) + sep;
}

// sqlHead must hold one placeholder for the pharmacy and end in an open "IN (", which each round
// fills and closes. 2000 ids take three statements, of 900, 900 and 200 ids, each with the
// pharmacy as one more bound value. An id whose name is empty is left out of the result, and an
// empty list runs no statement.
QCoro::Task<QHash<QString, QString>> namesOf(QString sqlHead, QStringList ids, QString organizationId)
{
    QHash<QString, QString> names;
    for (qsizetype at = 0; at < ids.size(); at += kChunk) {
        const QStringList chunk = ids.mid(at, kChunk);
        QStringList marks;
        QVariantList params{organizationId};
        for (const QString &id : chunk) {
            marks << QStringLiteral("?");
            params << id;
        }
        const QString sql = sqlHead + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        for (const syncdb::Row &r : rows) {
            const QString name = RowValues::toText(r.value(QStringLiteral("name")));
            if (!name.isEmpty())
                names.insert(RowValues::toText(r.value(QStringLiteral("id"))), name);
        }
    }
    co_return names;
}

// Whether hay holds needle, ASCII letters folded on both sides (LIKE's own case folding).
bool containsAsciiFolded(std::string_view hay, std::string_view needle)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const size_t n = needle.size();
    // The bound adds n to the position because an unsigned size minus n would wrap round when the
    // needle is longer than the text. An empty needle matches at once.
    for (size_t at = 0; at + n <= hay.size(); ++at) {
        size_t k = 0;
        while (k < n && fold(hay[at + k]) == fold(needle[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// UTF-8 writes each character beyond ASCII in bytes of 0x80 and above, so looking at single bytes
// is enough. The cast is needed where char is signed, since those bytes would be negative there.
bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Wraps the bytes without copying them, which makes a look-up in a byte set cheap. The result is
// valid only as long as the text behind the view.
QByteArray rawBytes(std::string_view v)
{
    return QByteArray::fromRawData(v.data(), qsizetype(v.size()));
}

// The snapshot's rows: one text, rows apart by char 30, fields by char 31 (date, id, total,
// customer). A field that holds either separator (no id or date does) makes the snapshot
// unreadable rather than wrong.
std::optional<InvoiceSearchSnapshot> parseSnapshot(QByteArray text, qint64 expected)
{
    InvoiceSearchSnapshot out;
    out.text = std::move(text);
    // The clamp keeps a negative count from turning into a huge unsigned size.
    out.entries.reserve(size_t(std::max<qint64>(expected, 0)));
    const std::string_view all(out.text.constData(), size_t(out.text.size()));
    size_t at = 0;
    // With no rows expected the loop is skipped, since an empty text would otherwise be read as
    // one malformed row. Because the bound includes the end of the text, a trailing separator
    // yields a last empty row, which is then refused.
    while (expected > 0 && at <= all.size()) {
        size_t end = all.find(char(30), at);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view line = all.substr(at, end - at);
        std::string_view f[4];
        size_t from = 0;
        int n = 0;
        for (; n < 4; ++n) {
            const size_t stop = line.find(char(31), from);
            f[n] = line.substr(from, stop == std::string_view::npos ? std::string_view::npos : stop - from);
            if (stop == std::string_view::npos)
                break;
            from = stop + 1;
        }
        // n counts the field separators found: a good row leaves the loop at 3, a short one
        // earlier, and one separator too many lets it run on to 4. The first and last field hold
        // at least their mark, even without a date or customer.
        if (n != 3 || f[0].empty() || f[3].empty() || (f[0][0] != 't' && f[0][0] != 'n'))
            return std::nullopt;
        InvoiceSearchSnapshot::Entry e;
        // With a bar for char 31, tDATE|A7|12.5|0C3 is a dated invoice A7 of 12.5 for customer C3,
        // and n|A8|3.0|1 is one with neither date nor customer.
        e.hasDate = f[0][0] == 't';
        e.createdAt = f[0].substr(1);
        e.id = f[1];
        e.totalText = f[2];
        e.hasCustomer = f[3][0] == '0';
        e.customerId = f[3].substr(1);
        out.entries.push_back(e);
        at = end + 1;
    }
    // The count comes from the same statement as the text, so a difference means that the text was
    // not split where the rows end.
    if (qint64(out.entries.size()) != expected)
        return std::nullopt;
    // The list's order: dated rows newest first (rows without a date last), then by id.
    const auto before = [](const InvoiceSearchSnapshot::Entry &a, const InvoiceSearchSnapshot::Entry &b) {
        if (a.hasDate != b.hasDate)
            return a.hasDate;
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        return a.id < b.id;
    };
    // The texts are compared byte by byte, as SQLite's default collation does with UTF-8, and
    // SQLite too puts nulls last in a descending order. The result therefore runs like ORDER BY
    // created_at DESC, id ASC, which the paging relies on.
    std::sort(out.entries.begin(), out.entries.end(), before);
    return out;
}

} // namespace

// Walks the entries in list order and stops at the first hit. The answer is the index of a dated
// match, -1 when the first match has no date, or none. As undated entries stand last, -1 also says
// that no dated invoice matches. Beyond ASCII the term has to arrive in lower case, because only
// the ids are lowered here.
std::optional<qsizetype> InvoiceSearchSnapshot::firstMatch(const QString &term, const QSet<QByteArray> &customerIds,
                                                            const std::optional<QSet<QString>> &itemIds,
                                                            const std::optional<InvoiceHistoryCursor> &after,
                                                            const QByteArray &quotedId) const
{
    const QByteArray needleBytes = term.toUtf8();
    const std::string_view needle(needleBytes.constData(), size_t(needleBytes.size()));
    const bool ascii = isAscii(needle);
    const QByteArray idNeedleBytes = term.trimmed().toUtf8(); // LIKE's pattern is trimmed
    const std::string_view idNeedle(idNeedleBytes.constData(), size_t(idNeedleBytes.size()));
    QSet<QByteArray> items;
    // The item ids are turned into UTF-8 once, so that the walk can look up an entry's bytes
    // without making a QString for each.
    if (itemIds)
        for (const QString &id : *itemIds)
            items.insert(id.toUtf8());
    // The arrays are kept in named variables because the views made from them point into their
    // bytes.
    const QByteArray afterAtBytes = after ? after->createdAt.toUtf8() : QByteArray();
    const QByteArray afterIdBytes = after ? after->id.toUtf8() : QByteArray();
    const std::string_view afterAt(afterAtBytes.constData(), size_t(afterAtBytes.size()));
    const std::string_view afterId(afterIdBytes.constData(), size_t(afterIdBytes.size()));
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        const Entry &e = entries[size_t(i)];
        if (after) {
            // The page after a cursor holds dated rows only, older than it or of its moment with a
            // greater id.
            if (!e.hasDate)
                break;
            // With a cursor at 10:00 and id B, the entries of 10:00 with ids A and B are passed
            // over, and 10:00 with id C is the first that can match.
            if (e.createdAt > afterAt || (e.createdAt == afterAt && e.id <= afterId))
                continue;
        }
        bool hit;
        if (ascii) {
            hit = containsAsciiFolded(e.id, idNeedle);
        } else {
            // lower() of an ASCII id is ASCII, which holds no other character.
            hit = !isAscii(e.id) &&
                QString::fromUtf8(e.id.data(), qsizetype(e.id.size())).toLower().toUtf8().contains(needleBytes);
        }
        // These are the alternatives _filterSql joins with OR: the quoted invoice, the total's
        // text, the customer and the matched items. The total is searched for the term untrimmed,
        // unlike the id.
        hit = hit || (!quotedId.isEmpty() && rawBytes(e.id) == quotedId) || e.totalText.find(needle) != std::string_view::npos ||
            (e.hasCustomer && customerIds.contains(rawBytes(e.customerId))) || (!items.isEmpty() && items.contains(rawBytes(e.id)));
        if (hit)
            return e.hasDate ? i : -1;
    }
    return std::nullopt;
}

// A null pointer means that the text could not be read, which differs from a snapshot without
// entries: a pharmacy with no orders gets the latter, since COUNT gives 0 and parseSnapshot
// accepts an empty text for it.
QCoro::Task<std::shared_ptr<const InvoiceSearchSnapshot>> InvoiceHistoryService::searchSnapshot(QString organizationId)
{
    // One text for every row (a row apiece would cost a map of values each), one printf a row. "%s"
    // writes a number as CAST does. The marks: the first letter of the date's type ("t" for text,
    // "n" for none; any other the list orders apart) and 1 for a missing customer.
    const QVariantList params{QStringLiteral("%.1s%s\x1f%s\x1f%s\x1f%d%s"), organizationId};
    // parseSnapshot splits at exactly these separators and reads exactly these marks, so the
    // format, the order of the arguments and the parser have to change together.
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT COUNT(*) AS n, group_concat(printf(?, typeof(o.created_at), o.created_at, o.id, o.total, "
                       "o.customer_id IS NULL, o.customer_id), char(30)) AS rows "
                       "FROM orders o WHERE o.deleted_at IS NULL AND o.organization_id = ?"),
        params);
    if (rows.isEmpty())
        co_return std::shared_ptr<const InvoiceSearchSnapshot>();
    const qint64 expected = rows.first().value(QStringLiteral("n")).toLongLong();
    const QString text = rows.first().value(QStringLiteral("rows")).toString();
    // Handed back as a pointer: a copy of the entries would be made on the UI thread.
    QFuture<std::shared_ptr<const InvoiceSearchSnapshot>> parsed = QtConcurrent::run([text, expected] {
        // The worker has its own copies of the text and the count, so it does not depend on the
        // coroutine's variables. Conversion, parsing and sorting all happen on the pool's thread.
        std::optional<InvoiceSearchSnapshot> read = parseSnapshot(text.toUtf8(), expected);
        return read ? std::make_shared<const InvoiceSearchSnapshot>(std::move(*read)) : std::shared_ptr<const InvoiceSearchSnapshot>();
    });
    // Awaiting the future suspends the coroutine and leaves its thread free while the pool works.
    std::shared_ptr<const InvoiceSearchSnapshot> snapshot = co_await parsed;
    co_return snapshot;
}

// Does the same name look-up as the sub-select in _filterSql, so both ways of searching find the
// same customers. The term is compared with lowered names and has to be in lower case itself. The
// ids are returned as UTF-8 bytes, the form in which firstMatch looks them up.
QCoro::Task<QSet<QByteArray>> InvoiceHistoryService::customerIdsNamed(QString term)
{
    const QVariantList params{term};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT __mc.id AS id FROM customers __mc JOIN users __mu ON __mu.id = __mc.user_id "
                       "WHERE instr(lower(__mu.name), ?) > 0"),
        params);
    QSet<QByteArray> ids;
    for (const syncdb::Row &r : rows)
        ids.insert(r.value(QStringLiteral("id")).toString().toUtf8());
    co_return ids;
}

const QString &InvoiceHistoryService::_paidColumnsSql()
{
    // The lambda runs on the first call only, and later calls return the same text. Its columns
    // refer to the alias o, so the statement has to name the orders table that way. payment_rows
    // tells an invoice without payments from one whose payments add up to 0.
    static const QString sql = [] {
        const QString o = QStringLiteral("o");
        return PaymentMethodMatch::paidSql(o) + QStringLiteral(" AS paid_amount, ") +
            PaymentMethodMatch::paidSql(o, QStringList{QStringLiteral("cash")}) + QStringLiteral(" AS paid_cash, ") +
            PaymentMethodMatch::paidSql(o, QStringList{QStringLiteral("bank"), QStringLiteral("bank_transfer")}) +
            QStringLiteral(" AS paid_bank, ") +
            PaymentMethodMatch::paidSql(o, QStringList{QStringLiteral("check"), QStringLiteral("bank_check")}) +
            QStringLiteral(" AS paid_check, "
                           "(SELECT COUNT(*) FROM payments __pr WHERE __pr.order_id = o.id AND __pr.deleted_at IS NULL) "
                           "AS payment_rows");
    }();
    return sql;
}

// The placeholders are the pharmacy's and then the scope's, which is the order _ordersParams gives
// the values in.
QString InvoiceHistoryService::_ordersSqlFor(const OwnFiguresScope &scope)
{
    return listHead() + QStringLiteral("WHERE o.deleted_at IS NULL AND o.organization_id = ?") +
        scope.employeeSql(QStringLiteral("o")) + QStringLiteral(" ORDER BY o.created_at DESC");
}

// Values are bound by position, so each condition pushes its own in the same step as its text; one
// pushed out of turn would shift all that follow. On entry params must already hold the values for
// the placeholders that stand before the returned text. A filter that asks for nothing gives an
// empty text.
QString InvoiceHistoryService::_filterSql(const InvoiceHistoryFilter &f, QVariantList *params)
{
    QString sql;
    // The cheap conditions first: the costly ones (sums and lists over the payments) are reached only
    // by the rows that pass them.
    if (f.hideReturned) {
        // Every return, and every sale that a listed return returns.
        sql += QStringLiteral(" AND COALESCE(o.type, '') <> 'return' AND NOT EXISTS (SELECT 1 FROM orders __hr "
                              "WHERE __hr.source_order_id = o.id AND __hr.type = 'return' AND __hr.deleted_at IS NULL "
                              "AND __hr.organization_id = o.organization_id") +
            f.scope.employeeSql(QStringLiteral("__hr")) + QLatin1Char(')');
        *params << f.scope.employeeArgs();
    }
    if (!f.hiddenIds.isEmpty()) {
        sql += QStringLiteral(" AND NOT ks_in_list(?, o.id)");
        *params << sqlIdList(f.hiddenIds);
    }
    // An invoice whose employee has no name falls under the empty key, so an empty key is a choice
    // of its own, while an unset one means no condition. The test reads eu.name and so needs
    // orderJoins; historyPage adds the joins to its pick when this key is set.
    if (f.employeeKey) {
        sql += QStringLiteral(" AND (CASE WHEN TRIM(COALESCE(eu.name, '')) = '' THEN '' "
                              "ELSE TRIM(COALESCE(o.employee_id, '')) END) = ?");
        *params << *f.employeeKey;
    }
    if (!f.term.isEmpty()) {
        // Folding every row's texts would dominate the read: an ASCII term is matched in the id by
        // LIKE (its own ASCII case folding gives the same answer), and the customer names are folded
        // once each, in a list the rows are looked up in.
        bool ascii = true;
        for (const QChar ch : f.term)
            ascii = ascii && ch.unicode() < 0x80;
        // Either branch opens the bracket that holds all the alternatives of the search. It is
        // closed after the item matches, so a new alternative has to go in between, or its OR
        // would bypass the pharmacy condition.
        if (ascii) {
            sql += QStringLiteral(" AND (o.id LIKE ? ESCAPE '\\'");
            *params << InvoiceItemSearch::likePattern(f.term);
        } else {
            sql += QStringLiteral(" AND (instr(lower(o.id), ?) > 0");
            *params << f.term;
        }
        // A number reads as digits, point, sign and exponent ("Inf" at the extremes): a term of
        // other characters can only be found in a total kept as text, and the walk spares itself
        // writing out every number.
        const QString numberChars = QStringLiteral("0123456789.+-eEInf");
        // Only the characters are looked at: "12.5" counts as numeric and "12 b" does not. A term
        // such as "e" counts too, which costs time but loses no match, as the numeric branch tests
        // the text of each total.
        bool numeric = true;
        for (const QChar ch : f.term)
            numeric = numeric && numberChars.contains(ch);
        sql += numeric ? QStringLiteral(" OR instr(COALESCE(CAST(o.total AS TEXT), ''), ?) > 0 ")
                       : QStringLiteral(" OR (typeof(o.total) IN ('text', 'blob') AND instr(CAST(o.total AS TEXT), ?) > 0) ");
        // Of the two values pushed next, the first belongs to the total's placeholder above and
        // the second to the name here.
        sql += QStringLiteral("OR o.customer_id IN (SELECT __mc.id FROM customers __mc JOIN users __mu ON __mu.id = __mc.user_id "
                              "WHERE instr(lower(__mu.name), ?) > 0)");
        *params << f.term << f.term;
        // The number is bound less one, after the pharmacy: a quoted 25 goes in as 24.
        if (const std::optional<qint64> number = RecordNumbers::quotedNumber(f.term)) {
            // The invoice a number a reader quotes stands for (read once, beside the walk).
            sql += QStringLiteral(" OR o.id = (") + RecordNumbers::idSql(RecordNumbers::Kind::Invoice) + QLatin1Char(')');
            *params << f.organizationId << *number - 1;
        }
        if (f.itemMatchIds && !f.itemMatchIds->isEmpty()) {
            sql += QStringLiteral(" OR ks_in_list(?, o.id)");
            *params << sqlIdList(QStringList(f.itemMatchIds->begin(), f.itemMatchIds->end()));
        }
        sql += QLatin1Char(')');
    }
    if (f.bankKey && !f.bankKey->isEmpty()) {
        // bank_keys is a comma list of trimmed keys.
        const QString keys = QStringLiteral("(',' || ") + InvoiceBankFilter::bankKeysSql() + QStringLiteral(" || ',')");
        // Commas round both the list and the key make this a match of whole keys: in ",a12,b3,"
        // the key b3 is found as ",b3,", while a1 is not, because ",a1," does not occur.
        sql += QStringLiteral(" AND (instr(") + keys + QStringLiteral(", ',' || ? || ',') > 0");
        *params << *f.bankKey;
        // The alternative key widens the same bracket, so an invoice passes with either key;
        // without the flag it has no effect.
        if (f.bankAlternativeCounts && f.bankAlternative && !f.bankAlternative->isEmpty()) {
            sql += QStringLiteral(" OR instr(") + keys + QStringLiteral(", ',' || ? || ',') > 0");
            *params << *f.bankAlternative;
        }
        sql += QLatin1Char(')');
    }
    // No values are pushed for this condition, so its text has to be free of placeholders.
    if (const std::optional<QString> methods = PaymentMethodMatch::filterSql(QStringLiteral("o"), f.methods))
        sql += QStringLiteral(" AND ") + *methods;
    return sql;
}

QCoro::Task<QList<QVariantMap>> InvoiceHistoryService::historyPage(InvoiceHistoryFilter filter,
                                                                    std::optional<InvoiceHistoryCursor> after, int limit,
                                                                    syncdb::ReadCancel cancel)
{
    // The page's ids are picked first, over the narrow list index (organization, newest first, and
    // the columns the search and the scope test) without reading the table rows; a search that
    // matches few rows walks that index to its end. Only the picked rows are read whole.
    if (filter.termMatchesNothing)
        co_return QList<QVariantMap>{};
    // All the values belong to the inner pick. listHead stands before it in the finished text, so
    // it must not contain a placeholder, or the values would be bound one place off.
    QVariantList params = _ordersParams(filter.organizationId, filter.scope);
    QString pick = QStringLiteral("SELECT o.id") +
        (filter.employeeKey ? orderJoins() : QStringLiteral(" FROM orders o ")) + QStringLiteral("WHERE o.deleted_at IS NULL AND o.organization_id = ?") +
        filter.scope.employeeSql(QStringLiteral("o")) + _filterSql(filter, &params);
    // The first comparison is a plain bound on the date, and the bracket then sorts out the
    // cursor's own moment: after 10:00 with id B, 10:00 with id A is left out, while 10:00 with id
    // C and all of 9:59 stay. An undated row fails the comparison, so it does not appear on a page
    // after a cursor.
    if (after) {
        // Written so that the index bounds the walk.
        pick += QStringLiteral(" AND o.created_at <= ? AND (o.created_at < ? OR o.id > ?)");
        params << after->createdAt << after->createdAt << after->id;
    }
    // The id is compared with >= here, unlike the cursor's >, because the first match itself
    // belongs on the page.
    if (filter.termFrom) {
        // No row before the term's first match matches it.
        pick += QStringLiteral(" AND o.created_at <= ? AND (o.created_at < ? OR o.id >= ?)");
        params << filter.termFrom->createdAt << filter.termFrom->createdAt << filter.termFrom->id;
    }
    // LIMIT applies to the pick, so the order has to be stated inside it. IN keeps no order of its
    // own, which is why the outer statement sorts again.
    pick += QStringLiteral(" ORDER BY o.created_at DESC, o.id ASC LIMIT ?");
    params << limit;
    const QString sql = listHead() + QStringLiteral("WHERE o.id IN (") + pick +
        QStringLiteral(") ORDER BY o.created_at DESC, o.id ASC");
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, cancel);
    co_return co_await RecordNumbers::attach(RecordNumbers::Kind::Invoice, filter.organizationId,
                                             QList<QVariantMap>(rows.begin(), rows.end()));
}

// Nets each day in SQL: sales of 100 and 50 and a return of 30 give 120. The day is the first ten
// characters of created_at, so it is the day as written, with no change of time zone. Cancelled
// orders and those whose parent order exists are left out, and a day without counted orders has no
// entry.
QCoro::Task<QHash<QDate, double>> InvoiceHistoryService::dayTotals(InvoiceHistoryFilter filter, QDate from, QDate to,
                                                                   syncdb::ReadCancel cancel)
{
    QHash<QDate, double> totals;
    if (!from.isValid() || !to.isValid() || filter.organizationId.isEmpty())
        co_return totals;
    QVariantList params = _ordersParams(filter.organizationId, filter.scope);
    QString sql = QStringLiteral("SELECT substr(o.created_at, 1, 10) AS day, "
                                 "SUM(CASE WHEN o.type = 'return' THEN -1 ELSE 1 END * COALESCE(CAST(o.total AS REAL), 0)) "
                                 "AS net") +
        orderJoins() + QStringLiteral("WHERE o.deleted_at IS NULL AND o.organization_id = ?") +
        filter.scope.employeeSql(QStringLiteral("o")) + _filterSql(filter, &params) +
        QStringLiteral(" AND o.created_at >= ? AND o.created_at < ? AND LOWER(COALESCE(o.status, '')) <> 'cancelled' "
                       "AND NOT EXISTS (SELECT 1 FROM orders __po WHERE __po.id = o.parent_id) GROUP BY day");
    // The upper bound is the day after the last one and is itself excluded. A bare date as upper
    // bound would lose the last day, because a text with a time sorts after the same date alone.
    params << from.toString(Qt::ISODate) << to.addDays(1).toString(Qt::ISODate);
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, cancel);
    for (const syncdb::Row &r : rows) {
        // A created_at that does not begin with an ISO date gives no valid day, and its sum is
        // dropped.
        const QDate day = QDate::fromString(RowValues::toText(r.value(QStringLiteral("day"))), Qt::ISODate);
        if (day.isValid())
            totals.insert(day, RowValues::toDouble(r.value(QStringLiteral("net"))));
    }
    co_return totals;
}

// Asks historyPage for a single row with the key as its only condition, so the answer follows the
// same rules as the list.
QCoro::Task<bool> InvoiceHistoryService::hasEmployeeKey(QString organizationId, OwnFiguresScope scope, QString key)
{
    InvoiceHistoryFilter filter;
    filter.organizationId = organizationId;
    filter.scope = scope;
    filter.employeeKey = key;
    // Nothing here triggers this cancel, so the read runs to its end.
    const syncdb::ReadCancel never;
    const QList<QVariantMap> rows = co_await historyPage(filter, std::nullopt, 1, never);
    co_return !rows.isEmpty();
}

// A group holds one employee id and thus one name, and MAX merely picks it. Orders without an
// employee form a group of their own with a null id and name.
QCoro::Task<QList<QVariantMap>> InvoiceHistoryService::employeeRows(QString organizationId, OwnFiguresScope scope)
{
    QVariantList params = _ordersParams(organizationId, scope);
    const QString sql = QStringLiteral("SELECT o.employee_id AS employee_id, MAX(eu.name) AS employee_name") + orderJoins() +
        QStringLiteral("WHERE o.deleted_at IS NULL AND o.organization_id = ?") + scope.employeeSql(QStringLiteral("o")) +
        QStringLiteral(" GROUP BY o.employee_id");
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    co_return QList<QVariantMap>(rows.begin(), rows.end());
}

QCoro::Task<QSet<QString>> InvoiceHistoryService::listedIdsAmong(QString organizationId, OwnFiguresScope scope, QStringList ids)
{
    QSet<QString> listed;
    if (ids.isEmpty())
        co_return listed;
    // ks_in_list is the first placeholder in this statement, so the values are listed by hand;
    // _ordersParams would put the pharmacy in front.
    QVariantList params{sqlIdList(ids), organizationId};
    params << scope.employeeArgs();
    const QString sql = QStringLiteral("SELECT o.id AS id FROM orders o WHERE ks_in_list(?, o.id) AND o.deleted_at IS NULL "
                                       "AND o.organization_id = ?") +
        scope.employeeSql(QStringLiteral("o"));
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    for (const syncdb::Row &r : rows)
        listed.insert(RowValues::toText(r.value(QStringLiteral("id"))));
    co_return listed;
}

// Tries the text with milliseconds, then without, and last with its space replaced by the T
// between date and time. The value is not converted to local time, so its date stays the day as
// written.
std::optional<QDateTime> InvoiceHistoryService::orderDateOf(const QVariantMap &row)
{
    const QString text = RowValues::toText(row.value(QStringLiteral("created_at"))).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Nets rows already in memory by the same rules as dayTotals: a return is subtracted, while
// cancelled orders, reversal children and rows without a readable date add nothing. A rule changed
// in one of the two has to change in the other, or the totals of the same invoices would differ.
QHash<QDate, double> InvoiceHistoryService::dayTotalsOf(const QList<QVariantMap> &rows)
{
    QHash<QDate, double> totals;
    for (const QVariantMap &row : rows) {
        const std::optional<QDateTime> date = orderDateOf(row);
        if (!date)
            continue;
        if (RowValues::toText(row.value(QStringLiteral("status"))).toLower() == QLatin1String("cancelled"))
            continue;
        // The flag is accepted as a bool, a number or a text, and must be exactly 1 or true.
        // QVariant's own toBool would also take a text such as "2" for true.
        const QVariant child = row.value(QStringLiteral("is_reversal_child"));
        if ((child.typeId() == QMetaType::Bool && child.toBool()) ||
            (RowValues::isNumber(child) && child.toDouble() == 1) ||
            (child.typeId() == QMetaType::QString && child.toString() == QLatin1String("1")))
            continue;
        const QVariant total = row.value(QStringLiteral("total"));
        double amount = 0;
        if (RowValues::isNumber(total)) {
            amount = total.toDouble();
        } else if (!RowValues::isNull(total)) {
            bool ok = false;
            // A text that is no number counts as 0, so the invoice still gives its day an entry
            // without changing the sum.
            amount = total.toString().trimmed().toDouble(&ok);
            if (!ok)
                amount = 0;
        }
        const bool isReturn = RowValues::toText(row.value(QStringLiteral("type"))) == QLatin1String("return");
        totals[date->date()] += isReturn ? -amount : amount;
    }
    return totals;
}

QVariantList InvoiceHistoryService::_ordersParams(const QString &organizationId, const OwnFiguresScope &scope)
{
    QVariantList params{organizationId};
    params << scope.employeeArgs();
    return params;
}

// Counts the live accounts by bank: two at one bank and one at another give 2 and 1. A failure is
// answered with an empty map, just like a pharmacy without accounts, so a caller cannot tell the
// two apart.
QCoro::Task<QHash<QString, int>> InvoiceHistoryService::_loadAccountsPerBank(QString organizationId)
{
    QHash<QString, int> counts;
    try {
        const QVariantList params{organizationId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
            QStringLiteral("SELECT bank_id, COUNT(*) AS c FROM organization_banks WHERE organization_id = ? "
                           "AND deleted_at IS NULL GROUP BY bank_id"),
            params);
        for (const syncdb::Row &r : rows) {
            const QString bank = RowValues::toText(r.value(QStringLiteral("bank_id")));
            if (bank.isEmpty())
                continue;
            bool ok = false;
            const int n = RowValues::toText(r.value(QStringLiteral("c"))).toInt(&ok);
            counts.insert(bank, ok ? n : 0);
        }
    } catch (...) {
        // Drops what was counted before the failure, so that a partial result is not taken for a
        // full one.
        counts.clear();
    }
    co_return counts;
}

QCoro::Task<QStringList> InvoiceHistoryService::employeeIdsOfUser(QString userId, QString organizationId)
{
    const QVariantList params{userId, organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT id FROM employees WHERE user_id = ? AND organization_id = ?"), params);
    QStringList ids;
    for (const syncdb::Row &r : rows)
        ids << RowValues::toText(r.value(QStringLiteral("id")));
    co_return ids;
}

// Works in three steps: collect each id once, look up the names, and write them into the rows in
// place. The rows are reached through a pointer after the awaits, so the list has to stay alive
// and must not be changed elsewhere until the task is done.
QCoro::Task<void> InvoiceHistoryService::_resolvePendingNames(QList<QVariantMap> *rows, QString organizationId)
{
    QStringList customers, employees;
    QSet<QString> seenC, seenE;
    // as_const keeps the loop from detaching, and so copying, a list that shares its data.
    for (const QVariantMap &row : std::as_const(*rows)) {
        const QString c = RowValues::toText(row.value(QStringLiteral("customer_id")));
        if (!c.isEmpty() && !seenC.contains(c)) {
            seenC.insert(c);
            customers << c;
        }
        const QString e = RowValues::toText(row.value(QStringLiteral("employee_id")));
        if (!e.isEmpty() && !seenE.contains(e)) {
            seenE.insert(e);
            employees << e;
        }
    }
    const QHash<QString, QString> customerNames = co_await namesOf(
        QStringLiteral("SELECT c.id AS id, u.name AS name FROM customers c LEFT JOIN users u ON u.id = c.user_id "
                       "WHERE c.organization_id = ? AND c.id IN ("),
        customers, organizationId);
    const QHash<QString, QString> employeeNames = co_await namesOf(
        QStringLiteral("SELECT e.id AS id, u.name AS name FROM employees e LEFT JOIN users u ON u.id = e.user_id "
                       "WHERE e.organization_id = ? AND e.id IN ("),
        employees, organizationId);
    for (QVariantMap &row : *rows) {
        // An id without a name gives an empty text here, and the row then keeps the customer_name
        // it came with.
        const QString c = customerNames.value(RowValues::toText(row.value(QStringLiteral("customer_id"))));
        if (!c.isEmpty())
            row.insert(QStringLiteral("customer_name"), c);
        const QString e = employeeNames.value(RowValues::toText(row.value(QStringLiteral("employee_id"))));
        if (!e.isEmpty())
            row.insert(QStringLiteral("employee_name"), e);
    }
}

// Reads the list's basic columns and payment figures for one live invoice, but not what listHead
// adds, so bank_keys, is_reversal_child, return_count and return_seq are absent from this row.
QCoro::Task<std::optional<QVariantMap>> InvoiceHistoryService::invoiceHeader(QString orderId, QString organizationId)
{
    const QString sql = selectOrderColumns() + orderJoins() +
        QStringLiteral("WHERE o.id = ? AND o.organization_id = ? AND o.deleted_at IS NULL LIMIT 1");
    const QVariantList params{orderId, organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    if (rows.isEmpty())
        co_return std::nullopt;
    QList<QVariantMap> one;
    one.append(rows.first());
    const QList<QVariantMap> numbered = co_await RecordNumbers::attach(RecordNumbers::Kind::Invoice, organizationId, std::move(one));
    co_return numbered.first();
}

// A line whose product is gone stays in the result with a null product_name.
QCoro::Task<QList<QVariantMap>> InvoiceHistoryService::invoiceLines(QString orderId, QString organizationId)
{
    const QVariantList params{orderId, organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT oi.*, p.name AS product_name FROM order_items oi "
                       "LEFT JOIN organization_products op ON op.id = oi.organization_product_id "
                       "LEFT JOIN products p ON p.id = op.product_id "
                       "WHERE oi.order_id = ? AND oi.organization_id = ? "
                       "ORDER BY datetime(oi.created_at) ASC, oi.id ASC"),
        params);
    co_return QList<QVariantMap>(rows.begin(), rows.end());
}

// Chooses the payment by the same rule as InvoiceActionQueries::firstPayment, bank legs first and
// then the earliest, so both take their bank data from the same kind of leg.
QCoro::Task<std::optional<QString>> InvoiceHistoryService::invoiceBankData(QString orderId, QString organizationId)
{
    const QVariantList params{orderId, organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT bank_transfer_data FROM payments WHERE order_id = ? AND organization_id = ? "
                       "AND deleted_at IS NULL ORDER BY CASE WHEN LOWER(COALESCE(payment_type, '')) IN "
                       "('bank', 'bank_transfer') THEN 0 ELSE 1 END, created_at ASC LIMIT 1"),
        params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return RowValues::toOptionalText(rows.first().value(QStringLiteral("bank_transfer_data")));
}

// The header is taken by value and so stays valid across the await. Anything but a return that
// names its source gives none at once, without a query.
QCoro::Task<std::optional<QString>> InvoiceHistoryService::_sourceInvoiceDateOf(QVariantMap header)
{
    if (RowValues::toText(header.value(QStringLiteral("type"))) != QLatin1String("return"))
        co_return std::nullopt;
    const QString source = RowValues::toText(header.value(QStringLiteral("source_order_id")));
    if (source.isEmpty())
        co_return std::nullopt;
    try {
        // The source is looked up without a test of deleted_at, so a return still finds the date
        // of a sale that was deleted since.
        const QVariantList params{source, RowValues::toText(header.value(QStringLiteral("organization_id")))};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
            QStringLiteral("SELECT created_at FROM orders WHERE id = ? AND organization_id = ? LIMIT 1"), params);
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return RowValues::toOptionalText(rows.first().value(QStringLiteral("created_at")));
    } catch (...) {
        // A failed read counts as an unknown date, so the caller needs no handling of its own for
        // it.
        co_return std::nullopt;
    }
}

// A missing date becomes a dash, and a text that cannot be taken apart is given back unchanged.
// Otherwise the parts are written as they stand in the text, padded to two digits: month 3 becomes
// 03 and minute 5 becomes 05.
QString InvoiceHistoryService::_formatInvoiceDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("—");
    const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(*text);
    if (!parts)
        return *text;
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // The year takes %1, and the call with four texts then fills the places left, %2 to %5, in one
    // pass.
    return QStringLiteral("%1-%2-%3  %4:%5")
        .arg(parts->year)
        .arg(two(parts->month), two(parts->day), two(parts->hour), two(parts->minute));
}
