/*
 * Supplies a product picker with its names and callbacks, and resolves scanned codes for the
 * widget that hosts it. The picker deals in names alone, so pickerArgs turns products into names
 * and byName turns a chosen name back into a product. search and clearSearch change the search
 * state and emit changed. scan tries the code lookup first and falls back to search, borrowing
 * that same state. After each co_await the object may be gone or a newer call may have started, so
 * a QPointer and a generation counter are checked before members are touched.
 */
#include "views/storages/widgets/product_pick_search.h"

#include "bindings/registered.h"
#include "core/error/result.h"
#include "core/utils/detach.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/scanned_code_lookup.h"
#include "views/storages/storage_screen_kit.h"

ProductPickSearch::ProductPickSearch(QWidget *host, std::optional<QString> organizationId, Subtitle subtitle)
    : QObject(host), host_(host), organizationId_(organizationId.value_or(QString())), subtitle_(std::move(subtitle))
{
}

// Of two products with the same name only the first is listed, with its subtitle, because the
// picker could not tell them apart. Products without a name are left out.
void ProductPickSearch::_collectPickerNames(const QList<OrganizationProductModel> &list, QStringList &names,
                                            QSet<QString> &seen, QHash<QString, QString> &subtitles,
                                            const Subtitle &subtitle)
{
    for (const OrganizationProductModel &p : list) {
        if (p.name.isEmpty() || seen.contains(p.name))
            continue;
        seen.insert(p.name);
        names << p.name;
        subtitles.insert(p.name, subtitle(p));
    }
}

CategoryDropdownManual::Args ProductPickSearch::pickerArgs(const QString &shownName, const QString &hint,
                                                           std::function<void(const OrganizationProductModel &)> onChosen)
{
    QStringList names;
    QSet<QString> seen;
    QHash<QString, QString> subtitles;
    _collectPickerNames(products, names, seen, subtitles, subtitle_);
    std::optional<QStringList> searchNames;
    // No value means that no search has finished; an empty list means that one finished without a
    // match.
    if (searchResults) {
        QStringList found;
        QSet<QString> seenFound;
        // A new seen set lets a name stand in both lists. The subtitles map is shared, so the
        // found product's subtitle replaces the loaded one's, matching byName, which also prefers
        // the search results.
        _collectPickerNames(*searchResults, found, seenFound, subtitles, subtitle_);
        searchNames = found;
    }
    CategoryDropdownManual::Args args;
    args.items = names;
    args.value = shownName;
    args.hint = hint;
    args.itemHints = subtitles;
    args.searchResults = searchNames;
    args.searching = searching;
    QPointer<ProductPickSearch> self(this);
    args.onChanged = [self, onChosen](const QString &name) {
        if (!self)
            return;
        // Looked up in the lists as they are at the moment of choice; a name no longer in either
        // is ignored.
        if (const std::optional<OrganizationProductModel> p = self->byName(name))
            onChosen(*p);
    };
    args.onSearch = [self](const QString &query) {
        if (self && self->host_)
            startDetached(self->search(query), self);
    };
    args.onSearchCleared = [self] {
        if (!self || (!self->searchResults && !self->searching))
            return;
        // Redrawn on the next turn: the picker is still reporting.
        QMetaObject::invokeMethod(self, [self] {
            if (self)
                self->clearSearch();
        }, Qt::QueuedConnection);
    };
    return args;
}

std::optional<OrganizationProductModel> ProductPickSearch::byName(const QString &name) const
{
    if (searchResults) {
        for (const OrganizationProductModel &p : *searchResults)
            if (p.name == name)
                return p;
    }
    for (const OrganizationProductModel &p : products)
        if (p.name == name)
            return p;
    return std::nullopt;
}

void ProductPickSearch::clearSearch()
{
    // A search still in flight now fails its generation check and cannot bring results back after
    // the clear.
    ++searchGeneration_;
    searchResults.reset();
    searching = false;
    emit changed();
}

QCoro::Task<void> ProductPickSearch::search(QString query)
{
    const QString organizationId = organizationId_;
    if (organizationId.isEmpty())
        co_return;
    OrganizationProductsService *catalogue = registered<OrganizationProductsService>();
    const quint64 generation = ++searchGeneration_;
    searching = true;
    emit changed();
    QPointer<ProductPickSearch> self(this);
    QList<OrganizationProductModel> found;
    if (catalogue) {
        try {
            const Result<QList<OrganizationProductModel>> result =
                co_await catalogue->searchOrganizationProducts(organizationId, query);
            if (result.isRight())
                found = result.value();
        } catch (...) {
        }
    }
    // If "a" starts as generation 1 and "ab" as 2, a late answer to "a" stops here and leaves the
    // searching flag to "ab".
    if (!self || generation != searchGeneration_)
        co_return;
    // A failed search also ends here, with an empty list.
    searchResults = found;
    searching = false;
    emit changed();
}

QCoro::Task<std::optional<ProductPickSearch::ScanHit>> ProductPickSearch::scan(QString code)
{
    const QString organizationId = organizationId_;
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || organizationId.isEmpty())
        co_return std::nullopt;
    // Counted apart from searches, since the rescue below raises the search counter itself.
    const quint64 generation = ++scanGeneration_;
    QPointer<ProductPickSearch> self(this);
    QStringList ids;
    try {
        ids = co_await ScannedCodeLookup::productIdsForCode(trimmed);
    } catch (...) {
    }
    if (!self || generation != scanGeneration_)
        co_return std::nullopt;
    std::optional<QVariantMap> row;
    if (!ids.isEmpty()) {
        try {
            row = co_await storage_kit::carriedRowForCode(organizationId, ids);
        } catch (...) {
        }
        if (!self || generation != scanGeneration_)
            co_return std::nullopt;
    }
    if (row) {
        ScanHit hit;
        hit.organizationProductId = row->value(QStringLiteral("op_id")).toString();
        hit.name = row->value(QStringLiteral("name")).toString();
        hit.catalogueId = row->value(QStringLiteral("product_id")).toString();
        // The product is filled in only when it is among the loaded ones; otherwise the hit
        // carries just the ids and name of the row.
        for (const OrganizationProductModel &p : products)
            if (p.id == hit.organizationProductId)
                hit.product = p;
        co_return hit;
    }
    // Rescue: a search by the code itself.
    co_await search(trimmed);
    if (!self || generation != scanGeneration_)
        co_return std::nullopt;
    const QList<OrganizationProductModel> found = searchResults.value_or(QList<OrganizationProductModel>{});
    // The rescue's results are taken out again so that the picker does not keep showing them.
    searchResults.reset();
    searching = false;
    emit changed();
    storage_kit::announceScanRescue(found.size() == 1, host_);
    if (found.size() != 1)
        co_return std::nullopt;
    const OrganizationProductModel &p = found.first();
    co_return ScanHit{p.id, p.name, p.productId, p};
}
