/*
 * Keeps one stocktaking's lines, status and assigned employees current through three separate
 * watches, and emits changed() once it has stored what arrives. The employee id of the person at
 * the keyboard is looked up at start and again when the terminal operator changes;
 * currentUserStocktakingEmployee() matches it against the employees list. The readiness writes and
 * the line form gate build on that match, so they answer from what the watches have delivered so
 * far. A status write leaves the local list alone: the new status shows when the employees watch
 * reports it.
 */
#include "controllers/stocktaking/stocktaking_details_controller.h"

#include "controllers/auth/auth_controller.h"
#include "controllers/stocktaking/stocktaking_line_filter.h"
#include "services/auth/auth_service.h"
#include "core/error/app_errors.h"
#include "core/session/session_context.h"
#include "services/terminal/terminal_operator_state.h"

namespace {

// Cancels before deleting and leaves the pointer null, so a second call does nothing. onClose()
// and the destructor both end up here, and the start methods drop the old watch before they assign
// a new one.
void drop(QPointer<StocktakingDetailsWatch> &watch)
{
    if (watch) {
        watch->cancel();
        delete watch.data();
    }
    watch = nullptr;
}

} // namespace

StocktakingDetailsController::StocktakingDetailsController(AuthController *auth, QString id, StocktakingService &service)
    : stocktakingId(std::move(id)), auth_(auth), service_(service)
{
}

StocktakingDetailsController::~StocktakingDetailsController() { cancelAll(); }

std::optional<QString> StocktakingDetailsController::organizationId() const
{
    // auth_ is a QPointer: it reads as null when no AuthController was given or once that object
    // is gone, and the cached organization then answers.
    if (auth_)
        return auth_->currentOrganizationId();
    return currentOrganizationIdFromCache();
}

void StocktakingDetailsController::onInit()
{
    // Not awaited: the watches below start without waiting for the employee id, and until it is
    // stored no row counts as the current person's.
    _resolveCurrentEmployeeId();
    operatorConnection_ = connect(&TerminalOperatorState::active(), &ObservableBase::changed, this,
                                  [this] { _resolveCurrentEmployeeId(); });
    _startWatchingProducts();
    _startWatchingStocktaking();
    _startWatchingEmployees();
}

void StocktakingDetailsController::onClose()
{
    disconnect(operatorConnection_);
    cancelAll();
}

void StocktakingDetailsController::cancelAll()
{
    drop(productsWatch_);
    drop(stocktakingWatch_);
    drop(employeesWatch_);
}

QCoro::Task<void> StocktakingDetailsController::_resolveCurrentEmployeeId()
{
    // Numbers this run so that a late answer cannot overwrite a newer one. If run 1 is still
    // waiting when an operator change starts run 2, run 1 returns to find 1 != 2 and leaves
    // currentEmployeeId_ alone.
    const int generation = ++resolveGeneration_;
    QPointer<StocktakingDetailsController> self(this);
    std::optional<QString> userId = auth_ && auth_->user ? auth_->user->id : SessionContext::userId();
    const std::optional<QString> org = organizationId();
    std::optional<QString> resolved;
    // Without a user or an organization the lookup is skipped and the empty result is still
    // stored, which clears the id of an earlier operator.
    if (userId && !userId->isEmpty() && org && !org->isEmpty()) {
        try {
            resolved = co_await service_.getEmployeeIdByUserAndOrganization(*userId, *org);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("StocktakingDetailsController._resolveCurrentEmployeeId"));
            resolved.reset();
        }
    }
    // self is tested first because resolveGeneration_ belongs to an object that may have been
    // deleted during the wait.
    if (!self || generation != resolveGeneration_)
        co_return;
    currentEmployeeId_ = resolved;
    emit changed();
}

void StocktakingDetailsController::_onProducts(const QList<StocktakingProductModel> &lines)
{
    // The sums start from zero in locals, so a delivery replaces the totals instead of adding to
    // them. Lines counted 4 at cost 2.5 and 2 at cost 10 give a countedValue of 10 + 20 = 30.
    double difference = 0;
    double counted = 0;
    for (const StocktakingProductModel &line : lines) {
        difference += line.differenceCost;
        counted += line.productsCountInStock * line.costPrice;
    }
    products = lines;
    totalDifferenceCost = difference;
    countedValue = counted;
    isLoading = false;
    emit changed();
}

void StocktakingDetailsController::_startWatchingProducts()
{
    // Goes back to false in _onProducts() with the first delivery, even when that list is empty.
    isLoading = true;
    drop(productsWatch_);
    productsWatch_ = service_.watchStocktakingProducts(stocktakingId, organizationId().value_or(QString()), this);
    connect(productsWatch_.data(), &StocktakingDetailsWatch::products, this, &StocktakingDetailsController::_onProducts);
}

