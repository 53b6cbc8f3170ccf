/*
 * Brings the widgets in line with the selected tab and the loading, error and submitting flags.
 * render() settles which page is shown, refills the branch picker and then calls renderTabs,
 * renderEntry and renderCart. Tab chips and cart tiles are thrown away and built anew on each
 * pass, so clicks that change tabs or remove a line are queued until the clicked button has
 * finished its own signal. While a submission runs, the controls that add, edit, remove or submit
 * are disabled or left out.
 */
#include "views/storages/chain_goods_transfer_send_screen.h"

#include "bindings/registered.h"
#include "core/widgets/layout_clear.h"
#include "views/storages/chain_goods_transfer_send_screen_helpers.h"
#include "views/storages/transfer_form_frame.h"

using namespace chain_send_screen;

// ---- rendering ----

void ChainGoodsTransferSendScreen::render()
{
    // Until the widgets have been built there is nothing to fill, and the pointers used below
    // cannot be relied on.
    if (!built_)
        return;
    menu_->setVisible(!_loading);
    // A false result ends the pass, leaving tabs, entry and cart as they were.
    if (!transfer_form::showLoaded(pages_, errorBanner_, _loading, _error))
        return;
    // Without a sibling branch there is no possible destination, so the notice replaces the form
    // and the rest of the pass is skipped.
    noBranches_->setVisible(_siblings.isEmpty());
    form_->setVisible(!_siblings.isEmpty());
    if (_siblings.isEmpty())
        return;
    renderTabs();
    {
        // Clearing and refilling the box changes its current index, which would otherwise be
        // signalled as if the user had chosen a branch. The block ends with this scope.
        const QSignalBlocker block(branchPicker_);
        branchPicker_->clear();
        QString shown = selectBranchText();
        for (const ChainSiblingBranch &s : _siblings)
            if (_toBranchId() && s.organizationId == *_toBranchId())
                shown = s.name;
        // Row 0 shows the present choice, or the prompt, and stays current; all siblings follow
        // it. With siblings A and B and B chosen, the rows are B, A, B.
        branchPicker_->addItem(shown);
        for (const ChainSiblingBranch &s : _siblings)
            branchPicker_->addItem(s.name);
        branchPicker_->setCurrentIndex(0);
    }
    renderEntry();
    renderCart();
}

void ChainGoodsTransferSendScreen::renderTabs()
{
    // The old chips go first, since the number of tabs, the selection and the data marks may all
    // have changed.
    clearLayout(tabRow_);
    const int count = _visibleTabCount();
    const QList<bool> withData = _tabsWithData();
    for (int i = 0; i < count; ++i) {
        // Labels count from 1 and object names from 0, so the chip reading "1" is
        // chain-send-tab-0.
        auto *chip = new QPushButton(QString::number(i + 1));
        chip->setObjectName(QStringLiteral("chain-send-tab-%1").arg(i));
        chip->setCheckable(true);
        chip->setChecked(i == _selectedTab);
        chip->setProperty("hasData", withData.value(i));
        chip->setFixedSize(36, 36);
        // The outline points out other tabs that hold data; the selected one is already marked by
        // its checked state.
        if (withData.value(i) && i != _selectedTab)
            chip->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 8px; }")
                                    .arg(storage_kit::primary().name()));
        // Changing tabs can rebuild this row and delete the chip, so the call waits in the event
        // queue until the click has been handled.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            QMetaObject::invokeMethod(this, [this, i] { _onTabChanged(i); }, Qt::QueuedConnection);
        });
        tabRow_->addWidget(chip);
    }
    // At kMaxTabs the add button is left out, so the limit is kept by not offering a further tab.
    if (count < ChainTransferDraftService::kMaxTabs) {
        auto *add = new QPushButton(QStringLiteral("+"));
        add->setObjectName(QStringLiteral("chain-send-tab-add"));
        add->setFixedSize(36, 36);
        connect(add, &QPushButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { _onAddTab(); }, Qt::QueuedConnection);
        });
        tabRow_->addWidget(add);
    }
    tabRow_->addStretch();
}

