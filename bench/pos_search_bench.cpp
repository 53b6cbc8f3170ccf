// The point of sale's typed search on the benchmark catalogue (100,000 products, 20,000 carried
// with 1,000,000 movements; 2,000 products in a quick run) and 2,001 products of one ingredient set.
// Figures: the typed search for Latin, Arabic, ingredient and code terms, beside a hand-written
// search of the same terms over the same data held in plain vectors (and the same read of the rows
// kept), and beside the database path; the search again after a sale's movements; its fallbacks:
// the scan miss that falls back to it, the code owner miss, the catalogue picker search and the
// equivalents of a product.
#include "bench_catalogue.h"
#include "bench_database.h"
#include "bench_report.h"

#include "core/utils/arabic_search.h"
#include "core/utils/gtin_helper.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/organization_products/organization_products_service.h"
#include "services/organization_products/query_builders/org_product_queries.h"
#include "services/products/equivalence_service.h"
#include "services/products/index_freshness.h"
#include "services/products/query_builders/equivalence_queries.h"
#include "services/products/query_builders/product_queries.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/products/products_service.h"
#include "services/products/scanned_code_lookup.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Bound as the organization in the hand-written statements and passed to the service calls, so
// both sides search the same pharmacy's rows.
const QString kOrg = QStringLiteral("org-bench");
// Set before main runs, so benchQuick() has to know its answer without main's arguments. It only
// labels the figures and sizes nothing.
const QString kSize = benchQuick() ? QStringLiteral("2,000 products") : QStringLiteral("100,000 products");

// The same data the search reads, in plain vectors: the folded index texts and the lowered codes
// with their products, each product's name, and the stock tier and rows of the pharmacy's products.
struct HandWritten {
    // One searchable string and the product it belongs to. A product can own several, one per
    // index row and one per code, and all of them carry the same place once read() has finished.
    struct Text {
        std::string text;
        std::string productId;
        size_t at = 0; // the product's place in idAt and nameAt
    };
    // The stock of one product added up over all its organization_products rows. The quantity,
    // tier and expiry belong to the product as a whole, so each of its rows ranks with the same
    // tier.
    struct Carried {
        double quantity = 0;
        // Sort key, lowest first: 0 for stock above zero, 1 for stock below zero, 2 for exactly
        // zero. A product that is not carried also ranks as 2.
        int tier = 2;
        // Null until a movement with a non-empty expire_date is met. Dates are compared as text,
        // which gives the right order only while they are written year first.
        QVariant latestExpiry;
        // Ids of the organization_products rows of this product. Each one becomes a result row of
        // its own in search().
        std::vector<std::string> rows;
    };
    std::vector<Text> index;
    std::vector<Text> codes;
    // The same codes as in `codes` but in their stored case, because a GTIN is matched by equality
    // with the stored value and not by containment.
    std::vector<Text> codeValues;
    std::unordered_map<std::string, std::string> names; // live products
    // The products of the texts by place: the id, and the name when live.
    std::vector<const std::string *> idAt;
    // A null entry marks a product that is not live. The picker uses it to drop deleted products
    // without a lookup by id.
    std::vector<const std::string *> nameAt;
    // Keyed by product id. Holds only products with a live organization_products row in kOrg; a
    // missing key means the product is not carried.
    std::unordered_map<std::string, Carried> carried;
    QString mainStorage;
    qint64 countedTo = 0; // the highest movement rowid counted in `carried`

