/*
 * Keeps a live list of shortages for the current organization and turns chosen entries into
 * purchase draft lines. listen() replaces the watch, whose deliveries refill items and prune the
 * selection; the search filter is applied whenever the visible list is asked for. Edits go to the
 * service without touching items, so their effect shows when the watch next delivers.
 * buildConversion() turns targets into draft lines, slotFor() wraps those in a draft slot, and the
 * ids given to rememberConversion() are what undoLastConversion() restores.
 */
#include "controllers/shortages/shortages_controller.h"

#include "controllers/auth/auth_controller.h"
#include "core/session/session_context.h"
#include "core/utils/session_teardown.h"
#include "services/products/scanned_code_lookup.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"

#include <memory>

namespace {

// Null stands for success, so the edit calls that return this carry text only when the service
// reported a failure.
std::optional<QString> messageOf(const Result<Unit> &result)
{
    if (result.isLeft())
        return result.failure().message();
    return std::nullopt;
}

// This is a free coroutine because its parameters are copied into its own frame, while a coroutine
// lambda would read captures that can die with the lambda. The shared slot stays valid even if the
// waiting side has given up and returned.
QCoro::Task<void> fillEmployee(PurchasingItemsService *purchasing, QString userId, QString organizationId,
                               std::shared_ptr<std::optional<QString>> slot)
{
    *slot = co_await purchasing->getEmployeeIdByUserAndOrganization(userId, organizationId);
}

} // namespace

ShortagesController::ShortagesController(AuthController *auth, PurchasingItemsService &purchasing,
                                         ShortagesService &service, QObject *parent)
    : QObject(parent), auth_(auth), purchasing_(purchasing), service_(service)
{
    currentUserId = [this]() -> std::optional<QString> {
        // The session fallback covers both a destroyed auth controller, since auth_ is a QPointer,
        // and one that holds no user.
        if (auth_ && auth_->user)
            return auth_->user->id;
        return SessionContext::userId();
    };
    productIdsForCode = [](QString code) { return ScannedCodeLookup::productIdsForCode(std::move(code)); };
}

ShortagesController::~ShortagesController() { onClose(); }

void ShortagesController::onClose()
{
    // Deleting the watch also drops its signal connections, so no late delivery reaches this
    // controller. The QPointer reads null once the watch is gone, which lets listen(), the
    // destructor and outside callers all call this in any order.
    if (subscription_)
        delete subscription_.data();
    subscription_ = nullptr;
}

std::optional<QString> ShortagesController::organizationId() const
{
    // The cached id is read only when there is no auth controller; one that reports no
    // organization is taken at its word. An empty id becomes null, so callers need a single check.
    const std::optional<QString> id = auth_ ? auth_->currentOrganizationId() : currentOrganizationIdFromCache();
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

void ShortagesController::listen()
{
    // The old watch goes first, so deliveries for a previous organization cannot overwrite the new
    // list.
    onClose();
    const std::optional<QString> org = organizationId();
    if (!org) {
        items.clear();
        loading = false;
        refresh();
        return;
    }
    error.reset();
    loading = true;
    refresh();
    ShortagesWatch *watch = nullptr;
    // If opening the watch throws, subscription_ stays null and the page shows the error until
    // listen() is called again.
    try {
        watch = service_.watchShortages(*org, this);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        loading = false;
        refresh();
        return;
    }
    subscription_ = watch;
    connect(watch, &ShortagesWatch::results, this, [this](const QList<ShortageItemModel> &list) {
        items = list;
        // Ids that left the list are dropped from the selection: with a and b selected and a
        // delivery of b and c, only b stays selected. Selection mode itself is left as it was.
        QSet<QString> present;
        for (const ShortageItemModel &item : items)
            present.insert(item.id);
        selectedIds.intersect(present);
        loading = false;
        error.reset();
        refresh();
    });
    // The last delivered items stay in place on an error, and the next delivery clears the
    // message.
    connect(watch, &ShortagesWatch::error, this, [this](const QString &message) {
        error = message;
        loading = false;
        refresh();
    });
}

QList<ShortageItemModel> ShortagesController::visibleItems() const
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return items;
    QList<ShortageItemModel> out;
    for (const ShortageItemModel &item : items) {
        // A match in any one of the name, note or barcode is enough, ignoring case; an absent note
        // or barcode simply does not match.
        if (item.productName.toLower().contains(q) || (item.note && item.note->toLower().contains(q))
            || (item.barCode && item.barCode->toLower().contains(q)))
            out.append(item);
    }
    return out;
}

