#include "views/storages/chain_goods_transfer_send_screen.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/business_math.h"
#include "core/utils/detach.h"
#include "core/utils/display_cost.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_loading_widget.h"
#include "models/pos/invoice_tab_data.h"
#include "services/chain_transfer/chain_transfer_draft_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/categories/widgets/category_dropdown_manual.h"
#include "views/categories/widgets/product_details_bottom_sheet.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/desktop_layout.h"
#include "views/storages/storage_screen_kit.h"
#include "views/storages/widgets/product_pick_search.h"
#include "views/sync/first_sync_gate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include <syncdb/database.h>

using storage_kit::registered;

namespace {

constexpr int kSqlChunk = 900; // below SQLite's 999 bound parameters

QString selectProductText() { return tx(u"اختر الصنف", u"Select product", u"Select product"); }
QString selectBranchText() { return tx(u"اختر الفرع", u"Select branch", u"Şube seçin"); }
QString quantityText() { return tx(u"الكمية", u"Quantity", u"Quantity"); }
QString boxText() { return tx(u"علبة", u"Box", u"Kutu"); }
QString stripsUndefinedText()
{
    return tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
              u"Bu ürün için kutudaki şerit sayısı tanımlanmamış");
}
QString pillsUndefinedText()
{
    return tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
              u"Bu ürün için kutudaki tablet sayısı tanımlanmamış");
}
QString deleteText() { return tx(u"حذف", u"Delete", u"Sil"); }
QString doneText() { return tx(u"تم", u"Done", u"Tamam"); }
QString cancelText() { return tx(u"إلغاء", u"Cancel", u"İptal"); }

double number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}
bool positiveEntry(const QString &text) { return number(text) > 0; }

std::optional<double> costOf(const OrganizationProductModel &p)
{
    return firstPositiveCost({p.avgCostPrice, p.costPrice, p.lastPurchaseCost});
}