    // Fills everything once. The order matters: the texts and names come first, then the places
    // that point into them, then the stock. The search index has to be up to date before this
    // runs, since its rows are copied as they stand.
    void read()
    {
        syncdb::Database &db = PowerSyncManager::db();
        mainStorage = wait(StoragesService::getMainStorageId(kOrg));
        for (const syncdb::Row &r : wait(db.getAll(QStringLiteral("SELECT id, folded FROM product_search_index"))))
            index.push_back({r.value("folded").toString().toStdString(), r.value("id").toString().toStdString()});
        // Each code is kept twice, lowered for the containment scan and as stored for the GTIN
        // comparison.
        for (const syncdb::Row &r : wait(db.getAll(QStringLiteral(
                 "SELECT product_id, lower(value) AS l, value FROM product_identifiers WHERE deleted_at IS NULL")))) {
            codes.push_back({r.value("l").toString().toStdString(), r.value("product_id").toString().toStdString()});
            codeValues.push_back({r.value("value").toString().toStdString(), r.value("product_id").toString().toStdString()});
        }
        for (const syncdb::Row &r : wait(db.getAll(QStringLiteral("SELECT id, name FROM products WHERE deleted_at IS NULL"))))
            names.emplace(r.value("id").toString().toStdString(), r.value("name").toString().toStdString());
        // Numbers the products in order of first appearance. With index texts of A and B followed
        // by a code of A, A gets place 0 and B place 1, and the code's text reuses place 0. The
        // picker can then mark a product as seen in a flat array instead of hashing its id.
        std::unordered_map<std::string, size_t> places;
        // idAt and nameAt keep addresses of strings inside the vectors and the names map. This has
        // to run after those are full, and nothing may be appended to the vectors later, since a
        // reallocation would leave the pointers dangling.
        for (std::vector<Text> *texts : {&index, &codes, &codeValues})
            for (Text &t : *texts) {
                const auto [place, added] = places.try_emplace(t.productId, idAt.size());
                if (added) {
                    idAt.push_back(&t.productId);
                    const auto name = names.find(t.productId);
                    nameAt.push_back(name == names.end() ? nullptr : &name->second);
                }
                t.at = place->second;
            }
        const QVariantList params{kOrg, mainStorage};
        // The LEFT JOIN keeps carried rows that have no movements; they get quantity 0 and a null
        // expiry. A movement without a storage counts as one of the main storage, and movements of
        // other storages add 0 to the stock, yet their expiry still takes part in the MAX.
        for (const syncdb::Row &r : wait(db.getAll(
                 QStringLiteral("SELECT o.id, o.product_id, SUM(CASE WHEN t.type = 'in' AND (t.storage_id IS NULL OR "
                                "t.storage_id = ?2) THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' AND (t.storage_id IS "
                                "NULL OR t.storage_id = ?2) THEN -CAST(t.quantity AS REAL) ELSE 0 END) AS q, "
                                "MAX(CASE WHEN t.expire_date IS NOT NULL AND t.expire_date <> '' THEN t.expire_date END) AS x "
                                "FROM organization_products o LEFT JOIN organization_product_transactions t "
                                "ON t.organization_product_id = o.id AND t.deleted_at IS NULL "
                                "WHERE o.organization_id = ?1 AND o.deleted_at IS NULL GROUP BY o.id"),
                 params))) {
            // The statement returns one line per organization_products row, so a product with two
            // rows comes here twice and its quantities are added.
            Carried &c = carried[r.value("product_id").toString().toStdString()];
            c.rows.push_back(r.value("id").toString().toStdString());
            c.quantity += r.value("q").toDouble();
            if (!r.value("x").isNull() && (c.latestExpiry.isNull() || r.value("x").toString() > c.latestExpiry.toString()))
                c.latestExpiry = r.value("x");
            // Worked out again after each row, so the last row leaves the tier of the full sum:
            // rows of 5 and -7 give tier 0 first, then -2 and tier 1.
            c.tier = c.quantity > 0 ? 0 : c.quantity < 0 ? 1 : 2;
        }
        // Taken over the whole table, with no filter on organization or deletion, so
        // addMovementsSince() starts after every movement that existed at this point.
        countedTo = wait(db.getAll(QStringLiteral("SELECT MAX(rowid) AS m FROM organization_product_transactions")))
                        .first()
                        .value("m")
                        .toLongLong();
    }

