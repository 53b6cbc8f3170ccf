/*
 * Reads and writes purchase drafts as JSON and does the discount arithmetic on their lines. A
 * state holds a fixed number of tabs, each with a header, an editor and a list of lines, and
 * reading and writing walk down that tree. For header, editor and line, one field list serves the
 * reader and both writers, so the key names and their order cannot drift apart. Reading throws
 * std::invalid_argument on a wrong structure or a non-numeric integer; a shared draft's payload
 * catches that and falls back to an empty tab.
 */
#include "models/purchasing_items/purchase_draft.h"

#include "core/utils/json_qt.h"
#include "core/utils/row_values.h"

#include <syncdb/json_text.h>

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

using Json = PurchaseDraftJson;

// Missing and null are one case for the readers built on this. The pointer refers into map, so it
// is good only while map lives unchanged.
const Json *valueOf(const Json &map, const char *key)
{
    // On a value that is not an object, find gives end, so the key simply counts as missing.
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A value that is not a text is kept as its JSON text: 5 becomes "5" and true becomes "true".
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
    // A text that does not parse gives 0 rather than an exception, unlike integer below.
    return RowValues::toOptionalDouble(QVariant(textOfValue(*v))).value_or(0);
}

// Rule 3: a JSON number truncated; anything else that is present makes the document unreadable.
std::optional<qint64> integer(const Json &map, const char *key)
{
    const Json *v = valueOf(map, key);
    if (!v)
        return std::nullopt;
    // Integers are taken directly, since going through double would lose digits above 2^53.
    if (v->is_number_integer())
        return v->get<qint64>();
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. The finite test comes first
    // because casting infinity or NaN to an integer is undefined. The text "3" matches neither
    // branch and throws.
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
    // The empty object lets the part's own fromMap run as usual, so a missing header or editor
    // gets the same values as one with no keys.
    const Json *v = valueOf(map, key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        throw std::invalid_argument(std::string("purchase draft: ") + key + " is not an object");
    return *v;
}

// Called first in each fromMap, because valueOf would otherwise treat a list or a number as an
// object with every key missing and return a blank part.
void requireObject(const Json &map, const char *what)
{
    if (!map.is_object())
        throw std::invalid_argument(std::string("purchase draft: ") + what + " is not an object");
}

// An absent value is written as null, so its key is still present in the stored object.
Json orNull(const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(nullptr); }
Json orNull(const std::optional<int> &value) { return value ? Json(*value) : Json(nullptr); }
std::string str(const QString &value) { return value.toStdString(); }

// The two tests differ on spaces: a text of blanks is not data for nonBlank, but is for nonEmpty,
// which is used on ids.
bool nonBlank(const QString &value) { return !value.trimmed().isEmpty(); }
bool nonEmpty(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// The stored form is written through one list of members per part (the *Fields templates below),
// by either of two writers: into an ordered_json value (toMap), or straight into the compact text
// that value dumps to (toJsonText), byte for byte, without building the value.
struct MapWriter {
    // Starts as an object, so a part without members would still dump as {} and not as null.
    Json m = Json::object();
    void operator()(const char *key, const QString &value) { m[key] = str(value); }
    void operator()(const char *key, const std::optional<QString> &value) { m[key] = orNull(value); }
    void operator()(const char *key, double value) { m[key] = value; }
    void operator()(const char *key, int value) { m[key] = value; }
    void operator()(const char *key, const std::optional<int> &value) { m[key] = orNull(value); }
    void operator()(const char *key, bool value) { m[key] = value; }
    template <typename Part>
    void object(const char *key, const Part &part)
    {
        m[key] = part.toMap();
    }
    template <typename Part>
    void list(const char *key, const QList<Part> &parts)
    {
        // Built as an array before the loop so that an empty list is stored as [] and not as null.
        Json items = Json::array();
        for (const Part &part : parts)
            items.push_back(part.toMap());
        m[key] = std::move(items);
    }
};

void appendString(std::string &out, const QString &value)
{
    // Plain ASCII, the usual case, is copied as it is; any other text goes through Qt's own UTF-8
    // conversion, the one toMap's values are made with.
    const QChar *chars = value.constData();
    const qsizetype size = value.size();
    // Kept per thread so its capacity is reused from one string to the next; it must be cleared at
    // each call.
    thread_local std::string ascii;
    ascii.clear();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        // The first character outside ASCII drops what was gathered and converts the whole text
        // again. Nothing has gone to out by then, so no part is written twice.
        if (c >= 0x80) {
            const QByteArray utf8 = value.toUtf8();
            syncdb::appendJsonString(out, utf8.constData(), size_t(utf8.size()));
            return;
        }
        ascii += char(c);
    }
    syncdb::appendJsonString(out, ascii.data(), ascii.size());
}

// A number as ordered_json dumps it: the shortest text that reads back the same, with ".0" on whole
// numbers, and null for what is not finite.
void appendNumber(std::string &out, double value)
{
    // Must come before the conversion, which accepts finite values only.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    std::array<char, 64> buffer;
    // This is the library's own routine, which dump also uses, so both stored forms agree: 2 gives
    // 2.0 and 0.1 gives 0.1. It writes no terminating zero, so the length comes from the returned
    // end.
    const char *end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), size_t(end - buffer.data()));
}

