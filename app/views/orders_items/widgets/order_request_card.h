#pragma once

#include "core/widgets/app_compact_list_card.h"
#include "models/order_request/order_request_model.h"

#include <QCoroTask>

#include <functional>

// One purchase order request of the list: its invoice number and supplier, the invoice date and the
// total after discount, and the Edit and Delete chips. A request whose status is exactly "cancelled"
// is shown muted with its pill. A tap elsewhere opens its details.
class OrderRequestCard : public AppCompactListCard {
    Q_OBJECT
public:
    OrderRequestCard(OrderRequestModel request, std::function<void()> onEdit, std::function<void()> onDelete,
                     std::function<void()> onOpenLines, QWidget *parent = nullptr);

    static QString _invoiceDateStr(const OrderRequestModel &request);
    static bool isCancelled(const OrderRequestModel &request);
    // The danger confirmation with its details; true only when confirmed.
    static QCoro::Task<bool> _confirmDelete(QWidget *context, OrderRequestModel request);
    void _openDetails();

private:
    static Args argsFor(const OrderRequestModel &request, OrderRequestCard *self, const std::function<void()> &onEdit,
                        const std::function<void()> &onDelete);
    OrderRequestModel request_;
    std::function<void()> onOpenLines_;
};

// The details of one request: seven rows and the button to its lines.
class _OrderRequestDetailsSheet {
public:
    static QWidget *build(bool inSheet, const OrderRequestModel &request, const QString &invoiceDate,
                          std::function<void()> onOpenLines);
};
