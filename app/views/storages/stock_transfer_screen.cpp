/*
 * Lets a user move quantities of products between two storages of the current organization. On
 * first show the screen waits for the storages, then fetches the products and preselects a source
 * and a destination. The chosen product and quantity become a line in lines_, and _submit sends
 * the lines in one call after a confirm dialog. Handlers change the members first and then call
 * render or renderPickers, which rebuild the widgets from those members, so the widgets never hold
 * the state themselves, apart from the quantity and notes fields. Code resuming after a co_await
 * checks a QPointer before it touches the screen again.
 */
#include "views/storages/stock_transfer_screen.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "core/error/state_errors.h"
#include "core/forms/input_rule.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/layout_clear.h"
#include "services/organization_products/organization_products_service.h"
#include "services/storages/storages_service.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/storage_screen_kit.h"
#include "views/storages/transfer_form_frame.h"
#include "views/storages/widgets/product_pick_search.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

// This text is the label above the product picker, its placeholder while nothing is chosen, and
// the warning when a product or a line is missing.
QString selectProductText() { return tx(u"اختر الصنف", u"Select product", u"Select product"); }
QString selectStorageText() { return tx(u"اختر المخزن", u"Select storage", u"Select storage"); }
QString fromStorageText() { return tx(u"من المخزن", u"From storage", u"From storage"); }
QString toStorageText() { return tx(u"إلى المخزن", u"To storage", u"To storage"); }

} // namespace

// Returns a reference to one static value shared by all instances, so assigning to it changes the
// wait of later loads. It is read when _loadDeps starts its timer; a timer already running keeps
// its old length.
int &StockTransferScreen::storageWaitMs()
{
    static int ms = 2000;
    return ms;
}

StockTransferScreen::StockTransferScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StockTransferScreen"));
    organizationId_ = storage_kit::currentOrganization();
    // The extra text for a product is its quantity, or empty when the product carries none.
    picker_ = new ProductPickSearch(this, organizationId_, [](const OrganizationProductModel &p) {
        return p.quantity ? formatQty(*p.quantity) : QString();
    });
    // New search results affect the pickers only, so the line tiles are left alone.
    connect(picker_, &ProductPickSearch::changed, this, &StockTransferScreen::renderPickers);

    const transfer_form::Frame frame = transfer_form::frame(QStringLiteral("stock-transfer"));
    pages_ = frame.pages;
    errorBanner_ = frame.errorBanner;
    QVBoxLayout *column = frame.column;
    onlyMainBanner_ = storage_kit::errorBanner(QStringLiteral("stock-transfer-only-main"));
    onlyMainBanner_->setText(QStringLiteral("⚠ ") +
                             tx(u"لديك المخزن الرئيسي فقط. اضغط + لإضافة مستودع أو ثلاجة أو فرع …",
                                u"Only Main Storage so far. Tap + to add a warehouse, fridge, branch, …",
                                u"Only Main Storage so far. Tap + to add a warehouse, fridge, branch, …"));
    // The banner goes into the outer column and not the form's, because render hides the whole
    // form exactly when this banner has to be seen.
    column->addWidget(onlyMainBanner_);

    form_ = frame.form;
    QVBoxLayout *formColumn = frame.formColumn;
    QVBoxLayout *storagesColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&storagesColumn));
    storagesColumn->addWidget(new QLabel(fromStorageText()));
    sourcePicker_ = new QComboBox;
    sourcePicker_->setObjectName(QStringLiteral("stock-transfer-source"));
    storagesColumn->addWidget(sourcePicker_);
    storagesColumn->addWidget(new QLabel(toStorageText()));
    destinationPicker_ = new QComboBox;
    destinationPicker_->setObjectName(QStringLiteral("stock-transfer-destination"));
    storagesColumn->addWidget(destinationPicker_);
    for (QComboBox *picker : {sourcePicker_, destinationPicker_}) {
        const bool source = picker == sourcePicker_;
        // activated fires on a user's pick and not on changes made by code, so refilling the box
        // in renderPickers cannot loop back here. Entry 0 only repeats the current choice or the
        // placeholder, hence the index > 0 test.
        connect(picker, &QComboBox::activated, this, [this, picker, source](int index) {
            if (index > 0)
                chooseStorage(source, picker->itemText(index));
        });
    }

    QVBoxLayout *productColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&productColumn));
    productColumn->addWidget(new QLabel(selectProductText()));
    // The same scan step serves the product row and the frame mounted at the end of the
    // constructor, so both routes end in _onBarcodeScanned.
    const transfer_form::ScanStep onScan = [this](QString code) { return _onBarcodeScanned(std::move(code)); };
    productPicker_ = transfer_form::productRow(productColumn, QStringLiteral("stock-transfer"), this, onScan);
    const QString qtyText = tx(u"الكمية", u"Quantity", u"Quantity");
    productColumn->addWidget(new QLabel(qtyText));
    _qty = storage_kit::numberField(QStringLiteral("stock-transfer-qty"), qtyText);
    productColumn->addWidget(_qty);
    addButton_ = new QPushButton(tx(u"اضافة العنصر", u"Add Item", u"Ürün Ekle"));
    addButton_->setObjectName(QStringLiteral("stock-transfer-add"));
    connect(addButton_, &QPushButton::clicked, this, &StockTransferScreen::_addToCart);
    productColumn->addWidget(addButton_);

    linesHeading_ = new QLabel;
    linesPanel_ = transfer_form::linesCard(formColumn, QStringLiteral("stock-transfer-lines"), linesHeading_,
                                           QStringLiteral("stock-transfer-lines-heading"), &lineTiles_);

    _notes = new QPlainTextEdit;
    _notes->setObjectName(QStringLiteral("stock-transfer-notes"));
    transfer_form::notesCard(formColumn, _notes, [](const QString &text) { return new QLabel(text); });

    const transfer_form::Buttons buttons = transfer_form::buttons(
        formColumn, QStringLiteral("stock-transfer-cancel"), QStringLiteral("stock-transfer-execute"), this, [this] { return _submit(); });
    cancel_ = buttons.cancel;
    execute_ = buttons.submit;
    transfer_form::mount(frame, this, tx(u"تحويل مخزون", u"Stock transfer", u"Stock transfer"), {}, onScan);
    // Has to come last: render writes to the banner, pickers, lines panel and buttons created
    // above.
    render();
}

