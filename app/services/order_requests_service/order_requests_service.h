#pragma once

#include "core/error/result.h"
#include "models/order_request/order_request_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace syncdb {
class Watch;
class WriteContext;
}
class GridLiveQuery;

class OrderRequestsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<GridLiveQuery> source;
signals:
    void results(const QList<OrderRequestModel> &requests);
};

class InvoiceItemsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<syncdb::Watch> source;
signals:
    void results(const QList<InvoiceItemViewModel> &items);
};

// The purchase order requests and their lines in the local database: live lists, edits and soft
// deletions. Writes by id stay within the selected pharmacy; a NULL and an empty deleted_at both
// mean live.
class OrderRequestsService {
public:
    // Errors are reported and give an empty list.
    OrderRequestsWatch *watchOrganizationOrderRequests(const QString &organizationId, QObject *parent = nullptr);
    InvoiceItemsWatch *watchOrderRequestItems(const QString &orderRequestId, QObject *parent = nullptr);

    // A cancelled request (status exactly "cancelled") is refused; the check and the write run in
    // one write transaction.
    QCoro::Task<Result<Unit>> updateOrderRequest(OrderRequestModel model);
    QCoro::Task<Result<Unit>> deleteOrderRequest(QString orderRequestId);
    QCoro::Task<Result<Unit>> updateOrderRequestItem(QString lineId, int quantity, double costPrice, double unitPrice,
                                                     double discount, std::optional<int> bonus = {},
                                                     std::optional<QDateTime> expireDate = {});
    QCoro::Task<Result<Unit>> deleteOrderRequestItem(QString lineId);
    // Never fail.
    QCoro::Task<QStringList> getProductIdsInOrderRequest(QString orderRequestId);
    QCoro::Task<std::optional<QString>> getEmployeeIdByUserAndOrganization(QString userId, QString organizationId);

    static QCoro::Task<Result<Unit>> _pharmacyStatement(QString what, QString statement, QVariantList params,
                                                        std::optional<QString> guardedRequestId, QString refusal);
    static QCoro::Task<std::optional<QString>> _readLocalStatus(syncdb::WriteContext &tx, QString orderRequestId,
                                                                QString organizationId);
    static std::optional<OrderRequestModel> _rowToOrderRequest(const GridRow &row);
    static std::optional<InvoiceItemViewModel> _rowToInvoiceItem(const QVariantMap &row);
    // A decimal as the text columns of the lines keep it ("12.5").
    static QString _decimalText(double value);

    static inline const QString kCancelledNotModifiable =
        QStringLiteral("This order request is cancelled and cannot be modified.");
    static inline const QString kCancelledNotDeletable =
        QStringLiteral("This order request is cancelled and cannot be deleted.");
};
