/*
 * Turns the controller's state into widgets. render picks a mode in a fixed order of precedence:
 * scan, loading, error, list, empty. A list that stays a list is updated in place by renderList,
 * which compares row keys to decide between appending cards and drawing them again; the other
 * modes, except a repeated loading, replace the body through clearBody. Cards of a redrawn list
 * are made in small batches by buildMoreCards, and a generation number stops batches that belong
 * to a discarded list.
 */
#include "views/categories/screens/categories_screen.h"
#include "views/categories/screens/categories_screen_helpers.h"

using namespace catalogue_screen;

// ---- rendering -----------------------------------------------------------------------------------

void CategoriesScreen::clearBody()
{
    // The old body is hidden at once but deleted later, because render may run from a click on one
    // of its own buttons.
    if (current_) {
        current_->hide();
        current_->deleteLater();
    }
    // All of these pointed at the old body or into it. Leaving one set would let a later scroll or
    // list update touch a deleted widget.
    current_ = nullptr;
    scroll_ = nullptr;
    cards_ = nullptr;
    stats_ = nullptr;
    footer_ = nullptr;
    shownIds_.clear();
    builtCount_ = 0;
    // Makes card-building turns that are still queued for the old list return without building.
    ++buildGeneration_;
}

// May be called after any change of state, since it reads everything afresh from the controller.
// It does nothing without one.
void CategoriesScreen::render()
{
    if (!controller_)
        return;
    const OrganizationProductsController &c = *controller_;
    FilterOverlayWidget::paintButton(filterButton_, controller_);

    // The active filter chips, rebuilt with the screen.
    if (chips_) {
        chips_->hide();
        chips_->deleteLater();
    }
    chips_ = new _ActiveFilterChips(controller_, 0, this);
    chipsHolder_->addWidget(chips_);

    Mode mode;
    // Scan comes first and lasts as long as a code is held, even with no match, which is how the
    // miss view gets shown. Loading and error count only while there are no rows: a reload with 40
    // rows on show keeps the list.
    if (!c.scannedProducts.isEmpty() || c.isScanning || !c.scannedCode.isEmpty())
        mode = Scan;
    else if (c.isLoading && c.displayedProducts.isEmpty())
        mode = Loading;
    else if (!c.errorMessage.isEmpty() && c.displayedProducts.isEmpty())
        mode = Error;
    else if (!c.displayedProducts.isEmpty())
        mode = List;
    else
        mode = Empty;

    // Keeping the scroll area preserves the scroll position and the existing cards while data
    // keeps arriving.
    if (mode == List && mode_ == List) {
        renderList();
        return;
    }
    // Repeated updates during loading would otherwise replace the indicator and restart its
    // movement.
    if (mode == mode_ && mode == Loading)
        return;
    clearBody();
    // Set before the body is built, because renderList reaches buildMoreCards, which returns at
    // once unless mode_ is already List.
    mode_ = mode;
    switch (mode) {
    case Scan:
        current_ = buildScanResultsView();
        break;
    case Loading:
        current_ = spinner(this, QStringLiteral("catalog_loading"), QColor::fromRgba(0xFF0277BF));
        break;
    case Error: {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("catalog_error"));
        auto *col = new QVBoxLayout(box);
        col->setAlignment(Qt::AlignCenter);
        QLabel *icon = catalogLabel(QStringLiteral("⚠"), 64, QFont::Normal, QColor::fromRgba(0xFFF75555), box);
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        QLabel *title = catalogLabel(somethingWentWrong(), 18, QFont::Bold, ColorsManager::blackLight900(), box);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel *message = catalogLabel(c.errorMessage, 14, QFont::Normal, ColorsManager::grayLight400(), box);
        message->setObjectName(QStringLiteral("catalog_error_text"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        col->addWidget(message);
        auto *retry = new QToolButton(box);
        retry->setObjectName(QStringLiteral("catalog_retry"));
        retry->setText(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"));
        // Only the watch is started again; the error view stays until the controller's new state
        // is rendered.
        connect(retry, &QToolButton::clicked, this, [this] {
            if (controller_)
                controller_->startWatchingProducts();
        });
        col->addWidget(retry, 0, Qt::AlignCenter);
        current_ = box;
        break;
    }
    case List: {
        scroll_ = new QScrollArea(this);
        scroll_->setObjectName(QStringLiteral("catalog_list"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(scroll_);
        // One style sheet on the common parent serves all the cards.
        inner->setStyleSheet(ProductCard::styleSheet());
        cards_ = new QVBoxLayout(inner);
        cards_->setContentsMargins(0, 0, 0, 0);
        cards_->setSpacing(Responsive::isDesktop(this) ? 4 : 12);
        // The stretch remains the last item and keeps a short list at the top. renderList relies
        // on it when it inserts the footer and when it counts what to remove.
        cards_->addStretch();
        scroll_->setWidget(inner);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _onScroll(); });
        // The range changes when cards are added or the window is resized, so the paging test runs
        // then too and not only on scrolling.
        connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _onScroll(); });
        current_ = scroll_;
        renderList();
        break;
    }
    case Empty:
        current_ = buildEmptyState();
        break;
    case None:
        break;
    }
    if (current_)
        body_->addWidget(current_);
}

