/*
 * Binds one fixed order request to the state its lines screen observes. onInit() starts the watch,
 * whose lists land in invoiceItems; onClose() and the destructor both end it. The edits are
 * coroutines that answer with a plain success flag.
 */
#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/observable.h"
#include "models/order_request/order_request_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class InvoiceItemsWatch;
class OrderRequestsController;
class OrderRequestsService;

// The live lines of one order request for its lines screen, the screen's search text and the line
// edits. Adding a line goes through the pharmacy's OrderRequestsController.
class InvoiceController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    InvoiceController(OrderRequestModel orderRequest, OrderRequestsService &service, QObject *parent = nullptr);
    ~InvoiceController() override;

    // Constant, so the watch and the adds refer to the same request for the controller's whole
    // life; another request needs another controller.
    const OrderRequestModel orderRequest;
    Observable<QList<InvoiceItemViewModel>> invoiceItems;
    Observable<QString> searchQuery;
    // True from construction; the first list, a missing id or a failed start of the watch ends it.
    Observable<bool> isLoading{true};

    // Where the line adds go; by default the registered OrderRequestsController.
    std::function<OrderRequestsController *()> requestsController;

    void onInit() override;
    void onClose() override;

    void startWatchingInvoiceItems();
    void setSearchQuery(const QString &text) { searchQuery.set(text); }
    // Worked out anew at each call from the current lines and search text, so a change of either
    // calls for another call.
    QList<InvoiceItemViewModel> filteredInvoiceItems() const;
    static QList<InvoiceItemViewModel> filterItems(const QList<InvoiceItemViewModel> &items, const QString &query);

    QCoro::Task<bool> addProductToInvoice(QString productId, int quantity, double costPrice, double unitPrice,
                                          double discount, std::optional<int> bonus = std::nullopt,
                                          std::optional<QDateTime> expireDate = std::nullopt,
                                          std::optional<int> reorderLimit = std::nullopt);
    QCoro::Task<bool> updateInvoiceItem(QString lineId, int quantity, double costPrice, double unitPrice, double discount,
                                        std::optional<int> bonus = std::nullopt,
                                        std::optional<QDateTime> expireDate = std::nullopt);
    QCoro::Task<bool> deleteInvoiceItem(QString lineId);
    QCoro::Task<QStringList> getExcludedProductIds();

private:
    // An empty id counts as none. Once this is true, orderRequest.id may be dereferenced.
    bool _hasId() const { return orderRequest.id && !orderRequest.id->isEmpty(); }
    void _cancelSubscription();

    OrderRequestsService &service_;
    // Becomes null by itself when the watch is destroyed elsewhere, so _cancelSubscription()
    // cannot delete it twice.
    QPointer<InvoiceItemsWatch> subscription_;
};
