/*
 * Opens what sits on top of the purchase workspace: the drafts inbox, the storage picker, the
 * history page, the share dialog and further workspace pages. A picker builds its panel from
 * copies of controller data, the panel closes itself through ModalLayer with a value, and the
 * coroutine awaiting the sheet passes that value to the controller. Inbox rows instead call back
 * into this screen, which starts a coroutine of its own for the tapped draft. The screen can be
 * destroyed while a coroutine waits, so code that goes on using it afterwards checks a QPointer
 * first.
 */
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "views/purchasing_items/screens/purchasing_items_screen_helpers.h"

using namespace purchasing_screen;

// ---- The drafts inbox ----

QCoro::Task<void> PurchasingItemsScreen::_openSharedDraftsInbox()
{
    PurchaseDraftsInboxSheet::Args args;
    args.isReturnMode = controller_->isReturnMode;
    args.currencySymbol = controller_->currencySymbol();
    args.accent = accent();
    args.openDraftIds = controller_->openSharedDraftIds();
    args.onOpen = [this](const SharedPurchaseDraft &draft) { startDetached(_onOpenDraft(draft), this); };
    args.onDiscard = [this](const SharedPurchaseDraft &draft) { startDetached(_onDiscardDraft(draft), this); };
    QPointer<SharedDraftsWatch> feed = drafts_;
    // The builder gets its own copies, and the sheet starts with the drafts known at this moment
    // instead of an empty list.
    const QList<SharedPurchaseDraft> latest = latestDrafts_;
    const AppSheet::SheetBuilder builder = [feed, args, latest](bool inSheet) -> QWidget * {
        PurchaseDraftsInboxSheet::Args shown = args;
        shown.showGrabber = inSheet;
        auto *sheet = new PurchaseDraftsInboxSheet(feed, shown);
        sheet->setDrafts(latest);
        return sheet;
    };
    // A dialog of at most 520 wide and 80 % of the window high on desktop; a bottom sheet of at most
    // 75 % below it.
    AppSheet::Options options;
    options.backgroundColor = QColor(Qt::white);
    options.maxWidth = 520;
    const int height = window() ? window()->height() : 720;
    // A window 900 high gives 720 on desktop and 675 otherwise; with no window the 720 fallback
    // gives 576 or 540. The cast drops the fraction.
    options.maxHeight = int(height * (Responsive::isDesktop(this) ? 0.8 : 0.75));
    auto showing = AppSheet::show(this, builder, options);
    co_await std::move(showing);
}

// The draft is taken by value because a coroutine keeps its parameters in its own frame. The
// reference given to the row's callback may be gone by the time the confirmation is answered.
QCoro::Task<void> PurchasingItemsScreen::_onOpenDraft(SharedPurchaseDraft draft)
{
    QPointer<PurchasingItemsScreen> self(this);
    // The question is asked just when the controller reports that opening would replace a tab's
    // content; otherwise the draft opens straight away.
    if (controller_->sharedDraftNeedsOverwrite(draft)) {
        ConfirmDialogArgs args;
        args.warningNote = tx(u"كل التابات ممتلئة — فتح المسودة سيمسح محتوى التاب الحالي.",
                              u"All tabs are full - opening this draft will erase the current tab content.",
                              u"Tüm sekmeler dolu — bu taslağı açmak mevcut sekmenin içeriğini silecek.");
        auto asking = AppConfirmDialog::show(this, ConfirmKind::warning, tx(u"تأكيد", u"Confirm", u"Onayla"), args);
        const bool ok = co_await std::move(asking);
        // The screen is tested before the answer, and a refusal leaves the inbox sheet open
        // because the closing loop below is not reached.
        if (!self || !ok)
            co_return;
    }
    // True means the draft already had a tab. It changes the message alone: both cases close the
    // inbox and count as success.
    const bool already = controller_->openSharedDraft(draft);
    for (PurchaseDraftsInboxSheet *sheet : window()->findChildren<PurchaseDraftsInboxSheet *>())
        ModalLayer::close(sheet);
    startDetached(AppSnackBar::success(already ? tx(u"الطلبية مفتوحة في تاب مسبقاً", u"Already open in a tab", u"Zaten bir sekmede açık")
                                               : tx(u"تم فتح الطلبية في تاب", u"Order opened in a tab", u"Sipariş bir sekmede açıldı"),
                                       std::nullopt, this));
}