void appendInteger(std::string &out, int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    std::array<char, 16> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), size_t(result.ptr - buffer.data()));
}

// Writes one JSON object onto the end of a string. The constructor opens the brace and the
// destructor closes it, so the text is complete only once the writer is gone. A copy would close
// the same object twice, which is why copying is deleted.
class TextWriter {
public:
    explicit TextWriter(std::string &out) : out_(out) { out_ += '{'; }
    ~TextWriter() { out_ += '}'; }
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    void operator()(const char *key, const QString &value) { appendString(keyed(key), value); }
    void operator()(const char *key, const std::optional<QString> &value)
    {
        if (value)
            appendString(keyed(key), *value);
        else
            keyed(key) += "null";
    }
    void operator()(const char *key, double value) { appendNumber(keyed(key), value); }
    void operator()(const char *key, int value) { appendInteger(keyed(key), value); }
    void operator()(const char *key, const std::optional<int> &value)
    {
        if (value)
            appendInteger(keyed(key), *value);
        else
            keyed(key) += "null";
    }
    // The conditional binds tighter than the assignment here: the word is chosen first, then
    // appended after the key.
    void operator()(const char *key, bool value) { keyed(key) += value ? "true" : "false"; }
    template <typename Part>
    void object(const char *key, const Part &part)
    {
        // The part opens its own writer on the same string, with its own comma state, and has
        // closed it again when this call returns.
        part.appendJsonText(keyed(key));
    }
    // Parts, or their texts written before.
    template <typename Parts>
    void list(const char *key, const Parts &parts)
    {
        // Commas between elements are tracked here by a local flag; first_ counts only the members
        // of the object.
        keyed(key) += '[';
        bool first = true;
        for (const auto &part : parts) {
            if (!first)
                out_ += ',';
            first = false;
            append(part);
        }
        out_ += ']';
    }

private:
    template <typename Part>
    void append(const Part &part)
    {
        part.appendJsonText(out_);
    }
    // A std::string picks this overload over the template and is added unquoted and unescaped, so
    // it must already be valid JSON.
    void append(const std::string &text) { out_ += text; }
    // Writes the comma if one is due, then the key and colon, and returns the string for the value
    // to be appended. Each call must be followed by exactly one value. Keys are not escaped, so
    // they must be plain literals without quotes or backslashes.
    std::string &keyed(const char *key)
    {
        if (!first_)
            out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
        return out_;
    }
    std::string &out_;
    bool first_ = true;
};

