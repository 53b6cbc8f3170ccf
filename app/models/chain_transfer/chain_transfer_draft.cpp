/*
 * Saves a transfer tab with its cart lines as JSON and restores it. The local readers give a
 * default for a missing or null key but throw std::invalid_argument for a value of the wrong type,
 * so one malformed line fails the load of the whole tab. The picked product itself is not saved,
 * only its ids and name, so pickerProduct is not set on a restored tab.
 */
#include "models/chain_transfer/chain_transfer_draft.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// Every reader below goes through here, so an entry that is not an object throws at its first key.
// The result points into json and must not outlive it.
const Json *member(const Json &json, const char *key)
{
    if (!json.is_object())
        throw std::invalid_argument("draft entry is not an object");
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The fallback covers only a missing or null key; a stored empty text stays empty and does not
// turn into the fallback.
QString textOf(const Json &json, const char *key, const QString &fallback = QString())
{
    const Json *v = member(json, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw std::invalid_argument(std::string("draft key ") + key + " is not a text");
    return QString::fromStdString(v->get<std::string>());
}

// The optional lets the caller choose the default: the cart amounts turn nothing into 0, while
// unitCost keeps it.
std::optional<double> numberOf(const Json &json, const char *key)
{
    const Json *v = member(json, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw std::invalid_argument(std::string("draft key ") + key + " is not a number");
    return v->get<double>();
}

bool boolOf(const Json &json, const char *key)
{
    const Json *v = member(json, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        throw std::invalid_argument(std::string("draft key ") + key + " is not a bool");
    return v->get<bool>();
}

Json text(const QString &s) { return Json(s.toStdString()); }

} // namespace

Json ChainTransferCartLine::toJson() const
{
    Json j = Json::object();
    j["organizationProductId"] = text(organizationProductId);
    // An absent product id is written as null, not as an empty text, so the two stay apart on
    // reading.
    j["productId"] = productId ? text(*productId) : Json(nullptr);
    j["productName"] = text(productName);
    j["quantity"] = quantity;
    j["packs"] = packs;
    j["strips"] = strips;
    j["pills"] = pills;
    j["unitCost"] = unitCost ? Json(*unitCost) : Json(nullptr);
    return j;
}

ChainTransferCartLine ChainTransferCartLine::fromJson(const Json &json)
{
    ChainTransferCartLine line;
    line.organizationProductId = textOf(json, "organizationProductId");
    // Tested first because textOf alone would give an empty text for a missing key, and productId
    // would then count as set.
    if (member(json, "productId"))
        line.productId = textOf(json, "productId");
    line.productName = textOf(json, "productName", QStringLiteral("-"));
    line.quantity = numberOf(json, "quantity").value_or(0);
    line.packs = numberOf(json, "packs").value_or(0);
    line.strips = numberOf(json, "strips").value_or(0);
    line.pills = numberOf(json, "pills").value_or(0);
    // Nothing means the cost is not known, which differs from a cost of 0.
    line.unitCost = numberOf(json, "unitCost");
    return line;
}

// A chosen branch or an expanded retail section does not count: a tab with only toBranchId set
// returns false. Typed fields holding nothing but spaces do not count either.
bool ChainTransferTabData::hasData() const
{
    return !cart.isEmpty() || !pickerProductId.isEmpty() || !qtyInput.trimmed().isEmpty() ||
           !stripsInput.trimmed().isEmpty() || !pillsInput.trimmed().isEmpty() || !notes.trimmed().isEmpty();
}

// Resets every field that toJson writes, plus pickerProduct. A new field has to be added here and
// in both JSON methods, or it would outlive a clear or be lost on saving.
void ChainTransferTabData::clear()
{
    toBranchId.clear();
    qtyInput.clear();
    stripsInput.clear();
    pillsInput.clear();
    notes.clear();
    pickerProductId.clear();
    pickerProductName.clear();
    pickerCatalogId.clear();
    retailExpanded = false;
    // Dropped together with the picker ids and name, since they describe the same choice.
    pickerProduct.reset();
    cart = QList<ChainTransferCartLine>();
}

Json ChainTransferTabData::toJson() const
{
    Json j = Json::object();
    j["toBranchId"] = text(toBranchId);
    // The inputs are saved as typed and not as numbers, so a half-typed "1." comes back unchanged.
    j["qtyInput"] = text(qtyInput);
    j["stripsInput"] = text(stripsInput);
    j["pillsInput"] = text(pillsInput);
    j["retailExpanded"] = retailExpanded;
    j["notes"] = text(notes);
    j["pickerProductId"] = text(pickerProductId);
    j["pickerProductName"] = text(pickerProductName);
    j["pickerCatalogId"] = text(pickerCatalogId);
    Json lines = Json::array();
    // Lines are written in cart order and appended in the same order on reading, so the order is
    // kept.
    for (const ChainTransferCartLine &line : cart)
        lines.push_back(line.toJson());
    j["cart"] = lines;
    return j;
}

ChainTransferTabData ChainTransferTabData::fromJson(const Json &json)
{
    ChainTransferTabData tab;
    tab.toBranchId = textOf(json, "toBranchId");
    tab.qtyInput = textOf(json, "qtyInput");
    tab.stripsInput = textOf(json, "stripsInput");
    tab.pillsInput = textOf(json, "pillsInput");
    tab.retailExpanded = boolOf(json, "retailExpanded");
    tab.notes = textOf(json, "notes");
    tab.pickerProductId = textOf(json, "pickerProductId");
    tab.pickerProductName = textOf(json, "pickerProductName");
    tab.pickerCatalogId = textOf(json, "pickerCatalogId");
    if (const Json *cart = member(json, "cart")) {
        // A missing or null cart leaves the tab with an empty one; any other value that is not a
        // list throws.
        if (!cart->is_array())
            throw std::invalid_argument("draft key cart is not a list");
        for (const Json &line : *cart)
            tab.cart << ChainTransferCartLine::fromJson(line);
    }
    return tab;
}
