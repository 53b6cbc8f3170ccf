/*
 * Drives the customer list, which is read page by page, and passes additions and updates on to the
 * service. The paging helper pages_ works on the controller's own fields and gets its rows through
 * _fetch(), which reads the current search text and filters. Methods that change those fields
 * therefore set them first and reload afterwards. A live row count serves as the signal to read
 * the loaded pages again.
 */
#include "controllers/customers/customers_controller.h"

#include "core/error/app_errors.h"
#include "repositories/_shared/live_count.h"
#include "repositories/customers/customers_repository.h"

#include <QDebug>

namespace {

std::optional<QString> noneWhenEmpty(const std::optional<QString> &value)
{
    return value && !value->isEmpty() ? value : std::nullopt;
}

} // namespace

CustomersController::CustomersController(CustomersService &service, CustomersRepository &repository, QObject *parent)
    : QObject(parent), service_(service), repository_(repository),
      pages_(this, {customers, offset, hasMore, isLoading, isLoadingMore, errorMessage},
             [this](int atOffset) { return _fetch(atOffset); }, CustomersRepository::kPageSize, QStringLiteral("customers"),
             QStringLiteral("CustomersController"))
{
}

CustomersController::~CustomersController()
{
    _cancelWatch();
}

void CustomersController::onClose()
{
    _cancelWatch();
    qDebug().noquote() << QStringLiteral("🔌 CustomersController: Stream subscription cancelled");
}

void CustomersController::_cancelWatch()
{
    // Deleting the subscription also drops its signal connection. Deleting null does nothing, so
    // onClose() and the destructor can both call this.
    delete countSubscription_.data();
    countSubscription_ = nullptr;
}

QCoro::Task<Result<QList<CustomerWithUser>>> CustomersController::_fetch(int atOffset)
{
    // The search text and filters are read at each fetch, so further pages follow the same
    // selection as the first one.
    if (!searchQuery.isEmpty())
        return repository_.search(balanceFilter, createdByFilter, atOffset, searchQuery, sortBy, typeFilter);
    return repository_.getPage(balanceFilter, createdByFilter, atOffset, sortBy, typeFilter);
}

QCoro::Task<void> CustomersController::_reloadFirstPage()
{
    return pages_.reloadFirstPage();
}

void CustomersController::startWatchingCustomers()
{
    // The search text is cleared before the reload, so that _fetch() takes the plain page branch.
    searchQuery.clear();
    pages_.reloadShowingLoad(true);
    // Dropping the earlier subscription first means that repeated calls leave one watcher and not
    // several refreshes per change.
    _cancelWatch();
    try {
        countSubscription_ = repository_.watchCount(this);
        connect(countSubscription_, &LiveCount::count, this, [this](int count) {
            qDebug().noquote() << QStringLiteral("🔄 Customer count changed: %1 — refreshing the pages read").arg(count);
            emit balancesChanged();
            pages_.refreshKeepingPages();
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("CustomersController.startWatchingCustomers"));
        isLoading = false;
        emit changed();
    }
}

QCoro::Task<void> CustomersController::loadMoreCustomers()
{
    return pages_.loadNextPage();
}

QCoro::Task<void> CustomersController::searchCustomers(QString text)
{
    // A search of blanks becomes empty and so brings back the plain list.
    searchQuery = text.trimmed();
    co_await pages_.reloadShowingLoad();
}

QCoro::Task<void> CustomersController::refreshCustomers()
{
    return pages_.reloadShowingLoad();
}

QCoro::Task<void> CustomersController::applyFilters(QString balance, std::optional<QString> creator, QString sort,
                                                    std::optional<QString> type)
{
    sortBy = sort;
    // An empty choice is stored as no filter, so "" and a missing value lead to the same query.
    typeFilter = noneWhenEmpty(type);
    balanceFilter = balance;
    createdByFilter = noneWhenEmpty(creator);
    co_await pages_.reloadShowingLoad();
}

QCoro::Task<QList<CreatorOption>> CustomersController::getCreators()
{
    co_return co_await repository_.creators();
}

bool CustomersController::hasActiveFilters() const
{
    // The defaults are "balance_desc", "all", no type and no creator. An empty type or creator
    // does not count as a filter, and neither does the search text.
    return sortBy != QLatin1String("balance_desc") || noneWhenEmpty(typeFilter) || balanceFilter != QLatin1String("all") ||
        noneWhenEmpty(createdByFilter);
}

QCoro::Task<bool> CustomersController::addCustomerWithExistingUser(NewCustomerInput input)
{
    QPointer<CustomersController> self(this);
    errorMessage.clear();
    successMessage.clear();
    lastAddedCustomerId.reset();
    emit changed();
    // The result stays empty if the service throws, and error then holds the exception's text.
    // This is how the code below tells a thrown error from a returned failure.
    std::optional<Result<QString>> result;
    QString error;
    try {
        result = co_await service_.addCustomerWithExistingUser(std::move(input));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // With the controller gone, the outcome is still returned, from locals of the coroutine and
    // without touching members.
    if (!self)
        co_return result && result->isRight();
    if (result && result->isRight()) {
        lastAddedCustomerId = result->value();
        successMessage = kAddedMessage;
        emit changed();
        co_return true;
    }
    errorMessage = result ? result->failure().message() : error;
    emit changed();
    co_return false;
}

QCoro::Task<bool> CustomersController::updateCustomer(CustomerUpdateInput input)
{
    QPointer<CustomersController> self(this);
    // Both messages are cleared and announced before the call, so the outcome of an earlier action
    // is not shown while this one runs.
    errorMessage.clear();
    successMessage.clear();
    emit changed();
    std::optional<Result<Unit>> result;
    QString error;
    try {
        result = co_await service_.updateCustomer(std::move(input));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return result && result->isRight();
    if (result && result->isRight()) {
        successMessage = kUpdatedMessage;
        emit changed();
        co_return true;
    }
    errorMessage = result ? result->failure().message() : error;
    emit changed();
    co_return false;
}
