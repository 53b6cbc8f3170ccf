#pragma once

#include "models/stocktaking/stocktaking_product_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

enum class _StatTone { muted, neutral, danger, success };
enum class _MetaTone { primary, muted, danger };

QColor statToneColor(_StatTone tone);
QColor metaToneColor(_MetaTone tone);

// What one count line card shows, worked out once per line so that the painter only draws.
struct InventoryCardView {
    struct Stat {
        QString label;
        QString value;
        _StatTone tone = _StatTone::muted;
    };
    struct Chip {
        QString column; // the column label that shows it
        QString text;
        _MetaTone tone = _MetaTone::muted;
    };
    struct Banner {
        QString label;
        QString amount;
        _StatTone tone = _StatTone::muted;
    };
    enum Button { storage, edit, remove, amend };

    int serial = 1;
    QString name;
    QList<Button> buttons;
    QList<Stat> stats;
    QList<Chip> chips;
    std::optional<Banner> banner;
};

// One count line of a stocktaking as a card: the three quantities with the coloured difference,
// the chips of the chosen columns, the headline amount and the actions the screen allows. The
// list paints cards through InventoryCardDelegate; this class holds the card's rules and its
// details view.
class InventoryCardDetailsWidget {
public:
    InventoryCardDetailsWidget() = delete;

    struct Actions {
        bool edit = false;
        bool remove = false;
        bool amend = false;
    };

    static _StatTone differenceTone(double difference);
    static bool _isVisible(const QStringList &visibleColumns, const QString &label);
    static double _costAmount(const StocktakingProductModel &line, bool openingCount);
    static QString _costLabel(bool openingCount);
    // "#,##0.##" with Latin digits.
    static QString quantityText(double value);
    // "dd/MM/yy".
    static QString dateText(const QDate &date);
    // Whole days from now to the expiry, truncated towards zero.
    static qint64 daysUntil(const QDate &expiry, const QDateTime &now);

    static InventoryCardView describe(const StocktakingProductModel &line, int position, const QStringList &visibleColumns,
                                      bool storageButton, bool openingCount, Actions actions, const QDateTime &now);

    // The details view: a dialog on desktop, a bottom sheet otherwise.
    static void _openDetailsSheet(QWidget *context, const StocktakingProductModel &line, int position, bool openingCount);
};

// The body of the details view.
class _InventoryDetailsBody : public QWidget {
    Q_OBJECT
public:
    _InventoryDetailsBody(const StocktakingProductModel &line, int position, bool inSheet, const QString &costLabel,
                          double costAmount, bool colorAmount, QWidget *parent = nullptr);
    // The value shown for a label (tests).
    QString valueOf(const QString &label) const;
    QColor colorOf(const QString &label) const;

signals:
    void closeRequested();

private:
    QMap<QString, QPair<QString, QColor>> values_;
};

// The shown lines of the detail screen, with the card of each worked out when the list changes.
class InventoryLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { CardRole = Qt::UserRole + 1, LineRole };
    explicit InventoryLinesModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setLines(QList<StocktakingProductModel> lines, const QStringList &visibleColumns, bool storageButton,
                  bool openingCount, InventoryCardDetailsWidget::Actions actions);
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    const QList<StocktakingProductModel> &lines() const { return lines_; }
    // Worked out the first time the row is laid out or painted.
    const InventoryCardView &card(int row) const;

private:
    QList<StocktakingProductModel> lines_;
    mutable QVector<std::optional<InventoryCardView>> cards_;
    QStringList visibleColumns_;
    bool storageButton_ = false;
    bool openingCount_ = false;
    InventoryCardDetailsWidget::Actions actions_;
    QDateTime now_;
};

// Paints the cards and hit-tests their buttons; a tap elsewhere on a card opens its details.
class InventoryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit InventoryCardDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where a card's button lies within the card's rectangle (empty when the card has none).
    static QRect buttonRect(const QRect &card, const InventoryCardView &view, InventoryCardView::Button button);
    static int cardHeight(const InventoryCardView &view, int width);

signals:
    void buttonClicked(int row, InventoryCardView::Button button);
    void cardClicked(int row);
};
