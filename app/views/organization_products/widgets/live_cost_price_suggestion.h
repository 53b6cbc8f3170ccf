#pragma once

#include "models/organization_products/organization_product_model.h"
#include "services/purchasing_items/sell_price_suggestion.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PriceSuggestionRow;

// The sell-price suggestion under a form's cost field, worked out again at every change of the
// cost text: a typed cost above 0 stands for the product's costs. Without a product, or without a
// suggestion, it shows nothing. "Use" hands the price to the form; the cost field is never edited.
class LiveCostPriceSuggestion : public QWidget {
    Q_OBJECT
public:
    using CostParser = std::function<std::optional<double>(const QString &)>;
    LiveCostPriceSuggestion(std::optional<OrganizationProduct> product, QLineEdit *costField, CostParser parseCost,
                            std::function<void(double)> onApply, QWidget *parent = nullptr);

    // The suggestion shown now, if any.
    std::optional<SellPriceSuggestion> current() const { return current_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void recompute();

    std::optional<OrganizationProduct> product_;
    QPointer<QLineEdit> costField_;
    CostParser parseCost_;
    std::function<void(double)> onApply_;
    std::optional<SellPriceSuggestion> current_;
    PriceSuggestionRow *row_ = nullptr;
};