    // The movements written since the stock was counted, added to their products' stock and expiry as
    // the copy adds a sale's movements.
    void addMovementsSince()
    {
        // countedTo is bound as ?3 and moves forward with each row read, so a movement is added
        // once however often this is called.
        const QVariantList params{kOrg, mainStorage, countedTo};
        // SQLite does not reorder a CROSS JOIN, so the new movements are walked first, by rowid,
        // and each looks up its organization_products row by id. The cost follows the number of
        // new movements, not the size of the catalogue.
        for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(
                 QStringLiteral("SELECT t.rowid AS m, o.product_id AS p, CASE WHEN t.type = 'in' AND (t.storage_id IS NULL OR "
                                "t.storage_id = ?2) THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' AND (t.storage_id IS "
                                "NULL OR t.storage_id = ?2) THEN -CAST(t.quantity AS REAL) ELSE 0 END AS q, CASE WHEN "
                                "t.expire_date IS NOT NULL AND t.expire_date <> '' THEN t.expire_date END AS x "
                                "FROM organization_product_transactions t CROSS JOIN organization_products o "
                                "ON o.id = t.organization_product_id WHERE t.rowid > ?3 AND t.deleted_at IS NULL "
                                "AND o.organization_id = ?1"),
                 params))) {
            countedTo = std::max(countedTo, r.value("m").toLongLong());
            const auto c = carried.find(r.value("p").toString().toStdString());
            // Products that had no carried row when read() ran stay out; their movements still
            // advance countedTo.
            if (c == carried.end())
                continue;
            c->second.quantity += r.value("q").toDouble();
            // The tier has to follow the quantity at once, because search() sorts by the stored
            // tier. Selling 1 from a stock of 1 moves the product from tier 0 to tier 2.
            c->second.tier = c->second.quantity > 0 ? 0 : c->second.quantity < 0 ? 1 : 2;
            if (!r.value("x").isNull() &&
                (c->second.latestExpiry.isNull() || r.value("x").toString() > c->second.latestExpiry.toString()))
                c->second.latestExpiry = r.value("x");
        }
    }

    // Calls found(text) for each folded index text and lowered code that holds the folded term.
    template <typename Found>
    void forEachContaining(const std::string &folded, Found found) const
    {
        // A plain scan over both vectors. One product can be reported several times, so callers
        // remove the repeats. An empty term is contained in every text and would report them all.
        for (const std::vector<Text> *texts : {&index, &codes})
            for (const Text &t : *texts)
                if (t.text.find(folded) != std::string::npos)
                    found(t);
    }

    // The catalogue picker's search: the first 50 live products by name and id among those found
    // (each once, by its place), their rows read by key and put in that order.
    syncdb::Rows picker(const QString &term) const
    {
        std::vector<char> seen(idAt.size(), 0);
        std::vector<size_t> live;
        forEachContaining(ArabicSearch::normalizeTerm(term).toStdString(), [&](const Text &t) {
            // The name test keeps deleted products out. The place is marked as seen either way, so
            // later texts of the same product are passed over.
            if (!seen[t.at] && nameAt[t.at])
                live.push_back(t.at);
            seen[t.at] = 1;
        });
        // Only the part that will be shown is sorted; the rest of `live` stays in no particular
        // order.
        const size_t kept = std::min<size_t>(live.size(), 50);
        std::partial_sort(live.begin(), live.begin() + long(kept), live.end(), [&](size_t a, size_t b) {
            // Byte order of the UTF-8 text, the same as SQLite's default BINARY collation. Equal
            // names fall back to the id, which makes the order fully determined.
            if (const int c = nameAt[a]->compare(*nameAt[b]))
                return c < 0;
            return *idAt[a] < *idAt[b];
        });
        // Returns before the statement is built, so no query is run with an empty IN list.
        if (kept == 0)
            return {};
        QVariantList ids;
        // Maps each kept id to its rank, because an IN list returns rows in whatever order the
        // database finds them.
        std::unordered_map<std::string, size_t> at;
        for (size_t i = 0; i < kept; ++i) {
            ids << QString::fromStdString(*idAt[live[i]]);
            at.emplace(*idAt[live[i]], i);
        }
        // The unary plus keeps SQLite from using an index on deleted_at, so the rows are found
        // through their ids.
        const syncdb::Rows read = wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT * FROM products WHERE +deleted_at IS NULL AND id IN (") + IndexSql::placeholders(int(kept)) +
                QStringLiteral(")"),
            ids));
        // Sized up front and filled by rank. With ids ranked B, A and rows read as A, B, A goes to
        // slot 1 and B to slot 0.
        syncdb::Rows ordered(static_cast<qsizetype>(kept));
        for (const syncdb::Row &r : read)
            ordered[qsizetype(at.at(r.value("id").toString().toStdString()))] = r;
        return ordered;
    }

    // The matching products, ranked and cut to 100, then their rows read by key.
    syncdb::Rows search(const QString &term) const
    {
        const std::string folded = ArabicSearch::normalizeTerm(term).toStdString();
        // Empty when the term does not normalize to a GTIN. The loop over codeValues tests for
        // that, so an empty stored code is not taken for a match.
        const std::string gtin = GtinHelper::normalizeGtin(term.trimmed()).value_or(QString()).toStdString();
        // Product ids from the texts, the codes, the GTIN and the ingredients meet in this set, so
        // a product found in several ways is ranked once per row and not once per way.
        std::unordered_set<std::string> found;
        forEachContaining(folded, [&](const Text &t) { found.insert(t.productId); });
        for (const Text &t : codeValues)
            if (!gtin.empty() && t.text == gtin)
                found.insert(t.productId);
        const std::optional<QString> pattern = ProductSearchIndexService::likePattern(term);
        for (const QString &id : wait(ActiveIngredientSearchCache::matchFor(*pattern)).productIds)
            found.insert(id.toStdString());
        // Holds pointers only, into the two maps and `none`, so sorting a large match moves no
        // strings. The maps must not change while the ranking is in use.
        struct Ranked {
            int tier;
            const std::string *name;
            const std::string *productId;
            const std::string *rowId;
            const Carried *carried;
        };
        std::vector<Ranked> ranked;
        // Stands for the row id of a product that is not carried. It is static so that its address
        // stays valid, and its emptiness is what later binds a null row id.
        static const std::string none;
        for (const std::string &id : found) {
            const auto name = names.find(id);
            if (name == names.end())
                continue;
            const auto c = carried.find(id);
            // Live products the pharmacy does not carry still appear, as a single entry in tier 2,
            // mixed by name with carried products whose stock is zero.
            if (c == carried.end()) {
                ranked.push_back({2, &name->second, &name->first, &none, nullptr});
                continue;
            }
            for (const std::string &row : c->second.rows)
                ranked.push_back({c->second.tier, &name->second, &name->first, &row, &c->second});
        }
        const size_t kept = std::min<size_t>(ranked.size(), 100);
        // Tier first, then name, product id and row id. The last two settle ties, so equal names
        // cannot change places between runs and the comparison of the first rows stays stable.
        std::partial_sort(ranked.begin(), ranked.begin() + long(kept), ranked.end(), [](const Ranked &a, const Ranked &b) {
            if (a.tier != b.tier)
                return a.tier < b.tier;
            if (const int c = a.name->compare(*b.name))
                return c < 0;
            if (const int c = a.productId->compare(*b.productId))
                return c < 0;
            return *a.rowId < *b.rowId;
        });
        if (kept == 0)
            return {};
        // Three leading values, then four for each row: product id, row id or null, quantity,
        // expiry. keyedReadOf() binds the same layout, and the two have to stay alike for both
        // sides to run the same read.
        QVariantList params{kOrg, mainStorage, mainStorage};
        for (size_t i = 0; i < kept; ++i)
            params << QString::fromStdString(*ranked[i].productId)
                   << (ranked[i].rowId->empty() ? QVariant() : QVariant(QString::fromStdString(*ranked[i].rowId)))
                   << (ranked[i].carried ? ranked[i].carried->quantity : 0.0)
                   << (ranked[i].carried ? ranked[i].carried->latestExpiry : QVariant());
        return wait(PowerSyncManager::db().getAll(OrgProductQueries::buildPosCatalogRows(int(kept)), params));
    }
};

