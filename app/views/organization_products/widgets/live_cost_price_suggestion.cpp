/*
 * Keeps one suggestion row in step with a cost field. The constructor and each textChanged signal
 * run recompute(), which parses the text, asks SellPriceSuggestion for a result and swaps the row
 * only when that result differs. The size hints follow row_, so without a row the widget asks for
 * no room.
 */
#include "views/organization_products/widgets/live_cost_price_suggestion.h"

#include "views/organization_products/widgets/price_suggestion_row.h"

#include <QVBoxLayout>

LiveCostPriceSuggestion::LiveCostPriceSuggestion(std::optional<OrganizationProduct> product, QLineEdit *costField,
                                                 CostParser parseCost, std::function<void(double)> onApply, QWidget *parent)
    : QWidget(parent), product_(std::move(product)), costField_(costField), parseCost_(std::move(parseCost)),
      onApply_(std::move(onApply))
{
    setObjectName(QStringLiteral("live_cost_price_suggestion"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (product_ && costField_)
        connect(costField_, &QLineEdit::textChanged, this, [this] { recompute(); });
    recompute();
}

void LiveCostPriceSuggestion::recompute()
{
    std::optional<SellPriceSuggestion> next;
    if (product_) {
        std::optional<double> cost;
        if (costField_ && parseCost_)
            cost = parseCost_(costField_->text());
        next = SellPriceSuggestion::fromOrganizationProductWithLiveCost(*product_, cost);
    }
    // An equal suggestion whose row already stands needs no work, so the row is not rebuilt at
    // every keystroke; the second test keeps row_ present exactly when there is a value.
    if (next == current_ && (row_ != nullptr) == next.has_value())
        return;
    current_ = next;
    if (row_) {
        // Hidden at once but deleted from the event loop, because a click on the row's own button
        // may still be running.
        row_->hide();
        row_->deleteLater();
        row_ = nullptr;
    }
    if (current_) {
        const double price = current_->suggestedSellPrice;
        row_ = new PriceSuggestionRow(*current_, [this, price] {
            if (onApply_)
                onApply_(price);
        }, this);
        layout()->addWidget(row_);
    }
    updateGeometry();
}

QSize LiveCostPriceSuggestion::sizeHint() const { return row_ ? QWidget::sizeHint() : QSize(0, 0); }

QSize LiveCostPriceSuggestion::minimumSizeHint() const { return row_ ? QWidget::minimumSizeHint() : QSize(0, 0); }
