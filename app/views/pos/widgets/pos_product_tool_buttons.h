#pragma once

#include "models/active_ingredients/active_ingredient.h"
#include "models/products/equivalent_product.h"

#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ShortageProductIdsWatch;
class QHBoxLayout;

// The green circular button listing the products that can replace the selected one.
class EquivalentProductsBtn : public QToolButton {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QString &productId)>;
    EquivalentProductsBtn(QString productId, OnSelected onSelected, QWidget *parent = nullptr);
    QCoro::Task<void> _show();
    // Where the equivalents come from; by default the equivalence service.
    static std::function<QCoro::Task<EquivalenceResult>(QString productId)> &loader();

private:
    QString productId_;
    OnSelected onSelected_;
};

// The blue circular button listing the selected product's active ingredients.
class ActiveIngredientsBtn : public QToolButton {
    Q_OBJECT
public:
    explicit ActiveIngredientsBtn(QString productId, QWidget *parent = nullptr);
    QCoro::Task<void> _showActiveIngredients();
    static std::function<QCoro::Task<QList<ActiveIngredient>>(QString productId)> &loader();

private:
    QString productId_;
};

// Puts the selected product on the pharmacy's shortages list or takes it off; follows the live set
// of listed products.
class AddToShortagesBtn : public QToolButton {
    Q_OBJECT
public:
    AddToShortagesBtn(QString productId, std::optional<QString> fallbackName, QWidget *parent = nullptr);
    bool listed() const { return listed_; }
    QCoro::Task<void> _toggle();

private:
    void redraw();
    QString productId_;
    std::optional<QString> fallbackName_;
    bool listed_ = false;
    QPointer<ShortageProductIdsWatch> watch_;
};

// The panels' content, exposed for tests.
QWidget *buildEquivalentsPanel(const EquivalenceResult &result, EquivalentProductsBtn::OnSelected onSelected);
QWidget *buildActiveIngredientsPanel(const QList<ActiveIngredient> &ingredients);

// The tools beside "Select item" while a product is selected: ingredients, equivalents and the
// shortages button, 8 apart. Rebuilt for another product.
class PosSelectedProductTools : public QWidget {
    Q_OBJECT
public:
    explicit PosSelectedProductTools(QWidget *parent = nullptr);
    void setProduct(const QString &productId, const QString &selectedName, EquivalentProductsBtn::OnSelected onEquivalentSelected);

private:
    QHBoxLayout *row_;
    QString productId_;
    QString name_;
};
