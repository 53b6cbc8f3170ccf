#pragma once

#include "core/widgets/app_tappable.h"
#include "core/widgets/painted_text_widget.h"
#include "models/reports/item_without_cost_row_model.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

// One item of the sheet, painted: its name on up to two lines, its barcode and counts, the sales left
// out of profit and, when it has a cost source to open, a chevron. A sheet of hundreds of items is
// hundreds of these rather than of labels and layouts.
class _ItemWithoutCostTile : public PaintedTextWidget<AppTappable> {
    Q_OBJECT
public:
    _ItemWithoutCostTile(QString name, QString detail, QString amount, QColor amountColor, bool opens, QWidget *parent = nullptr);
    const QString &name() const { return name_; }
    const QString &detail() const { return detail_; }
    const QString &amount() const { return amount_; }
    bool opens() const { return opens_; }
    static QString caption();

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    // The parts' places at a width, left to right; mirrored when painted right to left.
    struct Places {
        QRect name, detail, amount, caption, chevron;
        int height = 0;
    };
    Places placesAt(int width) const;
    QFont fontOf(int pixelSize, int weight) const;
    void refont() override;

    QString name_, detail_, amount_;
    QColor amountColor_;
    bool opens_;
    QFont nameFont_, detailFont_, amountFont_, captionFont_;
    int amountsWidth_ = 0;
    mutable int placedWidth_ = -1;
    mutable Places places_;
};

// The items whose sale lines of a period have no worked-out cost, read afresh when the sheet opens:
// grouped by why (no cost source, awaiting cost) or flat when unclassified, each opening the item's
// cost provenance to correct it. When the fresh numbers differ from those the opener's banner showed,
// the sheet says so and calls onStale, on every reload that still differs.
class ItemsWithoutCostSheet : public QWidget {
    Q_OBJECT
public:
    using Dates = std::optional<QDate>;
    struct Args {
        Dates from;
        Dates to;
        int reportedItemCount = 0;
        int reportedLineCount = 0;
        double reportedRevenue = 0;
        std::function<void()> onStale;
    };
    // Reads the rows of the period; a failure is thrown.
    using Loader = std::function<QCoro::Task<QList<ItemWithoutCostRowModel>>(Dates from, Dates to)>;
    // Opens the cost provenance of a row, with the action that sheet runs after a correction.
    using CostSourceOpener = std::function<QCoro::Task<void>(QWidget *context, ItemWithoutCostRowModel row,
                                                             QString displayName, std::function<void()> onCorrected)>;
    static Loader &loader();
    static CostSourceOpener &costSourceOpener();

    // A dialog (corners 24, at most 620 × 720) on a desktop-wide window, a bottom sheet otherwise;
    // returns when the sheet is closed.
    static QCoro::Task<void> show(QWidget *context, Dates from, Dates to, int reportedItemCount, int reportedLineCount,
                                  double reportedRevenue, std::function<void()> onStale);

    ItemsWithoutCostSheet(Args args, bool desktop, QWidget *parent = nullptr);

    const QList<ItemWithoutCostRowModel> &rows() const { return rows_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }
    // Whether fresh rows differ from the banner's numbers (counts exactly, the amount beyond 0.005).
    static bool divergesFrom(const QList<ItemWithoutCostRowModel> &rows, int itemCount, int lineCount, double revenue);
    // Grouped by kind when not empty and no row is unknown.
    static bool isSplit(const QList<ItemWithoutCostRowModel> &rows);
    static QString displayName(const ItemWithoutCostRowModel &row);

    QCoro::Task<void> _load();

protected:
    void showEvent(QShowEvent *) override;

private:
    void render();
    QWidget *itemRow(const ItemWithoutCostRowModel &row);
    QWidget *groupHeader(ItemCostGapKind kind, const QList<ItemWithoutCostRowModel> &rows);
    void openRow(const ItemWithoutCostRowModel &row);

    Args args_;
    bool desktop_;
    QList<ItemWithoutCostRowModel> rows_;
    bool loading_ = true;
    bool failed_ = false;
    int generation_ = 0;
    QLabel *counts_ = nullptr;
    QVBoxLayout *body_ = nullptr;
};