void load(const char *when)
{
    // getloadavg returns how many averages it filled in, or -1 on failure, and then nothing is
    // printed. It is called before and after the figures, so a machine that was busy with other
    // work shows up beside them.
    double avg[3] = {0, 0, 0};
    if (getloadavg(avg, 3) == 3)
        std::fprintf(stderr, "machine load %s: %.2f %.2f %.2f\n", when, avg[0], avg[1], avg[2]);
}

// A figure beside its hand-written baseline over the same memory, and its ratio to it.
void reportBeside(const QString &what, const QString &baseline, const std::vector<double> &handMs,
                  const std::vector<double> &oursMs)
{
    // Both lists should come from the same number of runs on the same terms. The baseline is
    // reported first, since the second figure refers to it by its label.
    const BenchFigure base = figureOf(baseline, kSize, handMs);
    reportFigure(base);
    const BenchFigure ours = figureOf(what, kSize, oursMs, 16, baseline);
    reportFigure(ours);
    // The same measurement reported again under a limit of its own: the time target is cleared and
    // a ratio of at most 2.0 to the baseline is set instead.
    BenchFigure ratio = ours;
    ratio.measure += QStringLiteral(", ratio to hand-written");
    ratio.targetMs.reset();
    ratio.targetRatio = 2.0;
    reportFigure(ratio);
    // With medians of 4 ms by hand and 6 ms for the service this prints 1.50x. A baseline median
    // of zero prints 0.00x instead of dividing by it.
    std::fprintf(stderr, "  %.2fx the hand-written search\n", base.medianMs > 0 ? ours.medianMs / base.medianMs : 0.0);
}

