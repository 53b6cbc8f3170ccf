/*
 * Shows the pharmacy's shortages list and lets the user search, scan, add, edit, remove, export
 * and convert it into a purchase draft. The ShortagesController holds the data: widgets call it,
 * its changed signal runs render, and render copies its state into widgets that build made once.
 * Longer operations are coroutines started detached; after a wait they test a QPointer to the
 * screen before touching it, because the page may have been closed meanwhile. Scans by gun and by
 * camera share _runScan and end in _add, and the flags scanning_ and addSheetOpen_ keep a second
 * scan out. Calls that leave the screen, such as files, links, camera and navigation, go through
 * the replaceable functions of platform().
 */
#include "views/shortages/shortages_screen.h"
#include "views/reports/widgets/export_notice.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "controllers/shortages/shortages_controller.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/platform/platform_channels.h"
#include "core/platform/url_launcher.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/desktop_layout.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/shell/header.h"
#include "views/shortages/widgets/shortage_forms.h"
#include "views/shortages/widgets/shortage_item_card.h"
#include "views/sync/first_sync_gate.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The values are page indexes of body_, so they must follow the order in which build adds the
// pages.
enum BodyPage { PageLoading, PageError, PageEmpty, PageList };

// These texts are functions and not constants, so the active language is asked at each use.
QString alertTitle() { return tx(u"تنبيه", u"alert", u"uyarı"); }
QString doneTitle() { return tx(u"تم", u"Done", u"Tamam"); }
QString somethingWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }
QString tickFirst() { return tx(u"حدّد الأصناف التي تريدها أولاً", u"Tick the items you want first", u"Önce istediğiniz ürünleri işaretleyin"); }
QString nothingToConvert() { return tx(u"لا يوجد ما يمكن تحويله", u"Nothing to convert", u"Dönüştürülecek bir şey yok"); }
QString listTitle() { return tx(u"قائمة النواقص", u"Shortages list", u"Eksikler listesi"); }
QString addItemText() { return tx(u"إضافة صنف", u"Add item", u"Ürün ekle"); }

// The number goes in after tx has chosen the language, so each translation can place %1 where its
// grammar wants it.
QString movedText(int n)
{
    const QString c = QString::number(n);
    return tx(u"تم نقل %1 صنف إلى الفاتورة", u"%1 items moved into the invoice", u"%1 ürün faturaya taşındı").arg(c);
}
QString alreadyInTabText(int n)
{
    const QString c = QString::number(n);
    return tx(u"%1 صنف موجودة أصلاً في ذلك التاب", u"%1 items are already in that tab", u"%1 ürün o sekmede zaten var").arg(c);
}
QString skippedText(int n)
{
    const QString c = QString::number(n);
    return tx(u"تم تخطي %1 صنف — لم تعد موجودة في الأصناف", u"%1 items were skipped — no longer in the catalog", u"%1 ürün atlandı — artık katalogda yok").arg(c);
}

// Shows the notice without waiting for it, so plain functions and coroutines can both call this
// and go on at once.
void snack(QWidget *context, AppSnackBarType type, const QString &title, std::optional<QString> message = std::nullopt)
{
    startDetached(AppSnackBar::show(context, title, type, std::move(message)), context);
}

QToolButton *iconButton(const QString &glyph, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(glyph);
    b->setAutoRaise(true);
    return b;
}

// The values are positional and have to keep the field order of ShortagesExportLabels; a swapped
// pair would compile and put the wrong heading over a column.
ShortagesExportLabels labels()
{
    return ShortagesExportLabels{QStringLiteral("#"),
                                 tx(u"اسم الصنف", u"Item Name", u"Ürün Adı"),
                                 tx(u"الكمية", u"Quantity", u"Miktar"),
                                 tx(u"الباركود", u"Barcode", u"Barkod"),
                                 tx(u"ملاحظة", u"Note", u"Not"),
                                 tx(u"أُضيف بواسطة", u"Added by", u"Ekleyen"),
                                 tx(u"التاريخ", u"Date", u"Tarih"),
                                 tx(u"حد الطلب", u"Order Limit", u"Sipariş Limiti"),
                                 tx(u"وصل حد الطلب", u"Reached order limit", u"Sipariş limitine ulaştı"),
                                 tx(u"طلبيات الشراء", u"Purchase orders", u"Satın alma siparişleri")};
}

// The text is taken by value because a coroutine keeps its own copy of a value parameter, while a
// reference could outlive the caller's string during the wait. A failed call comes back as false,
// which lets the caller show its own notice.
QCoro::Task<bool> shareTextThroughPlugin(QString text)
{
    QVariantMap args;
    args.insert(QStringLiteral("text"), text);
    const QString channel = QStringLiteral("kavelo/share");
    const QString method = QStringLiteral("shareText");
    const engine::MethodResponse answer = co_await PlatformChannels::invoke(channel, method, args);
    co_return answer.isSuccess();
}

QCoro::Task<bool> confirmRemoval(QWidget *context, QString productName)
{
    ConfirmDialogArgs args;
    args.message = tx(u"سيخرج %1 من القائمة. لن يُحذف من الأصناف.", u"%1 will leave the list. It is not deleted from the catalog.", u"%1 listeden çıkacak. Üründen silinmez.").arg(productName);
    args.confirmText = tx(u"حذف", u"Delete", u"Sil");
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const QString title = tx(u"حذف من قائمة النواقص؟", u"Remove from the shortages list?", u"Eksik listesinden kaldırılsın mı?");
    co_return co_await AppConfirmDialog::show(context, ConfirmKind::warning, title, args);
}

// confirmRemove is left unset here on purpose of the fallback: _remove then asks with
// confirmRemoval.
ShortagesScreen::Platform defaultPlatform()
{
    ShortagesScreen::Platform p;
    p.exportPdf = [](QString base, QStringList headers, QList<QStringList> rows, QString title) {
        return ReportExportService::exportPdf(base, headers, rows, title);
    };
    p.exportExcel = [](QString base, QStringList headers, QList<QStringList> rows) {
        return ReportExportService::exportExcel(base, headers, rows);
    };
    p.printTable = [](QStringList headers, QList<QStringList> rows, QString title) {
        return ReportExportService::printTable(headers, rows, title);
    };
    p.openLink = [](QUrl url) { return UrlLauncher::openWebLink(url); };
    p.shareText = [](QString text) { return shareTextThroughPlugin(text); };
    p.cameraScan = [](QWidget *context) { return BarcodeScannerScreen::open(context); };
    // The chosen tab was written to the stored drafts, which the workspace reads as it opens.
    p.openPurchaseWorkspace = [](int) -> QCoro::Task<bool> {
        // Without a navigator stack there is nowhere to push the screen, so the call answers false
        // instead of trying.
        if (!AppNavigator::stack())
            co_return false;
        PurchasingItemsScreen::Args args;
        args.type = PurchasingItemsScreenType::payment;
        PurchasingItemsScreen::push(std::move(args));
        co_return true;
    };
    return p;
}

