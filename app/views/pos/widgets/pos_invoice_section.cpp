/*
 * Draws the invoice panel from one stored set of arguments: new arguments or a language change run
 * the same full render, while a save starting or ending touches only the save button. A render
 * refreshes the title and profit, then shows the cart either as cards or as a table, then the
 * totals and buttons. Cards are reused between renders, and those no longer needed wait hidden for
 * later lines. User actions on a card go back to the owner through callbacks that carry the row's
 * index in the cart, and the panel itself never changes the rows.
 */
#include "views/pos/widgets/pos_invoice_section.h"

#include "core/styles/colors_manager.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/custom_list_tile.h"
#include "core/widgets/growing_column_layout.h"
#include "core/widgets/pos_compact_table.h"
#include "core/widgets/quiet_updates.h"
#include "views/pos/widgets/invoice_status_section.h"
#include "views/pos/widgets/pos_invoice_actions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

// --- POSInvoiceSection ---

POSInvoiceSection::POSInvoiceSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_invoice_section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pos_cart_title"));
    QFont tf = title_->font();
    tf.setBold(true);
    tf.setPixelSize(20);
    title_->setFont(tf);
    titleRow->addWidget(title_, 1);
    CustomCrudBtn::Args chip;
    chip.verticalSpace = 12;
    chip.horizontalSpace = 26;
    profit_ = new CustomCrudBtn(chip, this);
    profit_->setObjectName(QStringLiteral("pos_profit"));
    // The tooltip is set only while some line lacks a cost, so at other times a tap does nothing.
    profit_->setTapAction([this] {
        if (!profit_->toolTip().isEmpty())
            QToolTip::showText(profit_->mapToGlobal(profit_->rect().bottomLeft()), profit_->toolTip(), profit_);
    });
    titleRow->addWidget(profit_);
    column->addLayout(titleRow);
    topDivider_ = new CustomDivider(std::nullopt, this);
    column->addWidget(topDivider_);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(0);
    // The cards stand each at its own height: a line joining the cart lays out itself, not every
    // card above it.
    cardColumn_ = new GrowingColumnLayout(nullptr, 0);
    lines_->addLayout(cardColumn_);
    column->addLayout(lines_);
    totals_ = new InvoiceStatusSection({}, this);
    column->addWidget(totals_);
    dateSlot_ = new QVBoxLayout;
    column->addLayout(dateSlot_);
    // The handler reads args_ when the button is pressed, so it follows later setArgs calls, and a
    // press during a running save is ignored.
    actions_ = new PosInvoiceActions(column->spacing(), [this] {
        if (args_.onSave && !args_.isSaving)
            args_.onSave();
    }, this);
    column->addWidget(actions_);
    // Must stay last: render uses the child widgets made above, whose pointers mostly have no
    // initial value.
    render();
}

void POSInvoiceSection::setArgs(Args args)
{
    args_ = std::move(args);
    render();
}

void POSInvoiceSection::setSaving(bool saving)
{
    // Stored as well as shown, because the save handler checks it and the next render passes it on
    // again.
    args_.isSaving = saving;
    actions_->setSaving(saving);
}

// The result has one entry per row, so it can be read with the row's index. Blank rows get 0 and
// use up no number: item, blank, item gives 1, 0, 2.
QList<int> POSInvoiceSection::_serials(const QList<CartRow> &rows)
{
    QList<int> out;
    int n = 0;
    for (const CartRow &row : rows)
        out.append(row.isEmpty() ? 0 : ++n);
    return out;
}

// Returns -1 when each row is blank or there are none, which matches no row in the loop of render.
int POSInvoiceSection::_lastItemIndex(const QList<CartRow> &rows)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (!rows[i].isEmpty())
            return i;
    return -1;
}

