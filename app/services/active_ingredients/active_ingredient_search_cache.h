#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IndexRefreshRun;

// The products that use at least one ingredient matching a term, in the order found.
struct IngredientMatch {
    QStringList productIds;                 // at most 500, no duplicates
    QHash<QString, QString> namesByProduct; // folded names of the matching ingredients, by product
    bool isEmpty() const { return productIds.isEmpty(); }
};

// An in-memory folded copy of every active ingredient name, so that a keystroke search finds the
// products containing a matching ingredient without folding in SQL. Loaded on first use, trusted
// for 5 minutes (also after a failed load), one load in flight at a time. Beside it, a copy of the
// live links of products to ingredients, kept in step with product_active_ingredients: read in the
// background on first use and again after a committed change of the table; until it is read again
// the links are read from the database. Static state only, on the UI thread.
class ActiveIngredientSearchCache {
public:
    ActiveIngredientSearchCache() = delete;

    static constexpr int kMaxIngredients = 60;
    static constexpr int kMaxLinkRows = 2000;
    static constexpr int kMaxProducts = 500;
    static constexpr qint64 kTrustMs = 300000;

    // The term is a folded search term or the LIKE pattern likePattern made of one.
    static QCoro::Task<IngredientMatch> matchFor(QString term);
    static QCoro::Task<QStringList> productIdsFor(QString term);

    // The links are matched in their copy when it is up to date (off: always by the database).
    static inline bool linksFromMemory = true;
    // Whether the copy of the links is up to date; when not, its read starts in the background.
    static bool linksReady();
    static int _linkLoadCount();

    static QString _unwrapLikePattern(const QString &term);
    static QCoro::Task<void> _load();
    static QCoro::Task<void> _ensureLoaded();
    static void resetForTests();
    static int _loadCount() { return _state().loads; }

    struct _FoldedIngredient {
        QString id;
        QString folded;
    };

private:
    struct State {
        std::shared_ptr<const QList<_FoldedIngredient>> entries = std::make_shared<const QList<_FoldedIngredient>>();
        std::optional<qint64> loadedAtMs;
        std::shared_ptr<IndexRefreshRun> loading;
        int loads = 0;
    };
    static State &_state();
};
