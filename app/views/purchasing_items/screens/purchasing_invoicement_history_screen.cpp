/*
 * Shows an organization's purchase invoices and returns as a searchable, paged list of cards, from
 * which details, a PDF, drafts and a sale can be opened. A small newest page may come first and
 * the full feed then replaces it; both go through _show, which derives search keys, return counts
 * and hidden ids, after which _rebuild filters orders_ into _visibleOrders for the pager. Typing
 * filters at once and also starts a delayed search by item name that filters again. The
 * long-running steps hold a QPointer to the screen, since it may be closed while they wait.
 */
#include "views/purchasing_items/screens/purchasing_invoicement_history_screen.h"
#include "views/reports/widgets/export_notice.h"

#include "core/helper/image_helper.h"
#include "bindings/registry.h"
#include "core/helper/file_delivery.h"
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/session/session_context.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/decoration.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "core/utils/invoice_item_search.h"
#include "core/utils/private_temp_folder.h"
#include "core/utils/responsive.h"
#include "core/utils/returned_movement_filter.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/modal_layer.h"
#include "services/money/transactions_service.h"
#include "services/purchasing_items/purchase_order_requests_watch.h"
#include "services/purchasing_items/purchase_invoice_pdf.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/report_export_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/payment/widgets/in_memory_pages.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/purchasing_items/widgets/purchasing_invoice_detail_sheet.h"
#include "views/shell/desktop_layout.h"

#include <QDebug>
#include <QCoroTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

const QColor kGreen = QColor::fromRgba(0xFF07BD74);
const QColor kBlue = QColor::fromRgba(0xFF0277BF);
const QColor kOrange = QColor::fromRgba(0xFFF97316);

QColor themePrimary()
{
    return ThemeManager::currentPrimary();
}

// QColor::name() leaves out the alpha, so translucent style sheet colours are written this way.
// kGreen at 0.12, for instance, gives red 7, green 189, blue 116 and an alpha of about 0.12.
QString rgba(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// Carries only the two ids that idOf and sourceOf read, which spares turning whole orders into
// maps.
QVariantMap lightRow(const PurchasingOrderRequestModel &o)
{
    return {{QStringLiteral("id"), o.id.value_or(QString())}, {QStringLiteral("parent_id"), o.parentId.value_or(QString())}};
}

// Only returns pass the filter's test: the other rows would add nothing to either result.
QList<QVariantMap> returnRows(const QList<PurchasingOrderRequestModel> &orders)
{
    QList<QVariantMap> rows;
    for (const PurchasingOrderRequestModel &o : orders)
        if (o.isReturn())
            rows << lightRow(o);
    return rows;
}

QString idOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("id")).toString();
}

QString sourceOf(const QVariantMap &row)
{
    return row.value(QStringLiteral("parent_id")).toString();
}

// The rows were already narrowed to returns by returnRows, so the filter's own test can accept
// each of them.
bool anyRow(const QVariantMap &)
{
    return true;
}

PurchasingItemsService &purchasingService()
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<PurchasingItemsService>())
        return Registry::instance().get<PurchasingItemsService>();
    // Made at the first call without a registered service and kept until the program ends, so the
    // address stored in service_ stays valid.
    static PurchasingItemsService fallback;
    return fallback;
}

QString noItemsText()
{
    return tx(u"لا توجد أصناف في هذه الفاتورة", u"There are no items in this invoice", u"Bu faturada hiçbir öğe yok");
}

QString downloadFailedText(const QString &error)
{
    return tx(u"فشل في تحميل بيانات الفاتورة", u"Failed to download invoice data", u"Fatura verileri indirilemedi") +
           QStringLiteral(": ") + error;
}

