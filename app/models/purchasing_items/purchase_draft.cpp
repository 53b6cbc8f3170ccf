#include "models/purchasing_items/purchase_draft.h"

#include "core/utils/json_qt.h"
#include "core/utils/row_values.h"

#include <cmath>
#include <stdexcept>

namespace {

using Json = PurchaseDraftJson;

const Json *valueOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textOfValue(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Rule 1: text with a default, and text or null.
QString text(const Json &map, const char *key, const QString &fallback = QString())
{
    const Json *v = valueOf(map, key);
    return v ? textOfValue(*v) : fallback;
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json *v = valueOf(map, key);
    if (!v)
        return std::nullopt;
    return textOfValue(*v);
}

// Rule 2: a number, or a text parsed as a decimal; 0 otherwise.
double number(const Json &map, const char *key)
{
    const Json *v = valueOf(map, key);
    if (!v)
        return 0;
    if (v->is_number())
        return v->get<double>();
    return RowValues::toOptionalDouble(QVariant(textOfValue(*v))).value_or(0);
}

// Rule 3: a JSON number truncated; anything else that is present makes the document unreadable.
std::optional<qint64> integer(const Json &map, const char *key)
{
    const Json *v = valueOf(map, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float() && std::isfinite(v->get<double>()))
        return static_cast<qint64>(std::trunc(v->get<double>()));
    throw std::invalid_argument(std::string("purchase draft: ") + key + " is not a number");
}

int count(const Json &map, const char *key) { return static_cast<int>(integer(map, key).value_or(0)); }

std::optional<int> optionalInt(const Json &map, const char *key)
{
    if (const std::optional<qint64> v = integer(map, key))
        return static_cast<int>(*v);
    return std::nullopt;
}

// Rule 7: absent or null read as an empty object; any other kind is unreadable.
Json object(const Json &map, const char *key)
{
    const Json *v = valueOf(map, key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        throw std::invalid_argument(std::string("purchase draft: ") + key + " is not an object");
    return *v;
}

void requireObject(const Json &map, const char *what)
{
    if (!map.is_object())
        throw std::invalid_argument(std::string("purchase draft: ") + what + " is not an object");
}

Json orNull(const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(nullptr); }
Json orNull(const std::optional<int> &value) { return value ? Json(*value) : Json(nullptr); }
std::string str(const QString &value) { return value.toStdString(); }

bool nonBlank(const QString &value) { return !value.trimmed().isEmpty(); }
bool nonEmpty(const std::optional<QString> &value) { return value && !value->isEmpty(); }

} // namespace

// ---- Header ----

PurchaseDraftHeader PurchaseDraftHeader::fromMap(const Json &map)
{
    requireObject(map, "header");
    PurchaseDraftHeader h;
    h.supplierId = optionalText(map, "supplierId");
    h.supplierName = optionalText(map, "supplierName");
    h.parentOrderRequestId = optionalText(map, "parentOrderRequestId");
    h.invoiceNumber = text(map, "invoiceNumber");
    h.orderDiscount = number(map, "orderDiscount");
    h.taxPercentage = number(map, "taxPercentage");
    h.note = text(map, "note");
    h.defaultStorageId = optionalText(map, "defaultStorageId");
    h.defaultStorageName = optionalText(map, "defaultStorageName");
    h.discountMode = text(map, "discountMode") == QLatin1String("per_item") ? QStringLiteral("per_item")
                                                                          : QStringLiteral("total");
    h.perItemDiscountPercent = number(map, "perItemDiscountPercent");
    h.invoiceDate = text(map, "invoiceDate");
    h.parentInvoiceDate = text(map, "parentInvoiceDate");
    return h;
}

Json PurchaseDraftHeader::toMap() const
{
    Json m = Json::object();
    m["supplierId"] = orNull(supplierId);
    m["supplierName"] = orNull(supplierName);
    m["parentOrderRequestId"] = orNull(parentOrderRequestId);
    m["invoiceNumber"] = str(invoiceNumber);
    m["orderDiscount"] = orderDiscount;
    m["taxPercentage"] = taxPercentage;
    m["note"] = str(note);
    m["defaultStorageId"] = orNull(defaultStorageId);
    m["defaultStorageName"] = orNull(defaultStorageName);
    m["discountMode"] = str(discountMode);
    m["perItemDiscountPercent"] = perItemDiscountPercent;
    m["invoiceDate"] = str(invoiceDate);
    m["parentInvoiceDate"] = str(parentInvoiceDate);
    return m;
}

bool PurchaseDraftHeader::hasData() const
{
    return nonEmpty(supplierId) || nonEmpty(parentOrderRequestId) || nonBlank(invoiceNumber) || nonBlank(note) ||
           orderDiscount != 0 || discountMode == QLatin1String("per_item");
}

PurchaseDraftHeader PurchaseDraftHeader::copyWith(const Changes &changes) const
{
    PurchaseDraftHeader copy = *this;
    if (changes.discountMode)
        copy.discountMode = *changes.discountMode;
    if (changes.invoiceDate)
        copy.invoiceDate = *changes.invoiceDate;
    if (changes.orderDiscount)
        copy.orderDiscount = *changes.orderDiscount;
    if (changes.perItemDiscountPercent)
        copy.perItemDiscountPercent = *changes.perItemDiscountPercent;
    return copy;
}

// ---- Editor ----

PurchaseDraftEditor PurchaseDraftEditor::fromMap(const Json &map)
{
    requireObject(map, "editor");
    PurchaseDraftEditor e;
    e.selectedProductId = optionalText(map, "selectedProductId");
    e.selectedProductName = optionalText(map, "selectedProductName");
    e.organizationProductId = optionalText(map, "organizationProductId");
    e.searchText = text(map, "searchText");
    e.systemQuantity = number(map, "systemQuantity");
    e.costPrice = number(map, "costPrice");
    e.unitPrice = number(map, "unitPrice");
    e.sellPrice = number(map, "sellPrice");
    e.reorderLimit = optionalInt(map, "reorderLimit");
    e.packsQuantity = number(map, "packsQuantity");
    e.stripsQuantity = number(map, "stripsQuantity");
    e.pillsQuantity = number(map, "pillsQuantity");
    e.bonus = number(map, "bonus");
    e.discountPercent = number(map, "discountPercent");
    e.totalQuantity = number(map, "totalQuantity");
    e.lineTotal = number(map, "lineTotal");
    e.expireDate = text(map, "expireDate");
    e.lotNumber = text(map, "lotNumber");
    e.gtin = text(map, "gtin");
    e.stripsPerBox = count(map, "stripsPerBox");
    e.pillsPerStrip = count(map, "pillsPerStrip");
    const Json *has = valueOf(map, "hasExistingOrganizationProduct");
    e.hasExistingOrganizationProduct = has && has->is_boolean() && has->get<bool>();
    e.editingLocalItemId = optionalText(map, "editingLocalItemId");
    return e;
}

Json PurchaseDraftEditor::toMap() const
{
    Json m = Json::object();
    m["selectedProductId"] = orNull(selectedProductId);
    m["selectedProductName"] = orNull(selectedProductName);
    m["organizationProductId"] = orNull(organizationProductId);
    m["searchText"] = str(searchText);
    m["systemQuantity"] = systemQuantity;
    m["costPrice"] = costPrice;
    m["unitPrice"] = unitPrice;
    m["sellPrice"] = sellPrice;
    m["reorderLimit"] = orNull(reorderLimit);
    m["packsQuantity"] = packsQuantity;
    m["stripsQuantity"] = stripsQuantity;
    m["pillsQuantity"] = pillsQuantity;
    m["bonus"] = bonus;
    m["discountPercent"] = discountPercent;
    m["totalQuantity"] = totalQuantity;
    m["lineTotal"] = lineTotal;
    m["expireDate"] = str(expireDate);
    m["lotNumber"] = str(lotNumber);
    m["gtin"] = str(gtin);
    m["stripsPerBox"] = stripsPerBox;
    m["pillsPerStrip"] = pillsPerStrip;
    m["hasExistingOrganizationProduct"] = hasExistingOrganizationProduct;
    m["editingLocalItemId"] = orNull(editingLocalItemId);
    return m;
}

bool PurchaseDraftEditor::hasData() const
{
    return nonEmpty(selectedProductId) || nonBlank(searchText) || costPrice != 0 || unitPrice != 0 || sellPrice != 0 ||
           packsQuantity != 0 || stripsQuantity != 0 || pillsQuantity != 0 || bonus != 0 || discountPercent != 0 ||
           nonBlank(expireDate);
}

PurchaseDraftEditor PurchaseDraftEditor::copyWith(std::optional<QString> editingId, bool clearEditingLocalItemId) const
{
    PurchaseDraftEditor copy = *this;
    copy.editingLocalItemId = clearEditingLocalItemId ? std::nullopt : std::move(editingId);
    return copy;
}

// ---- Line ----

PurchaseDraftItem PurchaseDraftItem::fromMap(const Json &map)
{
    requireObject(map, "line");
    PurchaseDraftItem i;
    i.localItemId = text(map, "localItemId");
    i.productId = text(map, "productId");
    i.organizationProductId = optionalText(map, "organizationProductId");
    i.productName = text(map, "productName");
    i.packsQuantity = number(map, "packsQuantity");
    i.stripsQuantity = number(map, "stripsQuantity");
    i.pillsQuantity = number(map, "pillsQuantity");
    i.bonus = number(map, "bonus");
    i.quantity = number(map, "quantity");
    i.totalQuantity = number(map, "totalQuantity");
    i.costPrice = number(map, "costPrice");
    i.unitPrice = number(map, "unitPrice");
    i.sellPrice = number(map, "sellPrice");
    i.reorderLimit = optionalInt(map, "reorderLimit");
    i.discountPercent = number(map, "discountPercent");
    i.baseDiscountPercent = valueOf(map, "baseDiscountPercent") ? number(map, "baseDiscountPercent") : i.discountPercent;
    i.expireDate = text(map, "expireDate");
    i.lotNumber = text(map, "lotNumber");
    i.gtin = text(map, "gtin");
    i.lineTotal = number(map, "lineTotal");
    i.stripsPerBox = count(map, "stripsPerBox");
    i.pillsPerStrip = count(map, "pillsPerStrip");
    i.note = text(map, "note");
    i.storageId = optionalText(map, "storageId");
    i.storageName = optionalText(map, "storageName");
    return i;
}

Json PurchaseDraftItem::toMap() const
{
    Json m = Json::object();
    m["localItemId"] = str(localItemId);
    m["productId"] = str(productId);
    m["organizationProductId"] = orNull(organizationProductId);
    m["productName"] = str(productName);
    m["packsQuantity"] = packsQuantity;
    m["stripsQuantity"] = stripsQuantity;
    m["pillsQuantity"] = pillsQuantity;
    m["bonus"] = bonus;
    m["quantity"] = quantity;
    m["totalQuantity"] = totalQuantity;
    m["costPrice"] = costPrice;
    m["unitPrice"] = unitPrice;
    m["sellPrice"] = sellPrice;
    m["reorderLimit"] = orNull(reorderLimit);
    m["discountPercent"] = discountPercent;
    m["baseDiscountPercent"] = baseDiscountPercent;
    m["expireDate"] = str(expireDate);
    m["lotNumber"] = str(lotNumber);
    m["gtin"] = str(gtin);
    m["lineTotal"] = lineTotal;
    m["stripsPerBox"] = stripsPerBox;
    m["pillsPerStrip"] = pillsPerStrip;
    m["note"] = str(note);
    m["storageId"] = orNull(storageId);
    m["storageName"] = orNull(storageName);
    return m;
}

PurchaseDraftItem PurchaseDraftItem::copyWith(double newCostPrice, double newDiscountPercent, double newLineTotal) const
{
    PurchaseDraftItem copy = *this;
    copy.costPrice = newCostPrice;
    copy.discountPercent = newDiscountPercent;
    copy.lineTotal = newLineTotal;
    return copy;
}

// ---- Tab ----

PurchaseDraftSlot PurchaseDraftSlot::fromMap(const Json &map)
{
    requireObject(map, "tab");
    PurchaseDraftSlot s;
    s.header = PurchaseDraftHeader::fromMap(object(map, "header"));
    s.editor = PurchaseDraftEditor::fromMap(object(map, "editor"));
    if (const Json *items = valueOf(map, "items")) {
        if (!items->is_array())
            throw std::invalid_argument("purchase draft: items is not a list");
        s.items.reserve(static_cast<qsizetype>(items->size()));
        for (const Json &item : *items)
            s.items << PurchaseDraftItem::fromMap(item);
    }
    s.sourceSharedDraftId = optionalText(map, "sourceSharedDraftId");
    return s;
}

Json PurchaseDraftSlot::toMap() const
{
    Json lines = Json::array();
    for (const PurchaseDraftItem &item : items)
        lines.push_back(item.toMap());
    Json m = Json::object();
    m["header"] = header.toMap();
    m["editor"] = editor.toMap();
    m["items"] = std::move(lines);
    m["sourceSharedDraftId"] = orNull(sourceSharedDraftId);
    return m;
}

bool PurchaseDraftSlot::hasData() const { return header.hasData() || editor.hasData() || !items.isEmpty(); }

PurchaseDraftSlot PurchaseDraftSlot::copyWith(const Changes &changes) const
{
    PurchaseDraftSlot copy = *this;
    if (changes.header)
        copy.header = *changes.header;
    if (changes.editor)
        copy.editor = *changes.editor;
    if (changes.items)
        copy.items = *changes.items;
    if (changes.sourceSharedDraftId)
        copy.sourceSharedDraftId = changes.sourceSharedDraftId;
    return copy;
}

// ---- State ----

PurchaseDraftState PurchaseDraftState::fromMap(const Json &map)
{
    requireObject(map, "drafts document");
    PurchaseDraftState state;
    state.draftSlots.clear();
    if (const Json *list = valueOf(map, "slots")) {
        if (!list->is_array())
            throw std::invalid_argument("purchase draft: slots is not a list");
        for (const Json &slot : *list) {
            if (state.draftSlots.size() == kSlotCount)
                break;
            state.draftSlots << PurchaseDraftSlot::fromMap(slot);
        }
    }
    while (state.draftSlots.size() < kSlotCount)
        state.draftSlots << PurchaseDraftSlot();
    state.activeSlot = static_cast<int>(std::clamp<qint64>(integer(map, "activeSlot").value_or(0), 0, kSlotCount - 1));
    return state;
}

Json PurchaseDraftState::toMap() const
{
    Json list = Json::array();
    for (const PurchaseDraftSlot &slot : draftSlots)
        list.push_back(slot.toMap());
    Json m = Json::object();
    m["activeSlot"] = activeSlot;
    m["slots"] = std::move(list);
    return m;
}

PurchaseDraftState PurchaseDraftState::copyWith(std::optional<int> newActiveSlot,
                                                std::optional<QList<PurchaseDraftSlot>> newSlots) const
{
    PurchaseDraftState copy = *this;
    if (newActiveSlot)
        copy.activeSlot = *newActiveSlot;
    if (newSlots)
        copy.draftSlots = std::move(*newSlots);
    return copy;
}

// ---- Shared draft ----

bool SharedPurchaseDraft::_toBool(const QVariant &value)
{
    if (RowValues::isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (RowValues::isNumber(value))
        return value.toDouble() != 0;
    const QString lower = value.toString().toLower();
    return lower == QLatin1String("1") || lower == QLatin1String("true");
}

namespace {

std::optional<QString> nonBlankText(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    const QString t = value.toString();
    if (t.trimmed().isEmpty())
        return std::nullopt;
    return t;
}

PurchaseDraftSlot payloadSlot(const QVariant &payload)
{
    if (RowValues::isNull(payload))
        return {};
    const std::optional<Json> decoded = JsonQt::parse(payload.toString().toUtf8());
    if (!decoded || !decoded->is_object())
        return {};
    try {
        return PurchaseDraftSlot::fromMap(*decoded);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

SharedPurchaseDraft SharedPurchaseDraft::fromRow(const QVariantMap &row)
{
    SharedPurchaseDraft d;
    d.id = RowValues::toText(row.value(QStringLiteral("id")));
    d.creatorName = nonBlankText(row.value(QStringLiteral("creator_name")));
    d.isReturnMode = _toBool(row.value(QStringLiteral("is_return_mode")));
    d.slot = payloadSlot(row.value(QStringLiteral("payload")));
    d.summarySupplierName = nonBlankText(row.value(QStringLiteral("summary_supplier_name")));
    d.summaryItemCount = static_cast<int>(RowValues::toInt(row.value(QStringLiteral("summary_item_count"))));
    d.summaryTotal = RowValues::toDouble(row.value(QStringLiteral("summary_total")));
    d.noteToManager = nonBlankText(row.value(QStringLiteral("note_to_manager")));
    return d;
}

double PurchaseMath::subTotal(const QList<PurchaseDraftItem> &items)
{
    double sum = 0;
    for (const PurchaseDraftItem &item : items)
        sum += item.lineTotal;
    return sum;
}

PurchaseDraftItem PurchaseMath::applyDiscountFill(const PurchaseDraftItem &line, double percent)
{
    const double gross = line.quantity * line.unitPrice;
    const double discount = line.baseDiscountPercent + percent;
    const double total = gross - gross * discount / 100;
    const double cost = line.totalQuantity > 0 ? total / line.totalQuantity : line.unitPrice;
    return line.copyWith(cost, discount, total);
}

QList<PurchaseDraftItem> PurchaseMath::linesOverHundredPercent(const QList<PurchaseDraftItem> &items)
{
    QList<PurchaseDraftItem> over;
    for (const PurchaseDraftItem &item : items)
        if (item.discountPercent > 100.005)
            over << item;
    return over;
}
