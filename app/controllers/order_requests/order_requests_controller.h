#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "core/utils/observable.h"
#include "models/order_request/order_request_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AuthController;
class OrderRequestsService;
class OrderRequestsWatch;
class OrganizationProductsService;

// The pharmacy's purchase order requests for the screens: the live list, and every write that creates
// something (a request with its supplier ledger credit, a line with its product row and stock
// movement) plus the edit and deletion of a request. Each write ends in a truth value and leaves its
// outcome text in successMessage or errorMessage.
class OrderRequestsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    // What the controller reads of the signed-in session.
    struct Session {
        std::function<std::optional<QString>()> organizationId;
        std::function<std::optional<QString>()> userId;
    };

    OrderRequestsController(AuthController &auth, OrderRequestsService &service, OrganizationProductsService &products,
                            QObject *parent = nullptr);
    OrderRequestsController(Session session, OrderRequestsService &service, OrganizationProductsService &products,
                            QObject *parent = nullptr);
    ~OrderRequestsController() override;

    Observable<QList<OrderRequestModel>> orderRequests;
    Observable<bool> isLoading{false};
    Observable<bool> isSaving{false};
    Observable<QString> errorMessage;
    Observable<QString> successMessage;

    std::optional<QString> organizationId() const;
    OrderRequestsService &service() const { return service_; }

    void onInit() override {}
    void onClose() override;

    void startWatchingOrderRequests();
    QCoro::Task<bool> addOrderRequest(std::optional<QDateTime> invoiceDate, QString invoiceNumber, QString supplierId,
                                      double totalBeforeDiscount, double discount, double totalAfterDiscount);
    QCoro::Task<bool> updateOrderRequest(OrderRequestModel model);
    QCoro::Task<bool> deleteOrderRequest(QString orderRequestId);
    QCoro::Task<bool> addProductToInvoice(QString orderRequestId, QString productId, int quantity, double costPrice,
                                          double unitPrice, double discount, std::optional<int> bonus = std::nullopt,
                                          std::optional<QDateTime> expireDate = std::nullopt,
                                          std::optional<int> reorderLimit = std::nullopt);
    // The first failing rule's message in the active language; a value that is not a number passes
    // the price and discount rules.
    static std::optional<QString> validateAddInvoiceItemInput(const QString &productId, int quantity, double unitPrice,
                                                              double discount, std::optional<int> bonus);

    // Outcome texts that are the same in every language.
    static inline const QString kAdded = QStringLiteral("Order request added successfully");
    static inline const QString kUpdated = QStringLiteral("Order request updated successfully");
    static inline const QString kDeleted = QStringLiteral("Order request deleted successfully");
    static inline const QString kNoOrganizationOrUser = QStringLiteral("Organization or user not found");
    static inline const QString kNoOrganization = QStringLiteral("No organization found");

private:
    void _cancelSubscription();
    void _begin();
    bool _end(const std::optional<QString> &error, const QString &success);
    // Runs one write of the list: busy while it runs, then the service's failure, a thrown error or
    // `success` as its message.
    QCoro::Task<bool> _submit(std::function<QCoro::Task<Result<Unit>>()> write, QString success);

    Session session_;
    OrderRequestsService &service_;
    OrganizationProductsService &products_;
    QPointer<OrderRequestsWatch> subscription_;
};