// The search's keyed read of the rows a ranking kept: its statement and bound values.
std::pair<QString, QVariantList> keyedReadOf(const QString &mainStorage,
                                             const std::optional<QList<OrganizationProductsMirror::PosRow>> &ranked)
{
    // Same order of values as in HandWritten::search(): the organization, the main storage twice,
    // then four values for each row.
    QVariantList params{kOrg, mainStorage, mainStorage};
    for (const OrganizationProductsMirror::PosRow &row : ranked.value_or(QList<OrganizationProductsMirror::PosRow>()))
        params << row.productId << (row.rowId.isEmpty() ? QVariant() : QVariant(row.rowId)) << row.quantity
               << row.latestMovementExpiry;
    // The row count is recovered from the list: 100 rows give 403 values, and (403 - 3) / 4 = 100.
    // An absent ranking gives a count of 0.
    return {OrgProductQueries::buildPosCatalogRows(int((params.size() - 3) / 4)), params};
}

void percentiles(const QString &what, int runs, const std::function<void(int)> &op, std::optional<double> target = {})
{
    timeFigure(what, kSize, benchRuns(runs), op, target);
}

// The plan of a statement, for finding where a missed figure goes.
void printPlan(const char *what, const QString &sql, const QVariantList &params)
{
    // EXPLAIN QUERY PLAN makes SQLite describe the statement without running it, so the bound
    // values only fill the placeholders and need not exist in the data.
    std::fprintf(stderr, "plan of %s:\n", what);
    for (const syncdb::Row &r : wait(PowerSyncManager::db().getAll(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params)))
        std::fprintf(stderr, "  %s\n", qPrintable(r.value(QStringLiteral("detail")).toString()));
}