// The members of the part, in their stored order; H is const for the writers and not for the reader.
template <typename W, typename H = const PurchaseDraftHeader>
void headerFields(H &h, W &w)
{
    // A line added here reaches the reader and both writers at once. Renaming a key makes values
    // stored under the old one read as missing, and moving a line changes the stored text.
    w("supplierId", h.supplierId);
    w("supplierName", h.supplierName);
    w("parentOrderRequestId", h.parentOrderRequestId);
    w("invoiceNumber", h.invoiceNumber);
    w("orderDiscount", h.orderDiscount);
    w("taxPercentage", h.taxPercentage);
    w("note", h.note);
    w("defaultStorageId", h.defaultStorageId);
    w("defaultStorageName", h.defaultStorageName);
    w("discountMode", h.discountMode);
    w("perItemDiscountPercent", h.perItemDiscountPercent);
    w("invoiceDate", h.invoiceDate);
    w("parentInvoiceDate", h.parentInvoiceDate);
}

// The members of the part, in their stored order; H is const for the writers and not for the reader.
// Alike to itemFields but apart: the line being typed keeps its search and the line it edits, a
// committed line its own id, quantity, note and storage.
template <typename W, typename H = const PurchaseDraftEditor>
void editorFields(H &e, W &w)
{
    // The overload is picked by the member's type, so changing a type also changes how it is read:
    // an int refuses the text "3", while a double accepts it.
    w("selectedProductId", e.selectedProductId);
    w("selectedProductName", e.selectedProductName);
    w("organizationProductId", e.organizationProductId);
    w("searchText", e.searchText);
    w("systemQuantity", e.systemQuantity);
    w("costPrice", e.costPrice);
    w("unitPrice", e.unitPrice);
    w("sellPrice", e.sellPrice);
    w("reorderLimit", e.reorderLimit);
    w("packsQuantity", e.packsQuantity);
    w("stripsQuantity", e.stripsQuantity);
    w("pillsQuantity", e.pillsQuantity);
    w("bonus", e.bonus);
    w("discountPercent", e.discountPercent);
    w("totalQuantity", e.totalQuantity);
    w("lineTotal", e.lineTotal);
    w("expireDate", e.expireDate);
    w("lotNumber", e.lotNumber);
    w("gtin", e.gtin);
    w("stripsPerBox", e.stripsPerBox);
    w("pillsPerStrip", e.pillsPerStrip);
    w("hasExistingOrganizationProduct", e.hasExistingOrganizationProduct);
    w("editingLocalItemId", e.editingLocalItemId);
}

// The members of the part, in their stored order; H is const for the writers and not for the reader.
template <typename W, typename H = const PurchaseDraftItem>
void itemFields(H &i, W &w)
{
    // baseDiscountPercent below is the one key whose absence matters to fromMap, so it must keep
    // its name there too.
    w("localItemId", i.localItemId);
    w("productId", i.productId);
    w("organizationProductId", i.organizationProductId);
    w("productName", i.productName);
    w("packsQuantity", i.packsQuantity);
    w("stripsQuantity", i.stripsQuantity);
    w("pillsQuantity", i.pillsQuantity);
    w("bonus", i.bonus);
    w("quantity", i.quantity);
    w("totalQuantity", i.totalQuantity);
    w("costPrice", i.costPrice);
    w("unitPrice", i.unitPrice);
    w("sellPrice", i.sellPrice);
    w("reorderLimit", i.reorderLimit);
    w("discountPercent", i.discountPercent);
    w("baseDiscountPercent", i.baseDiscountPercent);
    w("expireDate", i.expireDate);
    w("lotNumber", i.lotNumber);
    w("gtin", i.gtin);
    w("lineTotal", i.lineTotal);
    w("stripsPerBox", i.stripsPerBox);
    w("pillsPerStrip", i.pillsPerStrip);
    w("note", i.note);
    w("storageId", i.storageId);
    w("storageName", i.storageName);
}

template <typename W>
void slotFields(const PurchaseDraftSlot &s, W &w)
{
    // Serves the writers only, since MapReader has no object or list. PurchaseDraftSlot::fromMap
    // reads the same keys by hand, so a new member has to be added in both places.
    w.object("header", s.header);
    w.object("editor", s.editor);
    w.list("items", s.items);
    w("sourceSharedDraftId", s.sourceSharedDraftId);
}

