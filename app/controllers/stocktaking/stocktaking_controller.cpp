/*
 * Keeps the organization's stocktakings live from the service's watch and runs the operations on
 * them. Each delivery lands in all_, is narrowed by search and employee into filtered_, and its
 * first slice becomes the public stocktakings list. Lookups and rule checks read all_, so a search
 * never hides a record from them. Most writes pass through submitting(), which handles the busy
 * flag and messages. Access rights are resolved separately, when watching starts and when the
 * terminal operator changes. Coroutines check a QPointer after a wait before touching members,
 * because the controller may have been destroyed meanwhile.
 */
#include "controllers/stocktaking/stocktaking_controller.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/owned_wait.h"
#include "services/auth/auth_service.h"
#include "services/terminal/terminal_operator_state.h"

#include <QDebug>
#include <QTimer>

#include <QCoroSignal>

#include <algorithm>

namespace {

void console(const QString &line) { qInfo().noquote() << line; }

// A missing value becomes an empty string, which no non-empty query can match.
QString lower(const std::optional<QString> &value) { return value.value_or(QString()).toLower(); }

// One write of the list or the form: the busy flag for its duration, the messages emptied first, then
// the failure's message, the error's text or the success text. None when it failed.
template <typename T, typename Call>
QCoro::Task<std::optional<T>> submitting(StocktakingController *controller, Call call, QString successText)
{
    // The call is taken by value, so it lives in this coroutine's frame through the whole wait. If
    // the controller dies in that time, the result is none and no member is touched, even though
    // the write itself may have gone through.
    QPointer<StocktakingController> self(controller);
    controller->isSubmitting = true;
    controller->errorMessage.clear();
    controller->successMessage.clear();
    emit controller->changed();
    std::optional<T> value;
    try {
        Result<T> result = co_await call();
        if (!self)
            co_return std::nullopt;
        if (result.isLeft()) {
            controller->errorMessage = result.failure().message();
        } else {
            controller->successMessage = successText;
            value = result.value();
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return std::nullopt;
        controller->errorMessage = QString::fromUtf8(e.what());
    }
    // This point is reached on success, on a reported failure and on an exception, so the busy
    // flag is dropped in each case while the controller lives.
    controller->isSubmitting = false;
    emit controller->changed();
    co_return value;
}

} // namespace

StocktakingController::StocktakingController(AuthService &auth, StocktakingService &service)
    : auth_(auth), service_(service)
{
}

void StocktakingController::onInit()
{
    console(QStringLiteral(" StocktakingController initialized"));
    // Rights depend on who is acting, so a change of terminal operator resolves them again. The
    // connection is kept so that onClose() can cut it.
    operatorConnection_ = connect(&TerminalOperatorState::active(), &ObservableBase::changed, this,
                                  [this] { _resolveAccessContext(); });
}

void StocktakingController::onClose()
{
    disconnect(operatorConnection_);
    if (listener_) {
        listener_->cancel();
        delete listener_.data();
    }
}

void StocktakingController::reset()
{
    // The watch is stopped before the lists are emptied, so a late delivery cannot fill them
    // again. The search text and the employee filter are not cleared here.
    if (listener_) {
        listener_->cancel();
        delete listener_.data();
    }
    stocktakings.clear();
    all_.clear();
    filtered_.clear();
    employees.clear();
    errorMessage.clear();
    successMessage.clear();
    selectedStocktaking.reset();
    currentEmployeeId_.reset();
    isManagerOrOwner_ = false;
    isLoading = isRefreshing = isSubmitting = false;
    emit changed();
}

QCoro::Task<void> StocktakingController::startWatchingStocktakings()
{
    // The organization is read once and kept in this frame, so the purge's wait cannot change
    // which organization the watch is opened for.
    const std::optional<QString> org = SessionContext::organizationId();
    if (!org || org->isEmpty()) {
        errorMessage = QStringLiteral("No organization found");
        isLoading = false;
        emit changed();
        co_return;
    }
    if (listener_) {
        listener_->cancel();
        delete listener_.data();
    }
    QPointer<StocktakingController> self(this);
    // The purge runs before the watch opens. A failure in it is reported but does not keep the
    // list from loading.
    try {
        co_await service_.purgeOrphanStocktakingProductsLocally();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingController.startWatchingStocktakings"));
    }
    if (!self)
        co_return;
    if (listener_) { // a later start got here first
        listener_->cancel();
        delete listener_.data();
    }
    // These flags are set before the watch is connected, because onResults() reads isFirstLoad_
    // and isLoading together to recognise the first delivery.
    isFirstLoad_ = true;
    isLoading = true;
    isRefreshing = false;
    isRefreshInProgress_ = false;
    errorMessage.clear();
    stocktakings.clear();
    all_.clear();
    filtered_.clear();
    console(QStringLiteral(" startWatchingStocktakings - Setting isLoading=true, stocktakings cleared"));
    emit changed();
    listener_ = service_.watchOrganizationStocktakings(*org, this);
    connect(listener_.data(), &StocktakingsWatch::results, this, &StocktakingController::onResults);
    // These tasks are started without being awaited: employees and access rights arrive in their
    // own time, and each announces its own change.
    fetchEmployees();
    service_.logLocalStocktakingOrgBreakdown(*org);
    _resolveAccessContext();
}

void StocktakingController::onResults(const QList<StocktakingModel> &list)
{
    console(QStringLiteral(" Stream received ") + QString::number(list.size()) + QStringLiteral(" stocktakings - isLoading=") +
            (isLoading ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", _isFirstLoad=") +
            (isFirstLoad_ ? QStringLiteral("true") : QStringLiteral("false")));
    // The full list is replaced, then the current search and employee filter are applied again, so
    // a live update does not undo what the user has narrowed.
    all_ = list;
    displayCount_ = kSlice;
    _applyFiltersAndSearch();
    // The first delivery fills the list at once but keeps isLoading up for firstLoadHoldMs. If a
    // second one arrives during the hold, isFirstLoad_ is already false, so the other branch ends
    // loading immediately and the timer later sets the same values again. The timer is bound to
    // this object and does not fire once it is destroyed.
    if (isFirstLoad_ && isLoading) {
        isFirstLoad_ = false;
        QTimer::singleShot(firstLoadHoldMs, this, [this] {
            isLoading = false;
            isRefreshing = false;
            console(QStringLiteral(" First load complete: ") + QString::number(stocktakings.size()) +
                    QStringLiteral(" stocktakings visible"));
            emit changed();
        });
    } else {
        isLoading = false;
        isRefreshing = false;
        console(QStringLiteral(" Real-time update: ") + QString::number(stocktakings.size()) +
                QStringLiteral(" stocktakings visible"));
    }
    emit changed();
}

void StocktakingController::_applyFiltersAndSearch()
{
    QList<StocktakingModel> kept;
    const QString query = searchQuery_.toLower();
    for (const StocktakingModel &s : all_) {
        // A record is dropped only when none of title, type, notes and status contains the query,
        // ignoring case. An empty query lets every record through.
        if (!query.isEmpty() && !s.title.toLower().contains(query) && !s.type.toLower().contains(query) &&
            !lower(s.notes).contains(query) && !s.status.toLower().contains(query))
            continue;
        // The employee filter applies on top of the search, so a record has to satisfy both.
        if (employeeFilter_ && !employeeFilter_->isEmpty() && !s.employeesIds.contains(*employeeFilter_))
            continue;
        kept << s;
    }
    filtered_ = kept;
    // The slice starts over with each filtering and never exceeds the matches: three matches with
    // a larger kSlice give a count of three.
    displayCount_ = std::min<int>(kSlice, static_cast<int>(filtered_.size()));
    _updateDisplayedStocktakings();
}

void StocktakingController::_updateDisplayedStocktakings() { stocktakings = filtered_.mid(0, displayCount_); }

void StocktakingController::searchStocktakings(const QString &query)
{
    searchQuery_ = query;
    _applyFiltersAndSearch();
    console(QStringLiteral(" Search: \"") + query + QStringLiteral("\" - Found ") + QString::number(filtered_.size()) +
            QStringLiteral(" results"));
    emit changed();
}

void StocktakingController::setEmployeeFilter(const std::optional<QString> &employeeId)
{
    // An empty id means no filter and is stored as null.
    employeeFilter_ = employeeId && !employeeId->isEmpty() ? employeeId : std::nullopt;
    _applyFiltersAndSearch();
    emit changed();
}

QCoro::Task<void> StocktakingController::fetchEmployees()
{
    const std::optional<QString> org = SessionContext::organizationId();
    if (!org || org->isEmpty())
        co_return;
    QPointer<StocktakingController> self(this);
    // The flag goes up without a signal of its own; the signal at the end announces the outcome.
    // On a failure the previous employees stay in place.
    isLoadingEmployees = true;
    try {
        const Result<QList<QVariantMap>> result = co_await service_.getOrganizationEmployees(*org);
        if (!self)
            co_return;
        if (result.isRight()) {
            employees = result.value();
            console(QStringLiteral(" Fetched ") + QString::number(employees.size()) + QStringLiteral(" employees"));
        } else {
            console(QStringLiteral(" Error fetching employees: ") + result.failure().message());
        }
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingController.fetchEmployees"));
    }
    if (!self)
        co_return;
    isLoadingEmployees = false;
    emit changed();
}

QCoro::Task<void> StocktakingController::_resolveAccessContext()
{
    const std::optional<QString> user = SessionContext::actingUserId();
    const std::optional<QString> org = SessionContext::organizationId();
    // With nobody acting or no organization, rights fall back to none instead of keeping those of
    // the previous operator.
    if (!user || !org || user->isEmpty() || org->isEmpty()) {
        currentEmployeeId_.reset();
        isManagerOrOwner_ = false;
        co_return;
    }
    QPointer<StocktakingController> self(this);
    try {
        // The manager check needs no wait, so the ownership lookup is made only when that check
        // fails.
        bool managerOrOwner = auth_.isManager();
        if (!managerOrOwner)
            managerOrOwner = co_await service_.isOrganizationOwner(*user, *org);
        if (!self)
            co_return;
        isManagerOrOwner_ = managerOrOwner;
        // The employee id is looked up for managers and owners too.
        const std::optional<QString> employee = co_await service_.getEmployeeIdByUserAndOrganization(*user, *org);
        if (!self)
            co_return;
        currentEmployeeId_ = employee;
        _applyFiltersAndSearch();
        emit changed();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingController._resolveAccessContext"));
    }
}

bool StocktakingController::canAccessStocktaking(const StocktakingModel &stocktaking) const
{
    if (isManagerOrOwner_)
        return true;
    if (currentEmployeeId_ && !currentEmployeeId_->isEmpty())
        return stocktaking.employeesIds.contains(*currentEmployeeId_);
    return true;
}

void StocktakingController::selectStocktaking(const StocktakingModel &stocktaking)
{
    selectedStocktaking = stocktaking;
    emit changed();
}

QString StocktakingController::getEmployeeName(const QString &employeeId) const
{
    // The id itself is returned when the employee is unknown or has no name, so the result is
    // blank only for a blank id. That also covers the time before fetchEmployees() has finished.
    for (const QVariantMap &e : employees)
        if (e.value(QStringLiteral("id")).toString() == employeeId) {
            const QString name = e.value(QStringLiteral("name")).toString();
            return name.isEmpty() ? employeeId : name;
        }
    return employeeId;
}

QString StocktakingController::getEmployeeNames(const QStringList &employeeIds) const
{
    // Names keep the order of the ids, and an unknown id appears as itself among them.
    QStringList names;
    for (const QString &id : employeeIds)
        names << getEmployeeName(id);
    return names.join(QStringLiteral(", "));
}

std::optional<QString> StocktakingController::getEmployeeIdByName(const QString &name) const
{
    // The match is exact and case-sensitive, and if two employees share a name the first in the
    // list is taken.
    for (const QVariantMap &e : employees)
        if (e.value(QStringLiteral("name")).toString() == name)
            return e.value(QStringLiteral("id")).toString();
    return std::nullopt;
}

std::optional<StocktakingModel> StocktakingController::stocktakingById(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    // The search covers the full list, so a record is found even when the current filter hides it.
    // The caller gets a copy, which later deliveries do not update.
    for (const StocktakingModel &s : all_)
        if (s.id == id)
            return s;
    return std::nullopt;
}

QCoro::Task<void> StocktakingController::refreshStocktakings()
{
    // One refresh runs at a time, and none during the first load, whose own flags already drive
    // the loading display.
    if (isRefreshInProgress_) {
        console(QStringLiteral(" Refresh already in progress, skipping duplicate refresh"));
        co_return;
    }
    if (isLoading) {
        console(QStringLiteral(" Skipping refresh during initial load"));
        co_return;
    }
    QPointer<StocktakingController> self(this);
    isRefreshInProgress_ = true;
    isRefreshing = true;
    emit changed();
    try {
        // Nothing is fetched here, as the watch keeps all_ current. A refresh goes back to the
        // first slice, filters again and holds the refreshing indicator for refreshHoldMs.
        displayCount_ = kSlice;
        _applyFiltersAndSearch();
        emit changed();
        co_await sleepWhileAlive(this, refreshHoldMs);
        if (self)
            console(QStringLiteral(" Refresh complete: ") + QString::number(stocktakings.size()) +
                    QStringLiteral(" visible of ") + QString::number(filtered_.size()) + QStringLiteral(" filtered"));
    } catch (const std::exception &e) {
        if (self)
            errorMessage = QStringLiteral("Failed to refresh stocktakings");
        console(QStringLiteral(" Error refreshing stocktakings: ") + QString::fromUtf8(e.what()));
    }
    // Both flags are lowered after success and after an exception; if isRefreshInProgress_ stayed
    // set, every later refresh would be skipped.
    if (!self)
        co_return;
    isRefreshing = false;
    isRefreshInProgress_ = false;
    emit changed();
}

bool StocktakingController::canDeleteStocktaking(const StocktakingModel &stocktaking) const
{
    // Approval blocks deletion for everyone, managers and owners included; unapproving has to come
    // first.
    if (stocktaking.status.toLower() == QStringLiteral("approved"))
        return false;
    if (isManagerOrOwner_)
        return true;
    // Other users need a resolved employee id that is among those assigned, so until the lookup
    // has finished the answer is no.
    return currentEmployeeId_ && !currentEmployeeId_->isEmpty() && stocktaking.employeesIds.contains(*currentEmployeeId_);
}

QCoro::Task<std::optional<StocktakingUnapprovalPreview>> StocktakingController::previewUnapprove(QString stocktakingId)
{
    QPointer<StocktakingController> self(this);
    // This only reads, so it leaves isSubmitting and the success message alone. A null result
    // comes with the reason in errorMessage, unless the controller was destroyed.
    errorMessage.clear();
    std::optional<StocktakingUnapprovalPreview> preview;
    try {
        const Result<StocktakingUnapprovalPreview> result = co_await service_.previewUnapprove(stocktakingId);
        if (!self)
            co_return std::nullopt;
        if (result.isRight())
            preview = result.value();
        else
            errorMessage = result.failure().message();
    } catch (const std::exception &e) {
        if (!self)
            co_return std::nullopt;
        errorMessage = QString::fromUtf8(e.what());
    }
    emit changed();
    co_return preview;
}

void StocktakingController::_applyInventoryEmployeesUpdate(const QStringList &employeeIds, const QString &stocktakingId)
{
    const int total = static_cast<int>(employeeIds.size());
    const auto apply = [&](StocktakingModel &s) {
        // The ready count is kept within the new team size: three ready employees and a new team
        // of two give two of two, and an empty team gives zero of zero.
        if (s.id == stocktakingId)
            s = s.copyWith(employeeIds, std::clamp(s.readyEmployeesCount, 0, total), total);
    };
    std::for_each(all_.begin(), all_.end(), apply);
    // The selected stocktaking is a separate copy, so it has to be patched as well or the open
    // record would still show the old team.
    if (selectedStocktaking)
        apply(*selectedStocktaking);
    // The displayed list holds copies too, so it is rebuilt from the patched all_.
    _applyFiltersAndSearch();
    emit changed();
}

QCoro::Task<bool> StocktakingController::updateInventoryEmployees(QStringList employeeIds, QString stocktakingId)
{
    const QString org = SessionContext::organizationId().value_or(QString());
    StocktakingService *service = &service_;
    QPointer<StocktakingController> self(this);
    // The closure copies its data and the service pointer instead of capturing this, so the
    // running write does not depend on the controller's members.
    const auto call = [service, employeeIds, stocktakingId, org] {
        return service->updateStocktakingEmployees(employeeIds, stocktakingId, org);
    };
    const QString success = tx(u"تم تحديث موظفي الجرد بنجاح", u"Stocktaking employees updated successfully",
                               u"Envanter calisanlari basariyla guncellendi");
    const std::optional<Unit> done = co_await submitting<Unit>(this, call, success);
    if (!done || !self)
        co_return false;
    // The ids as the service stored them: trimmed, blanks dropped, each once.
    QStringList stored;
    // For example, " a", "a", a blank and "b " become "a" and "b", so the total shown counts two
    // employees.
    for (const QString &id : employeeIds)
        if (!id.trimmed().isEmpty() && !stored.contains(id.trimmed()))
            stored << id.trimmed();
    // The local records are patched right away, so the new team shows without waiting for the
    // watch to deliver.
    _applyInventoryEmployeesUpdate(stored, stocktakingId);
    co_return true;
}

bool StocktakingController::hasManagerRights() const { return auth_.isManager(); }

bool StocktakingController::hasPendingStocktaking() const
{
    // One pending record of any type is enough, which is why addStocktaking() refuses to start
    // another while it exists.
    return std::any_of(all_.begin(), all_.end(),
                       [](const StocktakingModel &s) { return s.status.toLower() == QStringLiteral("pending"); });
}

bool StocktakingController::hasPrimaryStocktaking() const
{
    return std::any_of(all_.begin(), all_.end(), [](const StocktakingModel &s) {
        // Partial and canceled stocktakings do not count, so after a primary one is canceled a new
        // one can be added.
        return s.type.toLower() == QStringLiteral("primary") && !s.isPartial &&
               s.status.toLower() != QStringLiteral("canceled");
    });
}

QList<StocktakingModel> StocktakingController::followableStocktakings() const
{
    QList<StocktakingModel> list;
    // Only full, approved and undeleted stocktakings qualify.
    for (const StocktakingModel &s : all_)
        if (!s.isPartial && !s.deletedAt && s.status.toLower() == QStringLiteral("approved"))
            list << s;
    // The newest come first, and the stable sort keeps records with the same creation time in
    // their delivered order.
    std::stable_sort(list.begin(), list.end(),
                     [](const StocktakingModel &a, const StocktakingModel &b) { return a.createdAt > b.createdAt; });
    return list;
}

QCoro::Task<std::optional<QString>> StocktakingController::addStocktaking(NewStocktaking input)
{
    const std::optional<QString> org = SessionContext::organizationId();
    const std::optional<QString> user = SessionContext::actingUserId();
    if (!org || !user) {
        errorMessage = tx(u"لم يتم العثور على الصيدلية أو المستخدم", u"Organization or user not found",
                          u"Kurulus veya kullanici bulunamadi");
        emit changed();
        co_return std::nullopt;
    }
    // Both rule checks use the list already held in all_, so they answer without a wait, and a
    // refusal leaves the busy flag untouched.
    if (hasPendingStocktaking()) {
        errorMessage = tx(u"يجب إنهاء الجرد المعلق قبل بدء جرد جديد", u"Finish the pending inventory before starting a new one",
                          u"Yeni bir envanter başlatmadan önce bekleyen envanteri tamamlayın");
        emit changed();
        co_return std::nullopt;
    }
    // The check concerns full primary stocktakings only; a partial one may be added beside an
    // existing primary.
    if (input.type.toLower() == QStringLiteral("primary") && !input.isPartial && hasPrimaryStocktaking()) {
        errorMessage = tx(u"يوجد جرد ابتدائي مسجل بالفعل لهذه الصيدلية", u"A primary stocktaking already exists for this pharmacy",
                          u"Bu eczane icin zaten bir baslangic envanteri mevcut");
        emit changed();
        co_return std::nullopt;
    }
    // The organization always comes from the session and replaces whatever the form supplied. It
    // is set before the closure copies the input, otherwise the service would get the old value.
    input.organizationId = *org;
    StocktakingService *service = &service_;
    const auto call = [service, input] { return service->addStocktaking(input); };
    const QString success = tx(u"تم إضافة الجرد بنجاح", u"Stocktaking added successfully", u"Envanter basariyla eklendi");
    const std::optional<QString> id = co_await submitting<QString>(this, call, success);
    co_return id;
}

QCoro::Task<bool> StocktakingController::updateStocktaking(StocktakingEdit input)
{
    // As with adding, the session's organization overrides the one in the input, and it must be
    // set before the closure takes its copy.
    input.organizationId = SessionContext::organizationId().value_or(QString());
    StocktakingService *service = &service_;
    const auto call = [service, input] { return service->updateStocktaking(input); };
    const QString success = tx(u"تم تحديث الجرد بنجاح", u"Stocktaking updated successfully", u"Envanter basariyla guncellendi");
    const std::optional<Unit> done = co_await submitting<Unit>(this, call, success);
    co_return done.has_value();
}

QCoro::Task<QMap<QString, int>> StocktakingController::getCountedStorageCounts(QString stocktakingId,
                                                                               QString mainStorageId)
{
    // Exceptions pass straight to the caller, and neither the messages nor the busy flag are
    // touched.
    co_return co_await service_.getCountedStorageCounts(stocktakingId, mainStorageId);
}

QCoro::Task<bool> StocktakingController::unapproveStocktaking(QString stocktakingId)
{
    const QString org = SessionContext::organizationId().value_or(QString());
    StocktakingService *service = &service_;
    const auto call = [service, stocktakingId, org] { return service->unapproveStocktaking(stocktakingId, org); };
    const QString success =
        tx(u"تم فك اعتماد الجرد بنجاح", u"Stocktaking unapproved successfully", u"Sayım onayı başarıyla kaldırıldı");
    const std::optional<Unit> done = co_await submitting<Unit>(this, call, success);
    // A value is present only when the service succeeded, so false covers a reported failure, an
    // exception and a destroyed controller.
    co_return done.has_value();
}

QCoro::Task<bool> StocktakingController::approveStocktaking(QString stocktakingId)
{
    // This repeats the steps of submitting() because it needs the failure object itself, while the
    // helper keeps only its message.
    QPointer<StocktakingController> self(this);
    isSubmitting = true;
    errorMessage.clear();
    successMessage.clear();
    // Lines from an earlier attempt are emptied first, so the page never shows them beside the
    // result of a new one.
    invalidExpiryLines.clear();
    emit changed();
    bool approved = false;
    try {
        const Result<Unit> result = co_await service_.approveStocktaking(stocktakingId);
        if (!self)
            co_return false;
        if (result.isLeft()) {
            errorMessage = result.failure().message();
            // Only a failure of this kind carries lines; after any other failure the list stays
            // empty and errorMessage alone explains it.
            if (const auto invalid = InvalidExpiryLinesFailure::from(result.failure()))
                invalidExpiryLines = invalid->lines;
        } else {
            successMessage = tx(u"تم اعتماد الجرد بنجاح", u"Stocktaking approved successfully",
                                u"Envanter basariyla onaylandi");
            approved = true;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return false;
        errorMessage = QString::fromUtf8(e.what());
    }
    isSubmitting = false;
    emit changed();
    co_return approved;
}

QCoro::Task<int> StocktakingController::countItemsCreatedByStocktaking(QString stocktakingId)
{
    // This counts the records the service finds and changes nothing; an exception from the lookup
    // reaches the caller.
    const QList<QVariantMap> items = co_await service_.findItemsCreatedByStocktaking(stocktakingId);
    co_return int(items.size());
}

QCoro::Task<bool> StocktakingController::deactivateStocktaking(QString stocktakingId)
{
    QPointer<StocktakingController> self(this);
    StocktakingService *service = &service_;
    const auto call = [service, stocktakingId] { return service->deactivateStocktaking(stocktakingId); };
    // The success text depends on the number removed, which is known only afterwards, so the
    // helper is given an empty one and the real text is set below.
    const std::optional<int> removed = co_await submitting<int>(this, call, QString());
    if (!removed || !self)
        co_return false;
    const QString count = QString::number(*removed);
    // A count of 3 reads "Stocktaking deleted, along with 3 item(s) added through it", while 0
    // gives the plain deactivation text.
    successMessage = *removed > 0
                         ? tx(u"تم حذف الجرد ومعه ", u"Stocktaking deleted, along with ", u"Envanter silindi, icinde eklenen ") +
                               count +
                               tx(u" صنف تمت إضافته من خلاله", u" item(s) added through it", u" urun ile birlikte")
                         : tx(u"تم إلغاء تفعيل الجرد بنجاح", u"Stocktaking deactivated successfully",
                              u"Envanter basariyla devre disi birakildi");
    // The helper has already signalled once without a success text, so a second signal is needed
    // for the message to appear.
    emit changed();
    co_return true;
}