void ShortagesController::setQuery(const QString &text)
{
    query = text;
    refresh();
}

void ShortagesController::startSelection()
{
    if (selectionMode)
        return;
    selectionMode = true;
    refresh();
}

void ShortagesController::toggleSelected(const QString &id)
{
    // remove() returns false when the id was not selected, and only then is it inserted.
    // Deselecting the last id leaves selection mode on; exitSelection() is what ends it.
    if (!selectedIds.remove(id))
        selectedIds.insert(id);
    if (!selectedIds.isEmpty())
        selectionMode = true;
    refresh();
}

void ShortagesController::clearSelection()
{
    selectedIds.clear();
    refresh();
}

void ShortagesController::selectAll()
{
    selectionMode = true;
    // The selection is replaced, not extended: items hidden by the search lose their tick. With a
    // selected and a search showing b and c, the result is b and c.
    selectedIds.clear();
    for (const ShortageItemModel &item : visibleItems())
        selectedIds.insert(item.id);
    refresh();
}

void ShortagesController::exitSelection()
{
    if (!selectionMode && selectedIds.isEmpty())
        return;
    selectionMode = false;
    selectedIds.clear();
    refresh();
}

QList<ShortageItemModel> ShortagesController::conversionTargets() const
{
    // Outside selection mode the targets are whatever the search shows. Inside it they are the
    // ticked items from the whole list, including those the search hides, and an empty selection
    // gives no targets.
    if (!selectionMode)
        return visibleItems();
    QList<ShortageItemModel> out;
    for (const ShortageItemModel &item : items)
        if (selectedIds.contains(item.id))
            out.append(item);
    return out;
}

QCoro::Task<std::optional<QString>> ShortagesController::_resolveEmployeeId(QString organizationId)
{
    const std::optional<QString> userId = currentUserId ? currentUserId() : std::nullopt;
    if (!userId || userId->isEmpty())
        co_return std::nullopt;
    // The lookup writes its answer into the slot because the step itself reports only a status.
    // The action captures copies and a shared pointer, so it needs nothing from this coroutine's
    // frame.
    auto slot = std::make_shared<std::optional<QString>>();
    PurchasingItemsService *purchasing = &purchasing_;
    const QString user = *userId;
    const SessionTeardown::Action action = [purchasing, user, organizationId, slot] {
        return fillEmployee(purchasing, user, organizationId, slot);
    };
    const QString name = QStringLiteral("shortage_employee");
    // The wait is bounded by employeeLookupMs. Any status other than ok counts as an unknown
    // employee.
    const TeardownStepResult result = co_await SessionTeardown::step(name, action, employeeLookupMs);
    if (result.status != TeardownStepStatus::ok)
        co_return std::nullopt;
    co_return *slot;
}

QCoro::Task<ShortagesController::AddResult> ShortagesController::addShortage(QString productId, QString productName,
                                                                             std::optional<QString> organizationProductId,
                                                                             std::optional<double> quantity,
                                                                             std::optional<QString> note)
{
    const std::optional<QString> org = organizationId();
    if (!org)
        co_return AddResult{QStringLiteral("shortage_missing_product"), false};
    // An unknown employee does not stop the addition; the service then receives null in its place.
    const std::optional<QString> employee = co_await _resolveEmployeeId(*org);
    const QString organization = *org;
    const std::optional<QString> name = productName;
    const Result<bool> result = co_await service_.addShortage(employee, organization, organizationProductId, productId, name,
                                                              quantity, note);
    if (result.isLeft())
        co_return AddResult{result.failure().message(), false};
    co_return AddResult{std::nullopt, result.value()};
}

