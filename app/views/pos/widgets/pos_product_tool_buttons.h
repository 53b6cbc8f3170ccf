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
    // Points the button at another product; a panel still loading for the previous one is dropped.
    void setProduct(QString productId, OnSelected onSelected);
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
    // Points the button at another product; a panel still loading for the previous one is dropped.
    void setProductId(QString productId);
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
    // Points the button at another product: it reads the listed state from the set it already
    // follows, and follows the current pharmacy's set when the pharmacy changed.
    void setProduct(QString productId, std::optional<QString> fallbackName);
    bool listed() const { return listed_; }
    QCoro::Task<void> _toggle();

private:
    void follow(const QString &organizationId);
    void redraw();
    QString productId_;
    std::optional<QString> fallbackName_;
    bool listed_ = false;
    bool followed_ = false;
    bool hiddenWithoutPharmacy_ = false;
    QString organizationId_;
    QSet<QString> listedIds_;
    QPointer<ShortageProductIdsWatch> watch_;
};

// The panels' content, exposed for tests.
QWidget *buildEquivalentsPanel(const EquivalenceResult &result, EquivalentProductsBtn::OnSelected onSelected);
QWidget *buildActiveIngredientsPanel(const QList<ActiveIngredient> &ingredients);

// The tools beside "Select item" while a product is selected: ingredients, equivalents and the
// shortages button, 8 apart. The buttons are built once and follow the selected product.
class PosSelectedProductTools : public QWidget {
    Q_OBJECT
public:
    explicit PosSelectedProductTools(QWidget *parent = nullptr);
    void setProduct(const QString &productId, const QString &selectedName, EquivalentProductsBtn::OnSelected onEquivalentSelected);

private:
    QHBoxLayout *row_;
    ActiveIngredientsBtn *ingredients_ = nullptr;
    EquivalentProductsBtn *equivalents_ = nullptr;
    AddToShortagesBtn *shortages_ = nullptr;
    QString productId_;
    QString name_;
};
