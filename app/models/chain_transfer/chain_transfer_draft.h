#pragma once

#include "models/organization_products/organization_product_model.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One cart line of a chain send or request tab.
struct ChainTransferCartLine {
    using Json = nlohmann::ordered_json;
    QString organizationProductId;
    std::optional<QString> productId;
    QString productName = QStringLiteral("-");
    double quantity = 0;
    double packs = 0;
    double strips = 0;
    double pills = 0;
    std::optional<double> unitCost;
    std::optional<OrganizationProductModel> product; // never stored

    Json toJson() const;
    // Throws on a value of the wrong JSON type.
    static ChainTransferCartLine fromJson(const Json &json);
};

// One tab of the chain send and request screen.
struct ChainTransferTabData {
    using Json = nlohmann::ordered_json;
    QString toBranchId;
    QString qtyInput;
    QString stripsInput;
    QString pillsInput;
    bool retailExpanded = false;
    QString notes;
    QString pickerProductId;
    QString pickerProductName;
    QString pickerCatalogId;
    QList<ChainTransferCartLine> cart;
    std::optional<OrganizationProductModel> pickerProduct; // never stored

    bool hasData() const;
    void clear();
    Json toJson() const;
    static ChainTransferTabData fromJson(const Json &json);
};

struct ChainTransferDraftData {
    int selectedTabIndex = 0;
    QList<ChainTransferTabData> tabs;
};