// An emoji is drawn from a colour bitmap font whose glyph is decoded again each time a text that holds
// one is measured (most of a millisecond, against a few microseconds for plain text). The card's emoji
// labels and buttons are measured once per name, text and font for every card: their size depends on
// nothing else (their look comes from the screen's style sheet by name).
template <typename Base>
class MeasuredOnce : public Base {
public:
    using Base::Base;
    QSize sizeHint() const override
    {
        return cached(QLatin1Char('s'), [this] { return Base::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return cached(QLatin1Char('m'), [this] { return Base::minimumSizeHint(); });
    }

private:
    // Looks the size up by its key and measures only on a miss. The caller passes the measuring as
    // a lambda, so that the base class is asked for nothing when the size is known.
    template <typename Measure>
    QSize cached(QChar which, const Measure &measure) const
    {
        this->ensurePolished(); // the style sheet's font first
        // Shared by all widgets of the same base type. Entries stay for the life of the program,
        // so this suits fixed labels and not free text such as supplier names.
        static QHash<QString, QSize> sizes;
        // The separator keeps neighbouring parts apart: without it the name "ab" with text "c" and
        // the name "a" with text "bc" would share a size. The leading letter tells preferred sizes
        // from minimum ones.
        const QString key = QString(which) + this->objectName() + QChar(0x1F) + this->text() + QChar(0x1F) + this->font().key();
        const auto found = sizes.constFind(key);
        if (found != sizes.cend())
            return *found;
        const QSize size = measure();
        sizes.insert(key, size);
        return size;
    }
};

QPushButton *outlined(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new MeasuredOnce<QPushButton>(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The look of every order card, set once on the screen: the cards carry only object names and their
// kind, so that making one parses and polishes no style sheet of its own.
QString orderCardsStyleSheet()
{
    // Read at each call, so a change of theme gives a different sheet text, which is how _rebuild
    // notices it.
    const QColor primary = themePrimary();
    const auto outline = [](const QString &name, const QColor &color) {
        return QStringLiteral("QPushButton#%1{color:%2;border:1px solid %2;border-radius:8px;padding:4px 10px;"
                              "background:transparent;font-weight:600;}")
            .arg(name, color.name());
    };
    const auto kind = [](const QString &selector, const QColor &accent) {
        return QStringLiteral("%1{color:%2;background:%3;border-radius:8px;padding:2px 8px;font-weight:600;}")
            .arg(selector, accent.name(), rgba(accent, 0.12));
    };
    // The rules with orderKind="return" are more specific than the plain ones, so they win for
    // returns whatever the order. They depend on the object names and the property that
    // _buildOrderCard sets; renaming one there without changing it here silently loses the look.
    return QStringLiteral("QFrame#purchaseOrderCard{background:%1;border:1px solid %2;border-radius:12px;}")
               .arg(ColorsManager::white().name(), ColorsManager::grayLight300().name()) +
           QStringLiteral("QFrame#purchaseOrderCard[orderKind=\"return\"]{background:%1;border:1.5px solid %2;border-radius:12px;}")
               .arg(rgba(kGreen, 0.06), rgba(kGreen, 0.45)) +
           QStringLiteral("QLabel#orderCardReturnedBadge{color:%1;background:%2;border-radius:8px;padding:2px 8px;font-weight:bold;}")
               .arg(kOrange.name(), rgba(kOrange, 0.15)) +
           kind(QStringLiteral("QLabel#orderCardKind"), primary) +
           kind(QStringLiteral("QFrame#purchaseOrderCard[orderKind=\"return\"] QLabel#orderCardKind"), kGreen) +
           outline(QStringLiteral("orderCardReorder"), primary) + outline(QStringLiteral("orderCardReturn"), kGreen) +
           outline(QStringLiteral("orderCardConvert"), kBlue);
}

// Reads under the loading dialog, after one turn of the event loop; none when the read failed (the
// danger snack bar then tells why, while the screen is shown) or the screen has gone.
template <typename T>
QCoro::Task<std::optional<T>> readUnderLoader(QWidget *screen, std::function<QCoro::Task<T>()> read)
{
    QPointer<QWidget> self(screen);
    std::optional<T> value;
    QString failure;
    {
        // Lives in its own block, so the loading dialog is closed before the snack bar below
        // appears, also when the read throws.
        _BlockingLoader loader(screen);
        try {
            auto yielding = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(yielding);
            auto reading = read();
            value = co_await std::move(reading);
        } catch (const std::exception &e) {
            // An empty text stands for success below, so an exception without a message needs a
            // substitute.
            failure = QString::fromUtf8(e.what());
            if (failure.isEmpty())
                failure = QStringLiteral("unknown error");
        }
    }
    if (self && !failure.isEmpty())
        startDetached(AppSnackBar::danger(downloadFailedText(failure), std::nullopt, self));
    // A value read for a screen that has gone is dropped, so callers can treat every empty answer
    // as a reason to stop quietly.
    if (!self)
        value.reset();
    co_return value;
}

void warnNoItems(QWidget *screen)
{
    startDetached(AppSnackBar::warning(noItemsText(), std::nullopt, screen));
}

} // namespace

// ---- the filter pass -----------------------------------------------------------------------------

QSet<QString> PurchaseHistoryFilter::hiddenIds(const QList<PurchasingOrderRequestModel> &orders)
{
    return ReturnedMovementFilter::hiddenIds(returnRows(orders), idOf, anyRow, sourceOf);
}

// The result is looked up by an order's own id when its card is built; an order that is not in it
// counts as 0.
QHash<QString, int> PurchaseHistoryFilter::returnCounts(const QList<PurchasingOrderRequestModel> &orders)
{
    return ReturnedMovementFilter::returnCounts(returnRows(orders), anyRow, sourceOf);
}

// Makes three parallel lists in which entry i belongs to orders[i]. Totals are written with two
// decimals, as on the card: 1250.5 becomes "1250.50", so typing "250.5" finds it, while "1,250"
// does not.
PurchaseHistoryFilter::SearchKeys PurchaseHistoryFilter::searchKeys(const QList<PurchasingOrderRequestModel> &orders)
{
    SearchKeys keys;
    keys.numbers.reserve(orders.size());
    keys.suppliers.reserve(orders.size());
    keys.totals.reserve(orders.size());
    for (const PurchasingOrderRequestModel &o : orders) {
        keys.numbers << o.invoiceNumber.value_or(QString()).toLower();
        keys.suppliers << o.supplierName.value_or(QString()).toLower();
        keys.totals << QString::number(o.total, 'f', 2);
    }
    return keys;
}

// Keeps the order of the input and drops hidden orders first. With a query, an order stays when
// its number, supplier or total contains the text, or when the item search found its id for this
// very text.
QList<PurchasingOrderRequestModel> PurchaseHistoryFilter::apply(const QList<PurchasingOrderRequestModel> &orders,
                                                                const QString &query, const QSet<QString> &hidden,
                                                                const QString &itemMatchTerm,
                                                                const QSet<QString> &itemMatchIds, const SearchKeys *keys)
{
    const QString q = query.trimmed().toLower();
    SearchKeys made;
    // Keys are made here when none are passed or their number differs. Only the number is
    // compared, so a caller must pass keys built from this same list in this same order.
    if (!q.isEmpty() && (!keys || keys->numbers.size() != orders.size())) {
        made = searchKeys(orders);
        keys = &made;
    }
    if (q.isEmpty() && hidden.isEmpty())
        return orders; // shared, not copied
    // The item search answers later than the typing. Ids found for "asp" are ignored once the
    // field says "aspi", until the answer for the new text arrives.
    const bool itemMatches = !q.isEmpty() && itemMatchTerm == q;
    QList<PurchasingOrderRequestModel> out;
    // With a query the number of hits is unknown, so the full room is reserved only when the
    // hidden ids alone thin out the list.
    if (q.isEmpty())
        out.reserve(orders.size());
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const PurchasingOrderRequestModel &o = orders[i];
        if (!hidden.isEmpty() && hidden.contains(o.id.value_or(QString())))
            continue;
        if (!q.isEmpty() && !keys->numbers[i].contains(q) && !keys->suppliers[i].contains(q) &&
            !keys->totals[i].contains(q) && !(itemMatches && itemMatchIds.contains(o.id.value_or(QString()))))
            continue;
        out << o;
    }
    return out;
}

// ---- the loading dialog --------------------------------------------------------------------------

_BlockingLoader::_BlockingLoader(QWidget *context)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("purchaseHistoryLoader"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new CustomLoadingWidget(40, QColor(), card), 0, Qt::AlignCenter);
    card_ = card;
    ModalLayer::Options options;
    // Neither a click beside the card nor Escape ends the dialog, so it stays until close() is
    // called or the loader leaves its scope.
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    options.maxWidth = 120;
    // A constructor cannot wait for the layer, so the task is connected to a handler that ignores
    // the outcome, with the card as its context.
    QCoro::connect(ModalLayer::open(context, card, options), card, [](const QVariant &) {});
}

// Makes the dialog follow the scope of the loader: it also goes when the work inside throws or
// returns early.
_BlockingLoader::~_BlockingLoader()
{
    close();
}

void _BlockingLoader::close()
{
    if (card_)
        ModalLayer::close(card_);
    // After this a second call finds no card, so an early close() followed by the destructor acts
    // once.
    card_.clear();
}

// ---- the screen ----------------------------------------------------------------------------------

PurchasingInvoicementHistoryScreen::PurchasingInvoicementHistoryScreen(Args args, QWidget *parent)
    : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("PurchasingInvoicementHistoryScreen"));
    // Before the first child: every part is made under the cards' style sheet, none polished twice.
    setStyleSheet(orderCardsStyleSheet());
    service_ = &purchasingService();
    // Read once: the feed, the newest page and the item search all use this id for as long as the
    // screen lives.
    organizationId_ = currentOrganizationIdFromCache().value_or(QString());
    _pagedListController = new InfinitePaginatedListController(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    _searchController = new QLineEdit(body);
    _searchController->setObjectName(QStringLiteral("purchaseHistorySearch"));
    _searchController->setClearButtonEnabled(true);
    _searchController->setPlaceholderText(tx(u"ابحث برقم الفاتورة أو المبلغ أو اسم المورد أو الصنف",
                                             u"Search by invoice number, amount, supplier or item name",
                                             u"Fatura numarasına, tutara, tedarikçi veya ürün adına göre ara"));
    _searchController->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), ColorsManager::grayLight400(), 20, 20)),
                       QLineEdit::LeadingPosition);
    column->addWidget(_searchController);
    hidePill_ = new FilterPillChip(tx(u"إخفاء الفواتير المردودة", u"Hide returned invoices", u"İade edilen faturaları gizle"),
                                   false, true, [this] { toggleHideReturned(); }, body);
    hidePill_->setObjectName(QStringLiteral("purchaseHistoryHideReturned"));
    auto *pills = new QHBoxLayout;
    pills->addWidget(hidePill_);
    pills->addStretch(1);
    column->addLayout(pills);
    auto *area = new QVBoxLayout;
    column->addLayout(area, 1);
    // The area switches between the loading, empty and list states under these names. The empty
    // text is given as a function, so it is taken in the language of the moment it is asked for.
    area_ = std::make_unique<HistoryListArea>(
        this, area,
        HistoryListArea::Names{QStringLiteral("purchaseHistoryLoading"), QStringLiteral("purchaseHistoryEmpty"), QStringLiteral("purchaseHistoryList"),
                               [] { return tx(u"لا توجد فواتير", u"No invoices", u"Fatura yok"); }});

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopLayout(new DesktopPageScaffold(
        tx(u"سجل الفواتير", u"Invoicement History", u"Faturalama Geçmişi"), body, {}, std::nullopt, nullptr, true)));

    connect(_searchController, &QLineEdit::textChanged, this, [this] { _onSearchChanged(); });

    feed_ = service_->watchOrganizationOrderRequests(organizationId_, this);
    connect(feed_, &PurchaseOrderRequestsWatch::results, this,
            [this](const QList<PurchasingOrderRequestModel> &orders) { _onDelivered(orders); });
    // No orders have been shown yet, so this puts up the loading state.
    _rebuild();
    // The whole feed takes a while over years of invoices: its newest page is read apart and shown first.
    if (feed_->source)
        startDetached(_showNewestPage(), this);
}

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_showNewestPage()
{
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    QList<PurchasingOrderRequestModel> newest;
    try {
        newest = co_await PurchasingItemsService::newestOrderRequests(organizationId_, kPageSize);
    } catch (const std::exception &e) {
        // The feed shows them when it comes.
        qWarning().noquote() << "[PurchaseHistory] newest page:" << e.what();
        co_return;
    }
    // The full feed may win the race, and this short page must not replace it. An empty page is
    // ignored as well: the loading state then stays until the feed settles whether there are
    // invoices.
    if (!self || delivered_ || newest.isEmpty())
        co_return;
    // Lets _rebuild show a list although delivered_ is still false. Return counts and hidden ids
    // then cover this page only, until the feed brings the rest.
    newestOnly_ = true;
    _show(newest);
}

