#pragma once

#include "models/active_ingredients/active_ingredient.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class QVBoxLayout;

// The product's active ingredients, asked for when the section is built; each opens its monograph.
class _IngredientsSection : public QWidget {
    Q_OBJECT
public:
    explicit _IngredientsSection(QString productId, QWidget *parent = nullptr);

private:
    QCoro::Task<void> load(QString productId);
    void showIngredients(const QList<ActiveIngredient> &ingredients);
    QVBoxLayout *column_ = nullptr;
    QWidget *spinner_ = nullptr;
};

// The read-only page of one catalogue product as a student sees it: no price, no stock.
class StudentProductDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentProductDetailScreen(QVariantMap row, QWidget *parent = nullptr);

    // A row's value as the page shows it: trimmed; none for null, blank, "null" and "_".
    static std::optional<QString> rowValue(const QVariant &value);
};
