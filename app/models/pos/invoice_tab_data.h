#pragma once

#include "models/organization_products/organization_product_model.h"
#include "models/pos/cart_row.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>

// One invoice tab of the point-of-sale screen: the texts of the item entry fields, the invoice-level
// discount, tax and date, the selected item and the cart.
struct InvoiceTabData {
    QString selectedItem;
    QString currentQty;
    QString expireDate;
    QString publicPrice;
    QString costPrice;
    QString boxCount;
    QString stripCount;
    QString pillCount;
    QString totalQty;
    QString unitPrice;
    QString total;
    QString discount;
    QString discountPercent;
    QString tax;
    QString invoiceDate; // "yyyy-MM-dd"; empty is today
    QList<CartRow> invoiceItems;
    std::optional<OrganizationProductModel> selectedProduct; // memory only
    bool isNearExpiry = false;
    bool isExpired = false;
    bool isOutOfStock = false;
    bool noCostRecorded = false;
    std::optional<QString> selectedProductGlobalId; // read back from a draft only
    // The id of the order being written from this tab: stored before the write, so that a tab whose
    // sale was committed by a process that died before emptying it is emptied when read back.
    std::optional<QString> savingOrderId;

    // The tab holds an item, typed counts or cart lines; prices, discount, tax, date and flags alone
    // do not count.
    bool hasData() const;
    void clear();
    // A separate copy: the cart's rows and cells are copied, the product record is shared.
    InvoiceTabData cloneContent() const;

    nlohmann::ordered_json toJson() const;
    // Whether toJson gives the same document for both tabs (keep in step with toJson).
    bool sameStoredForm(const InvoiceTabData &other) const;
    // Strict: a value of the wrong type anywhere throws std::invalid_argument.
    static InvoiceTabData fromJson(const nlohmann::ordered_json &json);
};

// A draft as read from the store: at least twenty tabs and the tab that was current.
struct PosDraftData {
    int selectedTabIndex = 0;
    QList<InvoiceTabData> tabs;
};

// How many numbered tab buttons a tabbed document screen shows (point of sale, purchase workspace,
// chain transfers).
class InvoiceTabCount {
public:
    InvoiceTabCount() = delete;
    static constexpr int kMaxTabs = 20;
    static int resolve(int selectedIndex, bool isDesktop, const QList<bool> &hasData, std::optional<int> savedCount);
};