PurchasingInvoicementHistoryScreen::~PurchasingInvoicementHistoryScreen()
{
    if (_itemSearchTimer)
        _itemSearchTimer->stop();
}

// Each delivery holds the full list and replaces what was there, including the newest page that
// was shown ahead of it.
void PurchasingInvoicementHistoryScreen::_onDelivered(const QList<PurchasingOrderRequestModel> &orders)
{
    delivered_ = true;
    newestOnly_ = false;
    _show(orders);
}

void PurchasingInvoicementHistoryScreen::_show(const QList<PurchasingOrderRequestModel> &orders)
{
    // Taken before anything changes, because it reads _visibleOrders and returnCounts_, both of
    // which are renewed below. _rebuild compares it with the new state to decide whether the
    // loaded cards can stay.
    const ShownCards before = _shownCards();
    orders_ = orders;
    // Must follow every change of orders_, since the keys are matched to the orders by position.
    keys_ = PurchaseHistoryFilter::searchKeys(orders_);
    returnCounts_ = PurchaseHistoryFilter::returnCounts(orders_);
    hidden_ = _hideReturned ? PurchaseHistoryFilter::hiddenIds(orders_) : QSet<QString>();
    _rebuild(&before);
}

// Covers only the cards that are already loaded: with 60 visible orders and 20 list items it
// returns the first 20 orders and their return counts, in the same order.
PurchasingInvoicementHistoryScreen::ShownCards PurchasingInvoicementHistoryScreen::_shownCards() const
{
    ShownCards shown;
    const qsizetype loaded = list() ? std::min(list()->items().size(), _visibleOrders.size()) : 0;
    shown.orders = _visibleOrders.mid(0, loaded);
    for (const PurchasingOrderRequestModel &order : std::as_const(shown.orders))
        shown.returnCounts << returnCounts_.value(order.id.value_or(QString()), 0);
    return shown;
}

