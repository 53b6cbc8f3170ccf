/*
 * Builds the transfer form, keeps its tabs in step with a stored draft and loads the branches and
 * products behind it. The tabs share one set of text fields: _saveCurrentTabData copies them into
 * _tabs[_selectedTab] and _loadTabIntoFields copies them back, so a switch has to save before
 * _selectedTab changes and load after it. The constructor restores the draft, and the first show
 * queues _loadDeps, which fetches siblings and products and puts prefilled lines into a tab.
 * Coroutines that touch the screen hold a QPointer to it and test it after waiting, because the
 * screen may be closed meanwhile.
 */
#include "views/storages/chain_goods_transfer_send_screen.h"

#include "bindings/registered.h"
#include "views/storages/chain_goods_transfer_send_screen_helpers.h"
#include "views/storages/transfer_form_frame.h"

using namespace chain_send_screen;

// The order in the body matters: the input fields and _orgId must exist before _loadDraft, which
// reads the organization and writes into the fields. The remaining widgets come next, and render
// runs last, when the members it draws into have been set.
ChainGoodsTransferSendScreen::ChainGoodsTransferSendScreen(bool isRequest, QList<ChainReorderLine> prefillLines,
                                                           std::optional<QString> prefillBranchId, QWidget *parent)
    : QWidget(parent), isRequest_(isRequest), prefillLines_(std::move(prefillLines)),
      prefillBranchId_(std::move(prefillBranchId))
{
    setObjectName(QStringLiteral("ChainGoodsTransferSendScreen"));
    // Start with kMaxTabs blank tabs, so that _tabs[_selectedTab] is valid even when no draft is
    // stored.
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
    // A change in the picker redraws the entry area through the same renderEntry that typing in
    // the number fields uses.
    connect(picker_, &ProductPickSearch::changed, this, &ChainGoodsTransferSendScreen::renderEntry);
    _loadDraft();

    const transfer_form::Frame frame = transfer_form::frame(QStringLiteral("chain-send"));
    pages_ = frame.pages;
    errorBanner_ = frame.errorBanner;
    QVBoxLayout *column = frame.column;
    noBranches_ = new FirstSyncGate(storage_kit::errorBanner(QStringLiteral("chain-send-no-branches"),
                                                QStringLiteral("⚠ ") + tx(u"لا توجد فروع أخرى في السلسلة",
                                                                          u"No other branches in the chain",
                                                                          u"Zincirde başka şube yok")),
                                    false, true);
    column->addWidget(noBranches_);

    form_ = frame.form;
    QVBoxLayout *formColumn = frame.formColumn;
    tabRow_ = new QHBoxLayout;
    formColumn->addLayout(tabRow_);

    QVBoxLayout *branchColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&branchColumn));
    branchColumn->addWidget(caption(selectBranchText()));
    branchPicker_ = new QComboBox;
    branchPicker_->setObjectName(QStringLiteral("chain-send-branch"));
    // The activated signal comes from a user's choice and not from code that sets the index, so
    // refilling the box does not call chooseBranch. Row 0 is ignored, and later rows are passed on
    // by their text.
    connect(branchPicker_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            chooseBranch(branchPicker_->itemText(index));
    });
    branchColumn->addWidget(branchPicker_);

    QVBoxLayout *productColumn = nullptr;
    formColumn->addWidget(storage_kit::sectionCard(&productColumn));
    productColumn->addWidget(caption(selectProductText()));
    // The product row and the mounted frame below receive the same scan step, so a code is handled
    // alike whichever of them delivers it.
    const transfer_form::ScanStep onScan = [this](QString code) { return _onBarcodeScanned(std::move(code)); };
    productPicker_ = transfer_form::productRow(productColumn, QStringLiteral("chain-send"), this, onScan);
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
    // Wraps a caption, a field and an empty note label in one box. The label is handed back
    // through the pointer, so stripsNote_ and pillsNote_ are set only after their retailField call
    // and get their object names after that.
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
    // textEdited fires for typing but not for setText, so loading a tab into the fields does not
    // trigger a redraw per field; the code that loads it calls render itself when needed.
    for (QLineEdit *edit : {_qty, _strips, _pills})
        connect(edit, &QLineEdit::textEdited, this, [this] { renderEntry(); });

    cartHeading_ = caption(QString());
    cartPanel_ = transfer_form::linesCard(formColumn, QStringLiteral("chain-send-cart"), cartHeading_,
                                          QStringLiteral("chain-send-cart-heading"), &cartTiles_);

    transfer_form::notesCard(formColumn, _notes, caption);

    const transfer_form::Buttons buttons = transfer_form::buttons(
        formColumn, QStringLiteral("chain-send-cancel"), QStringLiteral("chain-send-submit"), this, [this] { return _submit(); });
    cancel_ = buttons.cancel;
    submit_ = buttons.submit;

    menu_ = new QToolButton;
    menu_->setObjectName(QStringLiteral("chain-send-menu"));
    menu_->setText(QStringLiteral("⋮"));
    menu_->setToolTip(deleteText());
    auto *menu = new QMenu(menu_);
    QAction *clearTab = menu->addAction(tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"));
    clearTab->setObjectName(QStringLiteral("chain-send-menu-clear-tab"));
    QAction *clearAll = menu->addAction(tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"));
    clearAll->setObjectName(QStringLiteral("chain-send-menu-clear-all"));
    // Both menu actions do nothing during a submission, so the tabs are not cleared from here
    // while they are being sent.
    connect(clearTab, &QAction::triggered, this, [this] {
        if (!_submitting)
            startDetached(_onClearCurrentTabDraft(), this);
    });
    connect(clearAll, &QAction::triggered, this, [this] {
        if (!_submitting)
            startDetached(_onClearAllTabsDraft(), this);
    });
    // The point (0, height) is the button's lower left corner, so the menu opens directly below
    // it.
    connect(menu_, &QToolButton::clicked, menu_, [this, menu] { menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height()))); });

    const QString title = isRequest_ ? tx(u"طلب ترحيل بضاعة", u"Goods transfer request", u"Mal transfer isteği")
                                     : tx(u"ترحيل بضاعة", u"Goods Transfer", u"Mal Transferi");
    transfer_form::mount(frame, this, title, {menu_}, onScan);
    // _tabsWithData reads the live fields only once this flag is set, so it has to be set before
    // the first render.
    built_ = true;
    render();
}

