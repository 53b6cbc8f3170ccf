#pragma once

#include "models/pos/cart_row.h"
#include "models/pos/pos_invoice_math.h"
#include "views/pos/widgets/pos_invoice_item_card.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class CustomCrudBtn;
class GrowingColumnLayout;
class InvoiceStatusSection;
class PosInvoiceActions;
class QLabel;
class QVBoxLayout;

// The invoice panel of the point of sale: its title and profit, the numbered line cards (or a table
// for the purchase order), the totals section, the date row and the Save button.
class POSInvoiceSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<CartRow> rows;
        QList<QString> visibleColumns;
        QList<QString> columnOptions;
        std::function<void(const QList<QString> &)> onColumnsChanged;
        QString title;
        std::optional<QColor> titleColor;
        std::optional<QColor> saveColor, saveTextColor;
        bool showTotals = false;
        QString discountText; // the discount amount text the profit charges
        QList<Quantities> totalsList;
        bool cardMode = true;
        std::optional<QColor> cardColor;
        std::function<void(int)> onDeleteLine;
        std::function<void(int)> onEditLine;
        // row index, and exactly one of price, boxes, strips, pills
        std::function<void(int, std::optional<QString>, std::optional<QString>, std::optional<QString>, std::optional<QString>)>
            onInlineEdit;
        LastLineFocusSource *lastLineFocusRequest = nullptr;
        std::function<void(const std::optional<QString> &)> onLastLineFocusChanged;
        std::optional<bool> tableCheckValue;
        std::function<void(bool)> onTableCheckChanged;
        std::function<void()> onSave;
        bool isSaving = false;
        bool showCancel = false;
        QString currencySuffix;
        bool isReturn = false;
        bool canViewCost = true;
    };
    explicit POSInvoiceSection(QWidget *parent = nullptr);
    void setArgs(Args args);
    const Args &args() const { return args_; }
    // Only the save button follows a save starting or ending: the lines stay as they are.
    void setSaving(bool saving);

    // The totals section (its three fields belong to the owner, who listens to them).
    InvoiceStatusSection *totals() const { return totals_; }
    // Where the owner puts its date row.
    QVBoxLayout *dateSlot() const { return dateSlot_; }
    QList<PosInvoiceItemCard *> cards() const { return cards_; }

    PosInvoiceProfit _calcProfit() const;
    static QList<int> _serials(const QList<CartRow> &rows);
    static int _lastItemIndex(const QList<CartRow> &rows);
    static QString profitDisplayText(const PosInvoiceProfit &profit);
    static QString _missingCostTooltip(const PosInvoiceProfit &profit);
    // Text and background colours of the profit display.
    static std::pair<QColor, QColor> profitColors(const PosInvoiceProfit &profit);
    CustomCrudBtn *profitChip() const { return profit_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    Args args_;
    QLabel *title_;
    CustomCrudBtn *profit_;
    QWidget *topDivider_;
    QVBoxLayout *lines_;
    GrowingColumnLayout *cardColumn_;
    QWidget *table_ = nullptr;
    QList<PosInvoiceItemCard *> cards_;
    QList<PosInvoiceItemCard *> spare_; // hidden, after the shown cards in the column
    InvoiceStatusSection *totals_;
    QVBoxLayout *dateSlot_;
    PosInvoiceActions *actions_;
};
