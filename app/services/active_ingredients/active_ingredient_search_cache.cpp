#include "services/active_ingredients/active_ingredient_search_cache.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/arabic_search.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "services/products/index_freshness.h"

#include <QCoroSignal>
#include <QDebug>

#include <syncdb/database.h>

ActiveIngredientSearchCache::State &ActiveIngredientSearchCache::_state()
{
    static State state;
    return state;
}

void ActiveIngredientSearchCache::resetForTests() { _state() = State(); }

QString ActiveIngredientSearchCache::_unwrapLikePattern(const QString &term)
{
    QString t = term;
    if (t.startsWith(QLatin1Char('%')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('%')) && !(t.size() >= 2 && t[t.size() - 2] == QLatin1Char('\\')))
        t.chop(1);
    t.replace(QStringLiteral("\\%"), QStringLiteral("%"));
    t.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    t.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return t;
}

QCoro::Task<void> ActiveIngredientSearchCache::_load()
{
    auto entries = std::make_shared<QList<_FoldedIngredient>>();
    ++_state().loads;
    try {
        const QString sql = QStringLiteral("SELECT id, COALESCE(name, '') AS name FROM active_ingredients WHERE deleted_at IS NULL");
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql);
        entries->reserve(rows.size());
        for (const syncdb::Row &row : rows) {
            const QString id = RowValues::toText(row.value(QStringLiteral("id")));
            if (!id.isEmpty())
                entries->append({id, ArabicSearch::normalizeTerm(RowValues::toText(row.value(QStringLiteral("name"))))});
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ ActiveIngredientSearchCache load failed: ") + QString::fromUtf8(e.what());
        entries->clear();
    }
    _state().entries = std::move(entries);
    _state().loadedAtMs = Clock::nowMs();
}

QCoro::Task<void> ActiveIngredientSearchCache::_ensureLoaded()
{
    State &s = _state();
    if (s.loadedAtMs && Clock::nowMs() - *s.loadedAtMs < kTrustMs)
        co_return;
    std::shared_ptr<IndexRefreshRun> run = s.loading;
    if (!run) {
        run = std::make_shared<IndexRefreshRun>();
        s.loading = run;
        auto drive = [](std::shared_ptr<IndexRefreshRun> run) -> QCoro::Task<void> {
            co_await _load(); // never throws
            if (_state().loading == run)
                _state().loading.reset();
            run->finish(nullptr);
        };
        startDetached(drive(run));
    }
    if (!run->done)
        co_await qCoro(run.get(), &IndexRefreshRun::finished);
}

QCoro::Task<IngredientMatch> ActiveIngredientSearchCache::matchFor(QString term)
{
    const QString t = _unwrapLikePattern(term);
    if (t.isEmpty())
        co_return IngredientMatch();
    co_await _ensureLoaded();
    const std::shared_ptr<const QList<_FoldedIngredient>> entries = _state().entries;
    if (entries->isEmpty())
        co_return IngredientMatch();
    QHash<QString, QString> matched;
    QVariantList params;
    for (const _FoldedIngredient &e : *entries) {
        if (!e.folded.contains(t) || matched.contains(e.id))
            continue;
        matched.insert(e.id, e.folded);
        params << e.id;
        if (matched.size() >= kMaxIngredients)
            break;
    }
    if (matched.isEmpty())
        co_return IngredientMatch();
    params << kMaxLinkRows;
    const QString sql = QStringLiteral("SELECT DISTINCT product_id, active_ingredient_id FROM product_active_ingredients "
                                       "WHERE deleted_at IS NULL AND active_ingredient_id IN (") +
                        QStringLiteral("?,").repeated(matched.size() - 1) + QStringLiteral("?) LIMIT ?");
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    IngredientMatch match;
    for (const syncdb::Row &row : rows) {
        const QString productId = RowValues::toText(row.value(QStringLiteral("product_id")));
        if (productId.isEmpty())
            continue;
        const QString name = matched.value(RowValues::toText(row.value(QStringLiteral("active_ingredient_id"))));
        auto it = match.namesByProduct.find(productId);
        if (it == match.namesByProduct.end()) {
            if (match.productIds.size() >= kMaxProducts)
                continue;
            match.productIds << productId;
            match.namesByProduct.insert(productId, name);
        } else if (!name.isEmpty()) {
            if (!it->isEmpty())
                it->append(QLatin1Char(' '));
            it->append(name);
        }
    }
    co_return match;
}

QCoro::Task<QStringList> ActiveIngredientSearchCache::productIdsFor(QString term)
{
    const IngredientMatch match = co_await matchFor(term);
    co_return match.productIds;
}