// The tabs' type is left open so that PurchaseDraftSlot values and texts already written from them
// go through the same keys in the same order.
template <typename W, typename Slots>
void documentFields(int activeSlot, const Slots &tabs, W &w)
{
    w("activeSlot", activeSlot);
    w.list("slots", tabs);
}

template <typename W>
void stateFields(const PurchaseDraftState &s, W &w)
{
    documentFields(s.activeSlot, s.draftSlots, w);
}

// Reads each member by its type under the rules above; the exceptions to them follow in fromMap.
struct MapReader {
    // A reference, not a copy: the JSON must outlive the reader.
    const Json &map;
    // Each overload assigns even when the key is missing, so a default set in the struct does not
    // survive reading: a missing text becomes empty and a missing number 0.
    void operator()(const char *key, QString &value) const { value = text(map, key); }
    void operator()(const char *key, std::optional<QString> &value) const { value = optionalText(map, key); }
    void operator()(const char *key, double &value) const { value = number(map, key); }
    void operator()(const char *key, int &value) const { value = count(map, key); }
    void operator()(const char *key, std::optional<int> &value) const { value = optionalInt(map, key); }
    // Only a JSON true is true.
    void operator()(const char *key, bool &value) const
    {
        const Json *v = valueOf(map, key);
        // The number 1 and the text "true" both read as false.
        value = v && v->is_boolean() && v->get<bool>();
    }
};

template <typename Part, typename Fields>
Json mapOf(const Part &part, Fields fields)
{
    MapWriter w;
    fields(part, w);
    // A member of a local is not moved implicitly on return, so without std::move the whole JSON
    // value would be copied.
    return std::move(w.m);
}

template <typename Part>
std::string textOf(const Part &part)
{
    std::string out;
    part.appendJsonText(out);
    return out;
}

template <typename Part, typename Fields>
void appendTextOf(const Part &part, std::string &out, Fields fields)
{
    // The closing brace is added when w goes out of scope at the end of this function.
    TextWriter w(out);
    fields(part, w);
}

} // namespace

// ---- Header ----

PurchaseDraftHeader PurchaseDraftHeader::fromMap(const Json &map)
{
    requireObject(map, "header");
    PurchaseDraftHeader h;
    MapReader read{map};
    // H is named without const here so that the reader can assign to the members.
    headerFields<const MapReader, PurchaseDraftHeader>(h, read);
    // Any value other than per_item, a missing one included, becomes total, so later comparisons
    // meet just these two texts.
    h.discountMode = h.discountMode == QLatin1String("per_item") ? QStringLiteral("per_item") : QStringLiteral("total");
    return h;
}

// Naming W alone leaves H at its const default, so writing cannot change the part.
Json PurchaseDraftHeader::toMap() const { return mapOf(*this, headerFields<MapWriter>); }

void PurchaseDraftHeader::appendJsonText(std::string &out) const { appendTextOf(*this, out, headerFields<TextWriter>); }

std::string PurchaseDraftHeader::toJsonText() const { return textOf(*this); }

bool PurchaseDraftHeader::hasData() const
{
    // Supplier name, tax, storage and the dates do not count: a header with only a tax percentage
    // and an invoice date is still without data. per_item counts even when its percentage is 0.
    return nonEmpty(supplierId) || nonEmpty(parentOrderRequestId) || nonBlank(invoiceNumber) || nonBlank(note) ||
           orderDiscount != 0 || discountMode == QLatin1String("per_item");
}

// Only the changes that are set replace a value; the rest of the header is carried over.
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
    MapReader read{map};
    editorFields<const MapReader, PurchaseDraftEditor>(e, read);
    return e;
}

Json PurchaseDraftEditor::toMap() const { return mapOf(*this, editorFields<MapWriter>); }

void PurchaseDraftEditor::appendJsonText(std::string &out) const { appendTextOf(*this, out, editorFields<TextWriter>); }

std::string PurchaseDraftEditor::toJsonText() const { return textOf(*this); }