// Handed to the add sheet as a callback. It holds a QPointer, so a lookup that starts after the
// page is gone gives an empty answer instead of calling into a deleted screen.
QCoro::Task<std::optional<PurchaseSearchProductModel>> resolveIfShown(QPointer<ShortagesScreen> screen, QString code)
{
    if (!screen)
        co_return std::nullopt;
    co_return co_await screen->_resolveScannedCode(code);
}

QCoro::Task<std::optional<PurchaseSearchProductModel>> cameraIfShown(QPointer<ShortagesScreen> screen)
{
    if (!screen)
        co_return std::nullopt;
    co_return co_await screen->_scanWithCamera();
}

// Guards the controller and not the screen, since a search needs nothing else; a controller that
// is gone gives an empty list.
QCoro::Task<QList<PurchaseSearchProductModel>> searchIfAlive(QPointer<ShortagesController> controller, QString query)
{
    if (!controller)
        co_return QList<PurchaseSearchProductModel>();
    co_return co_await controller->searchProducts(query);
}

} // namespace

// ---- Share menu ----

_ShareMenu::_ShareMenu(std::function<void(_ShortagesShareAction)> onSelected, QWidget *parent)
    : QToolButton(parent), onSelected_(std::move(onSelected))
{
    setObjectName(QStringLiteral("shortages_share_menu"));
    setText(QStringLiteral("⇪"));
    setPopupMode(QToolButton::InstantPopup);
    // The menu has to be set before retranslate, which fills whatever menu() returns.
    setMenu(new QMenu(this));
    retranslate();
}

// Builds the entries anew instead of renaming them. Clearing the menu deletes the actions it owns
// together with their connections, so repeated calls do not add up handlers.
void _ShareMenu::retranslate()
{
    setToolTip(tx(u"تصدير ومشاركة", u"Export and share", u"Dışa aktar ve paylaş"));
    QMenu *m = menu();
    m->clear();
    const auto add = [&](const QString &name, const QString &glyph, const QString &text, _ShortagesShareAction action) {
        QAction *a = m->addAction(glyph + QStringLiteral("  ") + text);
        a->setObjectName(name);
        // The action is captured by value because the handler runs long after the surrounding
        // lambda has returned.
        connect(a, &QAction::triggered, this, [this, action] {
            if (onSelected_)
                onSelected_(action);
        });
    };
    add(QStringLiteral("share_whatsapp"), QStringLiteral("💬"), tx(u"إرسال عبر واتساب", u"Send on WhatsApp", u"WhatsApp ile gönder"),
        _ShortagesShareAction::whatsapp);
    add(QStringLiteral("share_copy"), QStringLiteral("⧉"), tx(u"نسخ القائمة", u"Copy the list", u"Listeyi kopyala"), _ShortagesShareAction::copy);
    m->addSeparator();
    add(QStringLiteral("share_pdf"), QStringLiteral("📄"), tx(u"ملف PDF", u"PDF File", u"PDF Dosyası"), _ShortagesShareAction::pdf);
    add(QStringLiteral("share_excel"), QStringLiteral("▦"), tx(u"ملف Excel", u"Excel File", u"Excel Dosyası"), _ShortagesShareAction::excel);
    add(QStringLiteral("share_print"), QStringLiteral("🖨"), tx(u"طباعة", u"Print", u"Yazdır"), _ShortagesShareAction::print);
}

// ---- Screen ----

ShortagesScreen::Platform &ShortagesScreen::platform()
{
    // One set for all screens of the process, so a replacement stays in force until resetPlatform
    // puts the defaults back.
    static Platform p = defaultPlatform();
    return p;
}

void ShortagesScreen::resetPlatform() { platform() = defaultPlatform(); }

// A controller passed in is borrowed, and the caller runs its life cycle. Without one the screen
// makes its own, calls onInit here and onClose in the destructor. The AuthController may be
// missing, but the two services must be registered.
ShortagesScreen::ShortagesScreen(ShortagesController *controller, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShortagesScreen"));
    if (!controller) {
        Registry &r = Registry::instance();
        AuthController *auth = r.isRegistered<AuthController>() ? &r.get<AuthController>() : nullptr;
        owned_ = std::make_unique<ShortagesController>(auth, r.get<PurchasingItemsService>(), r.get<ShortagesService>());
        controller = owned_.get();
        controller->onInit();
    }
    controller_ = controller;
    // The widgets must exist before the signal is connected and render runs, since render writes
    // to them without testing each one.
    build();
    connect(controller_, &ShortagesController::changed, this, [this] { render(); });
    // A QCoro task runs at once up to its first wait, so an immediate answer about the chain stock
    // is already in place for the first render.
    startDetached(_resolveChainStockGate(), this);
    render();
}

ShortagesScreen::~ShortagesScreen()
{
    // Closes only a controller made here; a borrowed one may still be in use elsewhere.
    if (owned_)
        owned_->onClose();
}

// Decides whether the cards offer the chain stock. The immediate answer is tried first, and only a
// "no" leads to the awaited one, which can change it to "yes" later.
QCoro::Task<void> ShortagesScreen::_resolveChainStockGate()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<ChainTransferService>())
        co_return;
    QPointer<ShortagesScreen> self(this);
    ChainTransferService &chain = Registry::instance().get<ChainTransferService>();
    chainStockAvailable_ = chain.isAvailable();
    if (chainStockAvailable_)
        co_return;
    const bool resolved = co_await chain.isAvailableResolved();
    // The screen may have been closed during the wait, and self is what tells; a "no" changes
    // nothing and needs no redraw.
    if (resolved && self) {
        chainStockAvailable_ = true;
        cardById_.clear(); // rebuild the cards with the button
        render();
    }
}

