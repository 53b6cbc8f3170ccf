/*
 * Writes expenses together with their ledger rows and turns expense rows back into records for
 * single reads and for a live list. Each public write runs a private coroutine that throws on
 * failure, and errorOf turns the exception into a failure result. Inside that coroutine one write
 * transaction covers both the expenses row and the ledger row, tied by the expense id as the
 * ledger's source id. The live list keeps its records between deliveries and edits them in place
 * when it can, else it builds the whole list on a worker thread.
 */
#include "services/money/expenses_service.h"

#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace {
// A missing value becomes an invalid QVariant, to be bound as SQL NULL; an empty string stays an
// empty string.
QVariant textOrNull(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant dateOrNull(const std::optional<QDateTime> &v)
{
    return v ? QVariant(LocalIso::format(*v)) : QVariant();
}

// An empty id counts as no wallet, like a missing one. The writers test this before they
// dereference walletId.
bool hasWallet(const std::optional<QString> &walletId)
{
    return walletId && !walletId->isEmpty();
}

// The error text of a failed step, none when it succeeded.
QCoro::Task<std::optional<QString>> errorOf(QCoro::Task<void> task)
{
    try {
        // An exception thrown inside a coroutine is kept in its task and comes out at co_await, so
        // the argument checks that throw at the very start of a writer are caught here too.
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

// The left join keeps an expense whose user row is absent, with a null user_name. The text ends in
// a space so that a WHERE clause can be appended directly.
const QString kSelect = QStringLiteral("SELECT e.*, u.name AS user_name FROM expenses e LEFT JOIN users u ON u.id = e.user_id ");
} // namespace

// One unreadable row is logged and dropped instead of failing the whole list, so a list of records
// can be shorter than the rows it came from.
std::optional<ExpenseModel> ExpensesService::_rowToExpense(const QVariantMap &row)
{
    try {
        return ExpenseModel::fromMap(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Skipping malformed expense row: " + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Looks the wallet id up as an organization_banks row of this organization. No such row, or one
// with an empty bank_id, gives none, which ledgerWalletOf takes to mean that the id names a bank
// directly.
QCoro::Task<std::optional<QString>> ExpensesService::_resolveMasterBankId(QString walletId, QString organizationId,
                                                                          syncdb::WriteContext &tx)
{
    QVariantList params;
    params << walletId << organizationId;
    const syncdb::Rows rows = co_await tx.getAll(
        QStringLiteral("SELECT bank_id FROM organization_banks WHERE id = ? AND organization_id = ? LIMIT 1"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString bankId = RowValues::toText(rows.first().value(QStringLiteral("bank_id")));
    if (bankId.isEmpty())
        co_return std::nullopt;
    co_return bankId;
}

namespace {
// How a wallet id is spread over the ledger columns: cash has neither id, a bank has bankId, and
// accountId is set only when the wallet is an organization_banks row.
struct LedgerWallet {
    QString walletKind;
    std::optional<QString> bankId;
    std::optional<QString> accountId;
};

// Example: wallet "w1" whose organization_banks row has bank_id "b9" gives bankId "b9" and
// accountId "w1"; without that row it gives bankId "w1" and no accountId. The lookup uses the
// caller's transaction, so it sees what was written there before.
QCoro::Task<LedgerWallet> ledgerWalletOf(QString walletId, QString organizationId, syncdb::WriteContext &tx)
{
    LedgerWallet w;
    if (walletId == QLatin1String("cash")) {
        w.walletKind = QStringLiteral("cash");
        co_return w;
    }
    w.walletKind = QStringLiteral("bank");
    const std::optional<QString> master = co_await ExpensesService::_resolveMasterBankId(walletId, organizationId, tx);
    if (master) {
        w.bankId = master;
        w.accountId = walletId;
    } else {
        w.bankId = walletId;
    }
    co_return w;
}
} // namespace

// Records the expense as an outgoing entry with a positive amount; the direction carries the sign.
// The source type "Expense" and the expense id are what the later soft deletes look the entry up
// by, so they must stay the same in both places.
QCoro::Task<void> ExpensesService::_writeLedgerRow(QString expenseId, QString organizationId, QString name, double total,
                                                   QString walletId, QString userId, QDateTime at, syncdb::WriteContext &tx)
{
    const LedgerWallet w = co_await ledgerWalletOf(walletId, organizationId, tx);
    LedgerInsert entry;
    entry.bankId = w.bankId;
    entry.organizationBankId = w.accountId;
    entry.description = name;
    entry.direction = QStringLiteral("out");
    entry.kind = QStringLiteral("expense");
    entry.occurredAt = at;
    entry.amount = total;
    entry.organizationId = organizationId;
    entry.actingId = userId;
    entry.walletKind = w.walletKind;
    entry.sourceType = QStringLiteral("Expense");
    entry.sourceId = expenseId;
    LedgerService ledger;
    co_await ledger.insert(entry, &tx);
}

QCoro::Task<void> ExpensesService::_addExpense(std::optional<QDateTime> dueDate, QString name, QString organizationId,
                                                      QString type, QString userId, double dailyAmount, double total,
                                                      std::optional<QString> walletId, AddOptions options)
{
    // NaN and infinity are refused before anything is written: SQLite would store NaN as null, and
    // one infinite amount would spoil every sum it enters.
    if (!std::isfinite(total) || !std::isfinite(dailyAmount))
        throw std::invalid_argument("Expense amounts must be finite numbers");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = Clock::now();
    const QString nowText = LocalIso::format(now);
    const QDateTime due = dueDate.value_or(now);
    // Without a due date due equals now, so the expense counts as due at once. One clock reading
    // serves every timestamp of the row, which keeps created_at, updated_at and posted_at
    // identical for a due expense.
    const bool isDue = due <= now;
    // The lambda is itself a coroutine that reaches the locals by reference through its closure.
    // Keeping it in a named variable and awaiting the transaction below keeps both alive until it
    // has finished.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        // The values follow the column order of the INSERT, 17 of each; a new column needs its
        // name, its placeholder and its value at the same position.
        params << id << organizationId << userId << name << total << type << dailyAmount << textOrNull(options.description)
               << textOrNull(options.image) << (options.fromDate ? LocalIso::format(*options.fromDate) : nowText)
               << dateOrNull(options.toDate) << LocalIso::format(due) << textOrNull(walletId)
               << (isDue ? QVariant(nowText) : QVariant()) << textOrNull(options.systemKey) << nowText << nowText;
        co_await tx.execute(QStringLiteral("INSERT INTO expenses (id, organization_id, user_id, name, total, type, "
                                           "daily_amount, description, image, from_date, to_date, due_date, wallet_id, "
                                           "posted_at, system_key, created_at, updated_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            params);
        // posted_at is set for any due expense, but a ledger row also needs a wallet and a total
        // above zero. An expense due later gets neither here.
        if (isDue && hasWallet(walletId) && total > 0)
            co_await _writeLedgerRow(id, organizationId, name, total, *walletId, userId, now, tx);
        if (options.inSameTransaction)
            co_await options.inSameTransaction(tx, id);
    };
    co_await MoneyDb::open().writeTransaction(body);
    qInfo().noquote() << "✅ Expense inserted with PowerSync, id: " + id;
    co_return;
}

// Failures, including a rejected amount, come back as a result and are not thrown to the caller.
QCoro::Task<Result<Unit>> ExpensesService::addExpense(std::optional<QDateTime> dueDate, QString name, QString organizationId,
                                                      QString type, QString userId, double dailyAmount, double total,
                                                      std::optional<QString> walletId, AddOptions options)
{
    const std::optional<QString> error = co_await errorOf(
        _addExpense(dueDate, name, organizationId, type, userId, dailyAmount, total, walletId, options));
    if (!error)
        co_return Unit{};
    qWarning().noquote() << "❌ Error adding expense: " + *error;
    co_return UnexpectedFailure(*error);
}

QCoro::Task<void> ExpensesService::_updateExpense(ExpenseModel model, std::optional<QString> actingUserId)
{
    if (!std::isfinite(model.total))
        throw std::invalid_argument("Expense amounts must be finite numbers");
    // Dereferenced without a check: updateExpense has already refused a missing or empty id.
    const QString id = *model.id;
    const QDateTime now = Clock::now();
    const QString nowText = LocalIso::format(now);
    // The same three conditions as on adding: due by now (no due date counts as due), a wallet,
    // and a positive total.
    const bool shouldPost = model.dueDate.value_or(now) <= now && hasWallet(model.walletId) && model.total > 0;
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        LedgerService ledger;
        // Read inside the transaction, so that the choice between insert, update and delete below
        // rests on the same state the writes apply to.
        const bool exists = co_await ledger.existsForSource(model.organizationId, id, tx);
        // A ledger row is added only when posting is wanted, none exists for this expense and the
        // model carries no posted_at, which marks it as posted before.
        const bool needsInsert = shouldPost && !exists && !model.postedAt;
        // Posting keeps the first posted_at or takes now. When posting is not wanted, an old time
        // is kept only if there is no ledger row; if there is one it is removed below and
        // posted_at becomes null with it. Example: moving the due date of a posted expense to next
        // week clears posted_at.
        QVariant postedAt;
        if (shouldPost)
            postedAt = model.postedAt ? LocalIso::format(*model.postedAt) : nowText;
        else if (!exists && model.postedAt)
            postedAt = LocalIso::format(*model.postedAt);
        QVariantList params;
        // updated_at and posted_at come after the wallet, and the last two values belong to the
        // WHERE clause, which keeps the update within the model's organization.
        params << model.name << model.total << model.type
               << (model.dailyAmount ? QVariant(*model.dailyAmount) : QVariant()) << textOrNull(model.description)
               << textOrNull(model.image) << dateOrNull(model.fromDate) << dateOrNull(model.toDate)
               << dateOrNull(model.dueDate) << textOrNull(model.walletId) << nowText << postedAt << id
               << model.organizationId;
        co_await tx.execute(QStringLiteral("UPDATE expenses SET name = ?, total = ?, type = ?, daily_amount = ?, "
                                           "description = ?, image = ?, from_date = ?, to_date = ?, due_date = ?, "
                                           "wallet_id = ?, updated_at = ?, posted_at = ? "
                                           "WHERE id = ? AND organization_id = ?"),
                            params);
        if (shouldPost && exists) {
            // The wallet may have changed with the edit, so its kind and ids are worked out again
            // and written over the old ones along with the amount and name.
            const LedgerWallet w = co_await ledgerWalletOf(*model.walletId, model.organizationId, tx);
            co_await ledger.updateBySource(model.total, w.bankId, model.name, w.accountId, id, tx, w.walletKind,
                                           model.organizationId);
        } else if (needsInsert) {
            // The entry is credited to the acting user when one is given, else to the user stored
            // on the expense.
            const QString user = actingUserId && !actingUserId->isEmpty() ? *actingUserId : model.userId;
            co_await _writeLedgerRow(id, model.organizationId, model.name, model.total, *model.walletId, user, now, tx);
        } else if (!shouldPost && exists) {
            // Reached when the expense moved to a later due date, lost its wallet or dropped to a
            // total of zero or less: its ledger row must stop counting.
            co_await ledger.softDeleteBySource(id, QStringLiteral("Expense"), tx, model.organizationId);
        }
    };
    co_await MoneyDb::open().writeTransaction(body);
    qInfo().noquote() << "✅ Expense updated with PowerSync, id: " + id;
    co_return;
}

QCoro::Task<Result<Unit>> ExpensesService::updateExpense(ExpenseModel model, std::optional<QString> actingUserId)
{
    // Guards the dereference of the id in _updateExpense.
    if (!model.id || model.id->isEmpty())
        co_return UnexpectedFailure(QStringLiteral("Expense id is missing"));
    const std::optional<QString> error = co_await errorOf(_updateExpense(model, actingUserId));
    if (!error)
        co_return Unit{};
    qWarning().noquote() << "❌ Error updating expense: " + *error;
    co_return UnexpectedFailure(*error);
}

// A soft delete: the row stays with deleted_at set, and the reads of this class leave it out. Its
// ledger row is soft deleted in the same transaction, so the money and the expense disappear
// together.
QCoro::Task<void> ExpensesService::_deactivateExpense(QString id, std::optional<QString> organizationId)
{
    const std::optional<QString> org = MoneyDb::organizationOr(organizationId);
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        QVariantList params;
        params << LocalIso::now() << id;
        QString sql = QStringLiteral("UPDATE expenses SET deleted_at = ? WHERE id = ?");
        // The placeholder and its value are added together. When no organization can be
        // determined, the id alone selects the row.
        if (org) {
            sql += QStringLiteral(" AND organization_id = ?");
            params << *org;
        }
        co_await tx.execute(sql, params);
        LedgerService ledger;
        co_await ledger.softDeleteBySource(id, QStringLiteral("Expense"), tx, org);
    };
    co_await MoneyDb::open().writeTransaction(body);
    qInfo().noquote() << "✅ Expense deactivated with PowerSync, id: " + id;
    co_return;
}

QCoro::Task<Result<Unit>> ExpensesService::deactivateExpense(QString id, std::optional<QString> organizationId)
{
    const std::optional<QString> error = co_await errorOf(_deactivateExpense(id, organizationId));
    if (!error)
        co_return Unit{};
    qWarning().noquote() << "❌ Error deactivating expense: " + *error;
    co_return UnexpectedFailure(*error);
}

namespace {
// Keeps the order of the rows and skips unreadable ones. It touches no shared state, as it runs on
// a worker thread.
QList<ExpenseModel> toExpenses(const syncdb::Rows &rows)
{
    QList<ExpenseModel> list;
    for (const syncdb::Row &r : rows) {
        if (std::optional<ExpenseModel> m = ExpensesService::_rowToExpense(r))
            list << *m;
    }
    return list;
}
} // namespace

void ExpensesWatch::follow(FollowingLiveQuery *live)
{
    connect(live, &FollowingLiveQuery::results, this, [this, live](const syncdb::Rows &rows) {
        // Counts every delivery, so a worker started for an earlier one can tell that its list is
        // out of date.
        const quint64 generation = ++generation_;
        change_ = live->lastDelivery();
        // While a whole list is being made, the records to follow a change on are not there yet: the
        // list that follows is made whole too.
        bool whole = making_ || change_.whole || models_.size() + change_.inserted.size() != rows.size() + change_.removed.size();
        // Editing in place needs one record per row. With 10 rows of which one was unreadable
        // there are 9 records, so a replaced row gives 9 + 0 against 10 + 0 and the list is made
        // whole.
        if (!whole) {
            // Removals come first and in the order given, each index applying to the list as the
            // earlier removals left it. The insertions and replacements after them use the indices
            // of the new rows.
            for (qsizetype i : change_.removed)
                models_.removeAt(i);
            // A row that cannot be read sets whole, and the remaining steps are skipped. models_
            // may then be half changed, but it is not delivered: the worker's list replaces it.
            const auto made = [&](qsizetype i) {
                std::optional<ExpenseModel> m = ExpensesService::_rowToExpense(rows.at(i));
                whole = !m;
                return m;
            };
            for (qsizetype i : change_.inserted) {
                std::optional<ExpenseModel> m = whole ? std::nullopt : made(i);
                if (m)
                    models_.insert(i, std::move(*m));
            }
            for (qsizetype i : change_.replaced) {
                std::optional<ExpenseModel> m = whole ? std::nullopt : made(i);
                if (m)
                    models_[i] = std::move(*m);
            }
        }
        // Delivered within this call, without a worker, since only the changed rows had to be
        // read.
        if (!whole) {
            // A shared copy: a slot may cancel this watch while others still read it.
            const QList<ExpenseModel> delivered = models_;
            emit expenses(delivered);
            return;
        }
        // A whole list becomes records in a worker (reading the dates of thousands of rows would hold
        // the UI thread); only the newest list started is delivered.
        making_ = true;
        // Owned by the watch, so deleting the watch while a list is being made also drops the
        // pending delivery.
        auto *watcher = new QFutureWatcher<QList<ExpenseModel>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
            watcher->deleteLater();
            // A newer delivery has started its own worker. making_ stays true for that one, so no
            // change is applied to the old records meanwhile.
            if (generation != generation_)
                return;
            making_ = false;
            models_ = watcher->result();
            // The stored change compares with the live query's previous delivery, which receivers
            // may never have been given, so its indices do not fit this list and are cleared.
            change_ = {};
            const QList<ExpenseModel> delivered = models_;
            emit expenses(delivered);
        });
        watcher->setFuture(QtConcurrent::run([rows] { return toExpenses(rows); }));
    });
    connect(live, &FollowingLiveQuery::error, this, [this](const QString &message) {
        AppErrors::report(message, QStringLiteral("ExpensesService.watchOrganizationExpenses"));
        emit failed(message);
    });
}

// The returned object belongs to the given parent, and the live query belongs to the returned
// object, so deleting either owner ends the watch.
ExpensesWatch *ExpensesService::watchOrganizationExpenses(QString organizationId, QObject *parent)
{
    auto *out = new ExpensesWatch(parent);
    try {
        const QString where = QStringLiteral("WHERE e.organization_id = ? AND e.deleted_at IS NULL");
        FollowingLiveQuery::Definition list;
        list.sql = kSelect + where + QStringLiteral(" ORDER BY e.created_at DESC");
        list.params = {organizationId};
        list.keyColumn = QStringLiteral("id");
        list.orderColumns = {QStringLiteral("created_at")};
        list.sources.insert(QStringLiteral("expenses"), {QStringLiteral("SELECT id AS k FROM expenses WHERE rowid IN (%1)"), {}});
        // The list shows the user's name, so a changed users row has to lead to the ids of that
        // user's expenses in this organization.
        list.sources.insert(QStringLiteral("users"),
                            {QStringLiteral("SELECT e.id AS k FROM users u JOIN expenses e ON e.user_id = u.id "
                                            "AND e.organization_id = ? WHERE u.rowid IN (%1)"),
                             {organizationId}});
        // Reads just the expenses with the given ids, under the same filter as the full list, so
        // one that was deleted does not come back. Three keys give "?, ?, ?"; at least one key is
        // needed, as the last placeholder is always written.
        list.keyedRead = [organizationId, where](const QStringList &keys) {
            QVariantList params{organizationId};
            for (const QString &key : keys)
                params << key;
            const QString sql = kSelect + where + QStringLiteral(" AND e.id IN (") +
                                QStringLiteral("?, ").repeated(keys.size() - 1) + QStringLiteral("?)");
            return std::pair<QString, QVariantList>(sql, params);
        };
        // Newest first, as SQLite orders the text column: by its UTF-8 bytes, empty values last.
        list.before = [](const syncdb::Row &a, const syncdb::Row &b) {
            const QVariant x = a.value(QStringLiteral("created_at")), y = b.value(QStringLiteral("created_at"));
            // Two missing times give false in both directions, so they count as equal, as a sort
            // order requires.
            if (y.isNull())
                return !x.isNull();
            return !x.isNull() && x.toString().toUtf8() > y.toString().toUtf8();
        };
        out->follow(new FollowingLiveQuery(&MoneyDb::open(), std::move(list), out));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ExpensesService.watchOrganizationExpenses"));
        // Sent from the event loop, after the caller has had the chance to connect to the returned
        // object. With out as context, nothing is sent if it is deleted first.
        QTimer::singleShot(0, out, [out] { emit out->expenses({}); });
    }
    return out;
}

// No row, an unreadable row and a failed read all give none; only the last is reported as an
// error.
QCoro::Task<std::optional<ExpenseModel>> ExpensesService::getExpenseById(QString id, std::optional<QString> organizationId)
{
    try {
        QString sql = kSelect + QStringLiteral("WHERE e.id = ? AND e.deleted_at IS NULL");
        QVariantList params;
        params << id;
        if (const std::optional<QString> org = MoneyDb::organizationOr(organizationId)) {
            sql += QStringLiteral(" AND e.organization_id = ?");
            params << *org;
        }
        sql += QStringLiteral(" LIMIT 1");
        const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return _rowToExpense(rows.first());
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ExpensesService.getExpenseById"));
        co_return std::nullopt;
    }
}