bool PurchaseDraftEditor::hasData() const
{
    // Lot number, GTIN, reorder limit and the id of the edited line are not looked at, so an
    // editor holding only those counts as empty.
    return nonEmpty(selectedProductId) || nonBlank(searchText) || costPrice != 0 || unitPrice != 0 || sellPrice != 0 ||
           packsQuantity != 0 || stripsQuantity != 0 || pillsQuantity != 0 || bonus != 0 || discountPercent != 0 ||
           nonBlank(expireDate);
}

PurchaseDraftEditor PurchaseDraftEditor::copyWith(std::optional<QString> editingId, bool clearEditingLocalItemId) const
{
    PurchaseDraftEditor copy = *this;
    // The flag wins over editingId; otherwise the copy takes editingId just as given, absent
    // included.
    copy.editingLocalItemId = clearEditingLocalItemId ? std::nullopt : std::move(editingId);
    return copy;
}

// ---- Line ----

PurchaseDraftItem PurchaseDraftItem::fromMap(const Json &map)
{
    requireObject(map, "line");
    PurchaseDraftItem i;
    MapReader read{map};
    itemFields<const MapReader, PurchaseDraftItem>(i, read);
    // A line stored before the base discount existed keeps its own discount as the base.
    if (!valueOf(map, "baseDiscountPercent"))
        i.baseDiscountPercent = i.discountPercent;
    // Testing the key and not the value keeps a stored base of 0: discount 15 with base 0 stays 0,
    // while discount 15 with no base gets 15.
    return i;
}

Json PurchaseDraftItem::toMap() const { return mapOf(*this, itemFields<MapWriter>); }

void PurchaseDraftItem::appendJsonText(std::string &out) const { appendTextOf(*this, out, itemFields<TextWriter>); }

std::string PurchaseDraftItem::toJsonText() const { return textOf(*this); }

// Leaves baseDiscountPercent as it was, which applyDiscountFill relies on when it is run again on
// its own result.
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
    // Missing or null items give an empty list; only a present value of another kind throws.
    if (const Json *items = valueOf(map, "items")) {
        if (!items->is_array())
            throw std::invalid_argument("purchase draft: items is not a list");
        s.items.reserve(static_cast<qsizetype>(items->size()));
        // One unreadable line throws out of the loop, so the whole tab fails instead of losing
        // that line unnoticed.
        for (const Json &item : *items)
            s.items << PurchaseDraftItem::fromMap(item);
    }
    s.sourceSharedDraftId = optionalText(map, "sourceSharedDraftId");
    return s;
}

Json PurchaseDraftSlot::toMap() const { return mapOf(*this, slotFields<MapWriter>); }

void PurchaseDraftSlot::appendJsonText(std::string &out) const { appendTextOf(*this, out, slotFields<TextWriter>); }

std::string PurchaseDraftSlot::toJsonText() const { return textOf(*this); }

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
    // An absent id keeps the old one, so this copy can set the id but not clear it.
    if (changes.sourceSharedDraftId)
        copy.sourceSharedDraftId = changes.sourceSharedDraftId;
    return copy;
}

// ---- State ----

PurchaseDraftState PurchaseDraftState::fromMap(const Json &map)
{
    requireObject(map, "drafts document");
    PurchaseDraftState state;
    // Drops whatever tabs a new state starts with, so the stored ones begin at index 0.
    state.draftSlots.clear();
    if (const Json *list = valueOf(map, "slots")) {
        if (!list->is_array())
            throw std::invalid_argument("purchase draft: slots is not a list");
        for (const Json &slot : *list) {
            // Tabs past the limit are left out before they are read, so an unreadable one among
            // them does not throw.
            if (state.draftSlots.size() == kSlotCount)
                break;
            state.draftSlots << PurchaseDraftSlot::fromMap(slot);
        }
    }
    // Fills up with blank tabs, so a document with few tabs or none still gives exactly
    // kSlotCount.
    while (state.draftSlots.size() < kSlotCount)
        state.draftSlots << PurchaseDraftSlot();
    // Clamping is done in 64 bits before narrowing: 4294967296 lands on the last tab, where
    // narrowing first would wrap it to 0. A value of -1 gives 0.
    state.activeSlot = static_cast<int>(std::clamp<qint64>(integer(map, "activeSlot").value_or(0), 0, kSlotCount - 1));
    return state;
}