// Creates the widgets and their connections once. Texts that depend just on the language are left
// to retranslate, and whatever depends on the list is left to render.
void ShortagesScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The header is added only where the drawer's controller is registered.
    if (Registry::hasInstance() && Registry::instance().isRegistered<DrawerScreenController>())
        outer->addWidget(new Header(true));

    // Has no parent yet; it gets one when the layout and the scanner scope at the end of this
    // method take it in.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    // Toolbar.
    auto *toolbar = new QHBoxLayout;
    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("shortages_search"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (controller_)
            controller_->setQuery(t);
    });
    toolbar->addWidget(search_, 1);
    scan_ = iconButton(QStringLiteral("⌗"), QStringLiteral("shortages_scan"), page);
    connect(scan_, &QToolButton::clicked, this, [this] { startDetached(_scanAndAdd(), this); });
    toolbar->addWidget(scan_);
    share_ = new _ShareMenu([this](_ShortagesShareAction a) { startDetached(_runExport(a), this); }, page);
    toolbar->addWidget(share_);
    // There are two add buttons with the same action, a wide one with text and a small one with an
    // icon; renderToolbar shows one of them depending on the width.
    addWide_ = new QPushButton(page);
    addWide_->setObjectName(QStringLiteral("shortages_add"));
    connect(addWide_, &QPushButton::clicked, this, [this] { startDetached(_add(), this); });
    toolbar->addWidget(addWide_);
    addIcon_ = iconButton(QStringLiteral("+"), QStringLiteral("shortages_add_icon"), page);
    addIcon_->setAutoRaise(false);
    connect(addIcon_, &QToolButton::clicked, this, [this] { startDetached(_add(), this); });
    toolbar->addWidget(addIcon_);
    column->addLayout(toolbar);

    selectionRow_ = new QWidget(page);
    auto *sel = new QHBoxLayout(selectionRow_);
    sel->setContentsMargins(0, 0, 0, 0);
    selectedCount_ = new QLabel(selectionRow_);
    selectedCount_->setObjectName(QStringLiteral("shortages_selected_count"));
    selectedCount_->setStyleSheet(QStringLiteral("color: #0277BF; font-size: 12px;"));
    sel->addWidget(selectedCount_);
    sel->addStretch();
    selectAll_ = new QPushButton(selectionRow_);
    selectAll_->setObjectName(QStringLiteral("shortages_select_all"));
    selectAll_->setFlat(true);
    connect(selectAll_, &QPushButton::clicked, this, [this] { controller_->selectAll(); });
    sel->addWidget(selectAll_);
    clearSelection_ = new QPushButton(selectionRow_);
    clearSelection_->setObjectName(QStringLiteral("shortages_clear_selection"));
    clearSelection_->setFlat(true);
    connect(clearSelection_, &QPushButton::clicked, this, [this] { controller_->clearSelection(); });
    sel->addWidget(clearSelection_);
    exitSelection_ = iconButton(QStringLiteral("✕"), QStringLiteral("shortages_exit_selection"), selectionRow_);
    connect(exitSelection_, &QToolButton::clicked, this, [this] { controller_->exitSelection(); });
    sel->addWidget(exitSelection_);
    column->addWidget(selectionRow_);

    undoBar_ = new QWidget(page);
    undoBar_->setObjectName(QStringLiteral("shortages_undo_bar"));
    undoBar_->setStyleSheet(QStringLiteral("#shortages_undo_bar { background: rgba(2,119,191,0.08); border-radius: 8px; }"));
    auto *ub = new QHBoxLayout(undoBar_);
    undoText_ = new QLabel(undoBar_);
    undoText_->setObjectName(QStringLiteral("shortages_undo_text"));
    ub->addWidget(undoText_, 1);
    undo_ = new QPushButton(undoBar_);
    undo_->setObjectName(QStringLiteral("shortages_undo"));
    undo_->setFlat(true);
    connect(undo_, &QPushButton::clicked, this, [this] { startDetached(_undo(), this); });
    ub->addWidget(undo_);
    undoClose_ = iconButton(QStringLiteral("✕"), QStringLiteral("shortages_undo_close"), undoBar_);
    connect(undoClose_, &QToolButton::clicked, this, [this] { controller_->dismissUndo(); });
    ub->addWidget(undoClose_);
    column->addWidget(undoBar_);

    // The pages are added in the order loading, error, empty, list, which is the order of
    // BodyPage.
    body_ = new QStackedWidget(page);
    body_->setObjectName(QStringLiteral("shortages_body"));
    auto *loading = new QWidget;
    auto *lv = new QVBoxLayout(loading);
    auto *bar = new QProgressBar(loading);
    bar->setObjectName(QStringLiteral("shortages_loading"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator, as the length of the
    // loading is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(64, 6);
    lv->addStretch();
    lv->addWidget(bar, 0, Qt::AlignHCenter);
    lv->addStretch();
    body_->addWidget(loading);

    auto *failed = new QWidget;
    failed->setObjectName(QStringLiteral("shortages_load_failed"));
    auto *fv = new QVBoxLayout(failed);
    fv->addStretch();
    auto *icon = new QLabel(QStringLiteral("⚠"), failed);
    icon->setStyleSheet(QStringLiteral("color: #E53935; font-size: 32px;"));
    fv->addWidget(icon, 0, Qt::AlignHCenter);
    errorTitle_ = new QLabel(failed);
    fv->addWidget(errorTitle_, 0, Qt::AlignHCenter);
    errorText_ = new QLabel(failed);
    errorText_->setObjectName(QStringLiteral("shortages_error_text"));
    errorText_->setStyleSheet(QStringLiteral("font-size: 11px;"));
    errorText_->setWordWrap(true);
    // Keeps a long error from pushing the refresh button away: three line heights plus 4 pixels,
    // so 46 for a line spacing of 14.
    errorText_->setMaximumHeight(errorText_->fontMetrics().lineSpacing() * 3 + 4);
    fv->addWidget(errorText_, 0, Qt::AlignHCenter);
    refresh_ = new QPushButton(failed);
    refresh_->setObjectName(QStringLiteral("shortages_refresh"));
    // Starts the controller's listening again, and the result comes back through the changed
    // signal like any other update.
    connect(refresh_, &QPushButton::clicked, this, [this] { controller_->listen(); });
    fv->addWidget(refresh_, 0, Qt::AlignHCenter);
    fv->addStretch();
    body_->addWidget(failed);

    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("shortages_empty"));
    auto *ev = new QVBoxLayout(empty);
    ev->addStretch();
    auto *emptyIcon = new QLabel(QStringLiteral("☰+"), empty);
    emptyIcon->setStyleSheet(QStringLiteral("font-size: 28px; color: #9E9E9E;"));
    ev->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setObjectName(QStringLiteral("shortages_empty_title"));
    emptyTitle_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    ev->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
    emptyHint_ = new QLabel(empty);
    emptyHint_->setObjectName(QStringLiteral("shortages_empty_hint"));
    emptyHint_->setWordWrap(true);
    emptyHint_->setAlignment(Qt::AlignCenter);
    ev->addWidget(emptyHint_);
    ev->addStretch();
    // The gate wraps the empty page and takes its place in the stack, so it has to stay the third
    // page added.
    body_->addWidget(new FirstSyncGate(empty));

    list_ = new QScrollArea;
    list_->setObjectName(QStringLiteral("shortages_list"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    auto *listContent = new QWidget;
    cards_ = new QVBoxLayout(listContent);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    // The stretch stays behind the cards and keeps a short list at the top; renderBody inserts
    // cards by index in front of it.
    cards_->addStretch();
    list_->setWidget(listContent);
    body_->addWidget(list_);
    column->addWidget(body_, 1);

    convertBar_ = new QWidget(page);
    convertBar_->setObjectName(QStringLiteral("shortages_convert_bar"));
    auto *cb = new QHBoxLayout(convertBar_);
    cb->setContentsMargins(0, 0, 0, 0);
    convert_ = new QPushButton(convertBar_);
    convert_->setObjectName(QStringLiteral("shortages_convert"));
    // An explicit minimum replaces the one Qt derives from the text, so long translated labels do
    // not force the page to be wider.
    convert_->setMinimumWidth(40);
    connect(convert_, &QPushButton::clicked, this, [this] { startDetached(_convert(), this); });
    cb->addWidget(convert_, 3);
    selectMode_ = new QPushButton(convertBar_);
    selectMode_->setObjectName(QStringLiteral("shortages_selection_toggle"));
    selectMode_->setMinimumWidth(40);
    connect(selectMode_, &QPushButton::clicked, this, [this] {
        if (controller_->selectionMode)
            controller_->exitSelection();
        else
            controller_->startSelection();
    });
    cb->addWidget(selectMode_, 2);
    column->addWidget(convertBar_);

    // The scope encloses the whole page, so a code from the scanner gun arrives in _onGunCode and
    // not just in one field.
    scope_ = new BarcodeWedgeScope(new DesktopLayout(page), [this](const QString &code) { _onGunCode(code); });
    scope_->setObjectName(QStringLiteral("shortages_wedge_scope"));
    outer->addWidget(scope_, 1);
    // Runs at the end because it sets texts on widgets from every part of the page.
    retranslate();
}

// Sets the texts that depend on the language alone; labels with counts are written by render, so a
// language change needs both.
void ShortagesScreen::retranslate()
{
    search_->setPlaceholderText(tx(u"ابحث في القائمة", u"Search the list", u"Listede ara"));
    scan_->setToolTip(tx(u"مسح الباركود", u"Scan barcode", u"Barkod tara"));
    addWide_->setText(QStringLiteral("+ ") + addItemText());
    addIcon_->setToolTip(addItemText());
    selectAll_->setText(tx(u"تحديد الكل", u"Select all", u"Tümünü seç"));
    clearSelection_->setText(tx(u"إلغاء التحديد", u"Clear selection", u"Seçimi temizle"));
    exitSelection_->setToolTip(tx(u"إنهاء التحديد", u"Exit selection", u"Seçimden çık"));
    undo_->setText(tx(u"تراجع", u"Undo", u"Geri al"));
    errorTitle_->setText(tx(u"تعذّر تحميل قائمة النواقص", u"Couldn't load the shortages list", u"Eksik listesi yüklenemedi"));
    refresh_->setText(tx(u"تحديث", u"Refresh", u"Yenile"));
    emptyTitle_->setText(tx(u"قائمة النواقص فارغة", u"The shortages list is empty", u"Eksik listesi boş"));
    emptyHint_->setText(tx(u"أضف هنا ما نقص من الصيدلية، ثم حوّل القائمة إلى فاتورة شراء بضغطة واحدة.",
                           u"Park what the pharmacy has run out of here, then turn the list into a purchase invoice in one tap.",
                           u"Eczanede biten ürünleri buraya ekleyin, sonra listeyi tek dokunuşla alış faturasına dönüştürün."));
    share_->retranslate();
}

void ShortagesScreen::changeEvent(QEvent *event)
{
    // search_ is tested because Qt can deliver a change event before build has made the widgets.
    if (event->type() == QEvent::LanguageChange && search_) {
        retranslate();
        cardById_.clear();
        render();
    }
    QWidget::changeEvent(event);
}

void ShortagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the toolbar depends on the width in code, so a resize does not go through the cards.
    renderToolbar();
}

// Copies the controller's whole state into the widgets. It keeps no memory of the previous state,
// apart from the cards, so it can run after any change.
void ShortagesScreen::render()
{
    if (!controller_)
        return;
    renderToolbar();
    const ShortagesController &c = *controller_;
    selectionRow_->setVisible(c.selectionMode);
    selectedCount_->setText(tx(u"%1 محدد", u"%1 selected", u"%1 seçildi").arg(c.selectedIds.size()));
    clearSelection_->setVisible(!c.selectedIds.isEmpty());
    // The bar stays for as long as the controller remembers a conversion; dismissing it goes
    // through the controller too, so this line alone decides.
    undoBar_->setVisible(!c.lastConvertedIds.isEmpty());
    undoText_->setText(movedText(int(c.lastConvertedIds.size())));
    renderBody();
    // Looks at the whole list and not at the search result, so the bar does not vanish while a
    // search matches nothing.
    convertBar_->setVisible(!c.items.isEmpty());
    // With 10 items of which a search leaves 4, the button reads 4 outside the selection mode;
    // with 2 ticked in that mode it reads 2.
    const int count = c.selectionMode ? int(c.selectedIds.size()) : int(c.visibleItems().size());
    const QString n = QString::number(count);
    convert_->setText((c.converting ? QStringLiteral("⏳ ") : QStringLiteral("🧾 "))
                      + (c.selectionMode ? tx(u"تحويل المحدد (%1)", u"Convert the selected (%1)", u"Seçilenleri dönüştür (%1)").arg(n)
                                         : tx(u"تحويل القائمة كاملة (%1)", u"Convert the whole list (%1)", u"Tüm listeyi dönüştür (%1)").arg(n)));
    selectMode_->setText(QStringLiteral("☑ ") + (c.selectionMode ? tx(u"إنهاء التحديد", u"Exit selection", u"Seçimden çık")
                                                                 : tx(u"تحديد أصناف معينة", u"Select specific items", u"Belirli ürünleri seç")));
    // Blocks a second conversion, and a change of mode, while one is under way.
    convert_->setEnabled(!c.converting);
    selectMode_->setEnabled(!c.converting);
}

void ShortagesScreen::renderToolbar()
{
    // Resize events can come before build has made the buttons.
    if (!addWide_)
        return;
    // At 420 pixels and more the button with text is shown, at 419 the icon.
    const bool wide = width() >= 420;
    addWide_->setVisible(wide);
    addIcon_->setVisible(!wide);
    scan_->setEnabled(!scanning_);
    scan_->setText(scanning_ ? QStringLiteral("…") : QStringLiteral("⌗"));
}

// Chooses the page first and then brings the cards in line with the visible rows, whichever page
// is on top. Loading goes before an error, and an error before the empty page, so an empty list is
// not reported while its content is still unknown.
void ShortagesScreen::renderBody()
{
    const ShortagesController &c = *controller_;
    const QList<ShortageItemModel> visible = c.visibleItems();
    if (c.loading) {
        bodyKind_ = QStringLiteral("loading");
        body_->setCurrentIndex(PageLoading);
    } else if (c.error) {
        bodyKind_ = QStringLiteral("error");
        errorText_->setText(*c.error);
        body_->setCurrentIndex(PageError);
    } else if (visible.isEmpty()) {
        bodyKind_ = QStringLiteral("empty");
        // The hint explains how to start a list, so it is hidden when there are items and just the
        // search leaves none of them.
        emptyHint_->setVisible(c.items.isEmpty());
        body_->setCurrentIndex(PageEmpty);
    } else {
        bodyKind_ = QStringLiteral("list");
        body_->setCurrentIndex(PageList);
    }
    // Cards are kept by row id and only updated, so a list emission redraws without rebuilding all.
    QHash<QString, ShortageItemCard *> keep;
    QList<ShortageItemCard *> order;
    for (const ShortageItemModel &row : visible) {
        ShortageItemCard::Actions actions;
        const QString id = row.id;
        // The callbacks stay in the card and can outlast this call, so they hold a QPointer and
        // copies of the id or row instead of references into the list.
        QPointer<ShortagesScreen> self(this);
        actions.toggle = [self, id] {
            if (self && self->controller_)
                self->controller_->toggleSelected(id);
        };
        // Captures the row as it is now. setData passes new actions at each render, so the edit
        // dialog opens with the latest values the page has drawn.
        actions.edit = [self, row] {
            if (self)
                startDetached(self->_edit(row), self);
        };
        actions.remove = [self, row] {
            if (self)
                startDetached(self->_remove(row), self);
        };
        // Taking the card out of the map leaves there only the cards whose rows have gone, which
        // the next loop removes.
        ShortageItemCard *card = cardById_.take(id);
        if (card)
            card->setData(row, c.isSelected(id), c.selectionMode, actions, chainStockAvailable_);
        else
            card = new ShortageItemCard(row, c.isSelected(id), c.selectionMode, actions, chainStockAvailable_,
                                        list_->widget());
        keep.insert(id, card);
        order.append(card);
    }
    // Deletion is deferred so that a handler of that card still on the call stack can finish.
    // Until then the card remains in the layout, behind the ones placed below.
    for (ShortageItemCard *gone : std::as_const(cardById_))
        gone->deleteLater();
    cardById_ = keep;
    // Moves only what is out of place. For a layout A, B, C and the order C, A, B, C goes to index
    // 0, after which A and B already stand at 1 and 2. A new card has index -1 and is simply
    // inserted.
    for (int i = 0; i < order.size(); ++i) {
        if (cards_->indexOf(order[i]) != i) {
            cards_->removeWidget(order[i]);
            cards_->insertWidget(i, order[i]);
        }
    }
}

// ---- Scanning ----

void ShortagesScreen::_onGunCode(const QString &code)
{
    // A code is dropped, not queued, while another lookup runs or the add sheet is open; otherwise
    // a fast gun could open a second sheet.
    if (scanning_ || addSheetOpen_)
        return;
    startDetached(_addScannedCode(code), this);
}

QCoro::Task<void> ShortagesScreen::_addScannedCode(QString code)
{
    QPointer<ShortagesScreen> self(this);
    // Calls through self without a test because _runScan invokes the lookup at once, while the
    // screen is certainly there.
    const std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>()> lookup = [self, code] {
        return self->_resolveScannedCode(code);
    };
    const std::optional<PurchaseSearchProductModel> product = co_await _runScan(lookup);
    // An empty product needs no message here: a code without a match and a failed lookup have
    // already been announced further down.
    if (product && self)
        co_await _add(product);
}

// The camera's counterpart of _addScannedCode, with the same two flags tested, since the button
// and the gun can be used at the same moment.
QCoro::Task<void> ShortagesScreen::_scanAndAdd()
{
    if (scanning_ || addSheetOpen_)
        co_return;
    QPointer<ShortagesScreen> self(this);
    const std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>()> lookup = [self] { return self->_scanWithCamera(); };
    const std::optional<PurchaseSearchProductModel> product = co_await _runScan(lookup);
    if (product && self)
        co_await _add(product);
}

// Wraps a lookup in the scanning_ state, which disables the scan button and turns gun codes away.
// On the handled error path and on the normal one the flag is lowered again if the screen is still
// there. An exception is reported and becomes an empty result, so callers see "failed" and
// "nothing found" alike.
QCoro::Task<std::optional<PurchaseSearchProductModel>>
ShortagesScreen::_runScan(std::function<QCoro::Task<std::optional<PurchaseSearchProductModel>>()> lookup)
{
    QPointer<ShortagesScreen> self(this);
    scanning_ = true;
    renderToolbar();
    std::optional<PurchaseSearchProductModel> product;
    try {
        product = co_await lookup();
    } catch (const std::exception &e) {
        // Reported before self is tested, so the error is recorded even if the page has closed.
        AppErrors::report(e, QStringLiteral("ShortagesScreen._runScan"));
        if (self) {
            snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
            scanning_ = false;
            renderToolbar();
        }
        co_return std::nullopt;
    }
    // From here on members are used, so a screen closed during the lookup ends the coroutine.
    if (!self)
        co_return std::nullopt;
    scanning_ = false;
    renderToolbar();
    co_return product;
}

// Turns a code into a product and warns when none matches, with the code itself as the message so
// the user can compare it with the package. The gun, the camera and the add sheet all come through
// here.
QCoro::Task<std::optional<PurchaseSearchProductModel>> ShortagesScreen::_resolveScannedCode(QString code)
{
    QPointer<ShortagesScreen> self(this);
    QPointer<ShortagesController> controller = controller_;
    if (!controller)
        co_return std::nullopt;
    const std::optional<PurchaseSearchProductModel> product = co_await controller->productForScannedCode(code);
    if (!self)
        co_return std::nullopt;
    if (!product)
        snack(this, AppSnackBarType::warning, tx(u"لا يوجد صنف بهذا الباركود", u"No item matches this barcode", u"Bu barkoda ait ürün yok"),
              code);
    co_return product;
}

QCoro::Task<std::optional<PurchaseSearchProductModel>> ShortagesScreen::_scanWithCamera()
{
    QPointer<ShortagesScreen> self(this);
    // Takes a copy of the function, so replacing the platform while the camera is open does not
    // destroy the callable in use.
    const auto scan = platform().cameraScan;
    if (!scan)
        co_return std::nullopt;
    const std::optional<QVariantMap> result = co_await scan(this);
    // No result means the scanner gave nothing back, which ends quietly without a warning.
    if (!self || !result)
        co_return std::nullopt;
    // Spaces around the code are cut off, and a code that is blank after that counts as no scan,
    // so it does not produce a "no match" notice.
    const QString code = result->value(QStringLiteral("value")).toString().trimmed();
    if (code.isEmpty())
        co_return std::nullopt;
    co_return co_await _resolveScannedCode(code);
}

// ---- Add, edit, remove ----

QCoro::Task<void> ShortagesScreen::_add(std::optional<PurchaseSearchProductModel> initialProduct)
{
    QPointer<ShortagesScreen> self(this);
    // While the sheet is open the page must not react to the gun: the scope is switched off, and
    // the flag catches a code that still arrives. Both are undone together on each way out where
    // the screen still exists.
    addSheetOpen_ = true;
    scope_->setScanEnabled(false);
    // Collected from the whole list, not from the search result, so a product hidden by the search
    // still counts as listed.
    QSet<QString> listed;
    for (const ShortageItemModel &row : controller_->items)
        listed.insert(row.productId);
    // The sheet outlives nothing of the page: each operation checks that the page is still there.
    const CodeResolver resolver = [self](QString code) { return resolveIfShown(self, code); };
    const ProductLookup camera = [self] { return cameraIfShown(self); };
    QPointer<ShortagesController> controller = controller_;
    // The sheet gets functions and not the screen or the controller, which leaves the checks for
    // their lifetime in one place.
    const ProductSearch search = [controller](QString q) { return searchIfAlive(controller, q); };
    std::optional<ShortageDraftInput> input;
    try {
        input = co_await AddShortageSheet::show(this, initialProduct, resolver, camera, search, listed);
    } catch (...) {
        // Without this the page would go on ignoring the gun after a failed sheet; the exception
        // itself is passed on.
        if (self) {
            addSheetOpen_ = false;
            scope_->setScanEnabled(true);
        }
        throw;
    }
    if (!self)
        co_return;
    addSheetOpen_ = false;
    scope_->setScanEnabled(true);
    // No input means the sheet was closed without a choice, so nothing is saved and nothing is
    // shown.
    if (!input || !controller_)
        co_return;
    ShortagesController::AddResult result;
    try {
        result = co_await controller_->addShortage(input->productId, input->productName, input->organizationProductId,
                                                   input->quantity, input->note);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("ShortagesScreen._add"));
        if (self)
            snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
        co_return;
    }
    if (!self)
        co_return;
    // A failure can come as an exception, handled above, or as an error in the result; the user
    // sees the same notice for both. wasNew separates a new entry from an update of one already on
    // the list.
    if (result.error)
        snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
    else
        snack(this, AppSnackBarType::success, doneTitle(),
              result.wasNew ? tx(u"تمت الإضافة إلى النواقص", u"Added to the shortages list", u"Eksik listesine eklendi")
                            : tx(u"موجود في القائمة — تم تحديثه", u"Already on the list — updated", u"Listede zaten var — güncellendi"));
}