// A widget can be shown many times, for example after being hidden, so started_ limits loading to
// the first show. Without it a later show would reload and replace the user's choice of storages.
void StockTransferScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // Queued, so loading starts from the event loop once the show event has been handled.
    QMetaObject::invokeMethod(this, [this] { _loadDeps(); }, Qt::QueuedConnection);
}

// Starts the load and hands the storages to _finishLoad exactly once. Without an organization or a
// service it ends the loading state with no storages and no error, which render shows as the
// banner without the form.
void StockTransferScreen::_loadDeps()
{
    StoragesService *service = registered<StoragesService>();
    if (!organizationId_ || !service) {
        loading_ = false;
        render();
        return;
    }
    OrganizationStoragesWatch *watch = nullptr;
    try {
        watch = service->watchStorages(*organizationId_, this);
    } catch (const std::exception &e) {
        loading_ = false;
        loadError_ = QString::fromUtf8(e.what());
        render();
        return;
    }
    // The first list, or an empty one after the wait: whichever comes first.
    auto taken = std::make_shared<bool>(false);
    // The watch may be gone by the time the timer fires, so the lambda holds it weakly.
    QPointer<OrganizationStoragesWatch> guard(watch);
    // Two copies of this lambda exist, one in the connection and one in the timer. They share the
    // taken flag through the shared_ptr, so whichever runs second returns at once.
    auto take = [this, taken, guard](const QList<OrganizationStorageModel> &list) {
        if (*taken)
            return;
        *taken = true;
        // Later deliveries are not wanted, so the watch is stopped here. This can run inside the
        // watch's own results signal, which is why it is released with deleteLater and not deleted
        // directly.
        if (guard) {
            guard->cancel();
            guard->deleteLater();
        }
        startDetached(_finishLoad(list), this);
    };
    connect(watch, &OrganizationStoragesWatch::results, this, take);
    // If nothing arrives within the wait, the load goes on with an empty list. A list that arrives
    // afterwards is ignored.
    QTimer::singleShot(storageWaitMs(), this, [take] { take({}); });
}

