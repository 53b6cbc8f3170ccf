#pragma once

#include <QString>
#include <QByteArray>
#include <QStringList>

#include <optional>
#include <utility>

// The SQL of the purchase product search and of the lookup of several products by id. Id lists are
// bound as one delimited text (idList), so that any number of ids fits in one statement.
class PurchaseQueries {
public:
    PurchaseQueries() = delete;

    // Parameters: organization id, folded term, folded term, GTIN-14 (or empty), [ingredient id list],
    // [excluded id list], folded term. A list parameter is present only when its count is above 0.
    // With prefixOnly, only the products whose name begins with the term are read (see the .cpp).
    static QString buildSearchPurchaseProducts(int excludedCount, int ingredientMatchedCount, bool prefixOnly = false);
    // The same ranking over candidates found beforehand (all the products the match gives), bound
    // as a fixed-width list (fixedWidthIdList) where the ingredient list goes, and its width after
    // the last folded term. Parameters: organization id, folded term, folded term, GTIN-14 (or
    // empty), the candidates, [excluded id list], folded term, the width.
    static QString buildSearchListedCandidates(int excludedCount);
    // The first 30 of the search when 30 or more products begin with the term and at least 30 of them
    // are stocked with stock on hand: those rank above every other candidate, in (live, name, product
    // id, row id) order. Fewer rows mean the whole search must rank. Parameters: organization id, folded term,
    // [excluded id list].
    static QString buildSearchStockedByPrefix(int excludedCount);
    // The pharmacy's rows of the query above, without the term and the stock, in its order: one text
    // per row, "<bytes of the row id> <row id><bytes of the product id> <product id>" and the
    // product's sort data, "<bytes of the name, n for none, x for a name that is no text> <live 0 or
    // 1><name><folded index text>". Parameters: organization id.
    static QString organizationRowsInRankOrder();
    // The pharmacy's live rows, in no particular order: their number (n) and one text (e) of
    // "<bytes of the row id> <row id><bytes of the product id> <product id>" for each whose ids are
    // texts. Parameters: organization id.
    static QString organizationRowIds();
    // The listed products (e: "<bytes of the id> <id>" and the sort data as above) and whether each
    // is not soft deleted (kept). Parameters: the ids as a fixed-width list, its width.
    static QString productSortEntries();
    // The rows of the query above for the listed rows of the pharmacy that are still live, with
    // stock on hand, in no particular order. Parameters: organization id, the row ids as a
    // fixed-width list (fixedWidthIdList), its width.
    static QString stockedRowsOnHand();
    // The number of live products whose index text begins with the term, counted up to 30.
    // Parameters: folded term, [excluded id list].
    static QString countPrefixCandidates(int excludedCount);
    // Parameters: organization id, organization id, the id list.
    static QString buildGetPurchaseProductByCodeByIds(int idCount);
    // Parameters: organization id, organization id, product id.
    static QString getPurchaseProductById();

    // The one text an id list is bound as: each id between two unit separators.
    static QString idList(const QStringList &ids);
    // Ids as one blob of entries equally wide, padded with unit separators, and that width; none
    // for no ids, or for an id that is empty or ends in the pad.
    static std::optional<std::pair<QByteArray, int>> fixedWidthIdList(const QStringList &ids);

private:
    enum class Candidates { Match, BeginWithTheTerm, Listed };
    static QString buildSearch(int excludedCount, int ingredientMatchedCount, Candidates candidates);
};
