/*
 * Shows a searchable product list fed by the catalogue controller, under a line that counts the
 * products on this device. Typing, the clear button and a failed scan lookup hand a query to the
 * controller; its changed signal leads back to render(), which copies the controller's state into
 * the model and picks the loading, empty or list page. Scrolling near the end asks for more rows,
 * which come in by the same path. The size line finds the controller through the registry and also
 * listens to the sync database, so it can change while the screen itself does not render.
 */
#include "views/students/screens/student_catalog_screen.h"

#include "bindings/registry.h"
#include "controllers/students/student_catalog_controller.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/sync/power_sync_manager.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/students/screens/student_product_detail_screen.h"
#include "views/students/widgets/student_product_parts.h"
#include "views/students/widgets/student_texts.h"
#include "views/sync/first_sync_gate.h"
#include "views/sync/global_sync_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Null means there is no registry or no built controller; refresh() then counts zero products.
// hasInstance() is asked first, so instance() is not reached without a registry.
StudentCatalogController *registeredCatalog()
{
    // Only the running one: a line still shown after sign-out must not build a new controller.
    if (!Registry::hasInstance() || !Registry::instance().hasBuilt<StudentCatalogController>())
        return nullptr;
    return &Registry::instance().get<StudentCatalogController>();
}

} // namespace

// Two sources keep this line current: the status signal of the open database and the notice that a
// database was opened. Both end in refresh(), which reads everything anew and keeps no count of
// its own.
_CatalogSizeLine::_CatalogSizeLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("student_catalog_size"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    spinner_ = new CustomLoadingWidget(14, QColor(), this);
    row->addWidget(spinner_);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("student_catalog_size_text"));
    QFont f = label_->font();
    f.setPixelSize(12);
    label_->setFont(f);
    row->addWidget(label_, 1);
    hookSyncStatus();
    // A database opened later (an approved student's first catalogue) brings its sync status then.
    connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, [this] {
        // The hook is tried again here because the attempt above finds nothing to connect to while
        // no database is open.
        hookSyncStatus();
        refresh();
    });
    refresh();
}

// Connects to the current database once. hooked_ is a QPointer and turns null when that database
// is destroyed, so the next one is hooked even if it lands at the same address.
void _CatalogSizeLine::hookSyncStatus()
{
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    // Without the second test, each notice about the same database would add a connection, and one
    // status change would run refresh() several times.
    if (!db || db == hooked_)
        return;
    hooked_ = db;
    connect(db, &syncdb::Database::statusChanged, this, [this] { refresh(); });
}

// Reads the tooltip because it holds the whole sentence, while the label's own text may be cut.
// isHidden() reflects this widget's own hide(), so the text is still given when only the parent
// window is not shown.
QString _CatalogSizeLine::text() const { return isHidden() ? QString() : label_->toolTip(); }

// The line disappears only when there is nothing to count and nothing is downloading. With 0
// products and a running download it shows the progress text and the spinner; with 1200 products
// and no download it shows the plain count alone. A missing sync status counts as not downloading.
void _CatalogSizeLine::refresh()
{
    StudentCatalogController *c = registeredCatalog();
    const int size = c ? c->catalogSize : 0;
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    const bool downloading = status && status->downloading;
    if (size == 0 && !downloading) {
        label_->clear();
        hide();
        return;
    }
    const QString n = FirstSyncGate::_fmt(size);
    spinner_->setVisible(downloading);
    const QString text = downloading ? tx(QString(QStringLiteral("جارٍ تنزيل الدليل… ") + n + QStringLiteral(" صنف حتى الآن")),
                                          QString(QStringLiteral("Downloading the catalog… ") + n + QStringLiteral(" items so far")),
                                          QString(QStringLiteral("Katalog indiriliyor… şu ana kadar ") + n + QStringLiteral(" ürün")))
                                     : StudentTexts::catalogCount(n);
    label_->setToolTip(text);
    // Before the first layout the label's width says little, so at least 200 pixels are allowed: a
    // width of 90 cuts the text at 200, a width of 500 at 500.
    label_->setText(label_->fontMetrics().elidedText(text, Qt::ElideRight, std::max(200, label_->width())));
    show();
}