// Takes the row by value, because the list may be replaced by a new one while the dialog is open.
// Only the id, the note and the quantity go back to the controller.
QCoro::Task<void> ShortagesScreen::_edit(ShortageItemModel row)
{
    QPointer<ShortagesScreen> self(this);
    const std::optional<ShortageEditResult> result = co_await EditShortageDialog::show(this, row);
    if (!self || !result || !controller_)
        co_return;
    const std::optional<QString> failure = co_await controller_->updateShortage(row.id, result->note, result->quantity);
    // The returned string means failure and none means success; the text itself is not shown, just
    // the general notice.
    if (failure && self)
        snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
}

QCoro::Task<void> ShortagesScreen::_remove(ShortageItemModel row)
{
    QPointer<ShortagesScreen> self(this);
    // A confirmation set in the platform replaces the dialog, which lets a test answer without a
    // window.
    const auto confirm = platform().confirmRemove;
    bool confirmed = false;
    if (confirm)
        confirmed = co_await confirm(row.productName);
    else
        confirmed = co_await confirmRemoval(this, row.productName);
    // Tested after the question because the page can close while it is open; a refusal leaves the
    // list untouched.
    if (!self || !confirmed || !controller_)
        co_return;
    const QStringList ids{row.id};
    const std::optional<QString> failure = co_await controller_->removeShortages(ids);
    if (!self)
        co_return;
    if (failure)
        snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
    else
        snack(this, AppSnackBarType::success, doneTitle(),
              tx(u"تم حذفه من النواقص", u"Removed from the shortages list", u"Eksik listesinden kaldırıldı"));
}

