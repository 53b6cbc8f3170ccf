// The card flows of the stocktaking list that end or undo a stocktaking: approval through the
// server, withdrawal of an approval after the server's preview, and deletion.
#include "views/inventory/inventory_screen.h"

#include "bindings/registry.h"
#include "controllers/network/network_controller.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "services/stocktaking/stocktaking_service.h"
#include "views/inventory/widgets/stocktaking_server_dialogs.h"

namespace {

// A snack bar that the flow does not wait for.
void snack(QWidget *screen, AppSnackBarType type, const QString &text)
{
    startDetached(AppSnackBar::show(screen, text, type), screen);
}

// Removes an id from a set of calls in flight when the flow ends, however it ends.
class InFlight {
public:
    // The set is passed as a pointer to member, so one class serves both approvalsInFlight and
    // withdrawalsInFlight. The id must already be in the set: the constructor does not insert it.
    InFlight(QPointer<InventoryScreen> screen, QSet<QString> InventoryScreen::*set, QString id)
        : screen_(std::move(screen)), set_(set), id_(std::move(id))
    {
    }
    ~InFlight()
    {
        // The flow can outlive the screen, as it may be suspended when the screen is destroyed.
        // The sets are members of the screen, so in that case there is nothing left to clean and
        // the pointer must not be followed.
        if (screen_)
            (screen_.data()->*set_).remove(id_);
    }

private:
    QPointer<InventoryScreen> screen_;
    QSet<QString> InventoryScreen::*set_;
    QString id_;
};

// True when the device is online and nothing waits in the upload queue; otherwise the warning
// shows on the screen (when still shown). A failing read of the queue stops the request with its text.
QCoro::Task<bool> mayReachServer(QPointer<QWidget> screen, QString offlineText, std::function<QString(int)> queuedText)
{
    // Stays empty while nothing stands in the way; any text in it means refusal.
    std::optional<QString> blocker;
    NetworkController *network = NetworkController::to();
    // Without a network controller the device counts as online, and the queue alone decides. When
    // offline, the queue is not read at all.
    if (network && !network->isOnline.get()) {
        blocker = offlineText;
    } else {
        // The queue must be empty first, since the server would otherwise judge a stocktaking
        // whose latest changes it has not received. A count of 0 lets the request through, 3
        // blocks it with the text for 3.
        const Result<int> queued = co_await Registry::instance().get<StocktakingService>().countQueuedChanges();
        if (queued.isLeft())
            blocker = queued.failure().message();
        else if (queued.value() > 0)
            blocker = queuedText(queued.value());
    }
    if (blocker && screen)
        snack(screen.data(), AppSnackBarType::warning, *blocker);
    // The answer does not depend on the screen: a blocked request stays blocked even if nobody is
    // left to see the warning.
    co_return !blocker;
}

// The Turkish sentence starts with the number while the other two put it in the middle, so Turkish
// is built apart. For n = 3 the English text reads "Waiting for 3 pending operation(s) to sync —
// ...".
QString approvalQueuedText(int n)
{
    const QString count = QString::number(n);
    if (activeLanguage() == AppLanguage::Turkish)
        return count + QStringLiteral(" bekleyen işlemin senkronizasyonu bekleniyor — senkronizasyon bitene kadar uygulamayı "
                                      "açık tutun, sonra onaylayın.");
    // The third argument is the Turkish text; it can stay empty because Turkish has returned
    // above.
    return tx(u"بانتظار مزامنة ", u"Waiting for ", u"") + count +
           tx(u" عملية معلّقة — أبقِ التطبيق مفتوحاً حتى تكتمل المزامنة ثم اعتمد الجرد",
              u" pending operation(s) to sync — keep the app open until syncing completes, then approve.", u"");
}

// Built in the same way as approvalQueuedText, with the wording for a withdrawal. Change the word
// order in both together.
QString withdrawalQueuedText(int n)
{
    const QString count = QString::number(n);
    if (activeLanguage() == AppLanguage::Turkish)
        return count + QStringLiteral(" bekleyen işlemin eşitlenmesi bekleniyor — eşitleme bitene kadar uygulamayı açık tutun, "
                                      "sonra onayı kaldırın");
    return tx(u"بانتظار مزامنة ", u"Waiting for ", u"") + count +
           tx(u" عملية معلّقة — أبقِ التطبيق مفتوحاً حتى تكتمل المزامنة ثم فُكّ الاعتماد",
              u" pending operation(s) to sync — keep the app open until syncing finishes, then unapprove", u"");
}

// Builds the refusal from one row per storage. Rows "A" with 3 and an unnamed one with 2 give the
// heading "Uninventoried Items (5). ..." and below it the line "A: 3، -: 2". The caller passes at
// least one row.
QString uncountedMessage(const QList<QVariantMap> &rows)
{
    int total = 0;
    QStringList entries;
    for (const QVariantMap &row : rows) {
        // A row without the count adds 0, as an invalid QVariant converts to 0.
        const int count = row.value(QStringLiteral("uncounted_count")).toInt();
        total += count;
        const QVariant name = row.value(QStringLiteral("storage_name"));
        const QString shown = name.isNull() || name.toString().isEmpty() ? QStringLiteral("-") : name.toString();
        entries << shown + QStringLiteral(": ") + QString::number(count);
    }
    QString text = tx(u"الأصناف التي لم يتم جردها", u"Uninventoried Items", u"Envantere Eklenmemiş Ürünler") +
                   QStringLiteral(" (") + QString::number(total) + QStringLiteral("). ") +
                   tx(u"يجب جرد جميع أصناف المنظمة قبل الاعتماد",
                      u"All items of the organization must be inventoried before certification",
                      u"Kuruluşun tüm kalemlerinin sertifikasyondan önce envanteri çıkarılmalıdır.") +
                   QStringLiteral(".");
    // The breakdown per storage is left out only when a single row remains and it is the main
    // storage. A missing or null is_main counts as main; a single row with is_main 0 still gets
    // its line, so the reader learns which storage is meant.
    const QVariant isMain = rows.size() == 1 ? rows.first().value(QStringLiteral("is_main")) : QVariant();
    const bool onlyMain = rows.size() == 1 && (isMain.isNull() || isMain.toInt() == 1);
    if (!onlyMain)
        text += QLatin1Char('\n') + entries.join(QStringLiteral("، "));
    return text;
}

} // namespace

