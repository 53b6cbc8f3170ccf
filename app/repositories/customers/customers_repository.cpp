/*
 * Builds and runs the read statements over one organization's customers: pages with balances, the
 * same pages narrowed by a search, a plain and a watched count, and the people who created
 * customers. getPage and search both end in _list, which has _buildListSql write the statement,
 * binds the values in the order of its placeholders and turns the rows into models through
 * _rowToCustomer. Nothing is kept between calls: the organization id is read from the session
 * cache at the start of each read, and without one the result is empty or zero.
 */
#include "repositories/customers/customers_repository.h"

#include "services/sync/power_sync_manager.h"
#include "core/session/session_context.h"
#include "core/utils/arabic_search.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/live_count.h"
#include "repositories/customers/customer_queries.h"

#include <QDebug>

namespace {

// Shared by count and watchCount, which both bind the organization id as its one parameter; count
// reads the number under the alias "cnt".
const QString kCountSql =
    QStringLiteral("SELECT COUNT(*) as cnt FROM customers WHERE deleted_at IS NULL AND organization_id = ?");

// The aliases `u` and `c` are those of _buildListSql. Both the LIKE tests and the number of bound
// patterns follow from this array, so a column added here stays in step in both places.
const char *const kSearchedColumns[] = {"u.name", "u.email", "u.id_number", "c.phone_num_1", "c.phone_num_2", "c.nickname"};

// Whether a search pattern can run over the searched texts joined by line breaks: a term without a
// line break or a wildcard of its own matches the joined texts exactly when it matches one of them.
bool joinable(const QString &term)
{
    // With name "Ali" and e-mail "bob" the joined text holds "Ali", a line break, "bob". The term
    // "i%b" or "i_b" would match there across the break, though neither text alone matches it.
    return !term.contains(QLatin1Char('\n')) && !term.contains(QLatin1Char('%')) && !term.contains(QLatin1Char('_'));
}

// An empty string counts as absent, just as null does. _list uses this test both for the flags
// that add a placeholder and for binding the value, which keeps the two in step.
bool given(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

// Returns a piece to append to an existing WHERE, hence the leading AND. It takes no parameters,
// so it does not shift the order of the bound values.
QString CustomersRepository::_balanceCondition(const QString &balanceFilter)
{
    const QString balance = CustomerQueries::keptBalanceColumn;
    if (balanceFilter == QLatin1String("debtors"))
        return QStringLiteral(" AND ") + balance + QStringLiteral(" > 0");
    if (balanceFilter == QLatin1String("creditors"))
        return QStringLiteral(" AND ") + balance + QStringLiteral(" < 0");
    // A tolerance instead of equality, as the balance is a sum of fractions: 0.004 counts as
    // settled, -0.01 does not.
    if (balanceFilter == QLatin1String("settled"))
        return QStringLiteral(" AND ABS(") + balance + QStringLiteral(") < 0.01");
    // Any other value, the empty one included, means no balance filter.
    return {};
}

// Rows of equal keys in the order of their ids, as one row per customer came when they were grouped.
QString CustomersRepository::_orderByClause(const QString &sortBy)
{
    if (sortBy == QLatin1String("balance_asc"))
        return QStringLiteral(" ORDER BY calculated_balance ASC, u.name ASC, c.id ASC");
    if (sortBy == QLatin1String("name_asc"))
        return QStringLiteral(" ORDER BY u.name ASC, c.id ASC");
    // SQLite sorts NULL lowest, so in descending order customers without a transaction time come
    // last.
    if (sortBy == QLatin1String("recent"))
        return QStringLiteral(" ORDER BY c.last_transaction_at DESC, u.name ASC, c.id ASC");
    // Also the fallback for an unknown sort key. The closing id in each order matters for paging:
    // without it, rows of equal keys could change places between two LIMIT/OFFSET reads and be
    // shown twice or missed.
    return QStringLiteral(" ORDER BY calculated_balance DESC, u.name ASC, c.id ASC");
}

// Placeholders come out in this order: organization, type, creator, the pattern once or once per
// searched column, limit, offset. _list binds by position, so moving a condition here means moving
// its value there.
QString CustomersRepository::_buildListSql(const QString &balanceFilter, bool hasCreator, bool hasType, bool searching,
                                           const QString &sortBy, const QString &joinedTerm)
{
    QString sql = QStringLiteral(
        "SELECT c.id, c.user_id, c.organization_id, c.type, c.max_balance_limit, c.is_active, c.nickname, "
        "c.last_transaction_at, c.last_payment_at, c.last_payment_amount, c.allergy_ids, c.other_allergy_names, "
        "c.created_by, c.created_at, c.updated_at, c.deleted_at, c.phone_num_1, c.phone_num_2, "
        "u.email, u.is_active AS user_is_active, u.id_number, u.name, u.dob, u.address, u.photo, u.language, "
        "u.created_at AS user_created_at, u.updated_at AS user_updated_at, creator.name AS created_by_name, ");
    sql += CustomerQueries::keptBalanceColumn;
    // The deleted test on `u` stands in the join, not in the WHERE, so a customer whose user is
    // deleted stays on the list with empty user columns.
    sql += QStringLiteral(
        " AS calculated_balance FROM customers c "
        "LEFT JOIN users u ON u.id = c.user_id AND u.deleted_at IS NULL "
        "LEFT JOIN users creator ON creator.id = c.created_by");
    // The neighbouring pieces have no blank at this seam, so the join text has to bring one at
    // both its ends.
    sql += CustomerQueries::keptBalanceJoin;
    sql += QStringLiteral("WHERE c.deleted_at IS NULL AND c.organization_id = ?");
    if (hasType)
        sql += QStringLiteral(" AND c.type = ?");
    if (hasCreator)
        sql += QStringLiteral(" AND c.created_by = ?");
    if (searching) {
        // COALESCE is needed for the joined form: in SQL, a NULL joined with || makes the whole
        // text NULL, and one missing phone number would hide the customer from the search.
        QStringList texts;
        for (const char *column : kSearchedColumns)
            texts << QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column));
        if (!joinedTerm.isEmpty()) {
            // Folding replaces single letters, and a line break stands in none of them: the joined
            // texts fold to the folded texts joined.
            sql += QStringLiteral(" AND ") + ArabicSearch::foldFor(texts.join(QStringLiteral(" || char(10) || ")), joinedTerm) +
                   QStringLiteral(" LIKE ?");
        } else {
            QStringList tests;
            for (const QString &text : texts)
                tests << ArabicSearch::fold(text) + QStringLiteral(" LIKE ?");
            // The brackets keep the ORs together. AND binds tighter, so without them a match on a
            // later column would bypass the organization and deleted conditions.
            sql += QStringLiteral(" AND (") + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
    }
    // Each customer joins one row of each joined table: no grouping is needed.
    sql += _balanceCondition(balanceFilter);
    sql += _orderByClause(sortBy);
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    return sql;
}

// One unreadable row costs only itself: it is logged and left out, and the rest of the page is
// still delivered. A page can therefore be shorter than its limit even when more rows follow.
std::optional<CustomerWithUser> CustomersRepository::_rowToCustomer(const QVariantMap &row)
{
    try {
        return CustomerWithUser::fromMap(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Skipping malformed customer row: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// The arguments are taken by value because the coroutine can suspend at the query and outlive the
// caller's variables. Exceptions from building, reading or mapping end here as a Failure.
QCoro::Task<Result<QList<CustomerWithUser>>> CustomersRepository::_list(QString balanceFilter,
                                                                        std::optional<QString> createdBy, int offset,
                                                                        std::optional<QString> pattern, QString sortBy,
                                                                        std::optional<QString> type)
{
    try {
        const std::optional<QString> org = currentOrganizationIdFromCache();
        if (!given(org))
            co_return QList<CustomerWithUser>{};
        // Takes off the "%" that search puts on both ends: "%ali%" gives "ali". The term inside
        // must not be empty, or _buildListSql would write six tests while only one pattern is
        // bound.
        const QString term = pattern ? pattern->mid(1, pattern->size() - 2) : QString();
        const bool joined = pattern && joinable(term);
        const QString sql =
            _buildListSql(balanceFilter, given(createdBy), given(type), pattern.has_value(), sortBy, joined ? term : QString());
        QVariantList params{*org};
        if (given(type))
            params << *type;
        if (given(createdBy))
            params << *createdBy;
        // One pattern for the joined texts, otherwise one for each of the six searched columns.
        if (pattern)
            for (size_t i = 0; i < (joined ? 1 : std::size(kSearchedColumns)); ++i)
                params << *pattern;
        params << kPageSize << offset;
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        QList<CustomerWithUser> out;
        out.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            if (std::optional<CustomerWithUser> customer = _rowToCustomer(row))
                out << std::move(*customer);
        co_return out;
    } catch (const std::exception &e) {
        co_return Failure(Failure::Kind::Unexpected, QString::fromUtf8(e.what()));
    }
}

QCoro::Task<Result<QList<CustomerWithUser>>> CustomersRepository::getPage(QString balanceFilter,
                                                                          std::optional<QString> createdBy, int offset,
                                                                          QString sortBy, std::optional<QString> type)
{
    co_return co_await _list(balanceFilter, createdBy, offset, std::nullopt, sortBy, type);
}

QCoro::Task<Result<QList<CustomerWithUser>>> CustomersRepository::search(QString balanceFilter,
                                                                         std::optional<QString> createdBy, int offset,
                                                                         QString query, QString sortBy,
                                                                         std::optional<QString> type)
{
    // The columns are folded in the statement, so the term has to be normalized as well before the
    // two are compared.
    const QString term = ArabicSearch::normalizeTerm(query);
    // A term that normalizes to nothing gives no rows; passed on as "%%" it would match every
    // customer.
    if (term.isEmpty() || !given(currentOrganizationIdFromCache()))
        co_return QList<CustomerWithUser>{};
    co_return co_await _list(balanceFilter, createdBy, offset, QLatin1Char('%') + term + QLatin1Char('%'), sortBy, type);
}

QCoro::Task<int> CustomersRepository::count()
{
    const std::optional<QString> org = currentOrganizationIdFromCache();
    if (!given(org))
        co_return 0;
    const QVariantList params{*org};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kCountSql, params);
    // Errors are not caught here: they leave through the task, unlike those of getPage and search.
    co_return rows.isEmpty() ? 0 : int(RowValues::toInt(rows.first().value(QStringLiteral("cnt"))));
}

LiveCount *CustomersRepository::watchCount(QObject *parent)
{
    // The organization is fixed at this moment. After another one is selected, the returned object
    // still counts the old one and a new call is needed.
    const std::optional<QString> org = currentOrganizationIdFromCache();
    if (!given(org))
        return LiveCount::zero(parent);
    // Also the account rows: a payment, sale or return moves a balance on the list without changing a customer.
    return LiveCount::watch(PowerSyncManager::db(), kCountSql, {*org},
                            {QStringLiteral("customers"), QStringLiteral("customer_transactions")},
                            QStringLiteral("⚠️ CustomersRepository.watchCount error:"), parent);
}

QCoro::Task<QList<CreatorOption>> CustomersRepository::creators()
{
    const std::optional<QString> org = currentOrganizationIdFromCache();
    if (!given(org))
        co_return QList<CreatorOption>{};
    const QVariantList params{*org};
    // Grouping gives one row per creator however many customers they added. The inner join drops
    // creators without a users row.
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT c.created_by AS id, COALESCE(creator.name, '—') AS name FROM customers c "
                       "INNER JOIN users creator ON creator.id = c.created_by "
                       "WHERE c.deleted_at IS NULL AND c.organization_id = ? AND c.created_by IS NOT NULL "
                       "GROUP BY c.created_by ORDER BY name COLLATE NOCASE"),
        params);
    QList<CreatorOption> out;
    for (const syncdb::Row &row : rows) {
        // COALESCE in the statement replaces a NULL name only; an empty one passes through it and
        // gets its dash here.
        const QString name = RowValues::toText(row.value(QStringLiteral("name")));
        out.push_back({RowValues::toText(row.value(QStringLiteral("id"))), name.isEmpty() ? QStringLiteral("—") : name});
    }
    co_return out;
}
