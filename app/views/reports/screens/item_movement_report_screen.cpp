/*
 * Shows a searchable list of product movement cards and opens one product's movement sheet from a
 * tap or a scanned code. The constructor checks the right, picks a controller, builds the widgets
 * and then connects the controller's observables to render(), which chooses one page of the stack.
 * Typed text goes to the controller, which holds the filtered cards, and the list reads them by
 * row number. Camera and wedge scans both end in _handleScannedCode, whose lookups go through the
 * replaceable functions of platform(). The screen can be destroyed while a scan waits, so the
 * coroutines check a QPointer before they touch it again.
 */
#include "views/reports/screens/item_movement_report_screen.h"

#include "core/styles/colors_manager.h"
#include "core/helper/image_helper.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/reports/item_movement_report_controller.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/styles/dark_mode.h"
#include "core/utils/detach.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_tappable.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/scanned_code_lookup.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "views/payment/widgets/in_memory_pages.h"
#include "views/reports/item_movement_sheet.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/sync/first_sync_gate.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexes into body_. build() inserts the pages in this order, and render() selects them by these
// values; a page added to one place but not the other would shift the pages after it.
enum BodyPage { PageLoading, PageError, PageList, PageEmpty };

// About 1,700 pixels of cards: more than a tall window shows.
constexpr int kCardsPerPage = 14;

// These texts are functions, not constants, so that the language is read at each call. This one is
// also handed to the frame as a function, which lets the header ask for the title again after a
// language switch.
QString pageTitle() { return tx(u"تقرير حركة الصنف", u"Item Movement Report", u"Ürün Hareketi Raporu"); }
QString incomingLabel() { return tx(u"الكمية الداخلة", u"Incoming quantity", u"Giren Miktar"); }
QString outgoingLabel() { return tx(u"الكمية الخارجة", u"Outgoing quantity", u"Çıkan Miktar"); }

// A pill of text on a rounded background, painted rather than styled: a keystroke builds the cards
// shown again.
class Pill : public QLabel {
public:
    Pill(const QString &text, QColor fg, QColor bg, QWidget *parent) : QLabel(text, parent), bg_(bg)
    {
        // The text colour goes through the palette because QLabel draws its text with WindowText.
        // The margins below keep the text clear of the rounded ends and count in the label's size
        // hint.
        QPalette p = palette();
        p.setColor(QPalette::WindowText, fg);
        setPalette(p);
        setContentsMargins(10, 4, 10, 4);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel::paintEvent opens its own: two
            // painters may not be active on one widget at the same time. The background also has
            // to come first, or it would cover the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(bg_);
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor bg_;
};

// The colours are 0xAARRGGBB values read with fromRgba, which keeps the alpha byte. A value
// written without the leading FF would give a fully transparent colour.
QLabel *chip(const QString &arrow, const QString &text, QRgb fg, QRgb bg, const QString &name, QWidget *parent)
{
    auto *label = new Pill(arrow + QStringLiteral(" ") + text, QColor::fromRgba(fg), QColor::fromRgba(bg), parent);
    label->setObjectName(name);
    return label;
}

QLabel *boldLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The card of one product: its name, the incoming and outgoing chips and the balance.
QWidget *movementCard(const ItemMovementCardModel &card, std::function<void()> onTap)
{
    // The face is made without a parent and handed to the tappable at the end, which is the widget
    // the list receives.
    auto *face = new QFrame;
    face->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(boldLabel(card.productName.isEmpty() ? QStringLiteral("-") : card.productName,
                                QStringLiteral("item_movement_card_name"), face));
    // The theme is read when the card is built, and only the chip backgrounds depend on it; the
    // text colours are the same in both themes.
    const bool dark = isDarkMode();
    auto *chips = new QHBoxLayout;
    chips->addWidget(chip(QStringLiteral("↙"), incomingLabel() + QStringLiteral(": ") + formatQty(card.totalIncoming),
                          0xFF28B47E, dark ? 0xFF14301F : 0xFFEAFBF3,
                          QStringLiteral("item_movement_card_in"), face));
    chips->addWidget(chip(QStringLiteral("↗"), outgoingLabel() + QStringLiteral(": ") + formatQty(card.totalOutgoing),
                          0xFFE66060, dark ? 0xFF33201F : 0xFFFFECEC,
                          QStringLiteral("item_movement_card_out"), face));
    chips->addStretch();
    column->addLayout(chips);
    auto *balanceRow = new QHBoxLayout;
    balanceRow->addWidget(new QLabel(tx(u"الرصيد الحالي", u"Current balance", u"Mevcut Bakiye"), face));
    balanceRow->addStretch();
    balanceRow->addWidget(boldLabel(formatQty(card.balance), QStringLiteral("item_movement_card_balance"), face));
    column->addLayout(balanceRow);
    auto *tappable = new AppTappable(face, std::move(onTap));
    tappable->setObjectName(QStringLiteral("item_movement_card_") + card.productId);
    tappable->setCursor(Qt::PointingHandCursor);
    return tappable;
}

// Gives the sheet the Task<void> form that Platform::openSheet requires. The strings are taken by
// value, so the coroutine holds its own copies while it is suspended.
QCoro::Task<void> openSheetAndWait(QWidget *context, QString organizationId, QString productId, QString productName)
{
    co_await ItemMovementSheet::show(context, organizationId, productId, productName);
}

} // namespace