// Gives the storage line of the approval dialog, or nothing, in which case _onApprove leaves the
// line out.
std::optional<QString> InventoryScreen::_approveStorageNames(const StocktakingModel &stocktaking) const
{
    // An id that is not in the map yields an empty string, which the code below treats as unknown.
    const auto nameOf = [this](const QString &id) { return _storageNames.value(id); };
    // A non-empty storageIds decides alone. With ids 1 and 2 and only 1 known, the result is the
    // name of 1; with neither known it is nullopt, and storageId is not tried as a substitute.
    if (stocktaking.storageIds && !stocktaking.storageIds->isEmpty()) {
        QStringList names;
        for (const QString &id : *stocktaking.storageIds)
            if (!nameOf(id).isEmpty())
                names << nameOf(id);
        return names.isEmpty() ? std::nullopt : std::optional<QString>(names.join(QStringLiteral("، ")));
    }
    if (stocktaking.storageId && !nameOf(*stocktaking.storageId).isEmpty())
        return nameOf(*stocktaking.storageId);
    return std::nullopt;
}

// Runs its checks from cheap to costly: rights and index, the in-flight set, the connection and
// queue, then uncounted items or an empty sheet, then the employees. Only when all pass is the
// user asked, and only then does the controller approve. Each refusal after the in-flight check
// ends the coroutine, and the guard then releases the id.
QCoro::Task<void> InventoryScreen::_onApprove(int index)
{
    if (!controller_ || !controller_->hasManagerRights() || index < 0 || index >= controller_->stocktakings.size())
        co_return;
    // Taken by value: the index is valid only now, because the controller's list can be reordered
    // or reloaded during the waits below. Later steps use this record and its id, not the index.
    const StocktakingModel s = controller_->stocktakings.at(index);
    // The organization id is needed for the count by storage and the stocktaking id for each later
    // call, so a record lacking either ends here without a message.
    if (s.organizationId.isEmpty() || !s.id || s.id->isEmpty())
        co_return;
    const QString id = *s.id;
    // No co_await stands between this lookup and the insert, so a second press on the same card
    // finds the id and returns. Moving a wait in between would let two approvals of one
    // stocktaking start.
    if (approvalsInFlight.contains(id))
        co_return;
    approvalsInFlight.insert(id);
    // After each co_await this pointer is tested before any member is used, since the screen may
    // have been destroyed in the meantime. New waits in this flow need the same test.
    QPointer<InventoryScreen> self(this);
    const InFlight inFlight(self, &InventoryScreen::approvalsInFlight, id);
    StocktakingService &service = Registry::instance().get<StocktakingService>();

    const QString offline = tx(u"لا يمكن اعتماد الجرد بدون اتصال بالإنترنت — الاعتماد يجب أن يصل الخادم فوراً",
                               u"Stocktaking approval requires an internet connection — it must reach the server immediately.",
                               u"Sayım onayı için internet bağlantısı gerekir — onay sunucuya hemen ulaşmalıdır.");
    const std::function<QString(int)> queuedText = approvalQueuedText;
    const QPointer<QWidget> shownScreen(this);
    const bool allowed = co_await mayReachServer(shownScreen, offline, queuedText);
    if (!allowed || !self)
        co_return;
    // Uncounted items block only a full stocktaking that carries no withdrawal time. A partial one
    // may leave items out by design, and one with unapprovedAt set goes on to the employee check.
    if (!s.isPartial && !s.unapprovedAt) {
        const Result<QList<QVariantMap>> counted = co_await service.countUncountedByStorage(s.organizationId, id);
        if (!self)
            co_return;
        if (counted.isLeft()) {
            snack(this, AppSnackBarType::danger, counted.failure().message());
            co_return;
        }
        QList<QVariantMap> rows = counted.value();
        // When the stocktaking names its storages, uncounted items elsewhere do not matter. With
        // storages 1 and 2 and rows for 1 and 3, the row for 3 is dropped and the row for 1 still
        // blocks. Without a list, every row counts.
        if (s.storageIds && !s.storageIds->isEmpty()) {
            const QStringList covered = *s.storageIds;
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [&covered](const QVariantMap &row) {
                                          return !covered.contains(row.value(QStringLiteral("storage_id")).toString());
                                      }),
                       rows.end());
        }
        // The presence of a row blocks the approval, whatever number it carries.
        if (!rows.isEmpty()) {
            snack(this, AppSnackBarType::danger, uncountedMessage(rows));
            co_return;
        }
    }
    if (s.isPartial) {
        // The counterpart of the uncounted check: a partial sheet may omit items, but one with no
        // live lines has nothing to approve.
        const int lines = co_await service.countLiveProductLines(id);
        if (!self)
            co_return;
        if (lines == 0) {
            snack(this, AppSnackBarType::warning,
                  tx(u"أضف صنفاً واحداً على الأقل قبل اعتماد الجرد الجزئي.",
                     u"Add at least one item before approving a partial stocktaking.",
                     u"Kısmi sayımı onaylamadan önce en az bir ürün ekleyin."));
            co_return;
        }
    }
    // Applies to full and partial stocktakings alike, and comes before the dialog so that nobody
    // confirms an approval that would be refused.
    const bool ready = co_await service.areAllEmployeesReady(id);
    if (!self)
        co_return;
    if (!ready) {
        snack(this, AppSnackBarType::warning,
              tx(u"يجب أن يكون جميع الموظفين جاهزين قبل الاعتماد", u"All employees must be ready before approval",
                 u"Onay oncesi tum calisanlar hazir olmalidir"));
        co_return;
    }
    ConfirmDialogArgs args;
    args.message = tx(u"سيُعدَّل المخزون وتُعتمد التكلفة والصلاحية الجديدتان فوق القيم الحالية لكل الأصناف المجرودة. يستطيع المدير فك "
                      u"الاعتماد لاحقاً لعكس أثره، ما لم يكن جرد أحدث قد جرد نفس الأصناف.",
                      u"Stock will be adjusted and the new cost and expiry will overwrite the current values for every "
                      u"counted item. The manager can unapprove it later to reverse the effect, unless a newer stocktaking "
                      u"has re-counted the same items.",
                      u"Stok güncellenecek; yeni maliyet ve son kullanma tarihi, sayılan tüm ürünlerde mevcut değerlerin "
                      u"üzerine yazılacak. Daha yeni bir sayım aynı ürünleri tekrar saymadıysa, yönetici daha sonra onayı "
                      u"kaldırarak etkisini geri alabilir.");
    if (const std::optional<QString> storages = _approveStorageNames(s))
        args.details << ConfirmDetail{tx(u"المخزن", u"Storage", u"Storage"), *storages, false};
    args.details << ConfirmDetail{tx(u"نطاق الجرد", u"Scope", u"Kapsam"),
                                  s.isPartial ? tx(u"جزئي", u"Partial", u"Kısmi") : tx(u"كامل", u"Full", u"Tam"),
                                  s.isPartial};
    if (s.isPartial)
        args.warningNote = tx(u"جرد جزئي: التعديل يطبَّق على الأصناف المجرودة فقط، وكل صنف غير مضاف للجرد يبقى كما هو.",
                              u"Partial stocktaking: only the counted items are adjusted. Every product left off the sheet "
                              u"stays exactly as it is.",
                              u"Kısmi sayım: yalnızca sayılan ürünler düzeltilir. Listeye eklenmeyen her ürün olduğu gibi kalır.");
    args.confirmCheckLabel = tx(u"أفهم أن اعتماد الجرد سيعدّل كميات المخزون فوراً، وأنه لا يمكن التراجع عنه إلا بفكّ الاعتماد.",
                                u"I understand that approving this stocktaking adjusts stock quantities immediately, and can "
                                u"only be undone by unapproving it.",
                                u"Bu sayımı onaylamanın stok miktarlarını anında değiştireceğini ve yalnızca onayı kaldırılarak "
                                u"geri alınabileceğini anlıyorum.");
    const QString title = tx(u"اعتماد الجرد", u"Approve stocktaking", u"Sayımı onayla");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    // self is tested before controller_, because controller_ is a member and reading it through a
    // destroyed screen would be invalid.
    if (!confirmed || !self || !controller_)
        co_return;
    StocktakingLoader loader(this);
    loader.show();
    // A local guarded pointer, so that the check after the wait can tell whether the controller is
    // still there without going through the screen.
    QPointer<StocktakingController> controller = controller_;
    const bool approved = co_await controller->approveStocktaking(id);
    if (!self || !controller)
        co_return;
    // Filled only when the controller lists lines with an invalid expiry; those open a dialog of
    // their own in place of the snack bar. Otherwise a non-empty error message is shown, and an
    // empty one leaves the failure without a text.
    std::optional<InvalidExpiryLinesFailure> refused;
    if (approved)
        snack(this, AppSnackBarType::success, controller->successMessage);
    else if (!controller->invalidExpiryLines.isEmpty())
        refused = InvalidExpiryLinesFailure{controller->errorMessage, controller->invalidExpiryLines};
    else if (!controller->errorMessage.isEmpty())
        snack(this, AppSnackBarType::danger, controller->errorMessage);
    // The loader goes and the id is released before the dialog is awaited; otherwise the loader
    // would stay up and the stocktaking would count as in flight until the user closed the dialog.
    loader.hide();
    approvalsInFlight.remove(id);
    if (refused)
        co_await InvalidExpiryLinesDialog::show(this, *refused);
}