// Returns a reference to a function-local static, so assigning through it replaces the scanner for
// every later _scan() in the process.
std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *)> &StudentCatalogScreen::openScanner()
{
    static std::function<QCoro::Task<std::optional<QVariantMap>>(QWidget *)> f = [](QWidget *context) {
        return BarcodeScannerScreen::open(context);
    };
    return f;
}

StudentCatalogScreen::StudentCatalogScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentCatalogScreen"));
    // controller_ stays null when there is no registry or no registration. The screen is still
    // built then, which is why the handlers below test the pointer before they use it.
    if (Registry::hasInstance() && Registry::instance().isRegistered<StudentCatalogController>())
        controller_ = &Registry::instance().put<StudentCatalogController>();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("student_catalog_search"));
    // Qt's own clear button stays off because clear_ takes its place and also starts an empty
    // search at once.
    search_->setClearButtonEnabled(false);
    clear_ = new QToolButton(search_);
    clear_->setObjectName(QStringLiteral("student_catalog_clear"));
    clear_->setText(QStringLiteral("✕"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::ArrowCursor);
    clear_->hide();
    // The layout sits on the line edit itself, and the stretch pushes the button to the trailing
    // edge inside the field.
    auto *searchInner = new QHBoxLayout(search_);
    searchInner->setContentsMargins(0, 0, 4, 0);
    searchInner->addStretch(1);
    searchInner->addWidget(clear_);
    // textEdited fires for the user's typing only, not for setText() or clear(). Code that changes
    // the field, here and in _scan(), must therefore set the button's visibility and start the
    // search itself.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString &text) {
        clear_->setVisible(!text.isEmpty());
        if (controller_)
            controller_->onQueryChanged(text);
    });
    connect(clear_, &QToolButton::clicked, this, [this] {
        search_->clear();
        clear_->hide();
        if (controller_)
            startDetached(controller_->searchNow(QString()), this);
    });
    searchRow->addWidget(search_, 1);
    searchRow->addSpacing(8);
    scanButton_ = new QToolButton(this);
    scanButton_->setObjectName(QStringLiteral("student_catalog_scan"));
    scanButton_->setFixedSize(48, 48);
    scanButton_->setIcon(QIcon(ImageHelper::appSvgImage(QStringLiteral("grid"), ColorsManager::brandBlue(), 24, 24)));
    scanButton_->setIconSize(QSize(24, 24));
    scanButton_->setStyleSheet(QStringLiteral("QToolButton { background: rgba(2,119,191,0.10); border-radius: 10px; }"));
    connect(scanButton_, &QToolButton::clicked, this, [this] { startDetached(_scan(), this); });
    searchRow->addWidget(scanButton_);
    column->addLayout(searchRow);

    sizeLine_ = new _CatalogSizeLine(this);
    column->addWidget(sizeLine_);

    content_ = new QStackedWidget(this);
    loading_ = new CustomLoadingWidget(40, QColor(), content_);
    loading_->setObjectName(QStringLiteral("student_catalog_loading"));
    content_->addWidget(loading_);

    auto *emptyScroll = new QScrollArea;
    emptyScroll->setWidgetResizable(true);
    emptyScroll->setFrameShape(QFrame::NoFrame);
    auto *emptyBody = new QWidget;
    emptyBody->setObjectName(QStringLiteral("student_catalog_empty"));
    auto *emptyColumn = new QVBoxLayout(emptyBody);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(ImageHelper::appSvgLabel(QStringLiteral("box"), QColor(0x90, 0xA4, 0xAE), 48, emptyBody), 0,
                           Qt::AlignCenter);
    emptyTitle_ = new QLabel(emptyBody);
    emptyTitle_->setObjectName(QStringLiteral("student_catalog_empty_title"));
    QFont bold = emptyTitle_->font();
    bold.setBold(true);
    emptyTitle_->setFont(bold);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyBody_ = new QLabel(emptyBody);
    emptyBody_->setObjectName(QStringLiteral("student_catalog_empty_body"));
    emptyBody_->setWordWrap(true);
    emptyBody_->setAlignment(Qt::AlignCenter);
    emptyBody_->setStyleSheet(QStringLiteral("color: #78909C;"));
    emptyColumn->addWidget(emptyBody_);
    emptyCount_ = new QLabel(emptyBody);
    emptyCount_->setObjectName(QStringLiteral("student_catalog_empty_count"));
    emptyCount_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyCount_);
    emptyColumn->addStretch(1);
    emptyScroll->setWidget(emptyBody);
    // The gate, not the scroll area inside it, is the page in the stack, so render() has to switch
    // to empty_.
    empty_ = new FirstSyncGate(emptyScroll, false, true, content_);
    content_->addWidget(empty_);

    list_ = new QListView(content_);
    list_->setObjectName(QStringLiteral("student_catalog_list"));
    list_->setFrameShape(QFrame::NoFrame);
    // Scrolling by pixel makes the bar's values pixels, which the distance kLoadAheadPx in
    // _onScroll() depends on.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(false);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setSpacing(0);
    model_ = new StudentCatalogModel(list_);
    list_->setModel(model_);
    auto *card = new StudentProductCard(list_);
    list_->setItemDelegate(card);
    // A reset can put other products in the same rows, so heights kept from before no longer fit.
    // The card is also the connection's context object, so the captured pointer is not used after
    // the card is destroyed.
    connect(model_, &QAbstractItemModel::modelReset, card, [card] { card->forgetHeights(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The loading row at the end is part of the model too but holds no product, so a click on
        // it must not open a page.
        if (!index.data(StudentCatalogModel::LoadingRole).toBool())
            _openProduct(index.data(StudentCatalogModel::RowRole).toMap());
    });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
    // New rows can stretch the range without moving the bar. valueChanged stays silent then, so
    // the range signal has to repeat the check.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScroll(); });
    content_->addWidget(list_);

    StudentCatalogController *c = controller_;
    SyncRefreshWrapper::Also also;
    if (c) {
        // The refresh action can be called after the controller has gone, so it holds a guarded
        // pointer and does nothing in that case. Without a controller the action stays empty.
        QPointer<StudentCatalogController> guard(c);
        also = [guard]() -> QCoro::Task<void> {
            if (guard)
                co_await guard->refreshCatalog();
        };
    }
    column->addWidget(new SyncRefreshWrapper(content_, also, this), 1);

    if (controller_)
        connect(controller_, &StudentCatalogController::changed, this, [this] { render(); });
    // These two come last because they use widgets created all through this constructor.
    retranslate();
    render();
}

