#pragma once

#include "models/manual_invoices/manual_invoice_model.h"
#include "services/manual_invoices/online_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>

class ApiConsumer;

// One page of the server's listing.
struct ManualInvoicePage {
    QList<ManualInvoice> invoices;
    int currentPage = 1;
    int lastPage = 1;
    QString nextNumber = QStringLiteral("1");
};

enum class ManualInvoiceFailureReason { notManager, invalid, notFound, offline, serverUnavailable, unknown };

// "ManualInvoiceFailureReason." followed by the member name.
QString toString(ManualInvoiceFailureReason reason);

struct ManualInvoiceFailure {
    ManualInvoiceFailureReason reason = ManualInvoiceFailureReason::unknown;
    std::optional<QString> message;

    bool operator==(const ManualInvoiceFailure &) const = default;
};

template <typename T>
using ManualInvoiceResult = OnlineResult<ManualInvoiceFailure, T>;

struct ManualInvoiceNothing {};

// One answer of the item search: a product of the pharmacy with its sell price.
struct ManualInvoiceItemOption {
    QString productId;
    QString name;
    double price = 0;
};

// A response of a shape the client does not expect.
struct _BadShape : std::exception {
    const char *what() const noexcept override { return "_BadShape"; }
};

// The server's manual invoices of a pharmacy: listing, saving and deleting over REST, and the local
// product search that fills a line. Nothing of a manual invoice is kept on the device.
class ManualInvoicesService {
public:
    using Json = nlohmann::ordered_json;

    explicit ManualInvoicesService(ApiConsumer &api);
    virtual ~ManualInvoicesService() = default;

    virtual QCoro::Task<ManualInvoiceResult<ManualInvoicePage>> list(QString organizationId, int page, QString query);
    virtual QCoro::Task<ManualInvoiceResult<ManualInvoice>> save(ManualInvoice invoice);
    virtual QCoro::Task<ManualInvoiceResult<ManualInvoiceNothing>> delete_(QString organizationId, QString invoiceId);
    // At most 30 of the pharmacy's own products matching the text, by name; never fails.
    virtual QCoro::Task<QList<ManualInvoiceItemOption>> searchItems(QString organizationId, QString query);

    static std::optional<ManualInvoicePage> parsePage(const Json &body, const QString &organizationId);
    static ManualInvoiceFailure failureOf(const std::optional<Json> &body);

    static constexpr int kSearchLimit = 30;

private:
    // The requests themselves; `_call` turns their outcome into a failure or the value.
    QCoro::Task<ManualInvoicePage> _list(QString organizationId, int page, QString query);
    QCoro::Task<ManualInvoice> _save(ManualInvoice invoice);
    QCoro::Task<ManualInvoiceNothing> _delete(QString organizationId, QString invoiceId);

    ApiConsumer &api_;
};
