/*
 * Keeps the shortage list in the synced database: adds, edits, removes and restores rows, and
 * watches them live. Adding merges into the product's live row if there is one, so lookup and
 * write share one transaction. Removal only stamps deleted_at, which is what lets a restore bring
 * the row back. The writing methods catch standard exceptions, report them and return a failure
 * result, while the watches pass problems on through their error signal.
 */
#include "services/shortages_service/shortages_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/row_values.h"
#include "services/shortages/shortage_queries.h"

#include <syncdb/database.h>

#include <QUuid>

namespace {

const QString kLookup = QStringLiteral(
    "SELECT id, CAST(quantity AS REAL) AS quantity, note FROM shortage_items "
    "WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1");

// Shared by the merge in addShortage and by updateShortage. It sets quantity and note
// unconditionally, so a caller that wants to keep an old value must pass it in again.
const QString kMergeUpdate =
    QStringLiteral("UPDATE shortage_items SET quantity = ?, note = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL");
const QString kInsert = QStringLiteral(
    "INSERT INTO shortage_items (id, organization_id, product_id, organization_product_id, product_name, quantity, "
    "note, created_by_employee_id, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)");
// The deleted_at test keeps the first removal's time when a row is removed again.
const QString kRemove =
    QStringLiteral("UPDATE shortage_items SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL");
const QString kRestore = QStringLiteral("UPDATE shortage_items SET deleted_at = NULL, updated_at = ? WHERE id = ?");
const QString kStepLookup = QStringLiteral("lookup");
const QString kStepUpdate = QStringLiteral("update");
const QString kStepInsert = QStringLiteral("insert");

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// Blank text becomes no note at all, so an empty input field cannot overwrite a stored note during
// a merge.
std::optional<QString> trimmedNote(const std::optional<QString> &note)
{
    if (!note)
        return std::nullopt;
    const QString text = note->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Zero, negative and NaN quantities all become "not given".
std::optional<double> positive(const std::optional<double> &quantity)
{
    if (!quantity || !(*quantity > 0))
        return std::nullopt;
    return quantity;
}

QVariant orNull(const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); }
QVariant orNull(const std::optional<double> &number) { return number ? QVariant(*number) : QVariant(); }

QCoro::Task<std::optional<syncdb::Row>> liveRow(QString organizationId, QString productId)
{
    const QVariantList params{organizationId, productId};
    co_return co_await PowerSyncManager::db().getOptional(kLookup, params);
}

// Drops blank ids but passes the others on untrimmed.
QStringList nonBlank(const QStringList &ids)
{
    QStringList kept;
    for (const QString &id : ids)
        if (!id.trimmed().isEmpty())
            kept << id;
    return kept;
}

} // namespace

// Awaits the beforeStatement hook, when one is set, with the name of the statement about to run.
// Without a hook it does nothing.
QCoro::Task<void> ShortagesService::_step(QString step)
{
    if (beforeStatement)
        co_await beforeStatement(step);
}