QString fmtMoney(double v)
{
    return storage_kit::lineQty(v);
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

ChainGoodsTransferSendScreen::ChainGoodsTransferSendScreen(bool isRequest, QList<ChainReorderLine> prefillLines,
                                                           std::optional<QString> prefillBranchId, QWidget *parent)
    : QWidget(parent), isRequest_(isRequest), prefillLines_(std::move(prefillLines)),
      prefillBranchId_(std::move(prefillBranchId))
{
    setObjectName(QStringLiteral("ChainGoodsTransferSendScreen"));
    for (int i = 0; i < ChainTransferDraftService::kMaxTabs; ++i)
        _tabs << ChainTransferTabData{};

    _qty = storage_kit::numberField(QStringLiteral("chain-send-qty"), quantityText());
    _strips = storage_kit::numberField(QStringLiteral("chain-send-strips"), QStringLiteral("0"));
    _pills = storage_kit::numberField(QStringLiteral("chain-send-pills"), QStringLiteral("0"));
    _notes = new QPlainTextEdit;
    _notes->setObjectName(QStringLiteral("chain-send-notes"));
    _orgId = storage_kit::currentOrganization();
    picker_ = new ProductPickSearch(this, _orgId, [](const OrganizationProductModel &p) {
        QString subtitle = p.quantity ? formatQty(*p.quantity) : QString();
        if (const std::optional<double> cost = costOf(p))
            subtitle += QStringLiteral(" · ") + tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı") + QStringLiteral(": ") +
                        fmtMoney(*cost) + CurrencyHelper::suffixText().value_or(QString());
        return subtitle;
    });
    connect(picker_, &ProductPickSearch::changed, this, &ChainGoodsTransferSendScreen::renderEntry);
    _loadDraft();

    pages_ = new QStackedWidget;
    auto *spinner = new CustomLoadingWidget;
    spinner->setObjectName(QStringLiteral("chain-send-loading"));
    pages_->addWidget(spinner);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    errorBanner_ = storage_kit::errorBanner(QStringLiteral("chain-send-error"));
    column->addWidget(errorBanner_);
    noBranches_ = new FirstSyncGate(storage_kit::errorBanner(QStringLiteral("chain-send-no-branches"),
                                                QStringLiteral("⚠ ") + tx(u"لا توجد فروع أخرى في السلسلة",
                                                                          u"No other branches in the chain",
                                                                          u"Zincirde başka şube yok")),
                                    false, true);
    column->addWidget(noBranches_);

    form_ = new QWidget;
    auto *formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(12);
    tabRow_ = new QHBoxLayout;
    formColumn->addLayout(tabRow_);

    QVBoxLayout *branchColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&branchColumn));
    branchColumn->addWidget(caption(selectBranchText()));
    branchPicker_ = new QComboBox;
    branchPicker_->setObjectName(QStringLiteral("chain-send-branch"));
    connect(branchPicker_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            chooseBranch(branchPicker_->itemText(index));
    });
    branchColumn->addWidget(branchPicker_);

    QVBoxLayout *productColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&productColumn));
    productColumn->addWidget(caption(selectProductText()));
    auto *pickerRow = new QHBoxLayout;
    productPicker_ = new CategoryDropdownManual(CategoryDropdownManual::Args{});
    productPicker_->setObjectName(QStringLiteral("chain-send-product"));
    pickerRow->addWidget(productPicker_, 1);
    QPointer<ChainGoodsTransferSendScreen> self(this);
    auto *scan = storage_kit::scanButton(QStringLiteral("chain-send-scan"), this, [self](QString code) {
        if (self)
            startDetached(self->_onBarcodeScanned(code), self);
    });
    pickerRow->addWidget(scan);
    productColumn->addLayout(pickerRow);
    qtyLabel_ = caption(quantityText());
    productColumn->addWidget(qtyLabel_);
    auto *qtyRow = new QHBoxLayout;
    qtyRow->addWidget(_qty, 1);
    retailToggle_ = new QToolButton;
    retailToggle_->setObjectName(QStringLiteral("chain-send-retail"));
    retailToggle_->setText(QStringLiteral("▤"));
    retailToggle_->setCheckable(true);
    retailToggle_->setToolTip(tx(u"ترحيل بالتجزئة", u"Retail transfer", u"Perakende transfer"));
    connect(retailToggle_, &QToolButton::clicked, this, &ChainGoodsTransferSendScreen::_toggleRetail);
    qtyRow->addWidget(retailToggle_);
    productColumn->addLayout(qtyRow);
    retailBox_ = new QWidget;
    auto *retailRow = new QHBoxLayout(retailBox_);
    retailRow->setContentsMargins(0, 0, 0, 0);
    auto retailField = [](const QString &label, QLineEdit *edit, QLabel **note) {
        auto *box = new QWidget;
        auto *c = new QVBoxLayout(box);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(caption(label));
        c->addWidget(edit);
        *note = new QLabel;
        c->addWidget(*note);
        return box;
    };
    retailRow->addWidget(retailField(tx(u"عدد الأشرطة", u"Number of Strips", u"Şerit Sayısı"), _strips, &stripsNote_));
    retailRow->addWidget(retailField(tx(u"عدد الحبوب", u"Number of Pills", u"Hap Sayısı"), _pills, &pillsNote_));
    stripsNote_->setObjectName(QStringLiteral("chain-send-strips-note"));
    pillsNote_->setObjectName(QStringLiteral("chain-send-pills-note"));
    productColumn->addWidget(retailBox_);
    pendingLine_ = new QLabel;
    pendingLine_->setObjectName(QStringLiteral("chain-send-pending"));
    productColumn->addWidget(pendingLine_);
    addButton_ = new QPushButton(tx(u"اضافة العنصر", u"Add Item", u"Ürün Ekle"));
    addButton_->setObjectName(QStringLiteral("chain-send-add"));
    connect(addButton_, &QPushButton::clicked, this, &ChainGoodsTransferSendScreen::_addToCart);
    productColumn->addWidget(addButton_);
    for (QLineEdit *edit : {_qty, _strips, _pills})
        connect(edit, &QLineEdit::textEdited, this, [this] { renderEntry(); });

    QVBoxLayout *cartColumn = nullptr;
    cartPanel_ = storage_kit::sectionCard(&cartColumn);
    cartPanel_->setObjectName(QStringLiteral("chain-send-cart"));
    cartHeading_ = caption(QString());
    cartHeading_->setObjectName(QStringLiteral("chain-send-cart-heading"));
    cartColumn->addWidget(cartHeading_);
    cartTiles_ = new QVBoxLayout;
    cartColumn->addLayout(cartTiles_);
    formColumn->addWidget(cartPanel_);

    QVBoxLayout *notesColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&notesColumn));
    const QString notesLabel = tx(u"ملاحظات (اختيارية)", u"Notes (optional)", u"Notes (optional)");
    notesColumn->addWidget(caption(notesLabel));
    _notes->setPlaceholderText(notesLabel);
    _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 2 + 16);
    notesColumn->addWidget(_notes);

    auto *buttons = new QHBoxLayout;
    cancel_ = new QPushButton(cancelText());
    cancel_->setObjectName(QStringLiteral("chain-send-cancel"));
    connect(cancel_, &QPushButton::clicked, this, [] { AppNavigator::pop(); });
    submit_ = new QPushButton;
    submit_->setObjectName(QStringLiteral("chain-send-submit"));
    connect(submit_, &QPushButton::clicked, this, [this] { startDetached(_submit(), this); });
    buttons->addWidget(cancel_);
    buttons->addWidget(submit_);
    formColumn->addLayout(buttons);
    column->addWidget(form_);
    column->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    pages_->addWidget(scroll);

    menu_ = new QToolButton;
    menu_->setObjectName(QStringLiteral("chain-send-menu"));
    menu_->setText(QStringLiteral("⋮"));
    menu_->setToolTip(deleteText());
    auto *menu = new QMenu(menu_);
    QAction *clearTab = menu->addAction(tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"));
    clearTab->setObjectName(QStringLiteral("chain-send-menu-clear-tab"));
    QAction *clearAll = menu->addAction(tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"));
    clearAll->setObjectName(QStringLiteral("chain-send-menu-clear-all"));
    connect(clearTab, &QAction::triggered, this, [this] {
        if (!_submitting)
            startDetached(_onClearCurrentTabDraft(), this);
    });
    connect(clearAll, &QAction::triggered, this, [this] {
        if (!_submitting)
            startDetached(_onClearAllTabsDraft(), this);
    });
    connect(menu_, &QToolButton::clicked, menu_, [this, menu] { menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height()))); });

    const QString title = isRequest_ ? tx(u"طلب ترحيل بضاعة", u"Goods transfer request", u"Mal transfer isteği")
                                     : tx(u"ترحيل بضاعة", u"Goods Transfer", u"Mal Transferi");
    auto *scaffold = new DesktopPageScaffold(title, pages_, {menu_}, std::nullopt, nullptr, true, {}, nullptr);
    auto *wedge = new BarcodeWedgeScope(
        scaffold, [this](const QString &code) { startDetached(_onBarcodeScanned(code), this); }, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(wedge);
    built_ = true;
    render();
}

