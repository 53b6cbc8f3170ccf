/*
 * Feeds the lines of one order request from a service watch into invoiceItems and filters them by
 * the search text on request. Updates and deletes go straight to the service, while adds go
 * through the controller that requestsController() yields. None of these edits touches
 * invoiceItems itself, so a change shows once the watch delivers a new list.
 */
#include "controllers/order_requests/invoice_controller.h"

#include "bindings/registry.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/error/app_errors.h"
#include "services/order_requests_service/order_requests_service.h"

InvoiceController::InvoiceController(OrderRequestModel request, OrderRequestsService &service, QObject *parent)
    : QObject(parent), orderRequest(std::move(request)), service_(service)
{
    // Looked up at each add and not once here, so an OrderRequestsController registered later is
    // still found. Null makes addProductToInvoice() return false.
    requestsController = []() -> OrderRequestsController * {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<OrderRequestsController>())
            return nullptr;
        return &Registry::instance().get<OrderRequestsController>();
    };
}

InvoiceController::~InvoiceController() { _cancelSubscription(); }

void InvoiceController::onInit() { startWatchingInvoiceItems(); }

void InvoiceController::onClose() { _cancelSubscription(); }

void InvoiceController::_cancelSubscription()
{
    if (subscription_)
        delete subscription_.data();
    subscription_.clear();
}

void InvoiceController::startWatchingInvoiceItems()
{
    if (!_hasId()) {
        isLoading.set(false);
        return;
    }
    // The old watch is dropped before a new one is made, so a repeated call does not leave two of
    // them writing invoiceItems.
    _cancelSubscription();
    isLoading.set(true);
    try {
        subscription_ = service_.watchOrderRequestItems(*orderRequest.id, this);
        connect(subscription_, &InvoiceItemsWatch::results, this, [this](const QList<InvoiceItemViewModel> &list) {
            invoiceItems.set(list);
            isLoading.set(false);
        });
    } catch (const std::exception &e) {
        // A watch that cannot start is reported and shown as an empty list, with loading ended so
        // the screen does not wait for a delivery.
        AppErrors::report(e, QStringLiteral("InvoiceController.startWatchingInvoiceItems"));
        invoiceItems.set({});
        isLoading.set(false);
    }
}

QList<InvoiceItemViewModel> InvoiceController::filterItems(const QList<InvoiceItemViewModel> &items, const QString &query)
{
    // " Syr " becomes "syr" and finds "Cough Syrup". Text of spaces alone becomes empty and keeps
    // the whole list. A missing name or invoice number is read as empty text, which cannot contain
    // the query.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return items;
    QList<InvoiceItemViewModel> out;
    for (const InvoiceItemViewModel &line : items) {
        if (line.productName.value_or(QString()).toLower().contains(q) ||
            line.invoiceNumber.value_or(QString()).toLower().contains(q))
            out << line;
    }
    return out;
}

QList<InvoiceItemViewModel> InvoiceController::filteredInvoiceItems() const
{
    return filterItems(invoiceItems.get(), searchQuery.get());
}

QCoro::Task<bool> InvoiceController::addProductToInvoice(QString productId, int quantity, double costPrice,
                                                         double unitPrice, double discount, std::optional<int> bonus,
                                                         std::optional<QDateTime> expireDate,
                                                         std::optional<int> reorderLimit)
{
    if (!orderRequest.id)
        co_return false;
    OrderRequestsController *requests = requestsController ? requestsController() : nullptr;
    if (!requests)
        co_return false;
    // On false, the reason is in that controller's errorMessage, since this class has no error
    // text of its own.
    const bool added = co_await requests->addProductToInvoice(*orderRequest.id, productId, quantity, costPrice, unitPrice,
                                                              discount, bonus, expireDate, reorderLimit);
    co_return added;
}

QCoro::Task<bool> InvoiceController::updateInvoiceItem(QString lineId, int quantity, double costPrice, double unitPrice,
                                                       double discount, std::optional<int> bonus,
                                                       std::optional<QDateTime> expireDate)
{
    const Result<Unit> result =
        co_await service_.updateOrderRequestItem(lineId, quantity, costPrice, unitPrice, discount, bonus, expireDate);
    co_return result.isRight();
}

QCoro::Task<bool> InvoiceController::deleteInvoiceItem(QString lineId)
{
    const Result<Unit> result = co_await service_.deleteOrderRequestItem(lineId);
    co_return result.isRight();
}

QCoro::Task<QStringList> InvoiceController::getExcludedProductIds()
{
    // A request without an id excludes nothing, and the service is not asked.
    if (!_hasId())
        co_return QStringList();
    const QStringList ids = co_await service_.getProductIdsInOrderRequest(*orderRequest.id);
    co_return ids;
}