// ---- Converting ----

QCoro::Task<void> ShortagesScreen::placeIntoCachedTabs(std::optional<QString> organizationId, PurchaseDraftSlot built, int index)
{
    // Works on the stored drafts alone and uses no member of the screen, so the write can finish
    // after the page has closed.
    CacheController cache;
    PurchaseDraftState state = PurchaseWorkspaceController::peekDraftState(cache, organizationId);
    // An index outside the stored tabs changes nothing, neither the lines nor the active tab.
    if (index < 0 || index >= state.draftSlots.size())
        co_return;
    PurchaseDraftSlot &tab = state.draftSlots[index];
    // New lines go in front of existing ones: a tab with A and B that receives C becomes C, A, B,
    // and the other fields of that tab are kept. A tab without data is replaced as a whole.
    if (tab.hasData()) {
        QList<PurchaseDraftItem> lines = built.items;
        lines += tab.items;
        tab.items = lines;
    } else {
        tab = built;
    }
    // Makes the chosen tab the one the workspace opens with.
    state.activeSlot = index;
    // The organization has to be the one the drafts were read for, or the tabs would be stored
    // under another pharmacy's key.
    const QString key = PurchaseWorkspaceController::draftsCacheKeyFor(false, organizationId);
    const std::optional<CacheController::Json> stored = state.toMap();
    co_await cache.setterRaw(key, stored, true);
}