// While _loading is still true nothing is written, and the stored draft stays as it was before
// this opening. The fields can still be read here, because Qt deletes child widgets later, in the
// base class destructor.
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
    // Set before the load is queued, so hiding and showing the screen again does not start a
    // second load. The queued call lets this show event finish before _loadDeps begins.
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
        // A draft with fewer tabs than kMaxTabs is padded with blank ones, which keeps the tab
        // indexes used by _onAddTab in range.
        while (_tabs.size() < ChainTransferDraftService::kMaxTabs)
            _tabs << ChainTransferTabData{};
        // A stored index outside the list is pulled to the nearest end: with 5 tabs, 9 becomes 4
        // and -1 becomes 0.
        _selectedTab = qBound(0, draft->selectedTabIndex, int(_tabs.size()) - 1);
        _loadTabIntoFields();
    }
}

// Copies only the four text inputs. The cart and the branch are held in the tab itself and are not
// touched.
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

// Without an organization there is no key to store under, so nothing is saved. Otherwise the
// fields are first copied into the selected tab, so they must already belong to that tab when this
// is called.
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
    // With data in every tab the selected one is returned, so the caller gets a usable index and
    // never -1.
    return _selectedTab;
}

QList<bool> ChainGoodsTransferSendScreen::_tabsWithData() const
{
    QList<bool> flags;
    for (int i = 0; i < _tabs.size(); ++i) {
        bool has = _tabs[i].hasData();
        // Text typed since the last save is not in _tabs yet, so the selected tab also counts as
        // filled when one of its fields holds more than spaces.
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

// Ignores the current tab, an index out of range and any switch during a submission; otherwise it
// stores the old tab, shows the new one and saves the draft.
void ChainGoodsTransferSendScreen::_onTabChanged(int index)
{
    if (_submitting || index == _selectedTab || index < 0 || index >= _tabs.size())
        return;
    // Must run before _selectedTab changes. Going from tab 0 to tab 2, the text on screen still
    // belongs to tab 0 and would otherwise be written into tab 2.
    _saveCurrentTabData();
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    _selectedTab = index;
    picker_->clearSearch();
    _loadTabIntoFields();
    // Saving copies the fields into the selected tab again, so it has to follow
    // _loadTabIntoFields; earlier, it would put the old tab's text into the new one.
    _saveDraft();
    render();
}

void ChainGoodsTransferSendScreen::_onAddTab()
{
    const int n = _visibleTabCount();
    if (_submitting || n >= ChainTransferDraftService::kMaxTabs)
        return;
    // The visible count n is also the zero-based index of the next tab: with 2 tabs showing, the
    // count becomes 3 and index 2 is selected.
    _savedTabCount = n + 1;
    ChainTransferDraftService::saveTabCount(n + 1, isRequest_, _orgId.value_or(QString()));
    _onTabChanged(n);
    // _onTabChanged can return early without drawing, yet the tab count has changed, so the row is
    // drawn again here.
    render();
}

void ChainGoodsTransferSendScreen::_clearCurrentTab()
{
    // The fields are emptied as well as the tab, because _saveDraft at the end copies them back
    // and would restore any text left in them.
    _qty->clear();
    _strips->clear();
    _pills->clear();
    _notes->clear();
    ChainTransferDraftService::clearTab(isRequest_, _orgId.value_or(QString()), _selectedTab, _selectedTab, _tabs);
    // A cleared tab goes back to the first sibling as its branch, the same default that a
    // prefilled tab gets when no other branch is asked for.
    if (!_siblings.isEmpty())
        _tabs[_selectedTab].toBranchId = _siblings.first().organizationId;
    picker_->clearSearch();
    render();
    _saveDraft();
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_onClearCurrentTabDraft()
{
    QPointer<ChainGoodsTransferSendScreen> self(this);
    // Tabs are numbered from 1 for the user, so index 0 is shown as 1. The text is kept in a
    // local, so the question and the later message name the same number.
    const QString n = QString::number(_selectedTab + 1);
    ConfirmDialogArgs args;
    args.message = tx(u"هل تريد حذف بيانات التاب {n}؟", u"Do you want to delete tab {n} data?",
                      u"{n}. sekme verilerini silmek istiyor musunuz?")
                       .replace(QStringLiteral("{n}"), n);
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const QString title = tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    // The screen may be gone once the dialog closes, so self is tested before any member is used.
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
    // Brings the selected tab up to date first, so that text still only in the fields counts
    // towards the number shown in the dialog.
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
    // The shared fields must be emptied along with the tabs, or the next _saveDraft would write
    // the old text back into the selected tab.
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
    // Each pass queries at most kSqlChunk ids, and mid shortens the last chunk: 5 ids with a chunk
    // size of 2 would give 2, 2 and 1. An empty list runs no query.
    for (int start = 0; start < ids.size(); start += kSqlChunk) {
        const QStringList chunk = ids.mid(start, kSqlChunk);
        QString placeholders;
        // Builds one question mark per id, so three ids give "?, ?, ?". The ids themselves are
        // bound as parameters and never become part of the SQL text.
        for (int i = 0; i < chunk.size(); ++i)
            placeholders += i ? QStringLiteral(", ?") : QStringLiteral("?");
        // A NULL or zero price fails its "> 0" test and the next one is tried: average 0 with cost
        // price 12.5 gives 12.5. Rows marked as deleted are not returned.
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
            // The query's fallback of 0 is dropped here, so an id present in the hash has a
            // positive cost and callers can test with contains.
            if (cost > 0)
                costs.insert(row.value(QStringLiteral("id")).toString(), cost);
        }
    }
    co_return costs;
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_loadDeps()
{
    QPointer<ChainGoodsTransferSendScreen> self(this);
    // With no organization there is nothing to fetch; loading still has to end so that render can
    // leave that state.
    if (!_orgId) {
        _loading = false;
        render();
        co_return;
    }
    bool warnBranch = false;
    try {
        ChainTransferService *chain = registered<ChainTransferService>();
        QList<ChainSiblingBranch> siblings;
        // Without a registered service the list stays empty, and the later steps then work without
        // a default branch.
        if (chain)
            siblings = co_await chain->siblingBranchesResolved();
        if (!self)
            co_return;
        QList<OrganizationProductModel> products;
        if (OrganizationProductsService *catalogue = registered<OrganizationProductsService>()) {
            const QString org = *_orgId;
            const Result<QList<OrganizationProductModel>> result = co_await catalogue->getOrganizationProducts(org, kProductLimit);
            // A failed result is not treated as an error here: the product list stays empty and
            // the load goes on with the branches and the prefilled lines.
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
            // Collects ids that the loaded list does not contain, for example products beyond
            // kProductLimit. Empty ids are skipped and repeated ones are taken once, so each id is
            // queried a single time.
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
                // Written as a negation so that NaN is dropped together with zero and negative
                // quantities.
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
                // An id without a queried cost becomes nullopt, which keeps an unknown cost apart
                // from a cost of 0.
                const std::optional<double> queried = costs.contains(line.organizationProductId)
                                                          ? std::optional<double>(costs.value(line.organizationProductId))
                                                          : std::nullopt;
                // Ids found in the loaded list were not queried, so queried matters for lines
                // without a model. Those lines still enter the cart, with their product left
                // unset.
                cart.unitCost = model ? firstPositiveCost({model->avgCostPrice, model->costPrice, model->lastPurchaseCost, queried})
                                      : firstPositiveCost({queried});
                cart.product = model;
                prefill << cart;
            }
        }
        const std::optional<QString> defaultBranch =
            siblings.isEmpty() ? std::nullopt : std::optional<QString>(siblings.first().organizationId);
        std::optional<QString> preferred = defaultBranch;
        // The requested branch is used only if it is among the siblings. If it is not, the first
        // sibling stays selected and a warning is shown after the form is drawn.
        if (prefillBranchId_ && !prefillBranchId_->isEmpty()) {
            bool found = false;
            for (const ChainSiblingBranch &s : siblings)
                found = found || s.organizationId == *prefillBranchId_;
            if (found)
                preferred = prefillBranchId_;
            else
                warnBranch = true;
        }
        // No waiting follows in this coroutine, so the members below change together and the
        // screen is not seen with new branches but old products.
        _siblings = siblings;
        _products = products;
        picker_->products = products;
        _rehydrateTabs(_tabs, _siblings, _products);
        if (!prefill.isEmpty()) {
            // The fields are stored first, so _firstEmptyTabIndex sees their text and the draft's
            // selected tab keeps it after the switch.
            _saveCurrentTabData();
            _selectedTab = _firstEmptyTabIndex();
            _tabs[_selectedTab].cart = prefill;
            // With no siblings there is no preferred branch, and the tab gets an empty branch id.
            _tabs[_selectedTab].toBranchId = preferred.value_or(QString());
            // The fields still show the previous tab; without this step _saveDraft below would
            // copy that text into the prefilled tab.
            _loadTabIntoFields();
        }
        // Cleared before render, which draws from the current state, and from here on the
        // destructor saves the draft too.
        _loading = false;
        render();
        _saveDraft();
        // Runs in send mode only and is not awaited, so the form is ready without it. Its
        // exceptions are swallowed inside the lambda, so a failure there does not turn into a load
        // error on this screen.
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
        // An exception can arrive after the screen has closed, so self is tested here too.
        // Otherwise loading ends and the message is kept in _error before the redraw.
        if (!self)
            co_return;
        _loading = false;
        _error = QString::fromUtf8(e.what());
        render();
    }
}