ChainGoodsTransferSendScreen::~ChainGoodsTransferSendScreen()
{
    // Leaving keeps the tabs as they are for the next opening.
    if (!_loading)
        _saveDraft();
}

void ChainGoodsTransferSendScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    QMetaObject::invokeMethod(this, [this] { startDetached(_loadDeps(), this); }, Qt::QueuedConnection);
}

// ---- drafts and tabs ----

void ChainGoodsTransferSendScreen::_loadDraft()
{
    const QString org = _orgId.value_or(QString());
    _savedTabCount = ChainTransferDraftService::loadTabCount(isRequest_, org);
    if (const std::optional<ChainTransferDraftData> draft = ChainTransferDraftService::loadDraft(isRequest_, org)) {
        _tabs = draft->tabs;
        while (_tabs.size() < ChainTransferDraftService::kMaxTabs)
            _tabs << ChainTransferTabData{};
        _selectedTab = qBound(0, draft->selectedTabIndex, int(_tabs.size()) - 1);
        _loadTabIntoFields();
    }
}

void ChainGoodsTransferSendScreen::_saveCurrentTabData()
{
    ChainTransferTabData &tab = _tabs[_selectedTab];
    tab.qtyInput = _qty->text();
    tab.stripsInput = _strips->text();
    tab.pillsInput = _pills->text();
    tab.notes = _notes->toPlainText();
}

void ChainGoodsTransferSendScreen::_loadTabIntoFields()
{
    const ChainTransferTabData &tab = _tabs[_selectedTab];
    _qty->setText(tab.qtyInput);
    _strips->setText(tab.stripsInput);
    _pills->setText(tab.pillsInput);
    _notes->setPlainText(tab.notes);
}

void ChainGoodsTransferSendScreen::_saveDraft()
{
    if (!_orgId)
        return;
    _saveCurrentTabData();
    ChainTransferDraftService::saveDraft(isRequest_, *_orgId, _selectedTab, _tabs);
}

int ChainGoodsTransferSendScreen::_firstEmptyTabIndex() const
{
    for (int i = 0; i < _tabs.size(); ++i) {
        if (!_tabs[i].hasData())
            return i;
    }
    return _selectedTab;
}

QList<bool> ChainGoodsTransferSendScreen::_tabsWithData() const
{
    QList<bool> flags;
    for (int i = 0; i < _tabs.size(); ++i) {
        bool has = _tabs[i].hasData();
        if (i == _selectedTab && built_)
            has = has || !_qty->text().trimmed().isEmpty() || !_strips->text().trimmed().isEmpty() ||
                  !_pills->text().trimmed().isEmpty() || !_notes->toPlainText().trimmed().isEmpty();
        flags << has;
    }
    return flags;
}

int ChainGoodsTransferSendScreen::_visibleTabCount() const
{
    const bool desktop = Responsive::isDesktop(this);
    return InvoiceTabCount::resolve(_selectedTab, desktop, _tabsWithData(), _savedTabCount);
}