void ChainGoodsTransferSendScreen::renderEntry()
{
    // Repeats render()'s conditions, so a direct call does nothing while the form is not on view.
    if (!built_ || _loading || _siblings.isEmpty())
        return;
    const ChainTransferTabData &tab = _tabs[_selectedTab];
    // The picker keeps the callback and may call it late; the guarded pointer turns a pick after
    // the screen is gone into nothing.
    QPointer<ChainGoodsTransferSendScreen> self(this);
    const CategoryDropdownManual::Args args =
        picker_->pickerArgs(tab.pickerProductName, selectProductText(), [self](const OrganizationProductModel &p) {
            if (self)
                self->pick(p);
        });
    productPicker_->setArgs(args);

    const bool retail = _retailExpanded();
    // Once strips and pills are offered, the first field has to say that it counts boxes.
    qtyLabel_->setText(retail ? quantityText() + QStringLiteral(" (") + boxText() + QStringLiteral(")") : quantityText());
    retailToggle_->setChecked(retail);
    retailToggle_->setEnabled(!_submitting);
    retailBox_->setVisible(retail);
    const bool picked = !tab.pickerProductId.isEmpty();
    // Locks a field only if a product is picked and lacks that unit. Before a pick the field stays
    // open and its note hidden, as a divisor of 0 then says nothing about the product. With 10
    // strips per box the note reads "(10 / Box)".
    auto note = [&](QLabel *label, QLineEdit *edit, int divisor, const QString &undefined) {
        edit->setReadOnly(picked && divisor == 0);
        label->setVisible(picked);
        if (divisor == 0) {
            label->setText(undefined);
            label->setStyleSheet(QStringLiteral("QLabel { color: #F75555; }"));
        } else {
            label->setText(QStringLiteral("(") + QString::number(divisor) + QStringLiteral(" / ") + boxText() +
                           QStringLiteral(")"));
            label->setStyleSheet(QStringLiteral("QLabel { color: #757575; }"));
        }
    };
    note(stripsNote_, _strips, _stripsDivisor(), stripsUndefinedText());
    note(pillsNote_, _pills, _pillsDivisor(), pillsUndefinedText());
    const double pending = _pendingQuantity();
    // Shows the converted total while retail is open: 1 box and 2 of 4 strips appear as 1.5.
    pendingLine_->setVisible(retail && pending > 0);
    pendingLine_->setText(quantityText() + QStringLiteral(": ") + formatQty(pending) + QStringLiteral(" ") + boxText());
    addButton_->setEnabled(!_submitting);
}

void ChainGoodsTransferSendScreen::renderCart()
{
    clearLayout(cartTiles_);
    const QList<ChainTransferCartLine> &cart = _cart();
    cartPanel_->setVisible(!cart.isEmpty());
    // Also used on the submit button, so heading and button show the same number of lines, for
    // example " (3)".
    const QString count = QStringLiteral(" (") + QString::number(cart.size()) + QStringLiteral(")");
    cartHeading_->setText(tx(u"أصناف الفاتورة", u"Invoice Items", u"Fatura Ürünleri") + count);
    const QString symbol = CurrencyHelper::suffixText().value_or(QString());
    for (int i = 0; i < cart.size(); ++i) {
        const ChainTransferCartLine &line = cart[i];
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("chain-send-line"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QStringLiteral("💊"), tile));
        auto *texts = new QVBoxLayout;
        auto *name = new QToolButton(tile);
        name->setObjectName(QStringLiteral("chain-send-line-name"));
        name->setAutoRaise(true);
        name->setText(line.productName + (line.product ? QStringLiteral(" ›") : QString()));
        // The product is copied into the handler, because the cart line it came from may have been
        // changed or removed by the time of the click.
        if (line.product) {
            const OrganizationProductModel product = *line.product;
            connect(name, &QToolButton::clicked, this, [this, product] { ProductDetailsBottomSheet::show(this, product); });
        }
        texts->addWidget(name);
        // Unit cost, then the cost of the line: 2.5 boxes at 4 show 4 and 10. A line without a
        // known cost gets no row, so it is not mistaken for free goods.
        if (line.unitCost) {
            auto *cost = new QLabel(tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı") + QStringLiteral(": ") +
                                        fmtMoney(*line.unitCost) + symbol + QStringLiteral(" · ") +
                                        fmtMoney(*line.unitCost * line.quantity) + symbol,
                                    tile);
            cost->setObjectName(QStringLiteral("chain-send-line-cost"));
            texts->addWidget(cost);
        }
        row->addLayout(texts, 1);
        QString qtyText = formatQty(line.quantity);
        const QString breakdown = formatPackBreakdown(line.packs, line.pills, line.strips);
        // The breakdown is added only when strips or pills are involved; for whole boxes it would
        // repeat the quantity.
        if (!breakdown.isEmpty() && (line.strips != 0 || line.pills != 0))
            qtyText += QStringLiteral("\n") + breakdown;
        auto *qty = new QToolButton(tile);
        qty->setObjectName(QStringLiteral("chain-send-line-qty"));
        qty->setText(_submitting ? qtyText : qtyText + QStringLiteral(" ✎"));
        qty->setEnabled(!_submitting);
        // The index belongs to this build of the tiles, and _editCartQty checks it against the
        // cart again.
        connect(qty, &QToolButton::clicked, this, [this, i] { startDetached(_editCartQty(i), this); });
        row->addWidget(qty);
        if (!_submitting) {
            auto *remove = new QToolButton(tile);
            remove->setObjectName(QStringLiteral("chain-send-line-remove"));
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(deleteText());
            // Removing the line deletes the tile that owns this button, so the call is queued
            // until the click is over.
            connect(remove, &QToolButton::clicked, this, [this, i] {
                QMetaObject::invokeMethod(this, [this, i] { _removeFromCart(i); }, Qt::QueuedConnection);
            });
            row->addWidget(remove);
        }
        cartTiles_->addWidget(tile);
    }
    cancel_->setEnabled(!_submitting);
    const QString label = isRequest_ ? tx(u"اطلب من هذا الفرع", u"Request from this branch", u"Bu şubeden iste")
                                     : tx(u"إرسال البضاعة", u"Send goods", u"Malı gönder");
    submit_->setText(cart.isEmpty() ? label : label + count);
    // Needs only a non-empty cart; a missing branch is reported by _submit when the button is
    // pressed.
    submit_->setEnabled(!_submitting && !cart.isEmpty());
    submit_->setProperty("busy", _submitting);
}