// Goes to the server twice: once for a preview of the effects, and again for the withdrawal itself
// after the user has confirmed that preview. The id stays in withdrawalsInFlight through both
// calls and the dialog, and the guard removes it on every way out.
QCoro::Task<void> InventoryScreen::_onUnapprove(int index)
{
    if (!controller_ || !controller_->hasManagerRights() || index < 0 || index >= controller_->stocktakings.size())
        co_return;
    const StocktakingModel s = controller_->stocktakings.at(index);
    // The status is compared in lower case, so "Approved" passes too. Other states have no
    // approval to withdraw and end silently.
    if (!s.id || s.id->isEmpty() || s.status.toLower() != QStringLiteral("approved"))
        co_return;
    const QString id = *s.id;
    if (withdrawalsInFlight.contains(id))
        co_return;
    withdrawalsInFlight.insert(id);
    QPointer<InventoryScreen> self(this);
    const InFlight inFlight(self, &InventoryScreen::withdrawalsInFlight, id);
    const QString offline = tx(u"لا يمكن فك الاعتماد بدون اتصال بالإنترنت — الطلب يجب أن يصل الخادم فوراً",
                               u"A stocktaking cannot be unapproved offline — the request must reach the server immediately",
                               u"İnternet bağlantısı olmadan sayım onayı kaldırılamaz — istek sunucuya hemen ulaşmalı");
    const std::function<QString(int)> queuedText = withdrawalQueuedText;
    const QPointer<QWidget> shownScreen(this);
    const bool allowed = co_await mayReachServer(shownScreen, offline, queuedText);
    if (!allowed || !self)
        co_return;
    QPointer<StocktakingController> controller = controller_;
    StocktakingLoader loader(this);
    loader.show();
    const std::optional<StocktakingUnapprovalPreview> preview = co_await controller->previewUnapprove(id);
    loader.hide();
    if (!self || !controller)
        co_return;
    // No preview means the call failed; the user is not asked, as there are no effects to show.
    if (!preview) {
        if (!controller->errorMessage.isEmpty())
            snack(this, AppSnackBarType::danger, controller->errorMessage);
        co_return;
    }
    // The approval is already gone, so the user is told so and neither the dialog nor a second
    // request follows.
    if (preview->alreadyUnapproved) {
        snack(this, AppSnackBarType::warning,
              tx(u"تم فك اعتماد الجرد بنجاح", u"Stocktaking unapproved successfully", u"Sayım onayı başarıyla kaldırıldı"));
        co_return;
    }
    const bool confirmed = co_await UnapproveStocktakingDialog::show(this, *preview);
    if (!confirmed || !self || !controller)
        co_return;
    loader.show();
    const bool done = co_await controller->unapproveStocktaking(id);
    if (!self || !controller)
        co_return;
    if (done)
        snack(this, AppSnackBarType::success, controller->successMessage);
    else if (!controller->errorMessage.isEmpty())
        snack(this, AppSnackBarType::danger, controller->errorMessage);
    loader.hide();
}

