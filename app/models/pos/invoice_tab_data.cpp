/*
 * Keeps the state of one invoice tab and converts it to and from the JSON draft, and works out how
 * many tabs to show. toJson writes the fields and the cart, fromJson reads them back, and
 * sameStoredForm tells whether two tabs would be written alike, so these three have to change
 * together. A selected product is stored by its ids only: after loading, the tab holds the
 * product's global id but no product object. Wrongly typed content mostly throws, while missing
 * keys fall back to defaults.
 */
#include "models/pos/invoice_tab_data.h"

#include <algorithm>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {
Json text(const QString &value) { return value.toStdString(); }

Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// Missing and null both read as empty text, so a draft that lacks a key still loads; a value of
// another type throws with the key's name.
QString readText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::invalid_argument(std::string("draft key ") + key + " is not a string");
    return QString::fromStdString(it->get<std::string>());
}

bool readFlag(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        throw std::invalid_argument(std::string("draft key ") + key + " is not a boolean");
    return it->get<bool>();
}

// Rebuilds the cart in stored order, which matters because cells are found by their first matching
// label. A missing or null cart is an empty one, but a malformed row or cell stops the load
// instead of being skipped, so lines cannot vanish from an invoice unnoticed.
QList<CartRow> readRows(const Json &object)
{
    QList<CartRow> rows;
    const auto it = object.find("invoiceItems");
    if (it == object.end() || it->is_null())
        return rows;
    if (!it->is_array())
        throw std::invalid_argument("draft invoiceItems is not an array");
    for (const Json &row : *it) {
        if (!row.is_array())
            throw std::invalid_argument("draft cart row is not an array");
        CartRow cells;
        for (const Json &cell : row) {
            if (!cell.is_object())
                throw std::invalid_argument("draft cart cell is not an object");
            // Checks the values of unknown keys too and refuses null, which readText alone would
            // let through as empty text. A cell without a label or value key passes and gets an
            // empty one.
            for (const auto &[key, value] : cell.items())
                if (!value.is_string())
                    throw std::invalid_argument("draft cart cell value is not a string");
            cells.append({readText(cell, "label"), readText(cell, "value")});
        }
        rows.append(cells);
    }
    return rows;
}
} // namespace

// Looks at the item, the three counts and the cart only. A tab where just a discount, a tax or an
// invoice date is filled in counts as having no data.
bool InvoiceTabData::hasData() const
{
    return !selectedItem.isEmpty() || !boxCount.isEmpty() || !stripCount.isEmpty() || !pillCount.isEmpty()
           || !invoiceItems.isEmpty();
}

// Assigning a fresh object puts each field back to its default, so a field added later is reset
// without a change here.
void InvoiceTabData::clear()
{
    *this = InvoiceTabData{};
}

InvoiceTabData InvoiceTabData::cloneContent() const
{
    // Rows and cells are values in copy-on-write lists: editing the copy's cart detaches it from this
    // one, so the two tabs never share a change.
    return *this;
}

Json InvoiceTabData::toJson() const
{
    Json rows = Json::array();
    for (const CartRow &row : invoiceItems) {
        Json cells = Json::array();
        for (const CartCell &cell : row) {
            Json c = Json::object();
            c["label"] = text(cell.label);
            c["value"] = text(cell.value);
            cells.push_back(std::move(c));
        }
        rows.push_back(std::move(cells));
    }
    Json out = Json::object();
    out["selectedItem"] = text(selectedItem);
    out["currentQty"] = text(currentQty);
    out["expireDate"] = text(expireDate);
    out["publicPrice"] = text(publicPrice);
    out["costPrice"] = text(costPrice);
    out["boxCount"] = text(boxCount);
    out["stripCount"] = text(stripCount);
    out["pillCount"] = text(pillCount);
    out["totalQty"] = text(totalQty);
    out["unitPrice"] = text(unitPrice);
    out["total"] = text(total);
    out["discount"] = text(discount);
    out["discountPercent"] = text(discountPercent);
    out["tax"] = text(tax);
    out["invoiceDate"] = text(invoiceDate);
    out["isNearExpiry"] = isNearExpiry;
    out["isExpired"] = isExpired;
    out["isOutOfStock"] = isOutOfStock;
    // Null when no product object is held. fromJson does not read this key back; it restores the
    // global id below.
    out["selectedProductId"] = selectedProduct ? Json(selectedProduct->id.toStdString()) : Json(nullptr);
    // The held product decides over the remembered id. Without a product the remembered id is
    // written again, so a tab that was loaded and saved before its product was looked up does not
    // lose it.
    out["selectedProductGlobalId"] =
        selectedProduct ? Json(selectedProduct->productId.toStdString()) : optionalText(selectedProductGlobalId);
    // Unlike the product ids, this key is left out when unset instead of being written as null.
    if (savingOrderId)
        out["savingOrderId"] = savingOrderId->toStdString();
    out["invoiceItems"] = std::move(rows);
    return out;
}