void PurchasingInvoicementHistoryScreen::toggleHideReturned()
{
    startDetached(_pagedListController->reset(), this);
    _hideReturned = !_hideReturned;
    hidePill_->setSelected(_hideReturned);
    // Has to be renewed before _rebuild, which filters by it. With the switch off the set is
    // empty, so returned invoices come back.
    hidden_ = _hideReturned ? PurchaseHistoryFilter::hiddenIds(orders_) : QSet<QString>();
    _rebuild();
}

// Works in two stages: number, supplier and total are matched at once in memory, while item names
// need a database search that starts after a pause in typing.
void PurchasingInvoicementHistoryScreen::_onSearchChanged()
{
    startDetached(_pagedListController->reset(), this);
    _rebuild();
    _scheduleItemSearch();
}

void PurchasingInvoicementHistoryScreen::_scheduleItemSearch()
{
    if (_itemSearchTimer)
        _itemSearchTimer->stop();
    const QString term = _searchController->text().trimmed();
    if (!InvoiceItemSearch::isSearchable(term)) {
        // Makes a search that is still running out of date, so its late answer cannot bring item
        // matches back for a text that is no longer searched.
        ++_itemSearchGeneration;
        const bool had = !_itemMatchIds.isEmpty() || !_itemMatchTerm.isEmpty();
        _itemMatchIds.clear();
        _itemMatchTerm.clear();
        // Filters again only when matches were really removed; otherwise the rebuild in
        // _onSearchChanged already shows the right list.
        if (had)
            _rebuild();
        return;
    }
    if (!_itemSearchTimer) {
        _itemSearchTimer = new QTimer(this);
        _itemSearchTimer->setSingleShot(true);
    }
    // Removes the handler that holds the previous term. Without it each keystroke would add
    // another handler, and one timeout would start a search for every term typed so far.
    _itemSearchTimer->disconnect();
    connect(_itemSearchTimer, &QTimer::timeout, this, [this, term] { startDetached(_runItemSearch(term), this); });
    // Starting again on each edit means that three letters typed within the delay lead to one
    // search, for the last text.
    _itemSearchTimer->start(args_.itemSearchDelayMs);
}

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_runItemSearch(QString term)
{
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    // The number taken here is compared after the wait; a newer search or a cleared field raises
    // the counter and so outdates this one.
    const int generation = ++_itemSearchGeneration;
    QSet<QString> ids;
    try {
        // Adapts the database rows to the list of maps that the search expects. The lambda
        // captures nothing and takes its arguments by value, so its coroutine depends on no
        // outside object while it waits.
        const InvoiceItemSearch::ReadRows read = [](QString sql, QVariantList args) -> QCoro::Task<QList<QVariantMap>> {
            const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, args);
            co_return QList<QVariantMap>(rows.begin(), rows.end());
        };
        auto searching = InvoiceItemSearch::purchaseOrderIds(read, organizationId_, term);
        ids = co_await std::move(searching);
    } catch (...) {
        // A failed search counts as one without hits, and the list goes on matching by number,
        // supplier and total.
        ids.clear();
    }
    // The text is compared as well, because it can change before the next search has started and
    // raised the counter.
    if (!self || generation != _itemSearchGeneration || _searchController->text().trimmed() != term)
        co_return;
    startDetached(_pagedListController->reset(), this);
    _itemMatchIds = ids;
    // Lower-cased to equal the query as apply() prepares it; in mixed case the found ids would be
    // ignored.
    _itemMatchTerm = term.toLower();
    _rebuild();
}