Json PurchaseDraftState::toMap() const { return mapOf(*this, stateFields<MapWriter>); }

void PurchaseDraftState::appendJsonText(std::string &out) const { appendTextOf(*this, out, stateFields<TextWriter>); }

// Joins tab texts written earlier into a document, so a caller can keep the text of unchanged
// tabs. Each entry must be what PurchaseDraftSlot::toJsonText gives; neither the texts, their
// number nor activeSlot is checked.
std::string PurchaseDraftState::documentText(int activeSlot, const std::vector<std::string> &slotTexts)
{
    std::string out;
    {
        // The inner block destroys the writer before the return. Without it the closing brace
        // could be written after out had been moved to the caller.
        TextWriter w(out);
        documentFields(activeSlot, slotTexts, w);
    }
    return out;
}

std::string PurchaseDraftState::toJsonText() const { return textOf(*this); }

PurchaseDraftState PurchaseDraftState::copyWith(std::optional<int> newActiveSlot,
                                                std::optional<QList<PurchaseDraftSlot>> newSlots) const
{
    // Both values are taken as given, without the clamping and filling that fromMap does.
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
    return RowValues::toFlag(value, false, RowValues::FlagTexts::oneOrTrue);
}

namespace {

std::optional<QString> nonBlankText(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    // The blank test uses a trimmed copy, but the text is returned with its spaces: "  " is absent
    // and " abc " stays " abc ".
    const QString t = value.toString();
    if (t.trimmed().isEmpty())
        return std::nullopt;
    return t;
}

// A payload that is null, is not JSON, is not an object or does not read as a tab gives an empty
// tab, so one bad payload does not stop fromRow from returning the rest of the row.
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
    // The summary values come from their own columns and not from the payload, so they are filled
    // even when the tab above came back empty.
    d.summarySupplierName = nonBlankText(row.value(QStringLiteral("summary_supplier_name")));
    d.summaryItemCount = static_cast<int>(RowValues::toInt(row.value(QStringLiteral("summary_item_count"))));
    d.summaryTotal = RowValues::toDouble(row.value(QStringLiteral("summary_total")));
    d.noteToManager = nonBlankText(row.value(QStringLiteral("note_to_manager")));
    return d;
}

double PurchaseMath::subTotal(const QList<PurchaseDraftItem> &items)
{
    double sum = 0;
    // Adds the stored line totals and does not recompute them from price and quantity; an empty
    // list gives 0.
    for (const PurchaseDraftItem &item : items)
        sum += item.lineTotal;
    return sum;
}

PurchaseDraftItem PurchaseMath::applyDiscountFill(const PurchaseDraftItem &line, double percent)
{
    // With quantity 10, unit price 20, base discount 5 and percent 10, gross is 200, the discount
    // 15 and the total 170; a totalQuantity of 17 then gives a cost of 10.
    const double gross = line.quantity * line.unitPrice;
    // The fill is added to the base and not to the line's current discount, so a new fill replaces
    // the last one: on a base of 5, a fill of 10 gives 15 and a later fill of 3 gives 8. The sum
    // is not capped; above 100 the total turns negative.
    const double discount = line.baseDiscountPercent + percent;
    const double total = gross - gross * discount / 100;
    // The cost spreads the total over totalQuantity, which can differ from the quantity that was
    // priced. At zero or below there is nothing to divide by, and the undiscounted unit price
    // stands in.
    const double cost = line.totalQuantity > 0 ? total / line.totalQuantity : line.unitPrice;
    return line.copyWith(cost, discount, total);
}

QList<PurchaseDraftItem> PurchaseMath::linesOverHundredPercent(const QList<PurchaseDraftItem> &items)
{
    QList<PurchaseDraftItem> over;
    // The margin keeps a sum that rounding has put slightly over 100 from being reported: 100.004
    // passes and 100.01 is listed.
    for (const PurchaseDraftItem &item : items)
        if (item.discountPercent > 100.005)
            over << item;
    return over;
}
