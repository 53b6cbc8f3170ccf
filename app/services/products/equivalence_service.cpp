/*
 * Finds the products that match another one by turning ingredient link rows into text keys and
 * comparing those keys. getEquivalents gathers the link rows of the product and of its candidates
 * into a Signature each, keeps the candidates whose base key is equal, then loads their price and
 * stock data. The full key, which adds strength, unit and dosage form, decides between the exact
 * and the alternative list. Badges come last, once both lists are filled. Keys are compared as
 * plain text, so both sides must be built by the same functions.
 */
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

// The columns of a grid of link rows.
struct Columns {
    // Looked up by name once per grid, so that add() can read the cells of each row by index.
    int form, ingredient, strength, unit;
    explicit Columns(const syncdb::RowGrid &grid)
        : form(grid.column(QStringLiteral("dosage_form_id"))), ingredient(grid.column(QStringLiteral("ingredient_id"))),
          strength(grid.column(QStringLiteral("strength"))), unit(grid.column(QStringLiteral("unit_id")))
    {
    }
};

// One product's ingredient set, triples and dosage form as its link rows give them.
struct Signature {
    // Sets, so a link row that occurs twice does not change either key.
    QSet<QString> ingredients;
    QSet<QString> triples;
    std::optional<QString> dosageFormId;

    // The link row `i` of a grid with the columns dosage_form_id, ingredient_id, strength and unit_id.
    void add(const syncdb::RowGrid &grid, const Columns &c, qsizetype i)
    {
        // The first non-empty form wins. This runs before the ingredient check, so a row without
        // an ingredient can still supply the form.
        if (!dosageFormId) {
            const QString form = RowValues::toText(grid.at(i, c.form));
            if (!form.isEmpty())
                dosageFormId = form;
        }
        const QString ingredient = RowValues::toText(grid.at(i, c.ingredient));
        if (ingredient.isEmpty())
            return;
        ingredients.insert(ingredient);
        // Ingredient "a" with strength "500" and unit "u" gives "a:500.00:u"; a missing strength
        // leaves the middle part empty.
        triples.insert(ingredient + QLatin1Char(':') +
                       EquivalenceService::normStrength(RowValues::toOptionalText(grid.at(i, c.strength))) +
                       QLatin1Char(':') + RowValues::toText(grid.at(i, c.unit)));
    }
    QString base() const { return EquivalenceService::baseKey(ingredients); }
    QString full() const { return EquivalenceService::fullKey(triples, dosageFormId.value_or(QString())); }
};

QString sortedJoin(const QSet<QString> &values)
{
    QStringList list(values.cbegin(), values.cend());
    // A QSet has no fixed iteration order: without the sort, equal sets could give different keys.
    // {"b", "a"} gives "a|b".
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
        // A number too large for a double, such as "1e999", matches the pattern but fails here and
        // is returned as its trimmed text.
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
        // The test for -1 must come before the comparison, which indexes the list with chosen. On
        // equal expiries the earlier product in the list stays chosen.
        if (p.onHand > 0 && p.earliestExpiry && (chosen < 0 || *p.earliestExpiry < *products[chosen].earliestExpiry))
            chosen = i;
    }
    if (chosen < 0)
        return;
    // The division drops the part of a day: 30 days and 23 hours count as 30 and still get the
    // badge.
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
    const syncdb::RowGrid ownRows = co_await db.getGrid(EquivalenceQueries::buildProductSignature(), own);
    Signature product;
    const Columns ownColumns(ownRows);
    for (qsizetype i = 0; i < ownRows.rowCount(); ++i)
        product.add(ownRows, ownColumns, i);
    // Without ingredients there is nothing to share, and the next query would be built for a list
    // of zero ids.
    if (product.ingredients.isEmpty())
        co_return EquivalenceResult::empty();
    const QString base = product.base();
    const QString full = product.full();

    QStringList ingredientIds(product.ingredients.cbegin(), product.ingredients.cend());
    std::sort(ingredientIds.begin(), ingredientIds.end());
    QVariantList shared{productId};
    for (const QString &id : ingredientIds)
        shared << id;
    const syncdb::RowGrid links =
        co_await db.getGrid(EquivalenceQueries::buildSharedIngredientSignatures(int(ingredientIds.size())), shared);
    // A QHash has no fixed order either, so the ids are also listed as they first appear in the
    // rows.
    QStringList order;
    QHash<QString, Signature> candidates;
    const Columns linkColumns(links);
    const int linkProduct = links.column(QStringLiteral("product_id"));
    for (qsizetype i = 0; i < links.rowCount(); ++i) {
        const QString id = RowValues::toText(links.at(i, linkProduct));
        if (id.isEmpty())
            continue;
        auto it = candidates.find(id);
        if (it == candidates.end()) {
            order << id;
            it = candidates.insert(id, Signature());
        }
        it->add(links, linkColumns, i);
    }
    QStringList kept;
    QHash<QString, QString> fullKeys;
    for (const QString &id : order) {
        const Signature &s = candidates[id];
        // One shared ingredient is enough to become a candidate, but the whole set must match: for
        // "a|b", both "a" and "a|b|c" are dropped. This relies on the link rows listing all
        // ingredients of a candidate, not just the shared ones.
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
        // These four values precede the ids and are the 4 subtracted in perChunk; the two must
        // change together.
        QVariantList params{*organizationId, *organizationId, *organizationId, *organizationId};
        for (const QString &id : chunk)
            params << id;
        const syncdb::RowGrid data = co_await db.getGrid(EquivalenceQueries::buildCandidateData(int(chunk.size())), params);
        const int id = data.column(QStringLiteral("product_id"));
        const int name = data.column(QStringLiteral("product_name"));
        const int price = data.column(QStringLiteral("sell_price"));
        const int onHand = data.column(QStringLiteral("on_hand"));
        const int expiry = data.column(QStringLiteral("earliest_expiry"));
        rows.reserve(rows.size() + data.rowCount());
        for (qsizetype i = 0; i < data.rowCount(); ++i)
            rows.append(EquivalentProduct::fromValues(data.at(i, id), data.at(i, name), data.at(i, price), data.at(i, onHand),
                                                      data.at(i, expiry)));
    }
    // A single chunk already has the query's order; only several chunks need merging.
    if (kept.size() > perChunk) {
        std::stable_sort(rows.begin(), rows.end(), [](const EquivalentProduct &a, const EquivalentProduct &b) {
            if (a.onHand != b.onHand)
                return a.onHand > b.onHand;
            // Compared as UTF-8 because QString compares UTF-16 units, which orders characters
            // beyond the basic plane differently from their bytes.
            return a.productName.toUtf8() < b.productName.toUtf8();
        });
    }
    EquivalenceResult result;
    for (EquivalentProduct &p : rows)
        (fullKeys.value(p.productId) == full ? result.exact : result.alternatives).append(std::move(p));
    // Each list is badged separately, so one exact and one alternative product can both carry the
    // badge.
    assignBadges(result.exact);
    assignBadges(result.alternatives);
    co_return result;
}
