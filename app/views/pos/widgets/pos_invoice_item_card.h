#pragma once

#include "core/utils/observable.h"
#include "models/pos/cart_row.h"
#include "models/pos/pos_invoice_math.h"

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class SerialBadge;

// Asks the card of the last cart line to focus one of its fields; the nonce tells two equal requests apart.
struct LastLineFocusRequest {
    QString field; // "box", "strip", "pill" or "price"
    int nonce = 0;
    bool operator==(const LastLineFocusRequest &) const = default;
};
using LastLineFocusSource = Observable<std::optional<LastLineFocusRequest>>;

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
