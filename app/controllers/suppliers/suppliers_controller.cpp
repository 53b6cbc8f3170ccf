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
    : repository_(repository), service_(service)
{
}

void SuppliersController::startWatchingSuppliers()
{
    isLoading = true;
    errorMessage.clear();
    emit refresh();
    startDetached(_reloadFirstPage(), this);
    if (countWatch_) {
        countWatch_->disconnect(this);
        countWatch_->deleteLater();
        countWatch_ = nullptr;
    }
    try {
        countWatch_ = repository_.watchCount(this);
        connect(countWatch_, &SupplierCountWatch::value, this, [this](int count) {
            logLine(QStringLiteral("🔄 Supplier count changed: ") + QString::number(count) +
                    QStringLiteral(" — refreshing page 1"));
            startDetached(_reloadFirstPage(), this);
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("SuppliersController.startWatchingSuppliers"));
        isLoading = false;
        emit refresh();
    }
}

QCoro::Task<Result<QList<SupplierWithUser>>> SuppliersController::_loadPage(int from, QString query)
{
    if (query.isEmpty())
        co_return co_await repository_.getPage(from);
    co_return co_await repository_.search(from, query);
}

QCoro::Task<void> SuppliersController::_reloadFirstPage()
{
    QPointer<SuppliersController> self(this);
    const quint64 mine = ++generation_;
    offset = 0;
    ++firstPagesInFlight_;
    const QString query = searchQuery;
    std::optional<Result<QList<SupplierWithUser>>> result;
    std::optional<QString> exception;
    try {
        result.emplace(co_await _loadPage(0, query));
    } catch (const std::exception &e) {
        exception = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    --firstPagesInFlight_;
    if (mine != generation_)
        co_return;
    if (result && result->isRight()) {
        suppliers = result->value();
        offset = int(suppliers.size());
        hasMore = suppliers.size() == SuppliersRepository::kPageSize;
        errorMessage.clear();
        isLoading = false;
        logLine(QStringLiteral("✅ First page loaded: ") + QString::number(suppliers.size()) +
                QStringLiteral(" suppliers"));
        emit refresh();
        co_return;
    }
    if (result)
        logLine(QStringLiteral("⚠️ Suppliers load failure: ") + result->failure().message());
    else
        AppErrors::report(exception.value_or(QString()), QStringLiteral("SuppliersController._reloadFirstPage"));
    suppliers.clear();
    hasMore = false;
    errorMessage.clear();
    isLoading = false;
    emit refresh();
}

QCoro::Task<void> SuppliersController::loadMoreSuppliers()
{
    // While a first-page load runs the list is about to be replaced: its offset is not yet valid.
    if (isLoadingMore || !hasMore || firstPagesInFlight_ > 0)
        co_return;
    QPointer<SuppliersController> self(this);
    const quint64 startedAt = generation_;
    isLoadingMore = true;
    emit refresh();
    const QString query = searchQuery;
    const int from = offset;
    const Result<QList<SupplierWithUser>> result = co_await _loadPage(from, query);
    if (!self)
        co_return;
    isLoadingMore = false;
    if (startedAt != generation_) { // a first-page reload replaced the list meanwhile
        emit refresh();
        co_return;
    }
    if (result.isLeft()) {
        errorMessage = result.failure().message();
        emit refresh();
        co_return;
    }
    suppliers = suppliers + result.value();
    offset += int(result.value().size());
    hasMore = result.value().size() == SuppliersRepository::kPageSize;
    logLine(QStringLiteral("📄 Loaded more: ") + QString::number(suppliers.size()) + QStringLiteral(" total (offset=") +
            QString::number(offset) + QStringLiteral(")"));
    emit refresh();
}

QCoro::Task<void> SuppliersController::searchSuppliers(QString text)
{
    searchQuery = text.trimmed();
    isLoading = true;
    emit refresh();
    co_await _reloadFirstPage();
}

QCoro::Task<void> SuppliersController::refreshSuppliers()
{
    isLoading = true;
    emit refresh();
    co_await _reloadFirstPage();
}

QCoro::Task<bool> SuppliersController::updateSupplier(QString supplierId, double maxBalanceLimit)
{
    QPointer<SuppliersController> self(this);
    errorMessage.clear();
    emit refresh();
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
    if (countWatch_) {
        countWatch_->disconnect(this);
        countWatch_->deleteLater();
        countWatch_ = nullptr;
    }
}