StudentCatalogScreen::~StudentCatalogScreen() = default;

// render() has to run as well as retranslate(), because the empty page's texts and the size line
// depend on state and are set there.
void StudentCatalogScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        render();
    }
    QWidget::changeEvent(event);
}

void StudentCatalogScreen::retranslate()
{
    search_->setPlaceholderText(tx(u"ابحث في الأصناف", u"Search products", u"Ürün ara"));
    scanButton_->setToolTip(tx(u"مسح الباركود", u"Scan barcode", u"Barkod tara"));
}

// Turns the controller's state into one visible page. Loading is tested before the rows are
// copied, so the model keeps its former rows during a load, and the list page is shown only with
// at least one item.
void StudentCatalogScreen::render()
{
    StudentCatalogController *c = controller_;
    sizeLine_->refresh();
    if (!c || c->isLoading) {
        content_->setCurrentWidget(c ? loading_ : empty_);
        return;
    }
    model_->setRows(c->items, c->isLoadingMore);
    if (c->isLoadingMore && model_->rowCount() > 0) {
        const QModelIndex last = model_->index(model_->rowCount() - 1);
        // render() can run several times during one load. The check keeps the spinner already in
        // place, since setIndexWidget() would replace it with a new one each time.
        if (!list_->indexWidget(last)) {
            auto *spinner = new CustomLoadingWidget(24, QColor());
            spinner->setObjectName(QStringLiteral("student_catalog_loading_more"));
            list_->setIndexWidget(last, spinner);
        }
    }
    if (c->items.isEmpty()) {
        // An empty list has two explanations. The query "asp" with 1200 products on the device
        // means no results; the same query with a count of 0, or a query of spaces, gives the text
        // about the download.
        const bool noResults = !c->query.trimmed().isEmpty() && c->catalogSize > 0;
        emptyTitle_->setText(noResults ? tx(u"لا توجد نتائج", u"No results", u"Sonuç yok")
                                       : tx(u"جارٍ تنزيل دليل الأصناف", u"Catalog is still downloading", u"Katalog hâlâ indiriliyor"));
        emptyBody_->setText(noResults ? tx(u"لا يوجد صنف مطابق لبحثك.", u"No product matches your search.",
                                           u"Aramanızla eşleşen ürün yok.")
                                      : tx(u"دليل الأصناف كبير ويتم تنزيله في الخلفية. اترك التطبيق مفتوحاً لحظة ثم اسحب للتحديث.",
                                           u"The product catalog is large and syncs in the background. Leave the app open for a "
                                           u"moment and pull to refresh.",
                                           u"Ürün kataloğu büyüktür ve arka planda eşitlenir. Uygulamayı bir süre açık bırakıp "
                                           u"yenilemek için aşağı çekin."));
        emptyCount_->setVisible(noResults);
        emptyCount_->setText(noResults ? StudentTexts::catalogCount(FirstSyncGate::_fmt(c->catalogSize)) : QString());
        content_->setCurrentWidget(empty_);
        return;
    }
    content_->setCurrentWidget(list_);
    // Queued so that the view can lay out the new rows first. If they do not fill it, no scrolling
    // would ever ask for the next ones.
    QMetaObject::invokeMethod(this, [this] { _onScroll(); }, Qt::QueuedConnection);
}

