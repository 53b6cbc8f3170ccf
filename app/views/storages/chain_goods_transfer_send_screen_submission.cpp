/*
 * Submits the selected tab's cart, as a request to another branch or as goods sent to it, and
 * edits the quantity of a single cart line. _submit checks the input, builds the item list, asks
 * for confirmation when sending, and then locks the screen through _submitting while the service
 * works. Success clears the tab and leaves the screen; failure unlocks it with the cart intact.
 * Editing opens _QtyEditDialog in a modal layer, gets its values back as a map and writes them to
 * the line. Both are coroutines that must find the screen still alive after an await before they
 * touch it.
 */
#include "views/storages/chain_goods_transfer_send_screen.h"

#include "bindings/registered.h"
#include "views/storages/chain_goods_transfer_send_screen_helpers.h"

using namespace chain_send_screen;

// ---- submission ----

QCoro::Task<void> ChainGoodsTransferSendScreen::_submit()
{
    // While the service call is running, another press ends here, so the same cart is not
    // submitted twice at once.
    if (_submitting)
        co_return;
    const std::optional<QString> branch = _toBranchId();
    if (!branch) {
        startDetached(AppSnackBar::danger(selectBranchText(), std::nullopt, this));
        co_return;
    }
    if (_cart().isEmpty()) {
        startDetached(AppSnackBar::danger(selectProductText(), std::nullopt, this));
        co_return;
    }
    ChainTransferService *chain = registered<ChainTransferService>();
    if (!chain)
        co_return;
    QPointer<ChainGoodsTransferSendScreen> self(this);
    // A copy, because the stock checks and the dialog are awaited and the tab's own cart could
    // change or disappear meanwhile.
    const QList<ChainTransferCartLine> cart = _cart();
    const QString notesText = _notes->toPlainText().trimmed();
    const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    QList<ChainRequestItem> requestItems;
    QList<ChainSendItem> sendItems;
    if (isRequest_) {
        for (const ChainTransferCartLine &line : cart) {
            // A request names its products by catalogue id, whereas a send uses the organization
            // product id. The id comes from the line or, failing that, from its product; a line
            // with neither, or without a positive quantity, is left out of the request.
            QString id = line.productId.value_or(QString());
            if (id.isEmpty() && line.product)
                id = line.product->productId;
            if (id.isEmpty() || !(line.quantity > 0))
                continue;
            // Lines that share a catalogue id become one item: quantities 2 and 1.5 are requested
            // as 3.5.
            bool merged = false;
            for (ChainRequestItem &item : requestItems) {
                if (item.productId == id) {
                    item.quantity += line.quantity;
                    merged = true;
                }
            }
            if (!merged)
                requestItems << ChainRequestItem{id, line.quantity};
        }
        // Reached when the cart has lines but none of them could be requested.
        if (requestItems.isEmpty()) {
            startDetached(AppSnackBar::danger(selectProductText(), std::nullopt, this));
            co_return;
        }
    } else {
        // Shortages are gathered as names for the dialog's warning. They do not stop the transfer;
        // the user decides there.
        QStringList shortages;
        try {
            for (const ChainTransferCartLine &line : cart) {
                const QString op = line.organizationProductId;
                const double onHand = co_await ChainTransferService::onHandForOrgProduct(op);
                // Checked after each stock lookup, since the loop goes on to use the result on
                // behalf of a screen that may have closed.
                if (!self)
                    co_return;
                if (line.quantity > onHand)
                    shortages << line.productName;
            }
        } catch (...) {
            // A failed lookup ends the submission before the dialog opens, with nothing sent.
            co_return;
        }
        // The dash remains if the chosen id is not among the siblings.
        QString branchName = QStringLiteral("-");
        for (const ChainSiblingBranch &s : _siblings)
            if (s.organizationId == *branch)
                branchName = s.name;
        ConfirmDialogArgs args;
        args.details = {{tx(u"إلى الفرع", u"To branch", u"Şubeye"), branchName},
                        {tx(u"عدد الأصناف", u"Items count", u"Ürün sayısı"), QString::number(cart.size())}};
        if (!shortages.isEmpty())
            args.warningNote = tx(u"المخزون غير كافٍ لبعض الأصناف", u"Insufficient stock for some items",
                                  u"Bazı ürünler için stok yetersiz") +
                               QStringLiteral(": ") + shortages.join(QStringLiteral("، "));
        args.confirmText = tx(u"تنفيذ", u"Execute", u"Execute");
        const QString title = tx(u"ترحيل بضاعة", u"Goods Transfer", u"Mal Transferi");
        const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
        if (!self || !confirmed)
            co_return;
        // Built from the copy taken before the dialog, so what is sent matches the item count the
        // user confirmed.
        for (const ChainTransferCartLine &line : cart)
            sendItems << ChainSendItem{line.organizationProductId, line.quantity};
    }
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // Set before render(), which reads it to disable the buttons and drop the remove marks for the
    // duration of the call.
    _submitting = true;
    render();
    QString failure;
    bool denied = false;
    bool ok = false;
    try {
        const QString to = *branch;
        if (isRequest_)
            co_await chain->createPullRequest(to, requestItems, notes);
        else
            co_await chain->executeSend(to, sendItems, notes);
        ok = true;
    } catch (const ChainTransferPermissionError &) {
        // Handled ahead of the general case so that a missing permission gets its own explanation
        // and not the exception's text.
        denied = true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The service call may have gone through even though the screen is gone; there is then no
    // state left to update.
    if (!self)
        co_return;
    if (ok) {
        // The tab is cleared before the screen is popped, so that goods already submitted do not
        // stay behind in it. The message below is not given this screen, as it is being left.
        _clearCurrentTab();
        _submitting = false;
        AppNavigator::pop();
        startDetached(AppSnackBar::success(isRequest_ ? tx(u"تم إرسال الطلب", u"Request sent", u"İstek gönderildi")
                                                      : tx(u"تم إرسال البضاعة", u"Goods sent", u"Mal gönderildi")));
        co_return;
    }
    // The cart is not cleared on failure, and rendering with the flag down enables the buttons for
    // another try.
    _submitting = false;
    render();
    const QString text = denied ? tx(u"لا تملك صلاحية لهذا الإجراء. اطلب من مدير الصيدلية منحها لك.",
                                     u"You do not have permission for this action. Ask the pharmacy manager to grant it.",
                                     u"Bu işlem için yetkiniz yok. Eczane müdüründen yetki isteyin.")
                                : tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed.") + QStringLiteral(" (") +
                                      failure + QStringLiteral(")");
    startDetached(AppSnackBar::danger(text, std::nullopt, this));
}

// ---- quantity edit ----

_QtyEditDialog::_QtyEditDialog(Inputs inputs, QWidget *parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chain-qty-edit"));
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(inputs_.title, this);
    title->setObjectName(QStringLiteral("chain-qty-edit-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    // Adds the label directly before its edit; the loop that hides unused units relies on that
    // order.
    auto field = [column](const QString &objectName, const QString &label, const QString &text) {
        column->addWidget(new QLabel(label));
        QLineEdit *edit = storage_kit::numberField(objectName, QString());
        edit->setText(text);
        column->addWidget(edit);
        return edit;
    };
    _box = field(QStringLiteral("chain-qty-edit-box"), inputs_.quantityLabel, inputs_.boxesText);
    _strip = field(QStringLiteral("chain-qty-edit-strips"), inputs_.stripsLabel, inputs_.stripsText);
    _pill = field(QStringLiteral("chain-qty-edit-pills"), inputs_.pillsLabel, inputs_.pillsText);
    // A unit the product is not sold in is not offered; its hidden field still counts.
    for (QLineEdit *edit : {_strip, _pill}) {
        const bool shown = edit == _strip ? inputs_.stripsPerBox > 0 : inputs_.pillsPerBox > 0;
        edit->setVisible(shown);
        // The label stands one place before its field, so hiding both takes the layout index minus
        // one.
        const int at = column->indexOf(edit);
        if (QWidget *label = column->itemAt(at - 1)->widget())
            label->setVisible(shown);
    }
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(inputs_.cancelText, this);
    cancel->setObjectName(QStringLiteral("chain-qty-edit-cancel"));
    auto *save = new QPushButton(inputs_.saveText, this);
    save->setObjectName(QStringLiteral("chain-qty-edit-save"));
    // Finishes without a result map; _editCartQty leaves the line alone when the answer is not
    // valid.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (ModalLayer *layer = ModalLayer::of(this))
            layer->finish();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const _QtyEditResult r = _result();
        // The keys must match those read in _editCartQty, where a missing key would be read as 0.
        const QVariantMap result{{QStringLiteral("quantity"), r.quantity}, {QStringLiteral("boxes"), r.boxes},
                                 {QStringLiteral("strips"), r.strips}, {QStringLiteral("pills"), r.pills}};
        if (ModalLayer *layer = ModalLayer::of(this))
            layer->finish(result);
    });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // Queued because the dialog is not yet on screen inside its constructor; the focus is set once
    // the event loop gets to it.
    QMetaObject::invokeMethod(_box, [box = _box] { box->setFocus(); }, Qt::QueuedConnection);
}

double _QtyEditDialog::_num(const QLineEdit *input) { return number(input->text()); }

// Rebuilds the quantity from the three fields: with 4 strips and 20 pills per box, 1, 2 and 5 give
// 1 + 0.5 + 0.25 = 1.75. The raw counts are returned beside it so that the line can keep its
// breakdown.
_QtyEditResult _QtyEditDialog::_result() const
{
    _QtyEditResult r;
    r.boxes = _num(_box);
    r.strips = _num(_strip);
    r.pills = _num(_pill);
    double q = r.boxes;
    if (inputs_.stripsPerBox > 0)
        q += r.strips / inputs_.stripsPerBox;
    if (inputs_.pillsPerBox > 0)
        q += r.pills / inputs_.pillsPerBox;
    r.quantity = PackagingMath::roundToLedgerScale(q);
    return r;
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_editCartQty(int index)
{
    if (_submitting || index < 0 || index >= _cart().size())
        co_return;
    QPointer<ChainGoodsTransferSendScreen> self(this);
    const ChainTransferCartLine line = _cart()[index];
    // The divisors come from the line's own product, not from the one in the picker. Zero, for no
    // product or a count below 1, hides that unit's field in the dialog.
    const double stripsPerBox =
        line.product && line.product->productStripsCount.value_or(0) >= 1 ? double(*line.product->productStripsCount) : 0;
    const double pillsPerBox =
        line.product && line.product->productPillsCount.value_or(0) >= 1 ? double(*line.product->productPillsCount) : 0;
    const bool retail = stripsPerBox > 0 || pillsPerBox > 0;
    _QtyEditDialog::Inputs in;
    in.title = line.productName;
    in.quantityLabel = tx(u"الكمية", u"Quantity", u"Miktar") +
                       (retail ? QStringLiteral(" (") + boxText() + QStringLiteral(")") : QString());
    in.stripsLabel = tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı");
    in.pillsLabel = tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı");
    in.cancelText = cancelText();
    in.saveText = tx(u"حفظ", u"Save", u"Kaydet");
    // Without strips or pills the box field stands for the whole quantity; otherwise it holds the
    // packs alone and the other two fields carry the rest.
    in.boxesText = formatQty(retail ? line.packs : line.quantity);
    in.stripsText = line.strips != 0 ? formatQty(line.strips) : QString();
    in.pillsText = line.pills != 0 ? formatQty(line.pills) : QString();
    // The line has a quantity but no counts, so its fields would not reflect the quantity. They
    // are derived from it instead; if no split is returned, the texts set above stay.
    if (retail && line.packs == 0 && line.strips == 0 && line.pills == 0) {
        if (const std::optional<BoxSplit> split = PackagingMath::splitBoxes(line.quantity, pillsPerBox, stripsPerBox)) {
            in.boxesText = formatQty(split->boxes);
            in.stripsText = split->strips != 0 ? formatQty(split->strips) : QString();
            in.pillsText = split->pills != 0 ? formatQty(split->pills) : QString();
        }
    }
    in.stripsPerBox = stripsPerBox;
    in.pillsPerBox = pillsPerBox;
    auto *dialog = new _QtyEditDialog(in);
    const QVariant answer = co_await CustomAlertMixin::showAlert(this, dialog);
    if (!self || !answer.isValid())
        co_return;
    const QVariantMap result = answer.toMap();
    const double quantity = result.value(QStringLiteral("quantity")).toDouble();
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negatives.
    if (!(quantity > 0)) {
        startDetached(AppSnackBar::danger(tx(u"يجب أن تكون الكمية أكبر من الصفر.", u"Quantity must be greater than 0.",
                                             u"Quantity must be greater than 0."),
                                          std::nullopt, this));
        co_return;
    }
    // Fetched again after the dialog, and the index checked again, because tab and cart may have
    // changed while it was open. The amounts are then written over the line as it is now.
    QList<ChainTransferCartLine> &cart = _tabs[_selectedTab].cart;
    if (index >= cart.size())
        co_return;
    ChainTransferCartLine edited = cart[index];
    edited.quantity = quantity;
    // Without retail units the counts are set to 0 and the quantity alone carries the amount, so
    // renderCart shows no breakdown.
    edited.packs = retail ? result.value(QStringLiteral("boxes")).toDouble() : 0;
    edited.strips = retail ? result.value(QStringLiteral("strips")).toDouble() : 0;
    edited.pills = retail ? result.value(QStringLiteral("pills")).toDouble() : 0;
    cart[index] = edited;
    render();
    _saveDraft();
}