// Puts the reset off to the next turn of the event loop and joins several requests into one:
// further calls return early until the queued one has run.
void PurchasingInvoicementHistoryScreen::_resetPagesAfterFrame()
{
    if (resetQueued_)
        return;
    resetQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        resetQueued_ = false;
        // Asked when the timer fires, since the list may have given way to the empty state, or the
        // screen may have been hidden, after the request was queued.
        if (list() && isVisible())
            startDetached(_pagedListController->reset(), this);
    });
}

// Applies text, hidden ids and item matches to orders_ and brings the area up to date. A caller
// with new orders passes the earlier cards in before, so that cards that have not changed can
// stay; the other callers pass nothing.
void PurchasingInvoicementHistoryScreen::_rebuild(const ShownCards *before)
{
    // The cards follow the theme's colours as they stand now.
    if (const QString sheet = orderCardsStyleSheet(); sheet != styleSheet())
        setStyleSheet(sheet);
    const qsizetype previous = _visibleOrders.size();
    const bool shown = delivered_ || newestOnly_;
    if (shown)
        _visibleOrders = PurchaseHistoryFilter::apply(orders_, _searchController->text(), hidden_, _itemMatchTerm,
                                                      _itemMatchIds, &keys_);
    using Kind = HistoryListArea::Kind;
    // Tells "nothing has arrived yet" from "nothing matches": the first shows the loader, while a
    // delivered list with no hits shows the empty text.
    const Kind kind = !shown ? Kind::loading : _visibleOrders.isEmpty() ? Kind::empty : Kind::list;
    const bool rebuilt = area_->show(kind, [this] {
        InfinitePaginatedListView::Args a;
        a.pageSize = kPageSize;
        a.rowsPerTurn = kCardsPerTurn;
        a.loadAheadDistance = 200;
        a.controller = _pagedListController;
        // The pages hold positions and not orders; itemBuilder turns a position into the order
        // that is there when the card is made.
        a.fetchPage = [this](int offset, int limit) { return inMemoryPage(offset, limit, int(_visibleOrders.size())); };
        a.itemBuilder = [this](const QVariant &item, int) -> QWidget * {
            const int i = item.toInt();
            // The visible orders can shrink between loading a page and building its card, and such
            // a stale position gets an empty widget.
            if (i < 0 || i >= _visibleOrders.size())
                return new QWidget;
            const PurchasingOrderRequestModel &order = _visibleOrders[i];
            return _buildOrderCard(order, returnCounts_.value(order.id.value_or(QString()), 0));
        };
        const bool desktop = Responsive::isDesktop(this);
        a.separatorBuilder = [desktop](int) -> QWidget * {
            auto *gap = new QWidget;
            gap->setFixedHeight(desktop ? 12 : 10);
            return gap;
        };
        return a;
    });
    // A list just made needs no reset. For an existing one, going from 60 to 61 orders keeps the
    // first 20 loaded cards when the new order comes after them; an order added at the top shifts
    // them, so the pages are loaded again.
    if (!rebuilt && kind == Kind::list && previous != _visibleOrders.size() && !(before && _keepsCards(*before)))
        _resetPagesAfterFrame();
}

