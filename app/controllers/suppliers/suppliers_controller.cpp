/*
 * Runs the paged suppliers list, with its search, its live refresh and the edit of a balance
 * limit. The paging is left to pages_, which gets the controller's list state from _fields() and
 * the way to read a page from _fetch(). First load, search, next page and refresh all go through
 * that pair, so they read by the same query. A watch on the supplier count asks for a refresh
 * whenever it reports a value.
 */
#include "controllers/suppliers/suppliers_controller.h"

#include "core/error/app_errors.h"
#include "core/utils/detach.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/suppliers_service/suppliers_service.h"

#include <QDebug>

namespace {
void logLine(const QString &line) { qInfo().noquote() << line; }
} // namespace

SuppliersController::SuppliersController(SuppliersRepository &repository, SuppliersService &service)
    : repository_(repository), service_(service),
      pages_(SuppliersRepository::kPageSize, QStringLiteral("suppliers"), QStringLiteral("SuppliersController"))
{
}

void SuppliersController::startWatchingSuppliers()
{
    startDetached(pages_.reloadShowingLoad(this, _fields(), _fetch(), true), this);
    if (countWatch_) {
        // deleteLater() leaves the old watch alive until the event loop runs, so it is
        // disconnected first to keep a late count from starting another refresh.
        countWatch_->disconnect(this);
        countWatch_->deleteLater();
        countWatch_ = nullptr;
    }
    try {
        countWatch_ = repository_.watchCount(this);
        connect(countWatch_, &SupplierCountWatch::value, this, [this](int count) {
            logLine(QStringLiteral("🔄 Supplier count changed: ") + QString::number(count) +
                    QStringLiteral(" — refreshing the pages read"));
            startDetached(pages_.refreshKeepingPages(this, _fields(), _fetch()), this);
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("SuppliersController.startWatchingSuppliers"));
        isLoading = false;
        emit refresh();
    }
}

QCoro::Task<Result<QList<SupplierWithUser>>> SuppliersController::_loadPage(int from, QString query)
{
    // An empty query reads the plain list; otherwise the repository searches from the same
    // starting position.
    if (query.isEmpty())
        co_return co_await repository_.getPage(from);
    co_return co_await repository_.search(from, query);
}

PagedList<SupplierWithUser>::Fields SuppliersController::_fields()
{
    // The values are matched by position, so their order must stay that of PagedList's Fields; the
    // neighbouring bools would swap without a compile error.
    return {suppliers, offset, hasMore, isLoading, isLoadingMore, errorMessage};
}

PagedList<SupplierWithUser>::Fetch SuppliersController::_fetch()
{
    // searchQuery is read when a page is fetched, not when the closure is made, so later pages
    // follow the current search text.
    return [this](int from) { return _loadPage(from, searchQuery); };
}

QCoro::Task<void> SuppliersController::_reloadFirstPage()
{
    return pages_.reloadFirstPage(this, _fields(), _fetch());
}

QCoro::Task<void> SuppliersController::loadMoreSuppliers()
{
    return pages_.loadNextPage(this, _fields(), _fetch());
}

QCoro::Task<void> SuppliersController::searchSuppliers(QString text)
{
    // Stored before the reload, because the fetch reads it from the member. Text of blanks alone
    // trims to empty and so brings back the full list.
    searchQuery = text.trimmed();
    co_await pages_.reloadShowingLoad(this, _fields(), _fetch());
}

QCoro::Task<void> SuppliersController::refreshSuppliers()
{
    return pages_.reloadShowingLoad(this, _fields(), _fetch());
}

QCoro::Task<bool> SuppliersController::updateSupplier(QString supplierId, double maxBalanceLimit)
{
    QPointer<SuppliersController> self(this);
    errorMessage.clear();
    emit refresh();
    // Just one of these two is filled: result when the service answers, exception when it throws a
    // std::exception. Both kinds of failure then end in errorMessage by the same path.
    std::optional<Result<Unit>> result;
    std::optional<QString> exception;
    try {
        result.emplace(co_await service_.updateSupplier(supplierId, maxBalanceLimit));
    } catch (const std::exception &e) {
        exception = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return false;
    if (result && result->isRight()) {
        emit refresh();
        co_return true;
    }
    errorMessage = result ? result->failure().message() : exception.value_or(QString());
    emit refresh();
    co_return false;
}

void SuppliersController::onClose()
{
    // Clearing the pointer lets a second close pass harmlessly and a later
    // startWatchingSuppliers() begin afresh.
    if (countWatch_) {
        countWatch_->disconnect(this);
        countWatch_->deleteLater();
        countWatch_ = nullptr;
    }
}
