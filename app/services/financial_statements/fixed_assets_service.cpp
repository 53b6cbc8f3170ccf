/*
 * Stores the pharmacy's fixed assets and keeps a live list of them. Creating and updating pass
 * through the same check and the same conversions, so blank optional fields end up as NULL either
 * way. Deleting only stamps the row, and the watched query, like the later writes, skips stamped
 * rows.
 */
#include "services/financial_statements/fixed_assets_service.h"

#include "core/error/app_errors.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "services/money/money_db.h"

#include <QUuid>

#include <cmath>
#include <stdexcept>

namespace {
// Runs before any write. The name is judged after trimming, the form in which it is stored, so one
// made of spaces is refused; a value of zero, within the tolerance, negative or not finite is
// refused as well.
void check(const QString &name, double value)
{
    if (name.trimmed().isEmpty())
        throw std::invalid_argument("Asset name is required");
    if (!std::isfinite(value) || !Money::exceedsTolerance(value))
        throw std::invalid_argument("Asset value must be positive");
}

// A missing or invalid date is bound as NULL, which lets the list's COALESCE fall back to the
// creation time; an empty text would not.
QVariant dayOf(const std::optional<QDate> &d)
{
    if (!d || !d->isValid())
        return QVariant();
    return d->toString(QStringLiteral("yyyy-MM-dd"));
}

// A note that is absent, empty or only whitespace becomes NULL, so there is one stored form for no
// note.
QVariant noteOf(const std::optional<QString> &note)
{
    const QString trimmed = note.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// Only an absent life becomes NULL; a given 0 is stored as 0.
QVariant lifeOf(const std::optional<int> &months)
{
    return months ? QVariant(*months) : QVariant();
}

// Stops the write when neither the caller nor the selection names a pharmacy, since the WHERE
// clauses that use it need one.
QString organizationOrThrow(const std::optional<QString> &given)
{
    const std::optional<QString> org = MoneyDb::organizationOr(given);
    if (!org)
        throw std::invalid_argument("No pharmacy selected");
    return *org;
}
} // namespace

// The returned object belongs to the given parent; with a null parent the caller has to delete it.
FixedAssetsWatch *FixedAssetsService::watchAssets(QString organizationId, QObject *parent)
{
    syncdb::Database &db = MoneyDb::open();
    auto *out = new FixedAssetsWatch(parent);
    QVariantList params;
    params << organizationId;
    // An asset without an acquisition day is placed by its creation time, and newer entries come
    // first among equals.
    syncdb::Watch *watch = db.watch(QStringLiteral("SELECT id, name, value, acquired_at, useful_life_months, notes FROM fixed_assets "
                                                   "WHERE organization_id = ? AND deleted_at IS NULL "
                                                   "ORDER BY COALESCE(acquired_at, created_at) DESC, created_at DESC"),
                                    params, {}, out);
    // With out as the context object, the connection ends when out is destroyed, so the lambda
    // never uses a dead pointer. Each result is emitted as a whole new list, not as changes.
    QObject::connect(watch, &syncdb::Watch::results, out, [out](const syncdb::Rows &rows) {
        QList<FixedAssetModel> list;
        list.reserve(rows.size());
        for (const QVariantMap &row : rows)
            list << FixedAssetModel::fromMap(row);
        emit out->assets(list);
    });
    // A failure goes both to the error report and to the listener, which can then show it instead
    // of waiting for a list.
    QObject::connect(watch, &syncdb::Watch::error, out, [out](const QString &message) {
        AppErrors::report(message, QStringLiteral("FixedAssetsService.watchAssets"));
        emit out->failed(message);
    });
    return out;
}

QCoro::Task<QString> FixedAssetsService::create(QString organizationId, QString name, double value, std::optional<QDate> acquiredAt,
                                                std::optional<int> usefulLifeMonths, std::optional<QString> note)
{
    check(name, value);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = LocalIso::now();
    QVariantList params;
    // The same instant is bound for created_at and updated_at, so a new row starts with the two
    // equal.
    params << id << organizationId << name.trimmed() << value << dayOf(acquiredAt) << lifeOf(usefulLifeMonths) << noteOf(note) << now
           << now;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("INSERT INTO fixed_assets (id, organization_id, name, value, acquired_at, "
                                             "useful_life_months, notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              params);
    co_return id;
}

// Every field is overwritten, not merged: leaving out the date, the life or the note clears the
// stored one, so callers must pass the values they want kept.
QCoro::Task<void> FixedAssetsService::update(QString id, QString name, double value, std::optional<QDate> acquiredAt,
                                             std::optional<int> usefulLifeMonths, std::optional<QString> note,
                                             std::optional<QString> organizationId)
{
    check(name, value);
    MoneyDb::open();
    const QString org = organizationOrThrow(organizationId);
    QVariantList params;
    // The id and the pharmacy come last because the WHERE follows the SET list. A deleted asset,
    // or one of another pharmacy, does not match and stays unchanged.
    params << name.trimmed() << value << dayOf(acquiredAt) << lifeOf(usefulLifeMonths) << noteOf(note) << LocalIso::now() << id << org;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("UPDATE fixed_assets SET name = ?, value = ?, acquired_at = ?, useful_life_months = ?, "
                                             "notes = ?, updated_at = ? WHERE id = ? AND organization_id = ? AND deleted_at IS NULL"),
                              params);
}

QCoro::Task<void> FixedAssetsService::softDelete(QString id, std::optional<QString> organizationId)
{
    MoneyDb::open();
    const QString org = organizationOrThrow(organizationId);
    const QString now = LocalIso::now();
    QVariantList params;
    // One instant serves as both deletion and update time. Since the WHERE asks for a row not yet
    // deleted, a second call matches nothing and the first deletion time stays.
    params << now << now << id << org;
    co_await MoneyDb::execute(nullptr,
                              QStringLiteral("UPDATE fixed_assets SET deleted_at = ?, updated_at = ? WHERE id = ? AND organization_id = ? "
                                             "AND deleted_at IS NULL"),
                              params);
}