// Tells whether the loaded cards still show the truth, so that a delivery need not throw them away
// and lose the reader's place.
bool PurchasingInvoicementHistoryScreen::_keepsCards(const ShownCards &before) const
{
    // The list goes on loading from the new records after the cards it has: only while it may load more.
    const qsizetype loaded = before.orders.size();
    if (!list() || loaded == 0 || !list()->hasMore() || list()->items().size() != loaded || _visibleOrders.size() < loaded)
        return false;
    for (qsizetype i = 0; i < loaded; ++i) {
        const PurchasingOrderRequestModel &order = _visibleOrders.at(i);
        // The count is compared too, since a new return changes the badge on a card whose own
        // order has stayed the same.
        if (!(order == before.orders.at(i)) || returnCounts_.value(order.id.value_or(QString()), 0) != before.returnCounts.at(i))
            return false;
    }
    return true;
}

QList<PurchasingOrderRequestModel> PurchasingInvoicementHistoryScreen::_fetchPage(int offset, int limit) const
{
    if (offset >= _visibleOrders.size())
        return {};
    // The last page is cut short: with 45 orders, offset 40 and limit 20 give 5.
    return _visibleOrders.mid(offset, std::min<qsizetype>(limit, _visibleOrders.size() - offset));
}

QString PurchasingInvoicementHistoryScreen::_formatDate(const std::optional<QDateTime> &value)
{
    return _formatPurchasingDate(value);
}

QWidget *PurchasingInvoicementHistoryScreen::_infoChip(const QString &icon, const QString &text, QWidget *parent)
{
    auto *chip = new QWidget(parent);
    auto *h = new QHBoxLayout(chip);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // The icon is one of a few emoji and worth caching; the text beside it differs from card to
    // card and is an ordinary label.
    auto *i = new MeasuredOnce<QLabel>(icon, chip);
    TextStyle{ColorsManager::grayLight500(), 14, 400}.applyTo(i);
    h->addWidget(i);
    auto *t = new QLabel(text, chip);
    t->setObjectName(QStringLiteral("infoChipText"));
    // The label then asks for no width of its own, so a long name cannot widen the card; the
    // tooltip holds the full text.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    t->setToolTip(text);
    TextStyle{ColorsManager::grayLight500(), 13, 500}.applyTo(t);
    h->addWidget(t, 1);
    return chip;
}