// The result is true when a new row was inserted and false when an existing live row was updated.
// Ids are checked before anything is read; note and quantity are normalised once, and the time is
// taken once, so a repeated attempt writes the same values.
QCoro::Task<Result<bool>> ShortagesService::addShortage(std::optional<QString> createdByEmployeeId,
                                                        QString organizationId,
                                                        std::optional<QString> organizationProductId, QString productId,
                                                        std::optional<QString> productName,
                                                        std::optional<double> quantity, std::optional<QString> note)
{
    if (organizationId.isEmpty() || productId.isEmpty())
        co_return Result<bool>(UnexpectedFailure(QStringLiteral("shortage_missing_product")));
    const QString now = LocalTimestamp::now();
    const std::optional<QString> givenNote = trimmedNote(note);
    const std::optional<double> givenQuantity = positive(quantity);
    // Shared between the operation and the retry test, because the test must see how far an
    // attempt got even though that attempt's own locals are out of reach.
    auto insertSent = std::make_shared<bool>(false);
    ShortagesService *self = this;
    const std::function<QCoro::Task<bool>()> operation = [=]() -> QCoro::Task<bool> {
        // The inner lambda captures nothing and takes all it needs as parameters, because a
        // coroutine's parameters are copied into its frame, while captures live in the closure
        // object and would dangle if that were destroyed during a suspension.
        return [](ShortagesService *self, std::shared_ptr<bool> insertSent, std::optional<QString> createdBy,
                  QString org, std::optional<QString> orgProduct, QString product, std::optional<QString> name,
                  std::optional<double> qty, std::optional<QString> text, QString at) -> QCoro::Task<bool> {
            bool inserted = false;
            // Capturing by reference works here because the enclosing coroutine awaits the
            // transaction, so its locals outlive the body.
            const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
                [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                co_await self->_step(kStepLookup);
                const QVariantList lookupParams{org, product};
                // Read on the transaction's own context, so the choice between update and insert
                // rests on the state that the same transaction then changes.
                const std::optional<syncdb::Row> live = co_await tx.getOptional(kLookup, lookupParams);
                if (live) {
                    co_await self->_step(kStepUpdate);
                    // A value that was not given keeps the stored one. If the row holds 5 and
                    // "urgent", adding quantity 0 with the note "two boxes" leaves 5 and replaces
                    // the note.
                    const QVariant keptQuantity = qty ? QVariant(*qty) : live->value(QStringLiteral("quantity"));
                    const QVariant keptNote = text ? QVariant(*text) : live->value(QStringLiteral("note"));
                    const QVariantList params{keptQuantity, keptNote, at, live->value(QStringLiteral("id"))};
                    co_await tx.execute(kMergeUpdate, params);
                    co_return;
                }
                *insertSent = true;
                // The flag is already set before this wait, so a stall in the hook or in the
                // insert itself rules out a retry, while a stall during the lookup or the merge
                // update does not.
                co_await self->_step(kStepInsert);
                const QVariantList params{QUuid::createUuid().toString(QUuid::WithoutBraces), org, product,
                                          orNull(orgProduct), orNull(name), orNull(qty), orNull(text),
                                          orNull(createdBy), at, at};
                // The single timestamp fills both created_at and updated_at.
                co_await tx.execute(kInsert, params);
                inserted = true;
            };
            co_await PowerSyncManager::db().writeTransaction(body);
            co_return inserted;
        }(self, insertSent, createdByEmployeeId, organizationId, organizationProductId, productId, productName,
               givenQuantity, givenNote, now);
    };
    try {
        // An insert that ran into the time limit may still be written: it is never sent twice.
        const std::function<bool()> mayRetry = [insertSent] { return !*insertSent; };
        const bool inserted = co_await _bounded<bool>(operation, mayRetry);
        co_return Result<bool>(inserted);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ShortagesService.addShortage"));
        co_return Result<bool>(UnexpectedFailure(errorText(e)));
    }
}