QCoro::Task<void> PurchasingItemsScreen::_onDiscardDraft(SharedPurchaseDraft draft)
{
    QPointer<PurchasingItemsScreen> self(this);
    // The confirmed action needs the id and nothing else, so the lambda captures that instead of
    // the whole draft.
    const QString id = draft.id;
    auto asking = _showClearConfirmation(
        tx(u"سيتم حذف هذه الطلبية من صندوق الوارد نهائياً. متابعة؟",
           u"This order will be permanently removed from the inbox. Continue?",
           u"Bu sipariş gelen kutusundan kalıcı olarak silinecek. Devam edilsin mi?"),
        [this, id] { controller_->discardSharedDraft(id); },
        tx(u"حذف الطلبية المُرسلة", u"Delete submitted order", u"Gönderilen siparişi sil"));
    const bool discarded = co_await std::move(asking);
    // A cancelled question ends silently; the message appears after a confirmed removal, if the
    // screen still exists.
    if (self && discarded)
        startDetached(AppSnackBar::success(tx(u"تم", u"Done", u"Tamam"), std::nullopt, this));
}

// ---- The storage picker ----

QCoro::Task<void> PurchasingItemsScreen::_openStoragePicker()
{
    QPointer<PurchasingItemsScreen> self(this);
    const QList<OrganizationStorageModel> storages = controller_->storages;
    // With no storages there is nothing to choose, so no sheet is shown.
    if (storages.isEmpty())
        co_return;
    // Without a default storage this is an empty id, so a row with a real id gets no tick.
    const QString current = controller_->defaultStorageId().value_or(QString());
    const AppSheet::SheetBuilder builder = [storages, current](bool inSheet) -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("storage_picker"));
        QVBoxLayout *column = AppSheet::panelColumn(panel, inSheet);
        QHBoxLayout *header = AppSheet::headerRow();
        auto *title = boldLabel(tx(u"اختر المخزن", u"Select storage", u"Select storage"), panel, QStringLiteral("storage_picker_title"));
        header->addWidget(title, 1);
        header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Close"), panel));
        column->addLayout(header);
        auto *rule = new QFrame(panel);
        rule->setFrameShape(QFrame::HLine);
        column->addWidget(rule);
        for (const OrganizationStorageModel &s : storages) {
            auto *row = new QPushButton(panel);
            row->setObjectName(QStringLiteral("storage_option"));
            // The rows share one object name; the storageId property tells them apart.
            row->setProperty("storageId", s.id);
            row->setProperty("isDefault", s.id == current);
            row->setProperty("isMain", s.isMain);
            row->setText((s.isMain ? QStringLiteral("★  ") : QStringLiteral("▣  ")) + s.name +
                         (s.id == current ? QStringLiteral("  ✓") : QString()));
            row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;font-weight:bold;padding:8px;border:none;}"));
            // The loop variable is a reference that ends with its iteration, while the click comes
            // much later, so the id is copied for the lambda.
            const QString id = s.id;
            // The id passed to close() becomes the result of the sheet, which arrives below as the
            // chosen value.
            QObject::connect(row, &QPushButton::clicked, row, [row, id] { ModalLayer::close(row, id); });
            column->addWidget(row);
            column->addSpacing(2);
        }
        column->addStretch(1);
        return panel;
    };
    AppSheet::Options options;
    auto showing = AppSheet::show(this, builder, options);
    const QVariant chosen = co_await std::move(showing);
    // Closing the sheet without picking a row yields no value, and the current default storage
    // stays as it is.
    if (!self || !chosen.isValid() || chosen.isNull())
        co_return;
    controller_->selectDefaultStorage(chosen.toString());
}

// ---- Opening pages ----

QCoro::Task<void> PurchasingItemsScreen::open(Args args)
{
    // The type has to be read before args is moved into the new screen below.
    const QString route = args.type == PurchasingItemsScreenType::refund ? QStringLiteral("/purchasing_items_refund")
                                                                         : QStringLiteral("/purchasing_items_payment");
    auto *screen = new PurchasingItemsScreen(std::move(args));
    auto pushing = AppNavigator::pushForResult(route, screen);
    co_await std::move(pushing);
}

