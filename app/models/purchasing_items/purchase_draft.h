#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

// The tabs of the purchase workspace and their stored JSON form. One reader serves every caller
// (the workspace's load, the peek of the shortage list, the payload of a draft sent to the
// manager); fromMap throws std::invalid_argument for a document it cannot read.
using PurchaseDraftJson = nlohmann::ordered_json;

struct PurchaseDraftHeader {
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> parentOrderRequestId;
    QString invoiceNumber;
    double orderDiscount = 0;
    double taxPercentage = 0;
    QString note;
    std::optional<QString> defaultStorageId;
    std::optional<QString> defaultStorageName;
    QString discountMode = QStringLiteral("total"); // "total" or "per_item"
    double perItemDiscountPercent = 0;
    QString invoiceDate;       // empty: today; else yyyy-MM-dd
    QString parentInvoiceDate; // local ISO-8601 creation time of the invoice a return refers to

    static PurchaseDraftHeader fromMap(const PurchaseDraftJson &map);
    PurchaseDraftJson toMap() const;
    // toMap().dump(), written straight into text (appended to out).
    std::string toJsonText() const;
    void appendJsonText(std::string &out) const;
    bool hasData() const;

    struct Changes {
        std::optional<QString> discountMode;
        std::optional<QString> invoiceDate;
        std::optional<double> orderDiscount;
        std::optional<double> perItemDiscountPercent;
    };
    PurchaseDraftHeader copyWith(const Changes &changes) const;

    bool operator==(const PurchaseDraftHeader &) const = default;
};

struct PurchaseDraftEditor {
    std::optional<QString> selectedProductId;
    std::optional<QString> selectedProductName;
    std::optional<QString> organizationProductId;
    QString searchText;
    double systemQuantity = 0;
    double costPrice = 0;
    double unitPrice = 0;
    double sellPrice = 0;
    std::optional<int> reorderLimit;
    double packsQuantity = 0;
    double stripsQuantity = 0;
    double pillsQuantity = 0;
    double bonus = 0;
    double discountPercent = 0;
    double totalQuantity = 0;
    double lineTotal = 0;
    QString expireDate;
    QString lotNumber;
    QString gtin;
    int stripsPerBox = 0;
    int pillsPerStrip = 0;
    bool hasExistingOrganizationProduct = false;
    std::optional<QString> editingLocalItemId;

    static PurchaseDraftEditor fromMap(const PurchaseDraftJson &map);
    PurchaseDraftJson toMap() const;
    // toMap().dump(), written straight into text (appended to out).
    std::string toJsonText() const;
    void appendJsonText(std::string &out) const;
    bool hasData() const;
    // Every field copied; the edited line's id set to the given one, or cleared.
    PurchaseDraftEditor copyWith(std::optional<QString> editingLocalItemId, bool clearEditingLocalItemId = false) const;

    bool operator==(const PurchaseDraftEditor &) const = default;
};

struct PurchaseDraftItem {
    QString localItemId;
    QString productId;
    std::optional<QString> organizationProductId;
    QString productName;
    double packsQuantity = 0;
    double stripsQuantity = 0;
    double pillsQuantity = 0;
    double bonus = 0;
    double quantity = 0;
    double totalQuantity = 0;
    double costPrice = 0;
    double unitPrice = 0;
    double sellPrice = 0;
    std::optional<int> reorderLimit;
    double discountPercent = 0;
    double baseDiscountPercent = 0;
    QString expireDate;
    QString lotNumber;
    QString gtin;
    double lineTotal = 0;
    int stripsPerBox = 0;
    int pillsPerStrip = 0;
    QString note;
    std::optional<QString> storageId;
    std::optional<QString> storageName;

    static PurchaseDraftItem fromMap(const PurchaseDraftJson &map);
    PurchaseDraftJson toMap() const;
    // toMap().dump(), written straight into text (appended to out).
    std::string toJsonText() const;
    void appendJsonText(std::string &out) const;
    PurchaseDraftItem copyWith(double costPrice, double discountPercent, double lineTotal) const;