// Replaces both fields, unlike the merge in addShortage: a blank note or a quantity that is not
// positive clears the stored value to NULL. An id without a live row changes nothing and still
// returns success.
QCoro::Task<Result<Unit>> ShortagesService::updateShortage(QString shortageId, std::optional<QString> note,
                                                           std::optional<double> quantity)
{
    try {
        const QVariantList params{orNull(positive(quantity)), orNull(trimmedNote(note)), LocalTimestamp::now(), shortageId};
        co_await PowerSyncManager::db().execute(kMergeUpdate, params);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ShortagesService.updateShortage"));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<Unit>> ShortagesService::removeShortages(QStringList shortageIds)
{
    // kRemove has two time placeholders before the id, deleted_at and updated_at, hence the 2. The
    // number must change along with the statement.
    co_return co_await _markAll(shortageIds, kRemove, 2, QStringLiteral("ShortagesService.removeShortages"));
}

QCoro::Task<Result<Unit>> ShortagesService::restoreShortages(QStringList shortageIds)
{
    // Only updated_at takes a time here, since deleted_at is set to NULL in the statement text.
    co_return co_await _markAll(shortageIds, kRestore, 1, QStringLiteral("ShortagesService.restoreShortages"));
}

// Runs one statement per id inside a single transaction, so a failure on one id undoes the others
// too. With no usable ids it succeeds without opening a transaction.
QCoro::Task<Result<Unit>> ShortagesService::_markAll(QStringList shortageIds, QString statement, int stamps,
                                                     QString errorTag)
{
    const QStringList ids = nonBlank(shortageIds);
    if (ids.isEmpty())
        co_return Result<Unit>(Unit{});
    try {
        const QString now = LocalTimestamp::now();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [ids, now, statement, stamps](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            for (const QString &id : ids) {
                QVariantList params;
                // Binds the same time to each leading placeholder; the id must come last to match
                // the WHERE clause.
                for (int i = 0; i < stamps; ++i)
                    params << now;
                params << id;
                co_await tx.execute(statement, params);
            }
        };
        co_await PowerSyncManager::db().writeTransaction(body);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &e) {
        AppErrors::report(e, errorTag);
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

ShortagesWatch *ShortagesService::watchShortages(const QString &organizationId, QObject *parent)
{
    syncdb::Database &db = PowerSyncManager::db();
    auto *live = new ShortagesWatch(parent);
    live->source = db.watch(ShortageQueries::watchShortages, QVariantList{organizationId}, {}, live);
    // Passing live as the context object ends the connection when live is destroyed, so the lambda
    // cannot run with a dangling pointer.
    QObject::connect(live->source, &syncdb::Watch::results, live, [live](const syncdb::Rows &rows) {
        QList<ShortageItemModel> items;
        items.reserve(rows.size());
        // An exception must not escape into Qt's signal delivery. One unreadable row therefore
        // turns the whole update into an error signal, and no partial list is sent.
        try {
            for (const syncdb::Row &row : rows)
                items << ShortageItemModel::fromRow(row);
        } catch (const std::exception &e) {
            emit live->error(errorText(e));
            return;
        }
        emit live->results(items);
    });
    QObject::connect(live->source, &syncdb::Watch::error, live, &ShortagesWatch::error);
    return live;
}

// A lighter watch than watchShortages, for callers that only need to know which products are
// listed. The set collapses duplicates, and rows without a product id are left out.
ShortageProductIdsWatch *ShortagesService::watchShortageProductIds(const QString &organizationId, QObject *parent)
{
    syncdb::Database &db = PowerSyncManager::db();
    auto *live = new ShortageProductIdsWatch(parent);
    live->source = db.watch(QStringLiteral("SELECT product_id FROM shortage_items WHERE organization_id = ? "
                                           "AND deleted_at IS NULL"),
                            QVariantList{organizationId}, {}, live);
    QObject::connect(live->source, &syncdb::Watch::results, live, [live](const syncdb::Rows &rows) {
        QSet<QString> ids;
        for (const syncdb::Row &row : rows) {
            const QString id = RowValues::toText(row.value(QStringLiteral("product_id")));
            if (!id.isEmpty())
                ids.insert(id);
        }
        emit live->results(ids);
    });
    QObject::connect(live->source, &syncdb::Watch::error, live, &ShortageProductIdsWatch::error);
    return live;
}

// An empty result means either that no live row exists or that the lookup failed; the failure is
// reported but the caller cannot tell the two apart.
QCoro::Task<std::optional<QString>> ShortagesService::findLiveShortageId(QString organizationId, QString productId)
{
    try {
        const std::function<QCoro::Task<std::optional<syncdb::Row>>()> lookup = [organizationId, productId] {
            return liveRow(organizationId, productId);
        };
        // No retry test is passed here, in contrast to addShortage, as the lookup only reads.
        const std::optional<syncdb::Row> row = co_await _bounded<std::optional<syncdb::Row>>(lookup);
        if (!row)
            co_return std::nullopt;
        co_return RowValues::toOptionalText(row->value(QStringLiteral("id")));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ShortagesService.findLiveShortageId"));
    }
    co_return std::nullopt;
}