// Returns one object shared by every screen, filled with the defaults on the first call. A
// function replaced through the reference stays replaced for the rest of the process, so a test
// that changes one has to put it back itself.
ItemMovementReportScreen::Platform &ItemMovementReportScreen::platform()
{
    static Platform p = [] {
        Platform d;
        d.productIdsForCode = [](QString code) { return ScannedCodeLookup::productIdsForCode(code); };
        d.firstStockedProductId = [](QStringList ids, QString org) -> QCoro::Task<std::optional<QString>> {
            co_return co_await Registry::instance().get<OrganizationProductsService>().firstStockedProductId(ids, org);
        };
        d.openSheet = [](QWidget *context, QString org, QString id, QString name) {
            return openSheetAndWait(context, org, id, name);
        };
        d.cameraScan = [](QWidget *context) { return BarcodeScannerScreen::open(context); };
        // Gives an empty string when there is no registry, no registered AuthController or no
        // current organization, so callers need no separate check for the signed-out state.
        d.organizationId = []() -> QString {
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
                return {};
            return Registry::instance().get<AuthController>().currentOrganizationId().value_or(QString());
        };
        return d;
    }();
    return p;
}

ItemMovementReportScreen::ItemMovementReportScreen(ItemReportMovementController *controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("item_movement_report_screen"));
    // Without the right only the notice is built. controller_ and all the widget pointers then
    // stay null, which is why retranslate() and render() test them before use: a language change
    // still reaches this screen.
    if (!ItemReportScreenKit::canOpen()) {
        QVBoxLayout *outer = ItemReportScreenKit::frame(this, pageTitle);
        outer->addWidget(reportNoPermissionState(this), 1);
        return;
    }
    controller_ = controller;
    // A controller passed in wins over the registry's, and the registry is asked only when the
    // type is registered there.
    if (!controller_ && Registry::hasInstance() && Registry::instance().isRegistered<ItemReportMovementController>())
        controller_ = &Registry::instance().put<ItemReportMovementController>();
    build();
    // The connections come after build(), since render() uses the widgets made there. They have
    // the screen as their context, so they end with it even when the controller lives on.
    if (controller_) {
        connect(&controller_->isLoading, &ObservableBase::changed, this, [this] { render(); });
        connect(&controller_->errorMessage, &ObservableBase::changed, this, [this] { render(); });
        // The flag is set before render(), which reaches renderCards() and reloads the list only
        // when it finds the flag set. If the cards change while the loading page is up, the flag
        // stays set until the list page is next shown.
        connect(&controller_->filteredCards, &ObservableBase::changed, this, [this] {
            cardsChanged_ = true;
            render();
        });
    }
    render();
}

// Calling an empty std::function throws, so a platform without this function counts as having no
// organization.
QString ItemMovementReportScreen::_orgId() const
{
    return platform().organizationId ? platform().organizationId() : QString();
}