void ChainGoodsTransferSendScreen::_onTabChanged(int index)
{
    if (_submitting || index == _selectedTab || index < 0 || index >= _tabs.size())
        return;
    _saveCurrentTabData();
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    _selectedTab = index;
    picker_->clearSearch();
    _loadTabIntoFields();
    _saveDraft();
    render();
}

void ChainGoodsTransferSendScreen::_onAddTab()
{
    const int n = _visibleTabCount();
    if (_submitting || n >= ChainTransferDraftService::kMaxTabs)
        return;
    _savedTabCount = n + 1;
    ChainTransferDraftService::saveTabCount(n + 1, isRequest_, _orgId.value_or(QString()));
    _onTabChanged(n);
    render();
}

void ChainGoodsTransferSendScreen::_clearCurrentTab()
{
    _qty->clear();
    _strips->clear();
    _pills->clear();
    _notes->clear();
    ChainTransferDraftService::clearTab(isRequest_, _orgId.value_or(QString()), _selectedTab, _selectedTab, _tabs);
    if (!_siblings.isEmpty())
        _tabs[_selectedTab].toBranchId = _siblings.first().organizationId;
    picker_->clearSearch();
    render();
    _saveDraft();
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_onClearCurrentTabDraft()
{
    QPointer<ChainGoodsTransferSendScreen> self(this);
    const QString n = QString::number(_selectedTab + 1);
    ConfirmDialogArgs args;
    args.message = tx(u"هل تريد حذف بيانات التاب {n}؟", u"Do you want to delete tab {n} data?",
                      u"{n}. sekme verilerini silmek istiyor musunuz?")
                       .replace(QStringLiteral("{n}"), n);
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const QString title = tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    if (!self || !confirmed)
        co_return;
    _clearCurrentTab();
    const QString message =
        tx(u"تم حذف بيانات التاب {n}", u"Tab {n} data deleted", u"{n}. sekme verileri silindi").replace(QStringLiteral("{n}"), n);
    startDetached(AppSnackBar::success(doneText(), message, this));
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_onClearAllTabsDraft()
{
    QPointer<ChainGoodsTransferSendScreen> self(this);
    _saveCurrentTabData();
    int withData = 0;
    for (const ChainTransferTabData &tab : _tabs)
        withData += tab.hasData() ? 1 : 0;
    ConfirmDialogArgs args;
    args.message = tx(u"هل تريد حذف بيانات كل التابات؟", u"Do you want to delete all tabs data?",
                      u"Tüm sekme verilerini silmek istiyor musunuz?") +
                   QStringLiteral("\n") +
                   tx(u"هذا الإجراء لا يمكن التراجع عنه.", u"This action cannot be undone.", u"Bu işlem geri alınamaz.");
    args.details = {{tx(u"تابات فيها أصناف", u"Tabs with items", u"Dolu sekmeler"), QString::number(withData), withData > 0}};
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const QString title = tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    if (!self || !confirmed)
        co_return;
    _qty->clear();
    _strips->clear();
    _pills->clear();
    _notes->clear();
    for (ChainTransferTabData &tab : _tabs) {
        tab.clear();
        if (!_siblings.isEmpty())
            tab.toBranchId = _siblings.first().organizationId;
    }
    picker_->clearSearch();
    render();
    ChainTransferDraftService::clearAll(isRequest_, _orgId.value_or(QString()));
    startDetached(AppSnackBar::success(doneText(), tx(u"تم حذف بيانات كل التابات", u"All tabs data deleted",
                                                      u"Tüm sekme verileri silindi"),
                                       this));
}

QCoro::Task<QHash<QString, double>> ChainGoodsTransferSendScreen::_prefillCosts(QStringList ids)
{
    QHash<QString, double> costs;
    syncdb::Database &db = PowerSyncManager::db();
    for (int start = 0; start < ids.size(); start += kSqlChunk) {
        const QStringList chunk = ids.mid(start, kSqlChunk);
        QString placeholders;
        for (int i = 0; i < chunk.size(); ++i)
            placeholders += i ? QStringLiteral(", ?") : QStringLiteral("?");
        const QString sql = QStringLiteral(
            "SELECT id, CAST(CASE WHEN avg_cost_price > 0 THEN avg_cost_price WHEN cost_price > 0 THEN cost_price "
            "WHEN last_purchase_cost > 0 THEN last_purchase_cost ELSE 0 END AS REAL) AS cost "
            "FROM organization_products WHERE id IN (") + placeholders + QStringLiteral(") AND deleted_at IS NULL");
        QVariantList params;
        for (const QString &id : chunk)
            params << id;
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        for (const syncdb::Row &row : rows) {
            const double cost = row.value(QStringLiteral("cost")).toDouble();
            if (cost > 0)
                costs.insert(row.value(QStringLiteral("id")).toString(), cost);
        }
    }
    co_return costs;
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_loadDeps()
{
    QPointer<ChainGoodsTransferSendScreen> self(this);
    if (!_orgId) {
        _loading = false;
        render();
        co_return;
    }
    bool warnBranch = false;
    try {
        ChainTransferService *chain = registered<ChainTransferService>();
        QList<ChainSiblingBranch> siblings;
        if (chain)
            siblings = co_await chain->siblingBranchesResolved();
        if (!self)
            co_return;
        QList<OrganizationProductModel> products;
        if (OrganizationProductsService *catalogue = registered<OrganizationProductsService>()) {
            const QString org = *_orgId;
            const Result<QList<OrganizationProductModel>> result = co_await catalogue->getOrganizationProducts(org, kProductLimit);
            if (result.isRight())
                products = result.value();
        }
        if (!self)
            co_return;
        QList<ChainTransferCartLine> prefill;
        if (!prefillLines_.isEmpty()) {
            QHash<QString, OrganizationProductModel> byId;
            for (const OrganizationProductModel &p : products)
                byId.insert(p.id, p);
            QStringList missing;
            for (const ChainReorderLine &line : prefillLines_) {
                if (!line.organizationProductId.isEmpty() && !byId.contains(line.organizationProductId) &&
                    !missing.contains(line.organizationProductId))
                    missing << line.organizationProductId;
            }
            QHash<QString, double> costs;
            if (!missing.isEmpty())
                costs = co_await _prefillCosts(missing);
            if (!self)
                co_return;
            for (const ChainReorderLine &line : prefillLines_) {
                if (!(line.quantity > 0))
                    continue;
                ChainTransferCartLine cart;
                cart.organizationProductId = line.organizationProductId;
                cart.productId = line.productId;
                cart.productName = line.productName;
                cart.quantity = line.quantity;
                std::optional<OrganizationProductModel> model;
                if (byId.contains(line.organizationProductId))
                    model = byId.value(line.organizationProductId);
                const std::optional<double> queried = costs.contains(line.organizationProductId)
                                                          ? std::optional<double>(costs.value(line.organizationProductId))
                                                          : std::nullopt;
                cart.unitCost = model ? firstPositiveCost({model->avgCostPrice, model->costPrice, model->lastPurchaseCost, queried})
                                      : firstPositiveCost({queried});
                cart.product = model;
                prefill << cart;
            }
        }
        const std::optional<QString> defaultBranch =
            siblings.isEmpty() ? std::nullopt : std::optional<QString>(siblings.first().organizationId);
        std::optional<QString> preferred = defaultBranch;
        if (prefillBranchId_ && !prefillBranchId_->isEmpty()) {
            bool found = false;
            for (const ChainSiblingBranch &s : siblings)
                found = found || s.organizationId == *prefillBranchId_;
            if (found)
                preferred = prefillBranchId_;
            else
                warnBranch = true;
        }
        _siblings = siblings;
        _products = products;
        picker_->products = products;
        _rehydrateTabs(_tabs, _siblings, _products);
        if (!prefill.isEmpty()) {
            _saveCurrentTabData();
            _selectedTab = _firstEmptyTabIndex();
            _tabs[_selectedTab].cart = prefill;
            _tabs[_selectedTab].toBranchId = preferred.value_or(QString());
            _loadTabIntoFields();
        }
        _loading = false;
        render();
        _saveDraft();
        if (!isRequest_ && chain) {
            auto reconcile = [chain]() -> QCoro::Task<void> {
                try {
                    co_await chain->reconcileShortfallReturns();
                } catch (...) {
                }
            };
            startDetached(reconcile());
        }
        if (warnBranch)
            startDetached(AppSnackBar::warning(tx(u"الفرع الأصلي غير متاح — اختر فرعاً قبل الإرسال",
                                                  u"The original branch is unavailable — pick a branch before sending",
                                                  u"Orijinal şube kullanılamıyor — göndermeden önce bir şube seçin"),
                                               std::nullopt, this));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        _loading = false;
        _error = QString::fromUtf8(e.what());
        render();
    }
}

// ---- views of the current tab ----

std::optional<QString> ChainGoodsTransferSendScreen::_toBranchId() const
{
    const QString id = _tabs[_selectedTab].toBranchId;
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

int ChainGoodsTransferSendScreen::_stripsDivisor() const
{
    const auto &p = _tabs[_selectedTab].pickerProduct;
    return p && p->productStripsCount.value_or(0) >= 1 ? int(*p->productStripsCount) : 0;
}

int ChainGoodsTransferSendScreen::_pillsDivisor() const
{
    const auto &p = _tabs[_selectedTab].pickerProduct;
    return p && p->productPillsCount.value_or(0) >= 1 ? int(*p->productPillsCount) : 0;
}

bool ChainGoodsTransferSendScreen::_retailExpanded() const
{
    return _tabs[_selectedTab].retailExpanded || positiveEntry(_strips->text()) || positiveEntry(_pills->text());
}

double ChainGoodsTransferSendScreen::_pendingQuantity() const
{
    double q = number(_qty->text());
    if (_stripsDivisor() > 0)
        q += number(_strips->text()) / _stripsDivisor();
    if (_pillsDivisor() > 0)
        q += number(_pills->text()) / _pillsDivisor();
    return PackagingMath::roundToLedgerScale(q);
}

// ---- product entry ----

void ChainGoodsTransferSendScreen::pick(const OrganizationProductModel &product)
{
    ChainTransferTabData &tab = _tabs[_selectedTab];
    tab.pickerProductId = product.id;
    tab.pickerProductName = product.name;
    tab.pickerProduct = product;
    tab.pickerCatalogId = product.productId;
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::chooseProduct(const QString &name)
{
    if (const std::optional<OrganizationProductModel> p = picker_->byName(name))
        pick(*p);
}

void ChainGoodsTransferSendScreen::chooseBranch(const QString &name)
{
    for (const ChainSiblingBranch &s : _siblings) {
        if (s.name == name) {
            _tabs[_selectedTab].toBranchId = s.organizationId;
            render();
            _saveDraft();
            return;
        }
    }
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_searchProducts(QString query)
{
    co_await picker_->search(query);
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_onBarcodeScanned(QString code)
{
    QPointer<ChainGoodsTransferSendScreen> self(this);
    const std::optional<ProductPickSearch::ScanHit> hit = co_await picker_->scan(code);
    if (!self || !hit)
        co_return;
    ChainTransferTabData &tab = _tabs[_selectedTab];
    tab.pickerProductId = hit->organizationProductId;
    tab.pickerProductName = hit->name;
    tab.pickerCatalogId = hit->catalogueId;
    tab.pickerProduct = hit->product;
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::_toggleRetail()
{
    if (_submitting)
        return;
    ChainTransferTabData &tab = _tabs[_selectedTab];
    if (_retailExpanded()) {
        _strips->clear();
        _pills->clear();
        tab.retailExpanded = false;
    } else {
        tab.retailExpanded = true;
    }
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::_addToCart()
{
    if (_submitting)
        return;
    ChainTransferTabData &tab = _tabs[_selectedTab];
    QString failure;
    if (tab.pickerProductId.isEmpty())
        failure = selectProductText();
    else if (positiveEntry(_strips->text()) && _stripsDivisor() == 0)
        failure = stripsUndefinedText();
    else if (positiveEntry(_pills->text()) && _pillsDivisor() == 0)
        failure = pillsUndefinedText();
    else if (!(_pendingQuantity() > 0))
        failure = tx(u"يجب أن تكون الكمية أكبر من الصفر.", u"Quantity must be greater than 0.",
                     u"Quantity must be greater than 0.");
    if (!failure.isEmpty()) {
        startDetached(AppSnackBar::danger(failure, std::nullopt, this));
        return;
    }
    const double pending = _pendingQuantity();
    const double boxes = number(_qty->text());
    const double strips = number(_strips->text());
    const double pills = number(_pills->text());
    const std::optional<double> unitCost = tab.pickerProduct ? costOf(*tab.pickerProduct) : std::nullopt;
    const QString catalogId = tab.pickerProduct && !tab.pickerProduct->productId.isEmpty() ? tab.pickerProduct->productId
                                                                                          : tab.pickerCatalogId;
    int found = -1;
    for (int i = 0; i < tab.cart.size() && found < 0; ++i)
        if (tab.cart[i].organizationProductId == tab.pickerProductId)
            found = i;
    for (int i = 0; i < tab.cart.size() && found < 0 && !catalogId.isEmpty(); ++i)
        if (tab.cart[i].productId && *tab.cart[i].productId == catalogId)
            found = i;
    if (found < 0) {
        ChainTransferCartLine line;
        line.organizationProductId = tab.pickerProductId;
        line.productId = catalogId.isEmpty() ? std::nullopt : std::optional<QString>(catalogId);
        line.productName = tab.pickerProductName.isEmpty() ? QStringLiteral("-") : tab.pickerProductName;
        line.quantity = pending;
        line.packs = boxes;
        line.strips = strips;
        line.pills = pills;
        line.unitCost = unitCost;
        line.product = tab.pickerProduct;
        tab.cart << line;
    } else {
        const ChainTransferCartLine old = tab.cart[found];
        ChainTransferCartLine line = old;
        if (old.organizationProductId.isEmpty())
            line.organizationProductId = tab.pickerProductId;
        if (!old.productId && !catalogId.isEmpty())
            line.productId = catalogId;
        line.quantity = PackagingMath::roundToLedgerScale(old.quantity + pending);
        line.packs = old.packs + boxes;
        line.strips = old.strips + strips;
        line.pills = old.pills + pills;
        line.unitCost = firstPositiveCost({old.unitCost, unitCost});
        line.product = old.product ? old.product : tab.pickerProduct;
        tab.cart[found] = line;
    }
    tab.pickerProductId.clear();
    tab.pickerProductName.clear();
    tab.pickerCatalogId.clear();
    tab.pickerProduct.reset();
    _qty->clear();
    _strips->clear();
    _pills->clear();
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::_removeFromCart(int index)
{
    QList<ChainTransferCartLine> &cart = _tabs[_selectedTab].cart;
    if (_submitting || index < 0 || index >= cart.size())
        return;
    cart.removeAt(index);
    render();
    _saveDraft();
}

// ---- submission ----

QCoro::Task<void> ChainGoodsTransferSendScreen::_submit()
{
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
    const QList<ChainTransferCartLine> cart = _cart();
    const QString notesText = _notes->toPlainText().trimmed();
    const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional<QString>(notesText);
    QList<ChainRequestItem> requestItems;
    QList<ChainSendItem> sendItems;
    if (isRequest_) {
        for (const ChainTransferCartLine &line : cart) {
            QString id = line.productId.value_or(QString());
            if (id.isEmpty() && line.product)
                id = line.product->productId;
            if (id.isEmpty() || !(line.quantity > 0))
                continue;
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
        if (requestItems.isEmpty()) {
            startDetached(AppSnackBar::danger(selectProductText(), std::nullopt, this));
            co_return;
        }
    } else {
        QStringList shortages;
        try {
            for (const ChainTransferCartLine &line : cart) {
                const QString op = line.organizationProductId;
                const double onHand = co_await ChainTransferService::onHandForOrgProduct(op);
                if (!self)
                    co_return;
                if (line.quantity > onHand)
                    shortages << line.productName;
            }
        } catch (...) {
            co_return;
        }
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
        for (const ChainTransferCartLine &line : cart)
            sendItems << ChainSendItem{line.organizationProductId, line.quantity};
    }
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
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
        denied = true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (ok) {
        _clearCurrentTab();
        _submitting = false;
        AppNavigator::pop();
        startDetached(AppSnackBar::success(isRequest_ ? tx(u"تم إرسال الطلب", u"Request sent", u"İstek gönderildi")
                                                      : tx(u"تم إرسال البضاعة", u"Goods sent", u"Mal gönderildi")));
        co_return;
    }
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
        const int at = column->indexOf(edit);
        if (QWidget *label = column->itemAt(at - 1)->widget())
            label->setVisible(shown);
    }
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(inputs_.cancelText, this);
    cancel->setObjectName(QStringLiteral("chain-qty-edit-cancel"));
    auto *save = new QPushButton(inputs_.saveText, this);
    save->setObjectName(QStringLiteral("chain-qty-edit-save"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (ModalLayer *layer = ModalLayer::of(this))
            layer->finish();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const _QtyEditResult r = _result();
        const QVariantMap result{{QStringLiteral("quantity"), r.quantity}, {QStringLiteral("boxes"), r.boxes},
                                 {QStringLiteral("strips"), r.strips}, {QStringLiteral("pills"), r.pills}};
        if (ModalLayer *layer = ModalLayer::of(this))
            layer->finish(result);
    });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    QMetaObject::invokeMethod(_box, [box = _box] { box->setFocus(); }, Qt::QueuedConnection);
}

double _QtyEditDialog::_num(const QLineEdit *input) { return number(input->text()); }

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
    in.boxesText = formatQty(retail ? line.packs : line.quantity);
    in.stripsText = line.strips != 0 ? formatQty(line.strips) : QString();
    in.pillsText = line.pills != 0 ? formatQty(line.pills) : QString();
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
    if (!(quantity > 0)) {
        startDetached(AppSnackBar::danger(tx(u"يجب أن تكون الكمية أكبر من الصفر.", u"Quantity must be greater than 0.",
                                             u"Quantity must be greater than 0."),
                                          std::nullopt, this));
        co_return;
    }
    QList<ChainTransferCartLine> &cart = _tabs[_selectedTab].cart;
    if (index >= cart.size())
        co_return;
    ChainTransferCartLine edited = cart[index];
    edited.quantity = quantity;
    edited.packs = retail ? result.value(QStringLiteral("boxes")).toDouble() : 0;
    edited.strips = retail ? result.value(QStringLiteral("strips")).toDouble() : 0;
    edited.pills = retail ? result.value(QStringLiteral("pills")).toDouble() : 0;
    cart[index] = edited;
    render();
    _saveDraft();
}

// ---- rendering ----

void ChainGoodsTransferSendScreen::render()
{
    if (!built_)
        return;
    menu_->setVisible(!_loading);
    if (_loading) {
        pages_->setCurrentIndex(0);
        return;
    }
    pages_->setCurrentIndex(1);
    errorBanner_->setVisible(_error.has_value());
    if (_error)
        errorBanner_->setText(QStringLiteral("⚠ ") + *_error);
    noBranches_->setVisible(_siblings.isEmpty());
    form_->setVisible(!_siblings.isEmpty());
    if (_siblings.isEmpty())
        return;
    renderTabs();
    {
        const QSignalBlocker block(branchPicker_);
        branchPicker_->clear();
        QString shown = selectBranchText();
        for (const ChainSiblingBranch &s : _siblings)
            if (_toBranchId() && s.organizationId == *_toBranchId())
                shown = s.name;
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
    storage_kit::clearLayout(tabRow_);
    const int count = _visibleTabCount();
    const QList<bool> withData = _tabsWithData();
    for (int i = 0; i < count; ++i) {
        auto *chip = new QPushButton(QString::number(i + 1));
        chip->setObjectName(QStringLiteral("chain-send-tab-%1").arg(i));
        chip->setCheckable(true);
        chip->setChecked(i == _selectedTab);
        chip->setProperty("hasData", withData.value(i));
        chip->setFixedSize(36, 36);
        if (withData.value(i) && i != _selectedTab)
            chip->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 8px; }")
                                    .arg(storage_kit::primary().name()));
        connect(chip, &QPushButton::clicked, this, [this, i] {
            QMetaObject::invokeMethod(this, [this, i] { _onTabChanged(i); }, Qt::QueuedConnection);
        });
        tabRow_->addWidget(chip);
    }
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
    if (!built_ || _loading || _siblings.isEmpty())
        return;
    const ChainTransferTabData &tab = _tabs[_selectedTab];
    QPointer<ChainGoodsTransferSendScreen> self(this);
    const CategoryDropdownManual::Args args =
        picker_->pickerArgs(tab.pickerProductName, selectProductText(), [self](const OrganizationProductModel &p) {
            if (self)
                self->pick(p);
        });
    productPicker_->setArgs(args);

    const bool retail = _retailExpanded();
    qtyLabel_->setText(retail ? quantityText() + QStringLiteral(" (") + boxText() + QStringLiteral(")") : quantityText());
    retailToggle_->setChecked(retail);
    retailToggle_->setEnabled(!_submitting);
    retailBox_->setVisible(retail);
    const bool picked = !tab.pickerProductId.isEmpty();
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
    pendingLine_->setVisible(retail && pending > 0);
    pendingLine_->setText(quantityText() + QStringLiteral(": ") + formatQty(pending) + QStringLiteral(" ") + boxText());
    addButton_->setEnabled(!_submitting);
}

void ChainGoodsTransferSendScreen::renderCart()
{
    storage_kit::clearLayout(cartTiles_);
    const QList<ChainTransferCartLine> &cart = _cart();
    cartPanel_->setVisible(!cart.isEmpty());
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
        if (line.product) {
            const OrganizationProductModel product = *line.product;
            connect(name, &QToolButton::clicked, this, [this, product] { ProductDetailsBottomSheet::show(this, product); });
        }
        texts->addWidget(name);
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
        if (!breakdown.isEmpty() && (line.strips != 0 || line.pills != 0))
            qtyText += QStringLiteral("\n") + breakdown;
        auto *qty = new QToolButton(tile);
        qty->setObjectName(QStringLiteral("chain-send-line-qty"));
        qty->setText(_submitting ? qtyText : qtyText + QStringLiteral(" ✎"));
        qty->setEnabled(!_submitting);
        connect(qty, &QToolButton::clicked, this, [this, i] { startDetached(_editCartQty(i), this); });
        row->addWidget(qty);
        if (!_submitting) {
            auto *remove = new QToolButton(tile);
            remove->setObjectName(QStringLiteral("chain-send-line-remove"));
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(deleteText());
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
    submit_->setEnabled(!_submitting && !cart.isEmpty());
    submit_->setProperty("busy", _submitting);
}