// Takes the list by value, so the coroutine owns its copy across the suspension. It relies on
// organizationId_ being set, which _loadDeps checks before it gets here.
QCoro::Task<void> StockTransferScreen::_finishLoad(QList<OrganizationStorageModel> delivered)
{
    QPointer<StockTransferScreen> self(this);
    try {
        QList<OrganizationStorageModel> kept;
        for (const OrganizationStorageModel &s : delivered) {
            // Inactive storages are dropped before anything else, so they are neither preselected
            // nor offered, and they don't count towards the two storages the form needs.
            if (s.isActive)
                kept << s;
        }
        QList<OrganizationProductModel> products;
        if (OrganizationProductsService *catalogue = registered<OrganizationProductsService>()) {
            const Result<QList<OrganizationProductModel>> result =
                co_await catalogue->getOrganizationProducts(*organizationId_, 1000);
            // A failed product fetch is not treated as a load error: the product list stays empty
            // and the form still opens.
            if (result.isRight())
                products = result.value();
        }
        if (!self)
            co_return;
        // The source is the main storage, or the first one if none is main; the destination is the
        // first storage that differs from it. With A, M (main) and B, the source is M and the
        // destination A. With M alone the destination stays unset.
        std::optional<QString> source, destination;
        for (const OrganizationStorageModel &s : kept) {
            if (s.isMain) {
                source = s.id;
                break;
            }
        }
        if (!source && !kept.isEmpty())
            source = kept.first().id;
        for (const OrganizationStorageModel &s : kept) {
            if (source && s.id != *source) {
                destination = s.id;
                break;
            }
        }
        // The members are assigned together after the last suspension, so no render sees storages
        // without their preselected ends.
        storages_ = kept;
        picker_->products = products;
        source_ = source;
        destination_ = destination;
        loading_ = false;
        render();
    } catch (const std::exception &e) {
        // The exception may surface after the screen was destroyed, so the guard is needed on this
        // path too.
        if (!self)
            co_return;
        loading_ = false;
        loadError_ = QString::fromUtf8(e.what());
        render();
    }
}

// Leaves out the storage chosen on the other side, so the same one can't be picked twice. With A,
// B and C, source A and destination B, the source box offers A and C, and the destination box B
// and C.
QStringList StockTransferScreen::storageOptions(bool source) const
{
    const std::optional<QString> other = source ? destination_ : source_;
    QStringList names;
    for (const OrganizationStorageModel &s : storages_) {
        if (!other || s.id != *other)
            names << s.name;
    }
    return names;
}

// The box passes back only a name, so the id is looked up here. The other side's storage is
// skipped, which keeps a storage of the same name there from being matched; among the rest the
// first match wins.
void StockTransferScreen::chooseStorage(bool source, const QString &name)
{
    const std::optional<QString> other = source ? destination_ : source_;
    for (const OrganizationStorageModel &s : storages_) {
        if ((other && s.id == *other) || s.name != name)
            continue;
        if (source) {
            source_ = s.id;
            if (destination_ == source_)
                destination_.reset();
        } else {
            destination_ = s.id;
            if (source_ == destination_)
                source_.reset();
        }
        break;
    }
    // Both boxes are refilled, since a choice on one side changes the options on the other.
    renderPickers();
}

// Gives "-" for an unset id as well as for one that is not in storages_.
QString StockTransferScreen::storageName(const std::optional<QString> &id) const
{
    if (id) {
        for (const OrganizationStorageModel &s : storages_) {
            if (s.id == *id)
                return s.name;
        }
    }
    return QStringLiteral("-");
}

// A name the picker doesn't know leaves the current choice as it was.
void StockTransferScreen::chooseProduct(const QString &name)
{
    if (const std::optional<OrganizationProductModel> p = picker_->byName(name)) {
        chosenId_ = p->id;
        chosenName_ = p->name;
        renderPickers();
    }
}

QCoro::Task<void> StockTransferScreen::_searchProducts(QString query)
{
    co_await picker_->search(query);
}

QCoro::Task<void> StockTransferScreen::_onBarcodeScanned(QString code)
{
    QPointer<StockTransferScreen> self(this);
    const std::optional<ProductPickSearch::ScanHit> hit = co_await picker_->scan(code);
    // Without a hit the earlier choice stays.
    if (!self || !hit)
        co_return;
    chosenId_ = hit->organizationProductId;
    chosenName_ = hit->name;
    renderPickers();
}

