#include "services/products/equivalence_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/row_values.h"
#include "services/products/index_freshness.h"
#include "services/products/query_builders/equivalence_queries.h"

#include <QHash>
#include <QRegularExpression>

#include <syncdb/database.h>

#include <algorithm>

namespace {

// One product's ingredient set, triples and dosage form as its link rows give them.
struct Signature {
    QSet<QString> ingredients;
    QSet<QString> triples;
    std::optional<QString> dosageFormId;

    void add(const QVariantMap &row)
    {
        if (!dosageFormId) {
            const QString form = RowValues::toText(row.value(QStringLiteral("dosage_form_id")));
            if (!form.isEmpty())
                dosageFormId = form;
        }
        const QString ingredient = RowValues::toText(row.value(QStringLiteral("ingredient_id")));
        if (ingredient.isEmpty())
            return;
        ingredients.insert(ingredient);
        triples.insert(ingredient + QLatin1Char(':') +
                       EquivalenceService::normStrength(RowValues::toOptionalText(row.value(QStringLiteral("strength")))) +
                       QLatin1Char(':') + RowValues::toText(row.value(QStringLiteral("unit_id"))));
    }
    QString base() const { return EquivalenceService::baseKey(ingredients); }
    QString full() const { return EquivalenceService::fullKey(triples, dosageFormId.value_or(QString())); }
};

QString sortedJoin(const QSet<QString> &values)
{
    QStringList list(values.cbegin(), values.cend());
    std::sort(list.begin(), list.end());
    return list.join(QLatin1Char('|'));
}

} // namespace

QString EquivalenceService::normStrength(const std::optional<QString> &strength)
{
    if (!strength)
        return QString(QLatin1String(""));
    const QString s = strength->trimmed();
    if (s.isEmpty())
        return s;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (decimal.match(s).hasMatch()) {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (ok)
            return QString::number(v, 'f', 2);
    }
    return s;
}

QString EquivalenceService::baseKey(const QSet<QString> &ingredientIds) { return sortedJoin(ingredientIds); }

QString EquivalenceService::fullKey(const QSet<QString> &triples, const QString &dosageFormId)
{
    return sortedJoin(triples) + QLatin1Char('#') + dosageFormId;
}

void EquivalenceService::assignBadges(QList<EquivalentProduct> &products)
{
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < products.size(); ++i) {
        const EquivalentProduct &p = products[i];
        if (p.onHand > 0 && p.earliestExpiry && (chosen < 0 || *p.earliestExpiry < *products[chosen].earliestExpiry))
            chosen = i;
    }
    if (chosen < 0)
        return;
    const qint64 days = Clock::now().secsTo(*products[chosen].earliestExpiry) / 86400;
    if (days <= kBadgeDays)
        products[chosen].badges.insert(EquivalenceBadge::nearestExpiry);
}

QCoro::Task<EquivalenceResult> EquivalenceService::getEquivalents(QString productId)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId || organizationId->isEmpty())
        co_return EquivalenceResult::empty();
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList own{productId};
    const syncdb::Rows ownRows = co_await db.getAll(EquivalenceQueries::buildProductSignature(), own);
    Signature product;
    for (const syncdb::Row &row : ownRows)
        product.add(row);
    if (product.ingredients.isEmpty())
        co_return EquivalenceResult::empty();
    const QString base = product.base();
    const QString full = product.full();

    QStringList ingredientIds(product.ingredients.cbegin(), product.ingredients.cend());
    std::sort(ingredientIds.begin(), ingredientIds.end());
    QVariantList shared{productId};
    for (const QString &id : ingredientIds)
        shared << id;
    const syncdb::Rows links =
        co_await db.getAll(EquivalenceQueries::buildSharedIngredientSignatures(int(ingredientIds.size())), shared);
    QStringList order;
    QHash<QString, Signature> candidates;
    for (const syncdb::Row &row : links) {
        const QString id = RowValues::toText(row.value(QStringLiteral("product_id")));
        if (id.isEmpty())
            continue;
        auto it = candidates.find(id);
        if (it == candidates.end()) {
            order << id;
            it = candidates.insert(id, Signature());
        }
        it->add(row);
    }
    QStringList kept;
    QHash<QString, QString> fullKeys;
    for (const QString &id : order) {
        const Signature &s = candidates[id];
        if (s.base() != base)
            continue;
        kept << id;
        fullKeys.insert(id, s.full());
    }
    if (kept.isEmpty())
        co_return EquivalenceResult::empty();

    // One parameter per candidate: chunks under the parameter limit, merged back into the query's
    // order (stock descending, then name in the database's byte order).
    constexpr int perChunk = IndexSql::kMaxParams - 4;
    QList<EquivalentProduct> rows;
    for (qsizetype start = 0; start < kept.size(); start += perChunk) {
        const QStringList chunk = kept.mid(start, perChunk);
        QVariantList params{*organizationId, *organizationId, *organizationId, *organizationId};
        for (const QString &id : chunk)
            params << id;
        const syncdb::Rows data = co_await db.getAll(EquivalenceQueries::buildCandidateData(int(chunk.size())), params);
        for (const syncdb::Row &row : data)
            rows.append(EquivalentProduct::fromRow(row));
    }
    if (kept.size() > perChunk) {
        std::stable_sort(rows.begin(), rows.end(), [](const EquivalentProduct &a, const EquivalentProduct &b) {
            if (a.onHand != b.onHand)
                return a.onHand > b.onHand;
            return a.productName.toUtf8() < b.productName.toUtf8();
        });
    }
    EquivalenceResult result;
    for (EquivalentProduct &p : rows)
        (fullKeys.value(p.productId) == full ? result.exact : result.alternatives).append(std::move(p));
    assignBadges(result.exact);
    assignBadges(result.alternatives);
    co_return result;
}