// The right to delete is judged twice, before the dialog and again after it, and the items created
// through the stocktaking are counted in between for the question's text.
QCoro::Task<void> InventoryScreen::_onDeleteStocktaking(int index)
{
    if (!controller_ || index < 0 || index >= controller_->stocktakings.size())
        co_return;
    const StocktakingModel s = controller_->stocktakings.at(index);
    const QString notAuthorized =
        tx(u"غير مصرح لك بحذف هذا الجرد", u"Not authorized to delete this inventory", u"Bu envanteri silme yetkiniz yok");
    if (!controller_->canDeleteStocktaking(s)) {
        snack(this, AppSnackBarType::danger, notAuthorized);
        co_return;
    }
    if (!s.id || s.id->isEmpty())
        co_return;
    const QString id = *s.id;
    QPointer<InventoryScreen> self(this);
    QPointer<StocktakingController> controller = controller_;
    // Counted before the dialog because the number decides what it says. With 0 only the question
    // appears; with 4 a detail line shows 4 and the note explains which of those items go too.
    const int created = co_await controller->countItemsCreatedByStocktaking(id);
    if (!self || !controller)
        co_return;
    const QString word = tx(u"حذف", u"Delete", u"Sil");
    ConfirmDialogArgs args;
    args.message = word + QStringLiteral(" \"") + s.title + QStringLiteral("\"?");
    if (created > 0) {
        args.details << ConfirmDetail{tx(u"أصناف مضافة من خلال هذا الجرد", u"Items added through this stocktaking",
                                         u"Bu envanter uzerinden eklenen urunler"),
                                      QString::number(created), true};
        args.warningNote = tx(u"الأصناف التي أُنشئت داخل هذا الجرد وليس لها رصيد أو شراء أو بيع سيتم حذفها معه.",
                              u"Items that were created inside this stocktaking and have no stock, purchases or sales will "
                              u"be removed with it.",
                              u"Bu envanter icinde olusturulan ve stogu, alimi veya satisi olmayan urunler envanterle "
                              u"birlikte silinir.");
    }
    args.confirmText = word;
    args.cancelText = tx(u"إلغاء", u"Cancel", u"İptal");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, word, args);
    if (!confirmed || !self || !controller)
        co_return;
    // The acting person may have changed while the dialog was open (a terminal operator switch).
    const std::optional<StocktakingModel> current = controller->stocktakingById(id);
    // Judges the record as the controller holds it now. If the id is no longer found there, the
    // copy from the start of the flow is used.
    if (!controller->canDeleteStocktaking(current.value_or(s))) {
        snack(this, AppSnackBarType::danger, notAuthorized);
        co_return;
    }
    const bool deleted = co_await controller->deactivateStocktaking(id);
    if (!self || !controller)
        co_return;
    if (deleted)
        snack(this, AppSnackBarType::success, controller->successMessage);
    else if (!controller->errorMessage.isEmpty())
        snack(this, AppSnackBarType::danger, controller->errorMessage);
}
