#pragma once

#include "services/purchasing_items/sell_price_suggestion.h"

#include <QWidget>

#include <functional>

// "Suggested price: <price>" with a "Use" action that calls back; the row itself never changes the
// price field, the callback does.
class PriceSuggestionRow : public QWidget {
    Q_OBJECT
public:
    PriceSuggestionRow(SellPriceSuggestion suggestion, std::function<void()> onUse, QWidget *parent = nullptr);

    SellPriceSuggestion suggestion() const { return suggestion_; }

private:
    SellPriceSuggestion suggestion_;
};
