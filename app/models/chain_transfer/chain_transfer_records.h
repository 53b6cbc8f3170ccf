#pragma once

#include "models/pos/pos_sale_records.h"

#include <QList>
#include <QString>

#include <optional>

// One line of a push: the sender's own product record and the quantity in boxes.
struct ChainSendItem {
    QString organizationProductId;
    double quantity = 0;
};

// One line of a pull request: the catalogue product and the quantity asked for.
struct ChainRequestItem {
    QString productId;
    double quantity = 0;
};

// One received line of a transfer, as the receive sheet passes it.
struct ChainReceiptLine {
    QString itemId;
    QString productId;
    double quantityReceived = 0;
    double costPrice = 0;
    std::optional<double> sellPrice;
};

// A push line resolved before its write: unit cost, sell price carried, batch shares and expiry.
struct _ResolvedSendItem {
    QString organizationProductId;
    QString productId;
    double quantity = 0;
    double unitCost = 0;
    std::optional<double> sellPrice;
    QList<FefoAllocation> shares;
    std::optional<QString> expiry;
};

// A requested line resolved at the source before approval.
struct _ResolvedApproveItem {
    QString itemId;
    QString organizationProductId;
    double quantity = 0;
    double unitCost = 0;
    std::optional<double> sellPrice;
};

// One transfer of the inbox, with the questions its cards ask for a given pharmacy ("me").
struct ChainTransferRow {
    QString id;
    QString from_org;
    QString to_org;
    bool is_pull_request = false;
    QString status;
    QString counterparty_name = QStringLiteral("—");
    std::optional<QString> first_product;
    int item_count = 0;
    std::optional<QString> notes;
    QString created_at;

    bool isPending() const { return status == QLatin1String("sent") || status == QLatin1String("requested"); }
    bool amInitiator(const QString &me) const { return is_pull_request ? to_org == me : from_org == me; }
    bool cancellableByMe(const QString &me) const
    {
        return amInitiator(me) && status == (is_pull_request ? QLatin1String("requested") : QLatin1String("sent"));
    }
    bool requestForMeToApprove(const QString &me) const
    {
        return is_pull_request && from_org == me && status == QLatin1String("requested");
    }
    bool incomingToReceive(const QString &me) const { return to_org == me && status == QLatin1String("sent"); }
};

// One product line proposed for sending or requesting the products of a finished transfer again.
struct ChainReorderLine {
    QString organizationProductId;
    QString productId;
    QString productName = QStringLiteral("-");
    double quantity = 0;
    bool operator==(const ChainReorderLine &) const = default;
};

struct ChainReorderResult {
    QList<ChainReorderLine> lines;
    int leftOut = 0;
};

// One line of a transfer as the sheets show it.
struct ChainTransferItemRow {
    QString id;
    QString product_id;
    QString product_name = QStringLiteral("-");
    double qty_sent = 0;
    std::optional<double> qty_received;
    double cost_price = 0;
    std::optional<double> sell_price;
    int strips_per_box = 0;
    int pills_per_box = 0;

    // What returns to the sender of a finished transfer: sent minus received, never below 0.
    double shortfallFor(const QString &status) const
    {
        if (status != QLatin1String("received") && status != QLatin1String("partially_received"))
            return 0;
        const double gap = qty_sent - qty_received.value_or(0);
        return gap > 0 ? gap : 0;
    }
    double effectiveQty() const { return qty_received.value_or(qty_sent); }
};