void writeOwnRows()
{
    // All rows go in as one transaction. Capture is off from before BEGIN until after COMMIT and
    // must be turned on again, since the connection lives on after this write.
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        writeBenchEquivalents(c, kOrg);
        c.exec(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

void figures()
{
    // KAVELO_BENCH_SECTIONS: any of typed, sale, fallbacks, picker, equivalents (comma separated;
    // default all).
    const QStringList sections =
        qEnvironmentVariable("KAVELO_BENCH_SECTIONS", QStringLiteral("typed,sale,fallbacks,picker,equivalents"))
            .split(QLatin1Char(','));
    // Names are compared exactly and blanks are not trimmed, so "typed, sale" selects only typed.
    // An unknown name selects nothing and raises no error.
    const auto section = [&sections](const char *name) { return sections.contains(QLatin1String(name)); };
    load("before the figures");
    // Both indexes are brought up to date before any clock starts, and before hand.read() copies
    // the index rows.
    QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
    QCoro::waitFor(ProductCodeIndexService::ensureFresh(true));
    publishBenchPharmacy(kOrg);
    OrganizationProductsService service;
    const QStringList ean13 =
        benchColumn("SELECT bar_code FROM products WHERE length(bar_code) = 13 AND bar_code LIKE '629%' LIMIT 500");
    // The eighth of the codes read, or an empty string if there are fewer than eight.
    const std::vector<BenchSearchTerm> terms = benchPosSearchTerms(ean13.value(7));
    // The first search is answered by the database while the copies are read in the background.
    QElapsedTimer t;
    t.start();
    wait(service.searchAllProductsForPosDetailed(kOrg, QStringLiteral("vo")));
    reportFigure({QStringLiteral("typed search, first (the database answers)"), kSize, double(t.elapsed()), std::nullopt, {}, {}});
    // The clock has been running since before the first search, so this figure includes that
    // search's time. The wait also has to come before the timed searches below, which are meant to
    // be answered from the copies.
    const QString mainStorage = awaitBenchPosCopies(kOrg);
    reportFigure({QStringLiteral("the copies read in the background, from the first search"), kSize, double(t.elapsed()),
                  std::nullopt, {}, {}});
    HandWritten hand;
    hand.read();
    const int runs = benchRuns(40);
    // With the section switched off the loop runs over an empty list, so the steps shared with
    // later sections still happen.
    for (const BenchSearchTerm &term : section("typed") ? terms : std::vector<BenchSearchTerm>()) {
        const QString what = QStringLiteral("searchAllProductsForPosDetailed, ") + QString::fromLatin1(term.what);
        const QString baseline = QStringLiteral("  hand-written over the same memory, ") + QString::fromLatin1(term.what);
        std::vector<double> oursMs, handMs;
        QStringList ourIds, handIds;
        // The two run in turn, each first every other time, so that neither always meets the caches
        // the other warmed.
        const auto runHand = [&] {
            t.restart();
            const syncdb::Rows found = hand.search(term.term);
            // The clock is read before the ids are collected, so turning rows into models is not
            // counted as part of the hand-written search.
            handMs.push_back(double(t.nsecsElapsed()) / 1e6);
            handIds.clear();
            for (const syncdb::Row &row : found)
                handIds << OrganizationProductModel::fromMap(row).id;
        };
        const auto runOurs = [&] {
            t.restart();
            const Result<PosCatalogSearchResult> r = wait(service.searchAllProductsForPosDetailed(kOrg, term.term));
            oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
            ourIds.clear();
            for (const OrganizationProductModel &m : r.isRight() ? r.value().products : QList<OrganizationProductModel>())
                ourIds << m.id;
            // A failed search yields this one entry. It keeps a failure from passing as a correct
            // empty result: the count is then 1 against 0, and where one row was expected the
            // first ids differ.
            if (r.isLeft())
                ourIds << QStringLiteral("(failed)");
        };
        for (int k = 0; k < runs; ++k) {
            if (k % 2 == 0) {
                runHand();
                runOurs();
            } else {
                runOurs();
                runHand();
            }
        }
        reportBeside(what, baseline, handMs, oursMs);
        // The id lists are cleared on each run, so these checks look at the last run of each side.
        // The counts cover all rows, while the order is compared for the first ten and the message
        // names the first three.
        std::fprintf(stderr, "  rows %lld (hand-written %lld)\n", static_cast<long long>(ourIds.size()), static_cast<long long>(handIds.size()));
        benchCheckCount(what + QStringLiteral(": rows against the hand-written search"), ourIds.size(), handIds.size());
        benchCheck(ourIds.mid(0, 10) == handIds.mid(0, 10),
                   what + QStringLiteral(": first rows %1 against the hand-written %2")
                              .arg(ourIds.mid(0, 3).join(QLatin1Char(',')), handIds.mid(0, 3).join(QLatin1Char(','))));
    }
    // Where the 2-letter search's time goes, along the path the search takes: the match in the search
    // copies, the ranking of what it found, and the keyed read of the 100 rows kept.
    if (section("typed")) {
        // The labels below say "2 Latin", so the first term of the list has to stay the 2-letter
        // one.
        const QString term = terms.front().term;
        const QString folded = ArabicSearch::normalizeTerm(term);
        // Fetched once, outside the timed steps, so the ingredient match is in none of the three
        // partial figures and they need not add up to the whole search.
        const QStringList ingredients = wait(ActiveIngredientSearchCache::matchFor(*ProductSearchIndexService::likePattern(term))).productIds;
        ProductSearchMirror::Matches matches;
        percentiles(QStringLiteral("  2 Latin: the match in the search copies"), runs,
                    [&](int) { matches = wait(ProductSearchMirror::matches(folded, QString())); });
        std::fprintf(stderr, "  candidates %lld in the index, %lld beside it, %lld ingredient products\n",
                     static_cast<long long>(matches.entries.size()), static_cast<long long>(matches.others.size()),
                     static_cast<long long>(ingredients.size()));
        // Each step feeds the next: the last run's matches go into the ranking, and the last run's
        // ranking into the keyed read.
        std::optional<QList<OrganizationProductsMirror::PosRow>> ranked;
        percentiles(QStringLiteral("  2 Latin: the ranking of what it found"), runs,
                    [&](int) { ranked = wait(OrganizationProductsMirror::rankedForPos(kOrg, mainStorage, matches, ingredients, 100)); });
        const auto [sql, params] = keyedReadOf(mainStorage, ranked);
        // The names are captured by initializers because C++17 does not let a lambda capture
        // structured bindings directly.
        percentiles(QStringLiteral("  2 Latin: the keyed read of the rows kept"), runs,
                    [&, &sql = sql, &params = params](int) { wait(PowerSyncManager::db().getAll(sql, params)); });
    }
    // A shared switch, not an argument, so it affects every search until it is set back. It has to
    // be true again before the sale section, which measures the copies.
    OrganizationProductsMirror::servesSearches = false;
    for (const BenchSearchTerm &term : section("typed") ? terms : std::vector<BenchSearchTerm>())
        percentiles(QStringLiteral("  database path, ") + QString::fromLatin1(term.what), 10,
                    [&](int) { wait(service.searchAllProductsForPosDetailed(kOrg, term.term)); });
    OrganizationProductsMirror::servesSearches = true;

    // A sale's movements between searches: the copy adds the sale's movements to its rows. Every
    // search, the hand-written one too, comes right after a sale of its own: the first read after a
    // commit finds the reader's page cache emptied. Beside them, the database's own floor: the keyed
    // read of the 100 rows the search keeps, alone right after a sale of its own.
    std::vector<double> afterSale, handAfterSale, readAfterSale;
    // Prepared once, before the first sale of this section, so the timed part of the third
    // measurement is the database read alone.
    const auto [keptSql, keptParams] = keyedReadOf(
        mainStorage, wait(OrganizationProductsMirror::rankedForPos(
                         kOrg, mainStorage,
                         wait(ProductSearchMirror::matches(ArabicSearch::normalizeTerm(QStringLiteral("vol")), QString())), {}, 100)));
    // Writes one outgoing movement of quantity 1 for up to 20 carried rows. The new id is the
    // prefix joined to the row's id, so each sale needs a prefix of its own, such as "sale-3-", or
    // its ids would repeat.
    const auto sell = [](const QString &prefix) {
        const QVariantList params{kOrg, prefix};
        wait(PowerSyncManager::db().execute(
            QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                           "storage_id, type, quantity) SELECT ?2 || id, ?1, id, 'st-main', 'out', '1' FROM organization_products "
                           "WHERE organization_id = ?1 LIMIT 20"),
            params));
    };
    for (int k = 0; section("sale") && k < benchRuns(20); ++k) {
        sell(QStringLiteral("hand-sale-%1-").arg(k));
        t.restart();
        // From the second round on this catches up with 60 movements: the 20 just sold and the 40
        // that the other two sales of the previous round wrote. The first round has 20.
        hand.addMovementsSince();
        hand.search(QStringLiteral("vol"));
        handAfterSale.push_back(double(t.nsecsElapsed()) / 1e6);
        sell(QStringLiteral("sale-%1-").arg(k));
        // Started after sell() has returned, here as in the other two measurements, so the cost of
        // writing the sale is left out.
        t.restart();
        wait(service.searchAllProductsForPosDetailed(kOrg, QStringLiteral("vol")));
        afterSale.push_back(double(t.nsecsElapsed()) / 1e6);
        sell(QStringLiteral("read-sale-%1-").arg(k));
        t.restart();
        wait(PowerSyncManager::db().getAll(keptSql, keptParams));
        readAfterSale.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    if (section("sale")) {
        reportBeside(QStringLiteral("typed search right after a sale of 20 lines"),
                     QStringLiteral("  hand-written over the same memory, right after a sale"), handAfterSale, afterSale);
        reportFigure(figureOf(QStringLiteral("  the keyed read of the 100 rows kept alone, right after a sale (raw SQL)"), kSize,
                              readAfterSale));
    }

    // The fallbacks.
    if (section("fallbacks")) {
        // Two forms of the code, each bound three times, which makes the six values.
        printPlan("the exact forms of a code", ProductQueries::buildFindProductIdsByExactCode(2),
                  {QStringLiteral("NO-SUCH-1"), QStringLiteral("1"), QStringLiteral("NO-SUCH-1"), QStringLiteral("1"),
                   QStringLiteral("NO-SUCH-1"), QStringLiteral("1")});
        // Grouping by product gives one line per product even when it holds the code under several
        // types; MAX keeps the highest type, and the lines are ordered by it.
        printPlan("a code in the code index",
                  QStringLiteral("SELECT c.product_id AS id, MAX(c.code_type) AS code_type FROM product_code_index c "
                                 "JOIN products p ON p.id = c.product_id AND p.deleted_at IS NULL "
                                 "WHERE c.code = ? GROUP BY c.product_id ORDER BY code_type DESC LIMIT 10"),
                  {QStringLiteral("no-such-1")});
        printPlan("the equivalents' shared ingredients", EquivalenceQueries::buildSharedIngredientSignatures(1),
                  {QStringLiteral("eq-0000"), QStringLiteral("eq-ingredient")});
        printPlan("the equivalents' candidate data", EquivalenceQueries::buildCandidateData(2),
                  {kOrg, kOrg, kOrg, kOrg, QStringLiteral("eq-0000"), QStringLiteral("eq-0001")});
        // The digit 5 and a 12-digit number make a 13-digit code that changes on every run: run 0
        // asks for 5100000000000, run 1 for 5100000007919. No answer to an earlier run can serve a
        // later one.
        percentiles(QStringLiteral("resolveScannedCodeForPos, a miss (typed search)"), 100,
                    [&](int k) { wait(service.resolveScannedCodeForPos(kOrg, QStringLiteral("5%1").arg(100000000000LL + k * 7919LL))); },
                    16);
        // Remembered so that the line after the runs shows only the loads that happened during
        // them; 0 means the copies were not read again.
        const int copyReads = ProductSearchMirror::_loadCount();
        percentiles(QStringLiteral("rankedOwnersForCode, a miss (every fallback)"), 50,
                    [&](int k) { wait(ScannedCodeLookup::rankedOwnersForCode(QStringLiteral("NO-SUCH-%1").arg(k))); }, 16);
        std::fprintf(stderr, "  reads of the code copies meanwhile: %d\n", ProductSearchMirror::_loadCount() - copyReads);
    }
    if (section("picker")) {
        ProductsService products;
        const QStringList pickerTerms{QStringLiteral("panadol"), QStringLiteral("amlo"), QStringLiteral("vitamin c"),
                                      QStringLiteral("629")};
        // The runs cycle through the four terms, so run 5 searches for "amlo" (5 % 4 = 1) and the
        // figure mixes short, long and code-like terms.
        percentiles(QStringLiteral("searchProductsWithFallback, index path"), 100,
                    [&](int k) { wait(products.searchProductsWithFallback(pickerTerms[k % pickerTerms.size()])); }, 16);
        for (const QString &term : pickerTerms) {
            std::vector<double> handMs, oursMs;
            for (int k = 0; k < benchRuns(25); ++k) {
                t.restart();
                hand.picker(term);
                handMs.push_back(double(t.nsecsElapsed()) / 1e6);
                t.restart();
                wait(products.searchProductsWithFallback(term));
                oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            reportBeside(QStringLiteral("  searchProductsWithFallback, index path, \"%1\"").arg(term),
                         QStringLiteral("  hand-written picker over the same memory, \"%1\"").arg(term), handMs, oursMs);
        }
        // U+064E is the Arabic fatha, a vowel mark with no letter. Folding removes it, which
        // leaves no term for the index and forces the other path.
        percentiles(QStringLiteral("searchProductsWithFallback, fallback path (folds to nothing)"), 30,
                    [&](int) { wait(products.searchProductsWithFallback(QString::fromUtf8("\u064E"))); }, 16);
    }
    if (section("equivalents")) {
        EquivalenceService equivalence;
        // The product asked about is itself one of the 2,001 that share the ingredient set, which
        // leaves 2,000 to compare with it.
        percentiles(QStringLiteral("getEquivalents, 2,000 candidates"), 10,
                    [&](int) { wait(equivalence.getEquivalents(QStringLiteral("eq-0000"))); }, 100);
    }
    load("after the figures");
}

} // namespace

int main(int argc, char **argv) { return runOnBenchCatalogue(argc, argv, kOrg, writeOwnRows, figures); }
