/*
 * Holds the SQL pieces for customer balances, the customer list built from them, and the customer
 * update. Later constants are concatenated from earlier ones, and statics in one file are
 * initialised from top to bottom, so balanceExpr, balanceJoin and balanceColumn must stay above
 * their users. The pieces also share aliases: c for customers, ct for transactions, cb and kb for
 * the joined balances.
 */
#include "repositories/customers/customer_queries.h"

#include "core/utils/local_iso.h"

// A discount lowers a debit but raises a credit. A debit of 100 with discount 10 counts 90, a
// credit of 50 with discount 5 counts 55, and the balance is 35. The outer COALESCE covers SUM
// over no rows, which is NULL.
const QString CustomerQueries::balanceExpr = QStringLiteral(
    "(COALESCE(SUM(CASE WHEN ct.transaction_type = 'debit' AND ct.deleted_at IS NULL "
    "THEN CAST(ct.amount AS REAL) - COALESCE(CAST(ct.discount AS REAL), 0) ELSE 0 END), 0) - "
    "COALESCE(SUM(CASE WHEN ct.transaction_type = 'credit' AND ct.deleted_at IS NULL "
    "THEN CAST(ct.amount AS REAL) + COALESCE(CAST(ct.discount AS REAL), 0) ELSE 0 END), 0))");

// Grouping inside the subquery gives at most one row per customer, so the join does not multiply
// customers. One without transactions finds no match, which balanceColumn turns into 0.
const QString CustomerQueries::balanceJoin =
    QStringLiteral(" LEFT JOIN (SELECT ct.customer_id, ") + CustomerQueries::balanceExpr +
    QStringLiteral(" AS balance FROM customer_transactions ct WHERE ct.deleted_at IS NULL GROUP BY ct.customer_id) cb "
                   "ON cb.customer_id = c.id ");

const QString CustomerQueries::balanceColumn = QStringLiteral("COALESCE(cb.balance, 0)");

// Reads totals held in customer_balances instead of summing transactions; keptBalanceColumn works
// only together with this join.
const QString CustomerQueries::keptBalanceJoin = QStringLiteral(" LEFT JOIN customer_balances kb ON kb.id = c.id ");
const QString CustomerQueries::keptBalanceColumn = QStringLiteral("(COALESCE(kb.debit, 0) - COALESCE(kb.credit, 0))");

// Correlated with the outer query, which must name customers c. An aggregate without GROUP BY
// returns one row even for no transactions, so the result is then 0.
const QString CustomerQueries::balanceOfCustomer =
    QStringLiteral("(SELECT ") + CustomerQueries::balanceExpr +
    QStringLiteral(" FROM customer_transactions ct WHERE ct.customer_id = c.id AND ct.deleted_at IS NULL)");

// The left join keeps customers without a user row; their name falls back to the nickname, then to
// a dash. WHERE can follow balanceJoin directly because that ends in a blank.
const QString CustomerQueries::customersWithBalanceBase = QStringLiteral(
    "SELECT c.id, c.organization_id, c.type, c.phone_num_1, c.phone_num_2, c.max_balance_limit, c.is_active, "
    "c.nickname, c.last_transaction_at, c.last_payment_at, c.last_payment_amount, c.allergy_ids, "
    "c.other_allergy_names, c.created_by, c.created_at, c.updated_at, c.deleted_at, "
    "COALESCE(u.id, c.user_id) AS user_id, u.email, u.is_active AS user_is_active, u.id_number, "
    "COALESCE(u.name, c.nickname, '—') AS name, u.dob, u.address, u.photo, u.language, "
    "u.created_at AS user_created_at, u.updated_at AS user_updated_at, ") +
    CustomerQueries::balanceColumn +
    QStringLiteral(" AS calculated_balance FROM customers c LEFT JOIN users u ON u.id = c.user_id") +
    CustomerQueries::balanceJoin + QStringLiteral("WHERE c.deleted_at IS NULL GROUP BY c.id");

std::pair<QString, QVariantList> CustomerQueries::buildUpdate(const QStringList &allergyIds, const QString &customerId,
                                                              std::optional<double> maxBalanceLimit,
                                                              const QString &nickname, std::optional<QString> phone1,
                                                              std::optional<QString> phone2, const QString &type)
{
    QStringList set;
    QVariantList values;
    // Adds the placeholder and its value together, so both lists stay in the same order. Column
    // names are spliced into the SQL and must come from code; values are bound.
    const auto assign = [&](const char *column, QVariant value) {
        set << QString::fromLatin1(column) + QStringLiteral(" = ?");
        values << std::move(value);
    };
    assign("type", type);
    // An unset optional leaves its column unchanged, whereas an empty phone text is written.
    if (phone1)
        assign("phone_num_1", *phone1);
    if (phone2)
        assign("phone_num_2", *phone2);
    if (maxBalanceLimit)
        assign("max_balance_limit", *maxBalanceLimit);
    // Written on each update, whatever the caller passes.
    assign("is_active", 1);
    assign("nickname", nickname);
    assign("allergy_ids", allergyIds.join(QLatin1Char(',')));
    assign("updated_at", LocalIso::now());
    // Must be added last, as its placeholder in the WHERE clause follows those of the SET list.
    values << customerId;
    return {QStringLiteral("UPDATE customers SET ") + set.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
            values};
}