// Checks the input, then adds it to lines_. On a refusal the chosen product and the typed quantity
// are kept for correction.
void StockTransferScreen::_addToCart()
{
    if (InputRule::refuseSave(this))
        return;
    if (!chosenId_) {
        startDetached(AppSnackBar::danger(selectProductText(), std::nullopt, this));
        return;
    }
    bool ok = false;
    const double quantity = _qty->text().trimmed().toDouble(&ok);
    if (!ok || !(quantity > 0)) {
        startDetached(AppSnackBar::danger(tx(u"يجب أن تكون الكمية أكبر من الصفر.", u"Quantity must be greater than 0.",
                                             u"Quantity must be greater than 0."),
                                          std::nullopt, this));
        return;
    }
    // Keeps one line per product: adding 2 and later 3 of the same product gives a single line of
    // 5. The match is by id, so products that merely share a name stay apart.
    bool merged = false;
    for (_CartLine &line : lines_) {
        if (line.organizationProductId == *chosenId_) {
            line.quantity += quantity;
            merged = true;
            break;
        }
    }
    if (!merged) {
        const QString name = chosenName_.value_or(QString());
        lines_ << _CartLine{*chosenId_, name.isEmpty() ? QStringLiteral("-") : name, quantity};
    }
    // Clears the entry fields for the next product; the storages stay chosen.
    chosenId_.reset();
    chosenName_.reset();
    _qty->clear();
    render();
}

// The index comes from the tile's position when it was built. Every change to lines_ is followed
// by a render that rebuilds the tiles, which keeps those positions current; the range check covers
// the rest.
void StockTransferScreen::_removeFromCart(int index)
{
    if (index < 0 || index >= lines_.size())
        return;
    lines_.removeAt(index);
    render();
}

QString StockTransferScreen::_fmtCartQty(double quantity) { return storage_kit::lineQty(quantity); }

// Validates, asks for confirmation, then sends all lines in one service call. A missing storage or
// a transfer already under way ends it silently, while equal storages or an empty list show a
// message.
QCoro::Task<void> StockTransferScreen::_submit()
{
    if (!source_ || !destination_ || submitting_)
        co_return;
    if (*source_ == *destination_) {
        startDetached(AppSnackBar::danger(tx(u"يجب أن يكون المصدر والوجهة مختلفين.", u"Source and destination must differ.",
                                             u"Source and destination must differ."),
                                          std::nullopt, this));
        co_return;
    }
    if (lines_.isEmpty()) {
        startDetached(AppSnackBar::danger(selectProductText(), std::nullopt, this));
        co_return;
    }
    QPointer<StockTransferScreen> self(this);
    ConfirmDialogArgs args;
    args.details = {{fromStorageText(), storageName(source_)},
                    {toStorageText(), storageName(destination_)},
                    {tx(u"عدد الأصناف", u"Items count", u"Ürün sayısı"), QString::number(lines_.size())}};
    const QString title = tx(u"تأكيد التحويل بين المخازن", u"Confirm storage transfer", u"Depo transferini onayla");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::info, title, args);
    if (!self || !confirmed)
        co_return;
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    // Set only after the confirmation, so cancelling the dialog leaves the form as it was. The
    // render that follows disables the add, remove, cancel and execute buttons during the call.
    submitting_ = true;
    render();
    QList<TransferLineInput> items;
    for (const _CartLine &line : lines_)
        items << TransferLineInput{line.organizationProductId, line.quantity, std::nullopt, std::nullopt};
    const QString notesText = _notes->toPlainText().trimmed();
    const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    StoragesService *service = registered<StoragesService>();
    QString failure;
    bool ok = false;
    try {
        // Thrown inside the try, so a missing service takes the same route as a failed transfer:
        // the form is unlocked and the message shown.
        if (!service)
            throw StateError(QStringLiteral("StoragesService is not registered"));
        // These copies live in the coroutine frame, so the arguments stay valid even if the screen
        // is destroyed while the call is awaited.
        const QString org = organizationId_.value_or(QString());
        const QString from = *source_;
        const QString to = *destination_;
        co_await service->executeMultiItemTransfer(org, from, to, items, notes);
        ok = true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // If the screen has gone in the meantime, the pop must not run, since it would act on whatever
    // page is open by then.
    if (!self)
        co_return;
    if (ok) {
        // submitting_ stays true on success, so the buttons remain disabled while the screen
        // closes. The message gets no parent, unlike the others here, because this screen is on
        // its way out.
        AppNavigator::pop();
        startDetached(AppSnackBar::success(tx(u"تم تنفيذ التحويل.", u"Transfer executed.", u"Transfer executed.")));
        co_return;
    }
    // After a failure the lines, notes and storages are still in place, so the user can try again.
    submitting_ = false;
    render();
    startDetached(AppSnackBar::danger(tx(u"فشل التحويل.", u"Transfer failed.", u"Transfer failed.") +
                                          QStringLiteral(" (") + failure + QStringLiteral(")"),
                                      std::nullopt, this));
}