QCoro::Task<void> PurchasingItemsScreen::_openHistory()
{
    PurchasingInvoicementHistoryScreen::Args args;
    // The callback captures nothing and calls the static open(), so it does not depend on this
    // workspace still existing when the history page uses it. The slot travels by value into the
    // refund workspace as its initial draft.
    args.onOpenReturnDraft = [](PurchaseDraftSlot slot) -> QCoro::Task<void> {
        Args workspace;
        workspace.type = PurchasingItemsScreenType::refund;
        workspace.initialDraftSlot = std::move(slot);
        auto opening = open(std::move(workspace));
        co_await std::move(opening);
    };
    // A reorder opens a payment workspace and hands the slot over in a different argument from the
    // return above, so the new screen can tell the two apart.
    args.onOpenReorderDraft = [](PurchaseDraftSlot slot) -> QCoro::Task<void> {
        Args workspace;
        workspace.type = PurchasingItemsScreenType::payment;
        workspace.reorderDraftSlot = std::move(slot);
        auto opening = open(std::move(workspace));
        co_await std::move(opening);
    };
    auto *history = new PurchasingInvoicementHistoryScreen(args);
    auto pushing = AppNavigator::pushForResult(QStringLiteral("PurchasingInvoicementHistoryScreen"), history);
    co_await std::move(pushing);
}

// ---- The Share dialog ----

_SubmitToManagerDialog::_SubmitToManagerDialog(QWidget *parent) : QWidget(parent)
{
    // Send closes the dialog with the note as its result, Cancel closes it with no result, and
    // show() turns that difference into an optional.
    setObjectName(QStringLiteral("_SubmitToManagerDialog"));
    auto *column = new QVBoxLayout(this);
    column->addWidget(boldLabel(tx(u"مشاركة", u"Share", u"Paylaş"), this, QStringLiteral("submit_title")));
    auto *explanation = new QLabel(tx(u"سيتم إرسال هذه الطلبية إلى صندوق الوارد ليطّلع عليها المدير ويحفظها.",
                                      u"This order will be sent to the inbox for the manager to review and save.",
                                      u"Bu sipariş, yöneticinin inceleyip kaydetmesi için gelen kutusuna gönderilecek."),
                                   this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("submit_note"));
    note_->setPlaceholderText(tx(u"ملاحظة للمدير (اختياري)", u"Note to manager (optional)", u"Yöneticiye not (isteğe bağlı)"));
    // Room for two lines of text plus 16 pixels: a line spacing of 18 gives a height of 52.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(note_);
    auto *row = new QHBoxLayout();
    auto *cancel = new QPushButton(tx(u"إلغاء", u"Cancel", u"İptal"), this);
    cancel->setObjectName(QStringLiteral("submit_cancel"));
    auto *send = new QPushButton(tx(u"إرسال", u"Send", u"Gönder"), this);
    send->setObjectName(QStringLiteral("submit_send"));
    connect(cancel, &QPushButton::clicked, this, [this] { ModalLayer::close(this); });
    connect(send, &QPushButton::clicked, this, [this] { ModalLayer::close(this, note_->toPlainText()); });
    row->addWidget(cancel);
    row->addWidget(send);
    column->addLayout(row);
}

QCoro::Task<std::optional<QString>> _SubmitToManagerDialog::show(QWidget *context)
{
    const AppSheet::Builder builder = [] { return new _SubmitToManagerDialog(); };
    const QVariant result = co_await AppSheet::show(context, builder);
    // No result means the dialog was cancelled or dismissed, so nothing is to be sent. The caller
    // must keep this apart from a returned note, which is optional for the user.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

// ---- Routes ----

PurchasingItemsScreen *PurchasingItemsScreen::push(Args args)
{
    // As in open(), the route is chosen before args is moved away. This variant does not wait for
    // the page to close and returns the new screen, so the caller can go on working with it.
    const QString route = args.type == PurchasingItemsScreenType::refund ? QStringLiteral("/purchasing_items_refund")
                                                                         : QStringLiteral("/purchasing_items_payment");
    auto *screen = new PurchasingItemsScreen(std::move(args));
    AppNavigator::push(route, screen);
    return screen;
}

void registerPurchasingItemsRoutes()
{
    // The outer lambda runs now, once per route, and stores the type by value in the inner one.
    // The inner one runs when a page is needed, makes a new screen and ignores the route's
    // parameters.
    const auto workspace = [](PurchasingItemsScreenType type) {
        return [type](const QVariantMap &) -> QWidget * {
            PurchasingItemsScreen::Args args;
            args.type = type;
            return new PurchasingItemsScreen(args);
        };
    };
    RouteTable::setScreen(QStringLiteral("/purchasing_items_screen"), workspace(PurchasingItemsScreenType::payment));
    RouteTable::setScreen(QStringLiteral("/refund_Purchasing_Items_Screen"), workspace(PurchasingItemsScreenType::refund));
}