// Returns get a green look and no action buttons; purchases get reorder, return and convert
// buttons, and a badge when something was returned from them. The count is passed in, as an order
// does not know its own returns.
QWidget *PurchasingInvoicementHistoryScreen::_buildOrderCard(const PurchasingOrderRequestModel &order, int returnCount)
{
    const bool isReturn = order.isReturn();
    const QColor accent = isReturn ? kGreen : themePrimary();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("purchaseOrderCard"));
    card->setProperty("orderId", order.id.value_or(QString()));
    // Its look comes from the screen's style sheet (orderCardsStyleSheet), by name and kind.
    card->setProperty("orderKind", isReturn ? QStringLiteral("return") : QStringLiteral("purchase"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    auto *icon = new MeasuredOnce<QLabel>(isReturn ? QStringLiteral("↩") : QStringLiteral("🧾"), card);
    TextStyle{accent, 18, 400}.applyTo(icon);
    first->addWidget(icon);
    auto *title = new QLabel(order.displayNumber(), card);
    title->setObjectName(QStringLiteral("orderCardTitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyle{ColorsManager::blackText(), 15, 700}.applyTo(title);
    first->addWidget(title, 1);
    if (!isReturn && returnCount > 0) {
        auto *badge = new QLabel(tx(u"مُرتجعة", u"Returned", u"İade Edildi") + QLatin1Char(' ') + QString::number(returnCount), card);
        badge->setObjectName(QStringLiteral("orderCardReturnedBadge"));
        first->addWidget(badge);
    }
    auto *pill = new QLabel(isReturn ? tx(u"مردود شراء", u"Purchase Return", u"Alış İadesi")
                                     : tx(u"شراء الأصناف", u"Purchase Items", u"Satın Alınan Ürünler"),
                            card);
    pill->setObjectName(QStringLiteral("orderCardKind"));
    first->addWidget(pill);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->addWidget(_infoChip(QStringLiteral("👤"), order.supplierName.value_or(tx(u"مورد", u"supplier", u"Tedarikçi Şirket")), card), 1);
    auto *total = new QLabel(QString::number(order.total, 'f', 2), card);
    total->setObjectName(QStringLiteral("orderCardTotal"));
    TextStyle{accent, 15, 700}.applyTo(total);
    second->addWidget(total);
    column->addLayout(second);

    auto *third = new QHBoxLayout;
    third->addWidget(_infoChip(QStringLiteral("🕒"), _formatDate(order.createdAt), card), 1);
    // The handlers keep their own copy, because order refers into _visibleOrders, which is
    // replaced while the card is still on the screen.
    const PurchasingOrderRequestModel copy = order;
    if (!isReturn) {
        auto *reorder = outlined(QStringLiteral("↻ ") + tx(u"إعادة الطلب", u"Reorder", u"Yeniden sipariş ver"), QStringLiteral("orderCardReorder"), card);
        connect(reorder, &QPushButton::clicked, this, [this, copy] { startDetached(_openReorderScreen(copy), this); });
        third->addWidget(reorder);
        auto *ret = outlined(QStringLiteral("↩ ") + tx(u"مردود", u"Return", u"Geri dönmek"), QStringLiteral("orderCardReturn"), card);
        connect(ret, &QPushButton::clicked, this, [this, copy] { startDetached(_openReturnScreen(copy), this); });
        third->addWidget(ret);
    }
    column->addLayout(third);
    if (!isReturn) {
        auto *sale = outlined(QStringLiteral("🛒 ") + tx(u"تحويل إلى بيع (نقطة بيع)", u"Convert to sale (POS)", u"Satışa dönüştür (POS)"),
                              QStringLiteral("orderCardConvert"), card);
        connect(sale, &QPushButton::clicked, this, [this, copy] { startDetached(_convertToPos(copy), this); });
        column->addWidget(sale);
    }
    auto *tap = new AppTappable(card, [this, copy] { startDetached(_showInvoiceDetails(copy), this); });
    tap->setChildControlsReachable(true); // the card's buttons act, the rest of it opens the details
    tap->setObjectName(QStringLiteral("purchaseOrderCardTap"));
    // The list receives this wrapper and not the frame inside it, so the id is set on both.
    tap->setProperty("orderId", order.id.value_or(QString()));
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// ---- details and the PDF -------------------------------------------------------------------------

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_showInvoiceDetails(PurchasingOrderRequestModel order)
{
    // Set from the first tap until the sheet has ended, so a second tap during loading does not
    // open a second sheet.
    if (_detailsBusy)
        co_return;
    _detailsBusy = true;
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    QList<QVariantMap> lines;
    {
        _BlockingLoader loader(this);
        auto yielding = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(yielding);
        auto loading = service_->getOrderRequestItems(order.id.value_or(QString()));
        lines = co_await std::move(loading);
    }
    if (!self)
        co_return;
    try {
        auto presenting = _presentInvoiceDetailSheet(order, lines);
        co_await std::move(presenting);
    } catch (...) {
        // Cleared on this path too before the exception goes on; otherwise no later tap could open
        // the details.
        if (self)
            _detailsBusy = false;
        throw;
    }
    if (self)
        _detailsBusy = false;
}


QCoro::Task<void> PurchasingInvoicementHistoryScreen::_presentInvoiceDetailSheet(PurchasingOrderRequestModel order,
                                                                                 QList<QVariantMap> lines)
{
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    auto dating = _parentInvoiceDateOf(service_, order);
    // Awaited before the sheet is made, so that the sheet receives its final contents at once. The
    // screen may close during this wait, hence the test that follows.
    const std::optional<QDateTime> parentDate = co_await std::move(dating);
    if (!self)
        co_return;
    _PurchasingInvoiceDetailSheet::Args args;
    args.order = order;
    args.lines = lines;
    args.formatDate = &_formatDate;
    args.parentInvoiceDate = parentDate;
    // The callbacks hold the QPointer and test it, so that a button pressed after the screen has
    // gone does nothing.
    args.onPrint = [self, order, lines] {
        if (self)
            startDetached(self->_printInvoicePdf(order, lines), self);
    };
    // A return gets neither callback, just as its card has no such buttons.
    if (!order.isReturn()) {
        // Each closes the sheet first; the sheet's own button is the context of the close.
        args.onReorder = [self, order] {
            if (!self)
                return;
            if (ModalLayer *layer = ModalLayer::topmost(self))
                layer->finish();
            startDetached(self->_openReorderScreen(order), self);
        };
        args.onConvertToSale = [self, order] {
            if (!self)
                return;
            if (ModalLayer *layer = ModalLayer::topmost(self))
                layer->finish();
            startDetached(self->_convertToPos(order), self);
        };
    }
    auto presenting = _presentPurchasingDetailSheet(this, args);
    co_await std::move(presenting);
}

// The debt figures are an extra on the PDF: a missing supplier or a failed read gives none, and
// the document is still made.
QCoro::Task<std::optional<CustomerDebtAging>> PurchasingInvoicementHistoryScreen::_supplierDebtAgingFor(
    PurchasingOrderRequestModel order)
{
    const QString supplierId = order.supplierId.value_or(QString());
    if (supplierId.isEmpty())
        co_return std::nullopt;
    try {
        auto reading = TransactionsService::getSupplierDebtAging(supplierId);
        co_return co_await std::move(reading);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_printInvoicePdf(PurchasingOrderRequestModel order,
                                                                       QList<QVariantMap> lines)
{
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    // Fixed at the start, so that changing the language during the waits below does not alter the
    // document being made.
    const AppLanguage language = activeLanguage();
    QString failure;
    QString path;
    try {
        auto branding = ReportExportService::currentBranding();
        PurchaseInvoicePdfJob job;
        job.branding = co_await std::move(branding);
        auto aging = _supplierDebtAgingFor(order);
        job.aging = co_await std::move(aging);
        job.order = order;
        job.lines = lines;
        job.language = language;
        job.dateText = _formatDate(order.createdAt);
        auto building = PurchaseInvoicePdf::build(job);
        const QByteArray bytes = co_await std::move(building);
        // The write reports failure through its result, which is turned into an exception here so
        // that all steps share the handler below.
        const Result<QString> written = PrivateTempFolder::write(PurchaseInvoicePdf::fileNameFor(order.displayNumber()), bytes);
        if (!written)
            throw std::runtime_error(written.failure().message().toStdString());
        path = written.value();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    // The messages below need the screen. Without it the function ends here, although the file may
    // have been written already.
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        startDetached(AppSnackBar::danger(tx(u"خطأ أثناء إنشاء", u"Error while creating", u"Oluşturma sırasında hata") +
                                              QLatin1Char(' ') + tx(u"ملف PDF", u"PDF File", u"PDF Dosyası") +
                                              QStringLiteral(": ") + failure,
                                          std::nullopt, this));
        co_return;
    }
    lastPdfPath_ = path;
    auto delivering = FileDelivery::openOrShare(ReportExportService::pdfMime, path);
    const FileDeliveryResult delivered = co_await std::move(delivering);
    if (!self)
        co_return;
    // The file is written: a viewer or folder that does not open is told as such, not as a failed export.
    ExportResult saved{true, delivered.shared, std::nullopt, path};
    // openError is set only when the file could not be opened or shared, and otherwise stays empty
    // as an optional.
    if (!delivered.delivered)
        saved.openError = delivered.message.value_or(QString());
    ExportNotice::showSaved(saved, this);
}

// ---- derived documents ---------------------------------------------------------------------------

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_convertToPos(PurchasingOrderRequestModel order)
{
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    PurchasingItemsService *service = service_;
    const QString id = order.id.value_or(QString());
    // The lambda captures the service and the id and not the screen, which may close while the
    // rows are read.
    auto loading = readUnderLoader<QList<QVariantMap>>(this, [service, id] { return service->getPosItemsForOrder(id); });
    const std::optional<QList<QVariantMap>> rows = co_await std::move(loading);
    // No value means that the read failed and was already reported, or that the screen has gone.
    // An empty list is different: the read worked, and the person is told that there are no items.
    if (!self || !rows)
        co_return;
    if (rows->isEmpty()) {
        warnNoItems(this);
        co_return;
    }
    PointOfSalesScreen::Args args;
    args.state.screenType = PurchasingItemsScreenType::payment;
    args.state.resaleSourceRows = *rows;
    args.state.resaleSourceInvoice = {{QStringLiteral("discount"), order.discount},
                                      {QStringLiteral("tax_percentage"), order.taxPercentage}};
    auto *screen = new PointOfSalesScreen(args);
    // The page is passed as a parameter because parameters live in the coroutine, while captures
    // would go with this temporary lambda at the end of the statement. The task is not bound to
    // this screen, as it leads away from it.
    startDetached([](QWidget *page) -> QCoro::Task<void> {
        auto opening = NavigationRoutes::jump(page);
        co_await std::move(opening);
    }(screen));
}

// The common path of reorder and return: read the draft under the loader, stop when it has no
// items, then pass it to the matching action from args_. isReturn picks both the service call and
// the action.
QCoro::Task<void> PurchasingInvoicementHistoryScreen::_openDerivedDraft(PurchasingOrderRequestModel order, bool isReturn)
{
    QPointer<PurchasingInvoicementHistoryScreen> self(this);
    PurchasingItemsService *service = service_;
    const std::function<QCoro::Task<std::optional<PurchaseDraftSlot>>()> build = [service, order, isReturn] {
        return isReturn ? service->getReturnDraftForOrder(order) : service->getReorderDraftForOrder(order);
    };
    auto building = readUnderLoader<std::optional<PurchaseDraftSlot>>(this, build);
    // The outer optional tells whether the read succeeded, the inner one whether the service could
    // make a draft. A failed read has already been reported, while a missing draft gets the same
    // warning as an empty one.
    const std::optional<std::optional<PurchaseDraftSlot>> read = co_await std::move(building);
    if (!self || !read)
        co_return;
    const std::optional<PurchaseDraftSlot> &slot = *read;
    if (!slot || slot->items.isEmpty()) {
        warnNoItems(this);
        co_return;
    }
    const DraftAction &action = isReturn ? args_.onOpenReturnDraft : args_.onOpenReorderDraft;
    // Without an action for this kind of draft, nothing is opened.
    if (!action)
        co_return;
    try {
        auto opening = action(*slot);
        co_await std::move(opening);
    } catch (const std::exception &e) {
        // The action may run long enough for the screen to close, and its failure is then dropped
        // without a message.
        if (self)
            startDetached(AppSnackBar::danger(downloadFailedText(QString::fromUtf8(e.what())), std::nullopt, this));
    }
}

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_openReorderScreen(PurchasingOrderRequestModel order)
{
    auto opening = _openDerivedDraft(std::move(order), false);
    co_await std::move(opening);
}

QCoro::Task<void> PurchasingInvoicementHistoryScreen::_openReturnScreen(PurchasingOrderRequestModel order)
{
    auto opening = _openDerivedDraft(std::move(order), true);
    co_await std::move(opening);
}