    bool operator==(const PurchaseDraftItem &) const = default;
};

struct PurchaseDraftSlot {
    PurchaseDraftHeader header;
    PurchaseDraftEditor editor;
    QList<PurchaseDraftItem> items;
    std::optional<QString> sourceSharedDraftId;

    static PurchaseDraftSlot empty() { return {}; }
    static PurchaseDraftSlot fromMap(const PurchaseDraftJson &map);
    PurchaseDraftJson toMap() const;
    // toMap().dump(), written straight into text (appended to out).
    std::string toJsonText() const;
    void appendJsonText(std::string &out) const;
    bool hasData() const;

    struct Changes {
        std::optional<PurchaseDraftHeader> header;
        std::optional<PurchaseDraftEditor> editor;
        std::optional<QList<PurchaseDraftItem>> items;
        std::optional<QString> sourceSharedDraftId; // none keeps the current one
    };
    PurchaseDraftSlot copyWith(const Changes &changes) const;

    bool operator==(const PurchaseDraftSlot &) const = default;
};

struct PurchaseDraftState {
    static constexpr int kSlotCount = 20;

    int activeSlot = 0;
    // The tabs ("slots" in the stored form; the name is a Qt keyword).
    QList<PurchaseDraftSlot> draftSlots = QList<PurchaseDraftSlot>(kSlotCount);

    static PurchaseDraftState empty() { return {}; }
    // The first 20 tabs, padded with empty ones; activeSlot clamped to 0..19.
    static PurchaseDraftState fromMap(const PurchaseDraftJson &map);
    PurchaseDraftJson toMap() const;
    // toMap().dump(), written straight into text (appended to out).
    std::string toJsonText() const;
    void appendJsonText(std::string &out) const;
    // The document toJsonText gives, around tab texts written before (each a tab's toJsonText).
    static std::string documentText(int activeSlot, const std::vector<std::string> &slotTexts);
    PurchaseDraftState copyWith(std::optional<int> activeSlot, std::optional<QList<PurchaseDraftSlot>> slots) const;

    bool operator==(const PurchaseDraftState &) const = default;
};

// A tab an employee sent to the manager: one row of the shared drafts feed.
struct SharedPurchaseDraft {
    QString id;
    std::optional<QString> creatorName;
    bool isReturnMode = false;
    PurchaseDraftSlot slot;
    std::optional<QString> summarySupplierName;
    int summaryItemCount = 0;
    double summaryTotal = 0;
    std::optional<QString> noteToManager;

    // Never fails: a payload that cannot be read gives the empty tab.
    static SharedPurchaseDraft fromRow(const QVariantMap &row);
    // A truth value: booleans as they are, numbers other than 0, the texts "1" and "true" in any
    // letter case; nothing else.
    static bool _toBool(const QVariant &value);

    bool operator==(const SharedPurchaseDraft &) const = default;
};

class PurchaseMath {
public:
    PurchaseMath() = delete;
    // gross − discountPercent × gross ÷ 100, unrounded.
    static double lineTotal(double discountPercent, double gross) { return gross - (discountPercent * gross) / 100; }
    // The sum of the lines' lineTotal.
    static double subTotal(const QList<PurchaseDraftItem> &items);
    // (subTotal − discount) + taxPercent ÷ 100 × (subTotal − discount), unrounded.
    static double taxOf(double subTotal, double discount, double taxPercent)
    {
        return taxPercent / 100 * (subTotal - discount);
    }
    static double finalTotal(double subTotal, double discount, double taxPercent)
    {
        return (subTotal - discount) + taxOf(subTotal, discount, taxPercent);
    }
    // The line with the invoice's per-item percent added to its own: q × p less (base + percent) per
    // cent, the cost spread over the received boxes (bonus included), or the price when none.
    static PurchaseDraftItem applyDiscountFill(const PurchaseDraftItem &line, double percent);
    // The lines whose effective discount is above 100 % (beyond the 0.005 tolerance), in order.
    static QList<PurchaseDraftItem> linesOverHundredPercent(const QList<PurchaseDraftItem> &items);
};
