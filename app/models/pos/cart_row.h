#pragma once

#include <QList>
#include <QString>

// One cell of a point-of-sale cart row: a label (a column title in the language of the moment the row
// was written, or a fixed "__…" label for hidden cells) and a text value.
struct CartCell {
    QString label;
    QString value;
    bool operator==(const CartCell &) const = default;
};

// One line of the cart, an ordered list of cells.
using CartRow = QList<CartCell>;

// The columns of a cart row and the readers that find its cells.
class PosCartRow {
public:
    PosCartRow() = delete;

    enum class Column { item, currentQty, boxes, strips, pills, actualTotal, price, amount };
    static constexpr int kVisibleColumns = 8;

    // The column's title in the active language.
    static QString title(Column column);
    // The eight titles in the active language, in column order.
    static QList<QString> titles();
    // The seven titles of the cart card (all but "Actual Total").
    static QList<QString> cardTitles();

    static inline const QString kCostPrice = QStringLiteral("__cost_price__");
    static inline const QString kAvgCostPrice = QStringLiteral("__avg_cost_price__");
    static inline const QString kCostBasis = QStringLiteral("__cost_basis__");
    static inline const QString kStripsPerBox = QStringLiteral("__strips_per_box__");
    static inline const QString kPillsPerBox = QStringLiteral("__pills_per_box__");
    static inline const QString kOrgProductId = QStringLiteral("__org_product_id__");
    static inline const QString kProductId = QStringLiteral("__product_id__");
    // The line's "Actual Total" the cashier said stands when asked about a quantity far from the usual
    // one: that quantity is not asked about again.
    static inline const QString kQuantitySaidSo = QStringLiteral("__quantity_said_so__");

    // The first cell labelled with the column's title in any of the three languages; empty when none.
    static QString text(const CartRow &row, Column column);
    // A hidden cell's value by its fixed label; empty when the row lacks it.
    static QString hidden(const CartRow &row, const QString &label);
    // Writes a hidden cell, appended when the row lacks it.
    static void setHidden(CartRow &row, const QString &label, const QString &value);
    // Writes the column's cell (found in any language) or appends one under the active title.
    static void setText(CartRow &row, Column column, const QString &value);
    // The cell read as a decimal number (point as separator, blanks allowed); 0 when missing or unreadable.
    static double number(const CartRow &row, Column column);
    static double parseNumber(const QString &text);
    // A typed price as the cart writes it: in cents with two decimals ("150" → "150.00"), as every
    // price the cart fills in itself; a price finer than a cent, or unreadable, stays as typed.
    static QString priceText(const QString &typed);
};