bool InvoiceTabData::sameStoredForm(const InvoiceTabData &o) const
{
    // Picks the ids by the same rule as toJson: both from the held product, else no product id and
    // the remembered global one. Other differences between two product objects, such as a price,
    // do not count, since they are not stored.
    const auto productIds = [](const InvoiceTabData &t) {
        return t.selectedProduct ? std::pair{std::optional<QString>(t.selectedProduct->id), std::optional<QString>(t.selectedProduct->productId)}
                                 : std::pair{std::optional<QString>(), t.selectedProductGlobalId};
    };
    // The cart first: a switch shares its rows, so equal carts compare by their shared data.
    return invoiceItems == o.invoiceItems && selectedItem == o.selectedItem && currentQty == o.currentQty
           && expireDate == o.expireDate && publicPrice == o.publicPrice && costPrice == o.costPrice
           && boxCount == o.boxCount && stripCount == o.stripCount && pillCount == o.pillCount && totalQty == o.totalQty
           && unitPrice == o.unitPrice && total == o.total && discount == o.discount
           && discountPercent == o.discountPercent && tax == o.tax && invoiceDate == o.invoiceDate
           && isNearExpiry == o.isNearExpiry && isExpired == o.isExpired && isOutOfStock == o.isOutOfStock
           && savingOrderId == o.savingOrderId && productIds(*this) == productIds(o);
}

InvoiceTabData InvoiceTabData::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("draft tab is not an object");
    // Filled as a local value, so an exception part way through leaves the caller without a partly
    // loaded tab.
    InvoiceTabData tab;
    tab.selectedItem = readText(json, "selectedItem");
    tab.currentQty = readText(json, "currentQty");
    tab.expireDate = readText(json, "expireDate");
    tab.publicPrice = readText(json, "publicPrice");
    tab.costPrice = readText(json, "costPrice");
    tab.boxCount = readText(json, "boxCount");
    tab.stripCount = readText(json, "stripCount");
    tab.pillCount = readText(json, "pillCount");
    tab.totalQty = readText(json, "totalQty");
    tab.unitPrice = readText(json, "unitPrice");
    tab.total = readText(json, "total");
    tab.discount = readText(json, "discount");
    tab.discountPercent = readText(json, "discountPercent");
    tab.tax = readText(json, "tax");
    tab.invoiceDate = readText(json, "invoiceDate");
    tab.isNearExpiry = readFlag(json, "isNearExpiry");
    tab.isExpired = readFlag(json, "isExpired");
    tab.isOutOfStock = readFlag(json, "isOutOfStock");
    const auto global = json.find("selectedProductGlobalId");
    // Read by hand rather than with readText, because here absent must stay unset and not become
    // an empty id.
    if (global != json.end() && !global->is_null()) {
        if (!global->is_string())
            throw std::invalid_argument("draft selectedProductGlobalId is not a string");
        tab.selectedProductGlobalId = QString::fromStdString(global->get<std::string>());
    }
    const auto saving = json.find("savingOrderId");
    // More lenient than the other keys: a value that is no string, or an empty one, is ignored and
    // the order id stays unset.
    if (saving != json.end() && saving->is_string() && !saving->get<std::string>().empty())
        tab.savingOrderId = QString::fromStdString(saving->get<std::string>());
    tab.invoiceItems = readRows(json);
    return tab;
}

// Starts from the saved count or the platform default and only raises it, so that filled tabs and
// the selected one stay reachable up to the maximum. With 3 saved, data in the tab at index 4 and
// index 6 selected, the count goes from 3 to 5 to 7.
int InvoiceTabCount::resolve(int selectedIndex, bool isDesktop, const QList<bool> &hasData, std::optional<int> savedCount)
{
    int count = savedCount.value_or(isDesktop ? 15 : 9);
    // Walks from the end, so the first hit is the last filled tab and the search can stop there.
    // Empty tabs before it are kept, because tabs are addressed by index.
    for (int i = int(hasData.size()) - 1; i >= 0; --i)
        if (hasData[i]) {
            count = std::max(count, i + 1);
            break;
        }
    count = std::max(count, selectedIndex + 1);
    // The lower bound keeps one tab even for a saved count of 0 with no data and no selection; the
    // upper bound has the last word over both raises.
    return std::clamp(count, 1, kMaxTabs);
}
