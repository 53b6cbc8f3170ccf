/*
 * Converts shortage entries into purchase draft lines. buildDraftItems sorts each entry into one
 * of three groups: already in the tab, product not found, or converted through draftItemFor.
 * Nothing is written to the shortage list here; the ids of the converted entries are handed back
 * to the caller.
 */
#include "models/purchasing_items/purchase_search_product_model.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"

#include <QUuid>

PurchaseDraftItem ShortagesService::draftItemFor(const ShortageItemModel &entry, const PurchaseSearchProductModel &product)
{
    // A missing, zero or negative quantity becomes 1. An entry for 3 at a cost of 2.5 gives a line
    // total of 7.5; with no quantity and no cost the line is 1 at 0.
    const double q = entry.quantity && *entry.quantity > 0 ? *entry.quantity : 1;
    const double c = product.resolvedCostPrice().value_or(0);
    PurchaseDraftItem line;
    line.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.productId = product.productId;
    if (product.hasOrganizationProduct())
        line.organizationProductId = product.organizationProductId;
    line.productName = product.productName;
    line.packsQuantity = q;
    line.quantity = q;
    line.totalQuantity = q;
    line.costPrice = c;
    line.unitPrice = c;
    line.sellPrice = product.hasOrganizationProduct() ? product.organizationSellPrice.value_or(0) : 0;
    if (product.hasOrganizationProduct())
        line.reorderLimit = product.organizationReorderLimit;
    line.lineTotal = q * c;
    line.stripsPerBox = product.productStripsCount;
    line.pillsPerStrip = product.productPillsCount;
    return line;
}

QCoro::Task<ShortageConversion> ShortagesService::buildDraftItems(QSet<QString> excludedProductIds,
                                                                  QList<ShortageItemModel> items, QString organizationId)
{
    ShortageConversion conversion;
    for (const ShortageItemModel &entry : items) {
        // Tested before the lookup, so an excluded product costs no query.
        if (excludedProductIds.contains(entry.productId)) {
            conversion.alreadyInTab.append(entry);
            continue;
        }
        const std::optional<PurchaseSearchProductModel> product =
            co_await purchasing_.getPurchaseProductById(organizationId, entry.productId);
        if (!product) {
            conversion.missing.append(entry);
            continue;
        }
        // items and convertedIds grow together, so the same index in both refers to the same
        // entry.
        conversion.items.append(draftItemFor(entry, *product));
        conversion.convertedIds.append(entry.id);
    }
    co_return conversion;
}
