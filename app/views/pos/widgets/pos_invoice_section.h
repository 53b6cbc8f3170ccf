#pragma once

#include "core/utils/observable.h"
#include "core/widgets/wrapped_label.h"
#include "models/pos/cart_row.h"
#include "models/pos/pos_invoice_math.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <limits>
#include <functional>
#include <optional>

class CustomCrudBtn;
class GrowingColumnLayout;
class InvoiceStatusSection;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SerialBadge;

// Asks the card of the last cart line to focus one of its fields; the nonce tells two equal requests apart.
struct LastLineFocusRequest {
    QString field; // "box", "strip", "pill" or "price"
    int nonce = 0;
    bool operator==(const LastLineFocusRequest &) const = default;
};
using LastLineFocusSource = Observable<std::optional<LastLineFocusRequest>>;

// A small grey label over a card figure: two lines at most, bottom-aligned in a box two lines high, so
// that one- and two-line labels put their values on one level.
class PosCellLabel : public QLabel {
    Q_OBJECT
public:
    PosCellLabel(const QString &text, double size, QWidget *parent = nullptr);
    // Its height is fixed: the layouts around it need not ask it for a height per width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The largest pixel size up to the given one at which the text stands whole in two lines of the width.
    static int fittingPixelSize(const QFont &font, const QString &text, int width, int height, int largest);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    int size_;
};


// The details of one cart line: its visible cells (never the "__" ones) and the column chooser.
class ItemDetailsSheet : public QWidget {
    Q_OBJECT
public:
    // In a bottom sheet the drag handle heads it and its list scrolls with the sheet.
    ItemDetailsSheet(CartRow row, QList<QString> visibleColumns, QList<QString> columnOptions,
                     std::function<void(const QList<QString> &)> onColumnsChanged, bool inSheet = false,
                     QWidget *parent = nullptr);
    // Opens it over the context's window: a dialog on desktop, otherwise a bottom sheet opening at
    // 55 % of the height and dragged between 35 % and 90 %.
    static void show(QWidget *context, CartRow row, QList<QString> visibleColumns, QList<QString> columnOptions,
                     std::function<void(const QList<QString> &)> onColumnsChanged);
    QStringList listedLabels() const;
    void setSelected(const QList<QString> &selected);

private:
    void _content();
    QString _val(const QString &label) const;
    CartRow row_;
    QList<QString> _selected;
    std::function<void(const QList<QString> &)> onColumnsChanged_;
    QVBoxLayout *list_ = nullptr;
};

// One cart line: badge, name, the editable boxes, strips, pills and price, the figures, its profit
// and the edit and delete buttons. Updated in place on every repaint of the panel.
class PosInvoiceItemCard : public QWidget {
    Q_OBJECT
public:
    using Commit = std::function<void(const QString &)>;
    struct Args {
        CartRow row;
        QList<QString> visibleColumns;
        QList<QString> columnOptions;
        std::function<void(const QList<QString> &)> onColumnsChanged;
        std::optional<QColor> accentColor;
        std::function<void()> onDelete;
        std::function<void()> onEdit;
        Commit onBoxesCommitted, onStripsCommitted, onPillsCommitted, onPriceCommitted;
        LastLineFocusSource *focusRequest = nullptr;
        std::function<void(const std::optional<QString> &)> onFocusChanged;
        bool isReturn = false;
        int serial = 0;
        bool canViewCost = true;
    };
    explicit PosInvoiceItemCard(Args args, QWidget *parent = nullptr);
    ~PosInvoiceItemCard() override;
    void setArgs(Args args);
    // Hidden and kept for a later line: it no longer listens to focus requests nor reports its focus.
    void park();

    // The figures of a row as the card shows them.
    static PosProfitLine profitLine(const CartRow &row);
    static std::optional<double> shownProfit(const CartRow &row, bool isReturn);
    static QString profitText(std::optional<double> profit);
    static QColor profitColor(std::optional<double> profit);
    static QString avgCostDisplay(const CartRow &row);

    QLineEdit *box(const QString &name) const;
    QString figureText(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void render();
    void _reseed(QLineEdit *box, const QString &value);
    void _reseedBoxes();
    void _reportFocus();
    void _onFocusRequest();
    void _listenTo(LastLineFocusSource *source);
    Commit commitFor(QLineEdit *box) const;
    QString _valOf(const QString &label) const;
    QString _fieldValue(const QString &label) const;

    Args args_;
    SerialBadge *badge_ = nullptr;
    QLabel *name_ = nullptr;
    QLineEdit *boxCtrl_ = nullptr, *stripCtrl_ = nullptr, *pillCtrl_ = nullptr, *priceCtrl_ = nullptr;
    QHash<QString, QLabel *> figures_;
    QWidget *avgCostColumn_ = nullptr, *profitColumn_ = nullptr;
    QPushButton *edit_ = nullptr, *delete_ = nullptr;
    QPointer<LastLineFocusSource> listening_;
    QMetaObject::Connection listenConnection_;
    std::optional<QString> reportedFocus_;
    QColor drawnInk_;
};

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
    void renderSave();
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
    QPushButton *cancel_;
    QPushButton *save_;
};