// Moves the shortages into a purchase tab in fixed steps: take the targets, ask for the tab, build
// the lines, remove the rows from the list, store the draft, open the workspace. Each step that
// can end early does so before the next one changes anything.
QCoro::Task<void> ShortagesScreen::_convert()
{
    QPointer<ShortagesScreen> self(this);
    QPointer<ShortagesController> c = controller_;
    if (!c)
        co_return;
    // Fixed before the tab picker opens, so a list update or another selection during the question
    // does not change what is converted.
    const QList<ShortageItemModel> targets = c->conversionTargets();
    if (targets.isEmpty()) {
        snack(this, AppSnackBarType::info, alertTitle(), c->selectionMode ? tickFirst() : nothingToConvert());
        co_return;
    }
    // Read once and used for both reading and writing the drafts, so they belong to the same
    // organization even if it changes in between.
    const std::optional<QString> org = c->organizationId();
    const PurchaseDraftState state = PurchaseWorkspaceController::peekDraftState(CacheController(), org);
    const std::optional<int> chosen = co_await PurchaseTabPickerDialog::show(this, state.activeSlot, state.draftSlots);
    if (!chosen || !self || !c)
        co_return;
    // Products already in the chosen tab are passed along so the conversion can report them
    // separately. value() gives an empty slot for an index outside the list, which means an empty
    // set here.
    QSet<QString> inTab;
    for (const PurchaseDraftItem &line : state.draftSlots.value(*chosen).items)
        inTab.insert(line.productId);
    std::optional<ShortageConversion> conversion;
    try {
        conversion = co_await c->buildConversion(inTab, targets);
    } catch (const std::exception &e) {
        // The list stays as it is; the failure is recorded, not shown.
        AppErrors::report(e, QStringLiteral("ShortagesScreen._convert"));
        co_return;
    }
    if (!conversion || !self || !c)
        co_return;
    // Nothing to add is not an error, but the reason differs: either the items are in that tab
    // already, or there was nothing that could be converted.
    if (conversion->isEmpty()) {
        snack(this, AppSnackBarType::info, alertTitle(),
              conversion->alreadyInTab.isEmpty() ? nothingToConvert() : alreadyInTabText(int(conversion->alreadyInTab.size())));
        co_return;
    }
    // The rows leave the list before the draft is written. A failure here ends the conversion with
    // the drafts untouched, so an item is not both on the list and in the invoice.
    const std::optional<QString> failure = co_await c->removeShortages(conversion->convertedIds);
    if (!self || !c)
        co_return;
    if (failure) {
        snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
        co_return;
    }
    c->exitSelection();
    // Keeps the removed ids for the undo bar, which render shows while lastConvertedIds is not
    // empty.
    c->rememberConversion(conversion->convertedIds);
    // Builds one notice from the parts that apply. With 5 moved, 2 already in the tab and none
    // missing it reads "5 items moved into the invoice · 2 items are already in that tab".
    QStringList parts{movedText(int(conversion->items.size()))};
    if (!conversion->alreadyInTab.isEmpty())
        parts << alreadyInTabText(int(conversion->alreadyInTab.size()));
    if (!conversion->missing.isEmpty())
        parts << skippedText(int(conversion->missing.size()));
    snack(this, AppSnackBarType::success, doneTitle(), parts.join(QStringLiteral(" · ")));
    // Awaited before the workspace opens, because the workspace reads the stored drafts as it
    // opens and would otherwise show the tab without the new lines.
    co_await placeIntoCachedTabs(org, ShortagesController::slotFor(*conversion), *chosen);
    if (!self)
        co_return;
    // Opening is left out if the screen has been closed, as the user has already gone elsewhere;
    // the draft is stored by then.
    const auto open = platform().openPurchaseWorkspace;
    if (open)
        co_await open(*chosen);
}