// Lays out the search row above the stack of pages and wraps the whole page in the wedge scope. It
// runs once, from the constructor; later changes go through retranslate() and render().
void ItemMovementReportScreen::build()
{
    QVBoxLayout *outer = ItemReportScreenKit::frame(this, pageTitle);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    auto *searchRow = new QHBoxLayout;
    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("item_movement_search"));
    search_->addAction(QIcon(ImageHelper::appSvgImage(QStringLiteral("search-normal"), ColorsManager::grayLight400(), 20, 20)),
                       QLineEdit::LeadingPosition);
    // searchText is not among the observables connected in the constructor, so the handler calls
    // render() itself to bring the clear button up to date.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (controller_)
            controller_->onSearchChanged(text);
        render();
    });
    searchRow->addWidget(search_, 1);
    clear_ = new QToolButton(page);
    clear_->setObjectName(QStringLiteral("item_movement_clear"));
    clear_->setText(QStringLiteral("✕"));
    clear_->setAutoRaise(true);
    connect(clear_, &QToolButton::clicked, this, [this] {
        // Blocked so that emptying the field does not also run the textChanged handler: the
        // controller gets one clearSearch() and no onSearchChanged with an empty text beside it.
        const QSignalBlocker block(search_);
        search_->clear();
        if (controller_)
            controller_->clearSearch();
        render();
    });
    searchRow->addWidget(clear_);
    scan_ = new QToolButton(page);
    scan_->setObjectName(QStringLiteral("item_movement_scan"));
    scan_->setText(QStringLiteral("⌗"));
    scan_->setStyleSheet(QStringLiteral("color: #0277BF;"));
    scan_->setAutoRaise(true);
    connect(scan_, &QToolButton::clicked, this, [this] { startDetached(_onBarcodeScanned(), this); });
    searchRow->addWidget(scan_);
    column->addLayout(searchRow);

    body_ = new QStackedWidget(page);
    body_->setObjectName(QStringLiteral("item_movement_body"));
    auto *loading = new QProgressBar;
    loading->setObjectName(QStringLiteral("item_movement_loading"));
    // A range of 0 to 0 makes Qt show a busy indicator instead of a percentage.
    loading->setRange(0, 0);
    loading->setMaximumWidth(120);
    auto *loadingBox = new QWidget;
    auto *lb = new QVBoxLayout(loadingBox);
    lb->addWidget(loading, 0, Qt::AlignCenter);
    body_->insertWidget(PageLoading, loadingBox);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("item_movement_error"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: red;"));
    body_->insertWidget(PageError, error_);
    // The cards are built as they scroll in, a little more than a window's height at a time: a
    // keystroke over thousands of products builds only the first of them again.
    pages_ = new InfinitePaginatedListController(this);
    InfinitePaginatedListView::Args args;
    args.controller = pages_;
    args.pageSize = kCardsPerPage;
    // Pages are cut from the controller's current list, so nothing is fetched. With 30 cards and
    // 14 a page, the rows fall into pages of 14, 14 and 2. Without a controller the count is 0.
    args.fetchPage = [this](int offset, int limit) {
        return inMemoryPage(offset, limit, controller_ ? int(controller_->filteredCards.get().size()) : 0);
    };
    args.itemBuilder = [this](const QVariant &item, int) -> QWidget * {
        // The item is a row number, not a card. The list may have become shorter since the page
        // was made, so a row past its end gives an empty widget instead of an out-of-range read.
        const int i = item.toInt();
        if (!controller_ || i >= controller_->filteredCards.get().size())
            return new QWidget;
        const ItemMovementCardModel &card = controller_->filteredCards.get().at(i);
        QPointer<ItemMovementReportScreen> self(this);
        // The lambda captures a copy of the card, although card is a reference here: the
        // controller may replace its list before the tap. The QPointer covers a tap that arrives
        // once the screen is gone.
        return movementCard(card, [self, card] {
            if (self)
                startDetached(platform().openSheet(self, self->_orgId(), card.productId, card.productName), self);
        });
    };
    args.separatorBuilder = [](int) -> QWidget * {
        auto *gap = new QWidget;
        gap->setFixedHeight(14);
        return gap;
    };
    cards_ = new InfinitePaginatedListView(std::move(args));
    cards_->setObjectName(QStringLiteral("item_movement_list"));
    body_->insertWidget(PageList, cards_);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("item_movement_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    // The page in the stack is the gate around the label, while empty_ points to the label itself,
    // so that retranslate() can set its text.
    body_->insertWidget(PageEmpty, new FirstSyncGate(empty_, false, true));
    column->addWidget(body_, 1);

    scope_ = new BarcodeWedgeScope(page, [this](const QString &code) { startDetached(_handleScannedCode(code), this); });
    scope_->setObjectName(QStringLiteral("item_movement_wedge_scope"));
    outer->addWidget(scope_, 1);
    // Last, because it sets texts on widgets created above.
    retranslate();
}

void ItemMovementReportScreen::retranslate()
{
    if (!search_)
        return;
    search_->setPlaceholderText(tx(u"ابحث باسم المنتج", u"Search by product name", u"Ürün adına göre ara"));
    scan_->setToolTip(tx(u"مسح الباركود", u"Scan barcode", u"Barkod tara"));
    empty_->setText(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"));
}

// Picks the page by priority: loading, then an error, then the cards, then the empty notice. For
// example, with 20 cards still held and a load running, the loading page shows; if that load
// leaves an error message, the error hides the cards too.
void ItemMovementReportScreen::render()
{
    if (!controller_ || !body_)
        return;
    clear_->setVisible(!controller_->searchText.get().isEmpty());
    if (controller_->isLoading.get()) {
        body_->setCurrentIndex(PageLoading);
    } else if (!controller_->errorMessage.get().isEmpty()) {
        error_->setText(controller_->errorMessage.get());
        body_->setCurrentIndex(PageError);
    } else if (!controller_->filteredCards.get().isEmpty()) {
        renderCards();
        body_->setCurrentIndex(PageList);
    } else {
        body_->setCurrentIndex(PageEmpty);
    }
}

void ItemMovementReportScreen::renderCards()
{
    // Once per new list of cards, not per redraw.
    if (!cardsChanged_)
        return;
    // Cleared before the reset starts, so a render() that comes while the reset is running does
    // not start a second one. A new list of cards sets it again.
    cardsChanged_ = false;
    startDetached(pages_->reset(), this);
}

QCoro::Task<void> ItemMovementReportScreen::_onBarcodeScanned()
{
    QPointer<ItemMovementReportScreen> self(this);
    if (!platform().cameraScan)
        co_return;
    // The scanner may stay open for long, so the screen is checked before anything else. No result
    // means that nothing was scanned, and the coroutine ends without a message.
    const std::optional<QVariantMap> result = co_await platform().cameraScan(this);
    if (!self || !result)
        co_return;
    const QString code = result->value(QStringLiteral("value")).toString().trimmed();
    if (!code.isEmpty())
        co_await _handleScannedCode(code);
}

// The entry point of both scan paths. An exception from the lookups or the sheet stops here: its
// details go to the error report and the user gets a general message, provided that the screen
// still exists.
QCoro::Task<void> ItemMovementReportScreen::_handleScannedCode(QString code)
{
    QPointer<ItemMovementReportScreen> self(this);
    QString failure;
    try {
        co_await _resolveAndOpen(code);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        AppErrors::report(e, QStringLiteral("ItemMovementReport.scan"));
    }
    if (!failure.isEmpty() && self)
        startDetached(AppSnackBar::danger(tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"), std::nullopt, self), self);
}

// Turns a code into product ids, picks the one to show and opens its sheet. A code that matches
// nothing becomes the search text instead, so the user sees what was read and can edit it.
QCoro::Task<void> ItemMovementReportScreen::_resolveAndOpen(QString code)
{
    QPointer<ItemMovementReportScreen> self(this);
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const QStringList ids = co_await platform().productIdsForCode(trimmed);
    if (!self)
        co_return;
    if (ids.isEmpty()) {
        {
            // With the signal blocked, the textChanged handler does not run, and the controller is
            // told once, by the call below. The block ends with these braces, so later typing is
            // heard again.
            const QSignalBlocker block(search_);
            search_->setText(trimmed);
        }
        if (controller_)
            controller_->onSearchChanged(trimmed);
        render();
        startDetached(AppSnackBar::warning(tx(u"لا يوجد صنف بهذا الباركود", u"No product matches this barcode", u"Bu barkodla eşleşen ürün yok"),
                                           std::nullopt, this),
                      this);
        co_return;
    }
    // Read once, so that the stock lookup and the sheet use the same organization even if the
    // current one changes during the wait.
    const QString org = _orgId();
    const std::optional<QString> stocked = co_await platform().firstStockedProductId(ids, org);
    if (!self)
        co_return;
    if (!stocked)
        startDetached(AppSnackBar::warning(tx(u"هذا الصنف غير مسجّل في صيدليتك — لا توجد له حركة هنا",
                                              u"This product is not carried by your pharmacy — it has no movement here",
                                              u"Bu ürün eczanenizde kayıtlı değil — burada hareketi yok"),
                                           std::nullopt, this),
                      this);
    // One code can match several products. With ids 7 and 9 and only 9 stocked, the sheet opens
    // for 9; with neither stocked, the warning shows and the sheet opens for 7. first() is
    // evaluated in both cases, so it relies on the empty list having returned above.
    const QString productId = stocked.value_or(ids.first());
    // The scan path knows only the product's id, so the sheet gets an empty name; a tap on a card
    // passes the card's name.
    const QString noName;
    co_await platform().openSheet(this, org, productId, noName);
}

void ItemMovementReportScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        render();
    }
    QWidget::changeEvent(event);
}

// Receives the presses that no child widget accepted, such as those on the margins, and takes the
// focus out of the search field.
void ItemMovementReportScreen::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