// Builds a card for both the list and the scan results. The callbacks hold a copy of the product,
// because the controller's list may have been replaced by the time one is clicked.
QWidget *CategoriesScreen::cardFor(const OrganizationProductModel &product, QWidget *parent)
{
    QPointer<CategoriesScreen> self(this);
    ProductCard::Args args;
    args.product = product;
    args.onEdit = [self, product] {
        if (self)
            startDetached(self->_openEditProductDialog(product), self);
    };
    args.onTap = [self, product] {
        if (!self)
            return;
        // Editing from the details sheet takes the same path as the card's own edit action, so the
        // guard against opening twice covers both.
        ProductDetailsBottomSheet::show(self, product, [self, product] {
            if (self)
                startDetached(self->_openEditProductDialog(product), self);
        });
    };
    // This and the review mark are read once, when the card is made. A change in either needs
    // cardsDirty_ before the next render, or existing cards keep the old value.
    args.stockBreakdownAllowed = _multiStorageEnabled;
    args.awaitingReview = _awaitingReviewIds.contains(product.productId);
    args.onPendingReview = [self, product] {
        if (self)
            startDetached(self->_showPendingReview(product), self);
    };
    return new ProductCard(std::move(args), parent);
}

// Needs a controller and a list body, which render guarantees. The layout order is statistics,
// cards, an optional footer and the closing stretch, and the index arithmetic here and in
// buildMoreCards depends on it.
void CategoriesScreen::renderList()
{
    const OrganizationProductsController &c = *controller_;
    QWidget *inner = scroll_->widget();
    // Painting is held back until the end, so the intermediate steps are not drawn.
    inner->setUpdatesEnabled(false);

    // The statistics panel leads the list and follows every update.
    if (stats_) {
        cards_->removeWidget(stats_);
        stats_->deleteLater();
    }
    ProductStatsWidget::Args s;
    s.totalCount = c.totalCount;
    s.lowStockCount = c.lowStockCount;
    s.expiringCount = c.expiringCount;
    s.outOfStockCount = c.outOfStockCount;
    s.totalValue = c.totalValue;
    s.lowStockActive = c.lowStockFilter;
    s.expiringActive = c.expiringSoonFilter;
    s.outOfStockActive = c.outOfStockFilter;
    // While the list is still filling, the panel is told that its counts are not yet known.
    s.countsKnown = !c.isFilling;
    // The panel's callbacks go straight to the controller, so they guard that pointer and not the
    // screen.
    QPointer<OrganizationProductsController> ctl = controller_;
    s.onLowStock = [ctl] { if (ctl) ctl->toggleFilter(QStringLiteral("lowStock")); };
    s.onExpiringSoon = [ctl] { if (ctl) ctl->toggleFilter(QStringLiteral("expiringSoon")); };
    s.onOutOfStock = [ctl] { if (ctl) ctl->toggleFilter(QStringLiteral("outOfStock")); };
    stats_ = new ProductStatsWidget(s, inner);
    // The statistics have to be at index 0 before any card is inserted, as the first card goes to
    // index 1.
    cards_->insertWidget(0, stats_);

    QStringList ids;
    ids.reserve(c.displayedProducts.size());
    // A key joins row id, update time and quantity to 12 significant digits. If the stock goes
    // from 10 to 9 with the same update time, the key still differs and the card is redrawn.
    for (const OrganizationProductModel &p : c.displayedProducts)
        ids << p.id + QLatin1Char('|') + p.updatedAt.toString(Qt::ISODateWithMs) + QLatin1Char('|') +
                   QString::number(p.quantity.value_or(0), 'g', 12);
    // A further window only appends; anything else draws the cards again.
    bool appendOnly = !cardsDirty_ && ids.size() >= shownIds_.size();
    // The old keys must be an exact prefix of the new ones. A, B to A, B, C appends; A, B to B, A,
    // or to A alone, redraws.
    for (int i = 0; appendOnly && i < shownIds_.size(); ++i)
        appendOnly = ids.at(i) == shownIds_.at(i);
    // The footer goes first in either case. It would otherwise count as a third fixed item in the
    // loop below and remain from the previous state after an append.
    if (footer_) {
        cards_->removeWidget(footer_);
        footer_->deleteLater();
        footer_ = nullptr;
    }
    if (!appendOnly) {
        // Keep the stats (index 0) and the closing stretch.
        while (cards_->count() > 2) {
            // Taking an item from the layout deletes neither it nor its widget: the item is
            // deleted here, and the widget once the event loop is reached.
            QLayoutItem *item = cards_->takeAt(1);
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        shownIds_.clear();
        builtCount_ = 0;
        ++buildGeneration_;
        cardsDirty_ = false;
    }
    // A grown window appends its rows at once; a rebuilt list comes a few cards per turn.
    const bool grown = appendOnly && builtCount_ > 0 && builtCount_ == shownIds_.size();
    shownIds_ = ids;
    buildMoreCards(buildGeneration_, grown);

    // Footer: the rest of the list on its way, loading more, nothing while rows remain, or the end.
    if (c.isFilling) {
        footer_ = spinner(inner, QStringLiteral("catalog_filling"), QColor::fromRgba(0xFF0277BF), 24);
    } else if (c.isLoadingMore) {
        // Reached only once filling is over, so the two indicators never appear together.
        footer_ = spinner(inner, QStringLiteral("catalog_loading_more"), QColor::fromRgba(0xFF0277BF), 24);
    } else if (c.displayedProducts.size() >= c.filteredProducts.size() && !c.displayedProducts.isEmpty()) {
        QLabel *end = catalogLabel(tx(u"لا توجد نتائج إضافية", u"No more results", u"Başka sonuç yok"), 13, QFont::Normal,
                                ColorsManager::grayLight400(), inner);
        end->setObjectName(QStringLiteral("catalog_no_more"));
        end->setAlignment(Qt::AlignCenter);
        footer_ = end;
    }
    // Inserted just before the stretch. Cards still to come go in at 1 + builtCount_, which keeps
    // them above the footer.
    if (footer_)
        cards_->insertWidget(cards_->count() - 1, footer_);
    inner->setUpdatesEnabled(true);
}

// Continues from builtCount_, so it can be called again at any time without making a card twice.
// With all set, the remaining rows are built in one call.
void CategoriesScreen::buildMoreCards(int generation, bool all)
{
    // A few cards per event-loop turn, so that a long rebuild never holds the UI thread for long.
    if (generation != buildGeneration_ || !cards_ || !controller_ || mode_ != List)
        return;
    const QList<OrganizationProductModel> &list = controller_->displayedProducts;
    QWidget *inner = scroll_->widget();
    const int end = all ? int(list.size()) : std::min(int(list.size()), builtCount_ + kCardsPerTurn);
    // The 1 skips the statistics: row 0 goes to index 1, row 12 to index 13.
    for (; builtCount_ < end; ++builtCount_)
        cards_->insertWidget(1 + builtCount_, cardFor(list.at(builtCount_), inner));
    // A delay of 0 returns to the event loop first, so input and painting get their turn between
    // batches. With this as context object, the call is dropped if the screen is destroyed.
    if (builtCount_ < list.size())
        QTimer::singleShot(0, this, [this, generation] { buildMoreCards(generation, false); });
}

// Shows the scanned code above one of three contents: an indicator while the lookup runs, the
// matching cards, or the miss state. The scrolling area here is deliberately not scroll_, so
// paging does not react to it.
QWidget *CategoriesScreen::buildScanResultsView()
{
    const OrganizationProductsController &c = *controller_;
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("catalog_scan_results"));
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    auto *strip = new QFrame(view);
    strip->setObjectName(QStringLiteral("catalog_scan_strip"));
    strip->setStyleSheet(QStringLiteral("QFrame#catalog_scan_strip { background: catalogTint(108, 99, 255, 20); border: 1px solid catalogTint(108, 99, 255, 64); "
                                        "border-radius: 12px; }"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 6, 6);
    row->addWidget(catalogLabel(QStringLiteral("▥"), 16, QFont::Normal, QColor::fromRgba(0xFF6C63FF), strip));
    QLabel *code = new QLabel(strip);
    code->setObjectName(QStringLiteral("catalog_scan_code"));
    // A long code is shortened to 600 pixels with an ellipsis, so it can't widen the strip.
    code->setText(code->fontMetrics().elidedText(tx(u"الباركود", u"Barcode", u"Barkod") + QStringLiteral(": ") + c.scannedCode,
                                                 Qt::ElideRight, 600));
    row->addWidget(code, 1);
    auto *cancel = new QToolButton(strip);
    cancel->setObjectName(QStringLiteral("catalog_scan_cancel"));
    cancel->setText(QStringLiteral("✕"));
    cancel->setToolTip(tx(u"إلغاء", u"Cancel", u"İptal"));
    cancel->setAutoRaise(true);
    connect(cancel, &QToolButton::clicked, this, [this] {
        // Cancelling empties the field as well as the results, otherwise the scanned code would
        // stay behind as search text.
        clearSearchField();
        if (controller_)
            controller_->clearScannedProducts();
    });
    row->addWidget(cancel);
    col->addWidget(strip);
    if (c.isScanning) {
        col->addWidget(spinner(view, QStringLiteral("catalog_scanning"), QColor::fromRgba(0xFF6C63FF)), 1);
    } else if (!c.scannedProducts.isEmpty()) {
        auto *area = new QScrollArea(view);
        area->setObjectName(QStringLiteral("catalog_scan_list"));
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(area);
        inner->setStyleSheet(ProductCard::styleSheet());
        auto *list = new QVBoxLayout(inner);
        list->setContentsMargins(0, 8, 0, 0);
        // Matches are built in one go, without the batches used for the main list.
        for (const OrganizationProductModel &p : c.scannedProducts)
            list->addWidget(cardFor(p, inner));
        list->addStretch();
        area->setWidget(inner);
        col->addWidget(area, 1);
    } else {
        EmptyProductsState::Args a;
        a.isFiltered = true;
        a.source = ProductSearchSource::barcode;
        a.fromTextSearch = false;
        col->addWidget(new EmptyProductsState(a, view), 1);
    }
    return view;
}

// The actions depend on the cause. Search text offers adding a product, a stock filter offers
// clearing, both together offer both, and an empty catalogue offers a blank new product.
QWidget *CategoriesScreen::buildEmptyState()
{
    const OrganizationProductsController &c = *controller_;
    const bool hasSearch = !search_->field()->text().trimmed().isEmpty();
    const bool anyFilter = c.lowStockFilter || c.expiringSoonFilter || c.outOfStockFilter;
    EmptyProductsState::Args a;
    a.isFiltered = hasSearch || anyFilter;
    a.addLabel = hasSearch ? addNewItemLabel() : tx(u"اضافة صنف جديد", u"Add New Category", u"Yeni Kategori Ekle");
    QPointer<CategoriesScreen> self(this);
    // The dialog chosen here reads the search text or the last scanned code itself when it opens.
    if (hasSearch)
        a.onAdd = [self] { if (self) startDetached(self->_openPendingProductDialog(), self); };
    else if (!anyFilter)
        a.onAdd = [self] { if (self) startDetached(self->_openPendingProductDialogEmpty(), self); };
    if (anyFilter)
        a.onClear = [self] {
            if (!self)
                return;
            // The first callback test covers the screen only; the controller can be gone
            // separately, and the search field is cleared either way.
            if (self->controller_)
                self->controller_->clearFilters();
            self->clearSearchField();
        };
    a.source = ProductSearchSource::text;
    a.fromTextSearch = true;
    return new EmptyProductsState(a, this);
}