// Redraws everything from the members. While showLoaded returns false the rest is skipped; after
// that, fewer than two storages show the banner in place of the form, as a transfer needs two
// different ends.
void StockTransferScreen::render()
{
    if (!transfer_form::showLoaded(pages_, errorBanner_, loading_, loadError_))
        return;
    const bool enough = storages_.size() >= 2;
    onlyMainBanner_->setVisible(!enough);
    form_->setVisible(enough);
    renderPickers();
    renderLines();
}

void StockTransferScreen::renderPickers()
{
    for (QComboBox *picker : {sourcePicker_, destinationPicker_}) {
        const bool source = picker == sourcePicker_;
        const std::optional<QString> chosen = source ? source_ : destination_;
        // Clearing and refilling move the current index; the blocker keeps those steps from being
        // signalled as changes.
        const QSignalBlocker block(picker);
        picker->clear();
        // Entry 0 is a heading that shows the current choice or the placeholder. The real options
        // start at index 1, which the activated handler depends on, and a chosen storage therefore
        // appears twice.
        picker->addItem(chosen ? storageName(chosen) : selectStorageText());
        picker->addItems(storageOptions(source));
        picker->setCurrentIndex(0);
    }
    // The callback is handed over to the picker widget, so it holds the screen weakly and does
    // nothing once the screen is gone.
    QPointer<StockTransferScreen> self(this);
    const CategoryDropdownManual::Args args =
        picker_->pickerArgs(chosenName_.value_or(QString()), selectProductText(), [self](const OrganizationProductModel &p) {
            if (!self)
                return;
            self->chosenId_ = p.id;
            self->chosenName_ = p.name;
            self->renderPickers();
        });
    productPicker_->setArgs(args);
}

// Discards all tiles and builds them again, so the index captured by each remove button matches
// its line in lines_.
void StockTransferScreen::renderLines()
{
    clearLayout(lineTiles_);
    linesPanel_->setVisible(!lines_.isEmpty());
    // Counts lines and not units: two lines with quantities 5 and 7 give " (2)". The heading
    // always carries it, the execute button only when there are lines.
    const QString count = QStringLiteral(" (") + QString::number(lines_.size()) + QStringLiteral(")");
    linesHeading_->setText(tx(u"أصناف الفاتورة", u"Invoice Items", u"Fatura Ürünleri") + count);
    for (int i = 0; i < lines_.size(); ++i) {
        auto *tile = new QWidget;
        tile->setObjectName(QStringLiteral("stock-transfer-line"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(QStringLiteral("💊"), tile));
        auto *name = new QLabel(lines_[i].productName, tile);
        name->setObjectName(QStringLiteral("stock-transfer-line-name"));
        row->addWidget(name, 1);
        auto *qty = new QLabel(_fmtCartQty(lines_[i].quantity), tile);
        qty->setObjectName(QStringLiteral("stock-transfer-line-qty"));
        row->addWidget(qty);
        auto *remove = new QToolButton(tile);
        remove->setObjectName(QStringLiteral("stock-transfer-line-remove"));
        remove->setText(QStringLiteral("✕"));
        remove->setToolTip(tx(u"حذف", u"Delete", u"Sil"));
        remove->setStyleSheet(QStringLiteral("QToolButton { color: #F75555; }"));
        remove->setEnabled(!submitting_);
        connect(remove, &QToolButton::clicked, this, [this, i] { _removeFromCart(i); });
        row->addWidget(remove);
        lineTiles_->addWidget(tile);
    }
    addButton_->setEnabled(!submitting_);
    cancel_->setEnabled(!submitting_);
    const QString execute = tx(u"تنفيذ", u"Execute", u"Execute");
    execute_->setText(lines_.isEmpty() ? execute : execute + count);
    // Disabled for an empty list too, so the matching check in _submit is a second barrier for
    // calls that don't come from the button.
    execute_->setEnabled(!submitting_ && !lines_.isEmpty());
    execute_->setProperty("busy", submitting_);
}