QCoro::Task<std::optional<QString>> ShortagesController::updateShortage(QString id, QString note, std::optional<double> quantity)
{
    const std::optional<QString> text = note;
    const Result<Unit> result = co_await service_.updateShortage(id, text, quantity);
    co_return messageOf(result);
}

QCoro::Task<std::optional<QString>> ShortagesController::removeShortages(QStringList ids)
{
    const Result<Unit> result = co_await service_.removeShortages(ids);
    co_return messageOf(result);
}

QCoro::Task<std::optional<QString>> ShortagesController::restoreShortages(QStringList ids)
{
    const Result<Unit> result = co_await service_.restoreShortages(ids);
    co_return messageOf(result);
}

QCoro::Task<std::optional<QString>> ShortagesController::undoLastConversion()
{
    if (lastConvertedIds.isEmpty())
        co_return std::nullopt;
    QPointer<ShortagesController> self(this);
    // The ids are copied because the member can change during the wait. They are forgotten only
    // after a successful restore, so a failed undo can be tried again.
    const QStringList ids = lastConvertedIds;
    const std::optional<QString> failure = co_await restoreShortages(ids);
    if (!failure && self)
        dismissUndo();
    co_return failure;
}

void ShortagesController::dismissUndo()
{
    if (lastConvertedIds.isEmpty())
        return;
    lastConvertedIds.clear();
    refresh();
}

QCoro::Task<std::optional<PurchaseSearchProductModel>> ShortagesController::productForScannedCode(QString code)
{
    const std::optional<QString> org = organizationId();
    const QString trimmed = code.trimmed();
    if (!org || trimmed.isEmpty())
        co_return std::nullopt;
    // Owners are tried in the order given, and the first one that yields a purchase product for
    // this organization wins.
    const QStringList owners = co_await productIdsForCode(trimmed);
    for (const QString &productId : owners) {
        const std::optional<PurchaseSearchProductModel> product = co_await purchasing_.getPurchaseProductById(*org, productId);
        if (product)
            co_return product;
    }
    // The text search is a last resort and counts only when it is unambiguous: one hit is
    // returned, while none or two give null.
    const QList<PurchaseSearchProductModel> found = co_await searchProducts(trimmed);
    if (found.size() == 1)
        co_return found.first();
    co_return std::nullopt;
}

QCoro::Task<QList<PurchaseSearchProductModel>> ShortagesController::searchProducts(QString text)
{
    const std::optional<QString> org = organizationId();
    if (!org)
        co_return QList<PurchaseSearchProductModel>();
    const QString organization = *org;
    const QStringList noExclusions;
    co_return co_await purchasing_.searchPurchaseProducts(organization, text, noExclusions);
}

QCoro::Task<std::optional<ShortageConversion>> ShortagesController::buildConversion(QSet<QString> productIdsInTab,
                                                                                    QList<ShortageItemModel> targets)
{
    const std::optional<QString> org = organizationId();
    if (!org || targets.isEmpty())
        co_return std::nullopt;
    QPointer<ShortagesController> self(this);
    converting = true;
    refresh();
    std::optional<ShortageConversion> conversion;
    // The exception is held back so that converting is cleared on success and failure alike before
    // the caller sees it. Without this a failed lookup would leave the page busy.
    std::exception_ptr failure;
    try {
        conversion = co_await service_.buildDraftItems(productIdsInTab, targets, *org);
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may have been destroyed during the wait, so its members are touched only
    // while it lives; the result or the exception still reaches the caller.
    if (self) {
        converting = false;
        refresh();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return conversion;
}

PurchaseDraftSlot ShortagesController::slotFor(const ShortageConversion &conversion)
{
    // Only the lines come from the conversion; every other field keeps its value from the empty
    // slot.
    PurchaseDraftSlot slot = PurchaseDraftSlot::empty();
    slot.items = conversion.items;
    return slot;
}

void ShortagesController::rememberConversion(QStringList convertedIds)
{
    // A new conversion replaces the remembered ids, so undo reaches back one conversion only.
    lastConvertedIds = std::move(convertedIds);
    refresh();
}