void StocktakingDetailsController::_startWatchingStocktaking()
{
    drop(stocktakingWatch_);
    stocktakingWatch_ = service_.watchStocktakingById(stocktakingId, organizationId().value_or(QString()), this);
    connect(stocktakingWatch_.data(), &StocktakingDetailsWatch::stocktaking, this,
            [this](const std::optional<StocktakingModel> &s) {
                // A stocktaking that is not found counts as pending, so isApproved() is false for
                // it.
                stocktakingStatus = s ? s->status : QStringLiteral("pending");
                emit changed();
            });
}

void StocktakingDetailsController::_startWatchingEmployees()
{
    drop(employeesWatch_);
    employeesWatch_ = service_.watchStocktakingEmployees(stocktakingId, organizationId().value_or(QString()), this);
    connect(employeesWatch_.data(), &StocktakingDetailsWatch::employees, this,
            [this](const QList<StocktakingEmployeeModel> &list) {
                employees = list;
                emit changed();
            });
}

std::optional<StocktakingEmployeeModel> StocktakingDetailsController::currentUserStocktakingEmployee() const
{
    if (!currentEmployeeId_ || currentEmployeeId_->isEmpty())
        return std::nullopt;
    for (const StocktakingEmployeeModel &e : employees)
        if (e.employeeId == *currentEmployeeId_)
            return e;
    return std::nullopt;
}

QList<StocktakingProductModel> StocktakingDetailsController::filteredProducts(const QString &search) const
{
    return StocktakingLineFilter::bySearch(products, search);
}

int StocktakingDetailsController::readyCount() const
{
    int n = 0;
    for (const StocktakingEmployeeModel &e : employees)
        if (e.status == QStringLiteral("ready") || e.status == QStringLiteral("approved"))
            ++n;
    return n;
}

QList<StocktakingProductModel> StocktakingDetailsController::linesForProductIds(const QSet<QString> &productIds) const
{
    return StocktakingLineFilter::byProductIds(products, productIds);
}

QCoro::Task<bool> StocktakingDetailsController::setEmployeeStatus(QString rowId, QString status)
{
    if (isApproved())
        co_return false;
    // The replaceable isManager is asked first, then the AuthController's service, and the
    // session's role type when there is neither.
    const bool manager = isManager ? isManager()
                                   : (auth_ ? auth_->service().isManager()
                                            : SessionContext::current().roleType == QStringLiteral("manager"));
    if (!manager) {
        const std::optional<StocktakingEmployeeModel> mine = currentUserStocktakingEmployee();
        if (!mine || !mine->id || *mine->id != rowId || status != QStringLiteral("ready"))
            co_return false;
    }
    const Result<Unit> result =
        co_await service_.updateStocktakingEmployeeStatus(rowId, status, organizationId().value_or(QString()));
    co_return result.isRight();
}

QCoro::Task<bool> StocktakingDetailsController::ensureCurrentUserPendingForEdit()
{
    const std::optional<StocktakingEmployeeModel> mine = currentUserStocktakingEmployee();
    if (!mine || !mine->id)
        co_return false;
    // A row that is not ready, in whatever letter case, needs no write and already allows the
    // change.
    if (mine->status.toLower() != QStringLiteral("ready"))
        co_return true;
    // Going back to pending is one's own step before a change, not a readiness decision.
    const Result<Unit> result = co_await service_.updateStocktakingEmployeeStatus(
        *mine->id, QStringLiteral("pending"), organizationId().value_or(QString()));
    co_return result.isRight();
}

QCoro::Task<LineFormGate> StocktakingDetailsController::gateLineForm(bool isNewLine)
{
    // An existing line passes this check on an approved stocktaking; new lines are refused.
    if (isNewLine && isApproved())
        co_return LineFormGate::refusedApproved;
    bool pending = false;
    try {
        pending = co_await ensureCurrentUserPendingForEdit();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingDetailsController.gateLineForm"));
        pending = false;
    }
    // The step above answers false both for a person who is not assigned and for a failed write.
    // Looking for the row again tells them apart: with no row the form opens, with a row the reset
    // failed.
    if (!pending && currentUserStocktakingEmployee())
        co_return LineFormGate::resetFailed;
    co_return LineFormGate::open;
}

QCoro::Task<bool> StocktakingDetailsController::markMyselfReady()
{
    const std::optional<StocktakingEmployeeModel> mine = currentUserStocktakingEmployee();
    if (!mine || !mine->id || mine->id->isEmpty())
        co_return false;
    if (mine->status == QStringLiteral("ready"))
        co_return true;
    // Going through setEmployeeStatus() keeps its approval check in force here; a row already
    // ready has returned before it.
    co_return co_await setEmployeeStatus(*mine->id, QStringLiteral("ready"));
}