// Loads ahead of the end: with a maximum of 2000, any value from 1680 on asks for more. When all
// rows fit, the maximum is 0 and 0 >= -320 holds, so it asks at once. It does not test for a
// running load, so loadMore() can be called repeatedly near the end.
void StudentCatalogScreen::_onScroll()
{
    if (!controller_ || content_->currentWidget() != list_)
        return;
    QScrollBar *bar = list_->verticalScrollBar();
    if (bar->value() >= bar->maximum() - kLoadAheadPx)
        startDetached(controller_->loadMore(), this);
}

// Both a click on a row and a scan that finds a product end here. The page is built from the row
// map itself, without another lookup.
void StudentCatalogScreen::_openProduct(const QVariantMap &row)
{
    AppNavigator::push(QStringLiteral("StudentProductDetailScreen"), new StudentProductDetailScreen(row));
}

// Scans a code and opens its product; a code without a product becomes a search instead.
QCoro::Task<void> StudentCatalogScreen::_scan()
{
    QPointer<StudentCatalogScreen> self(this);
    const std::optional<QVariantMap> result = co_await openScanner()(this);
    // The screen can be destroyed while the scanner is open, so self is tested before any member
    // is touched.
    if (!self || !result)
        co_return;
    const QString code = result->value(QStringLiteral("value")).toString().trimmed();
    if (code.isEmpty() || !controller_)
        co_return;
    const std::optional<QVariantMap> row = co_await controller_->lookupByCode(code);
    if (!self)
        co_return;
    if (row) {
        _openProduct(*row);
        co_return;
    }
    search_->setText(code);
    clear_->show();
    // The controller may have gone during the lookup, so the earlier test no longer holds.
    if (controller_)
        co_await controller_->searchNow(code);
}