QCoro::Task<void> ShortagesScreen::_undo()
{
    QPointer<ShortagesScreen> self(this);
    if (!controller_)
        co_return;
    // The controller does the work and its changed signal updates the list and the bar, so only a
    // failure is announced here.
    const std::optional<QString> failure = co_await controller_->undoLastConversion();
    if (failure && self)
        snack(this, AppSnackBarType::danger, alertTitle(), somethingWrong());
}

// ---- Share and export ----

std::optional<QString> ShortagesScreen::_pharmacyName()
{
    // The name is an extra for the shared message, so a missing service, role or organization, or
    // an exception, gives no name instead of stopping the export.
    try {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
            return std::nullopt;
        const std::optional<Roles> role = Registry::instance().get<AuthService>().getCurrentRole();
        if (!role || !role->organization)
            return std::nullopt;
        return role->organization->name;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The format is fixed and does not follow the language: day 5 of month 3 becomes 05/03 followed by
// the four-digit year.
QString ShortagesScreen::_formatDate(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString ShortagesScreen::_buildMessage() const
{
    // Passed as a function because the count is known only inside buildShareMessage, while the
    // wording for it depends on the language.
    const std::function<QString(int)> countLine = [](int n) {
        return AppLocalizations::forActiveLanguage().shortagesItemsCount(n);
    };
    // Uses conversionTargets like the conversion does, so the message holds the same rows that
    // Convert would take.
    return ShortagesExport::buildShareMessage(countLine, _formatDate(Clock::now().date()), controller_->conversionTargets(),
                                              _pharmacyName(), listTitle());
}

ShortagesExportTable ShortagesScreen::_buildTable() const
{
    return ShortagesExport::buildTable(controller_->conversionTargets(), labels());
}

// Builds the link from the configured address, or none if it is empty or does not give a valid web
// address; the caller then falls back to plain sharing.
std::optional<QUrl> ShortagesScreen::whatsAppLink(const QString &message)
{
    QString base = EnvConfig::whatsAppBaseUrl().trimmed();
    if (base.isEmpty())
        return std::nullopt;
    // Cuts off a query the address already has, so that the appended one is the only one and its
    // "?text=" is read as the start of the query.
    if (base.contains(QLatin1Char('?')))
        base.truncate(base.indexOf(QLatin1Char('?')));
    // Encoded so that characters with a meaning in a query stay part of the text: "a & b" becomes
    // "a%20%26%20b". fromEncoded then takes the bytes as already encoded and does not encode the
    // percent signs again.
    const QByteArray encoded = QUrl::toPercentEncoding(message);
    const QUrl url = QUrl::fromEncoded(base.toUtf8() + "?text=" + encoded, QUrl::StrictMode);
    if (!url.isValid() || !UrlLauncher::isWebUrl(url))
        return std::nullopt;
    return url;
}

// Tries the link first and the system's sharing second. An exception counts as "not opened", so it
// leads to the next way, and the user is told only when both have failed.
QCoro::Task<void> ShortagesScreen::_sendOnWhatsApp(QString message)
{
    QPointer<ShortagesScreen> self(this);
    bool opened = false;
    if (const std::optional<QUrl> link = whatsAppLink(message)) {
        const auto open = platform().openLink;
        try {
            if (open)
                opened = co_await open(*link);
        } catch (const std::exception &) {
            opened = false;
        }
    }
    // The fallback would open over another page if the screen has been closed, so it stops here in
    // that case too.
    if (opened || !self)
        co_return;
    bool shared = false;
    const auto share = platform().shareText;
    try {
        if (share)
            shared = co_await share(message);
    } catch (const std::exception &) {
        shared = false;
    }
    if (!shared && self)
        snack(this, AppSnackBarType::danger, tx(u"تعذّر فتح واتساب", u"Couldn't open WhatsApp", u"WhatsApp açılamadı"));
}

void ShortagesScreen::_reportExport(const ExportResult &result)
{
    // A successful result gets its own notice with the saved file's details; the rest of the
    // method handles failure, with a fixed text when the result carries no error.
    if (result.ok) {
        ExportNotice::showSaved(result, this);
        return;
    }
    snack(this, AppSnackBarType::danger,
          tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ") + result.error.value_or(QStringLiteral("no viewer available")));
}

QCoro::Task<void> ShortagesScreen::_runExport(_ShortagesShareAction action)
{
    QPointer<ShortagesScreen> self(this);
    if (!controller_)
        co_return;
    // Tested before the action is chosen, so no empty file, printout or message is produced. In
    // selection mode the notice asks for ticks, because the list itself may well have items.
    if (controller_->conversionTargets().isEmpty()) {
        snack(this, AppSnackBarType::info, alertTitle(),
              controller_->selectionMode ? tickFirst() : tx(u"لا توجد أصناف للتصدير", u"No items to export", u"Dışa aktarılacak ürün yok"));
        co_return;
    }
    // A copy of the whole set, so the function being awaited stays alive even if the platform is
    // replaced meanwhile.
    const Platform p = platform();
    const QString base = QStringLiteral("shortages_list");
    const QString title = listTitle();
    try {
        switch (action) {
        case _ShortagesShareAction::pdf: {
            // The rows are gathered before the wait, so a list that changes during the export does
            // not alter the file being written.
            const ShortagesExportTable table = _buildTable();
            const ExportResult r = co_await p.exportPdf(base, table.headers, table.rows, title);
            if (self)
                _reportExport(r);
            break;
        }
        case _ShortagesShareAction::excel: {
            const ShortagesExportTable table = _buildTable();
            const ExportResult r = co_await p.exportExcel(base, table.headers, table.rows);
            if (self)
                _reportExport(r);
            break;
        }
        case _ShortagesShareAction::print: {
            const ShortagesExportTable table = _buildTable();
            const ExportResult r = co_await p.printTable(table.headers, table.rows, title);
            if (self)
                _reportExport(r);
            break;
        }
        case _ShortagesShareAction::whatsapp: {
            const QString message = _buildMessage();
            // Reports its own failure, so nothing is left to announce here.
            co_await _sendOnWhatsApp(message);
            break;
        }
        case _ShortagesShareAction::copy: {
            QApplication::clipboard()->setText(_buildMessage());
            if (self)
                snack(this, AppSnackBarType::success, tx(u"تم النسخ", u"Copied", u"تم النسخ"),
                      tx(u"تم النسخ إلى الحافظة", u"copied to clipboard", u"تم النسخ إلى الحافظة"));
            break;
        }
        }
    } catch (const std::exception &e) {
        // Exceptions from the exports arrive here after a wait, so the screen may be gone; then
        // the failure has no place to be shown.
        if (self)
            snack(this, AppSnackBarType::danger,
                  tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ") + QString::fromUtf8(e.what()));
    }
}

// ---- Route ----

void registerShortagesRoutes()
{
    // The route's arguments are ignored and no controller is passed, so each opened page creates
    // and closes its own. The cast gives the lambda the return type QWidget pointer.
    RouteTable::setScreen(QStringLiteral("/shortages_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ShortagesScreen()); });
}