void POSInvoiceSection::changeEvent(QEvent *event)
{
    // The profit text and its tooltip are translated when they are built, so they have to be built
    // again in the new language.
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void POSInvoiceSection::render()
{
    putLabel(title_, args_.title);
    restyle(title_, QStringLiteral("color: %1;").arg(args_.titleColor.value_or(ColorsManager::brandBlue()).name()));
    // The first row alone decides here: if it is blank, the profit stays hidden whatever follows
    // it.
    const bool firstHasCells = !args_.rows.isEmpty() && !args_.rows.first().isEmpty();
    const bool showProfit = args_.showTotals && firstHasCells && args_.canViewCost;
    profit_->setVisible(showProfit);
    if (showProfit) {
        const PosInvoiceProfit profit = _calcProfit();
        const auto [fg, bg] = profitColors(profit);
        profit_->setLabel(profitDisplayText(profit));
        profit_->setColors(bg, fg);
        profit_->setToolTip(profit.missingCostCount > 0 ? _missingCostTooltip(profit) : QString());
    }
    topDivider_->setVisible(args_.showTotals);

    if (args_.cardMode) {
        // Only one of the two views exists at a time. The pointer is cleared so that a later
        // switch back builds a new table.
        if (table_) {
            delete table_;
            table_ = nullptr;
        }
        // Cards are kept and updated in place; only the surplus goes.
        const QList<int> serials = _serials(args_.rows);
        const int last = _lastItemIndex(args_.rows);
        int used = 0;
        // Two counters run here: i is the row in the cart, used the position among the cards. With
        // item, blank, item the second card has used 1 but i 2, and its callbacks and object name
        // carry 2.
        for (int i = 0; i < args_.rows.size(); ++i) {
            if (args_.rows[i].isEmpty())
                continue;
            // Starts from defaults for each card, so a reused card that is no longer the last gets
            // a null focus source and an empty focus callback.
            PosInvoiceItemCard::Args a;
            a.row = args_.rows[i];
            a.visibleColumns = args_.visibleColumns;
            a.columnOptions = args_.columnOptions;
            a.onColumnsChanged = args_.onColumnsChanged;
            a.accentColor = args_.cardColor;
            a.isReturn = args_.isReturn;
            a.serial = serials[i];
            a.canViewCost = args_.canViewCost;
            // The callback is copied together with the index, so it doesn't depend on args_
            // staying the same. The index holds for the rows of this render, and each render hands
            // out new ones.
            if (args_.onDeleteLine)
                a.onDelete = [f = args_.onDeleteLine, i] { f(i); };
            if (args_.onEditLine)
                a.onEdit = [f = args_.onEditLine, i] { f(i); };
            // The slots after the index are price, boxes, strips and pills, and the one that is
            // filled tells the owner what changed. A price "5" on row 2 calls edit(2, "5",
            // nullopt, nullopt, nullopt).
            if (const auto edit = args_.onInlineEdit) {
                a.onPriceCommitted = [edit, i](const QString &t) { edit(i, t, std::nullopt, std::nullopt, std::nullopt); };
                a.onBoxesCommitted = [edit, i](const QString &t) { edit(i, std::nullopt, t, std::nullopt, std::nullopt); };
                a.onStripsCommitted = [edit, i](const QString &t) { edit(i, std::nullopt, std::nullopt, t, std::nullopt); };
                a.onPillsCommitted = [edit, i](const QString &t) { edit(i, std::nullopt, std::nullopt, std::nullopt, t); };
            }
            if (i == last) {
                a.focusRequest = args_.lastLineFocusRequest;
                a.onFocusChanged = args_.onLastLineFocusChanged;
            }
            if (used < cards_.size()) {
                cards_[used]->setArgs(std::move(a));
            } else if (!spare_.isEmpty()) {
                // A card put aside when the cart had fewer lines: cheaper than building one.
                PosInvoiceItemCard *card = spare_.takeLast();
                card->setArgs(std::move(a));
                card->setGeometry(cardColumn_->placeAtEnd(card));
                card->show();
                cards_.append(card);
            } else {
                auto *card = new PosInvoiceItemCard(std::move(a), this);
                cardColumn_->addWidget(card);
                cards_.append(card);
            }
            cards_[used]->setObjectName(QStringLiteral("pos_line_card_%1").arg(i));
            ++used;
        }
        // The surplus is hidden and kept in its place in the column, for the lines that come next.
        while (cards_.size() > used) {
            // Parking from the end keeps spare_ in reverse column order. Going from five cards to
            // three parks the fifth, then the fourth, so takeLast later returns the fourth, which
            // stands right after the shown ones.
            PosInvoiceItemCard *card = cards_.takeLast();
            card->park();
            card->setObjectName(QStringLiteral("pos_line_card_spare"));
            spare_.append(card);
        }
        // A long cart left behind keeps no more than a cart's worth of hidden cards (the last in the
        // column go first).
        constexpr int kMaxSpare = 40;
        // With no spares before, a cart going from 60 lines to 5 parks 55 cards and deletes 15 of
        // them.
        while (spare_.size() > kMaxSpare)
            delete spare_.takeFirst();
    } else {
        // Both lists must end up empty, since the card branch would otherwise reuse deleted cards.
        while (!cards_.isEmpty())
            delete cards_.takeLast();
        qDeleteAll(spare_);
        spare_.clear();
        TableRows rows;
        // Unlike the cards, blank rows are kept as empty table rows, so table positions match the
        // cart's.
        for (const CartRow &row : args_.rows) {
            TableRow cells;
            for (const CartCell &cell : row)
                if (args_.visibleColumns.contains(cell.label))
                    cells.append(QVariantMap{{QStringLiteral("label"), cell.label}, {QStringLiteral("value"), cell.value}});
            rows.append(cells);
        }
        // An empty cart still gives the table one blank row.
        if (rows.isEmpty())
            rows.append(TableRow{});
        // The cast also yields null when there is no table yet, so the first render in this mode
        // takes the branch that builds one.
        if (auto *table = qobject_cast<TableSection *>(table_)) {
            table->setRows(rows);
        } else {
            TableSection::Args targs;
            // The select-all box needs both a value and a handler; with just one of them the table
            // gets neither.
            if (args_.tableCheckValue && args_.onTableCheckChanged) {
                targs.selectAllValue = args_.tableCheckValue;
                targs.onSelectAll = args_.onTableCheckChanged;
            }
            table_ = new TableSection(rows, targs, this);
            table_->setObjectName(QStringLiteral("pos_invoice_table"));
            lines_->addWidget(table_);
        }
    }

    totals_->setVisible(args_.showTotals);
    if (args_.showTotals)
        totals_->setTotals(args_.totalsList, args_.currencySuffix);
    actions_->render(args_.isSaving, args_.showCancel, args_.saveColor.value_or(ColorsManager::brandBlue()),
                     args_.saveTextColor.value_or(QColor(Qt::white)));
}
