#pragma once

#include "core/utils/own_figures_scope.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The reads of the invoice history and of one invoice's details, on the local database. Static
// operations; every query keeps to the pharmacy.
class InvoiceHistoryService {
public:
    InvoiceHistoryService() = delete;

    // The paid columns (paid_amount, paid_cash, paid_bank, paid_check, payment_rows) over orders "o".
    static const QString &_paidColumnsSql();
    // The list query: every live order of the pharmacy with its names, paid and computed columns,
    // newest first. Its arguments: _ordersParams.
    static QString _ordersSqlFor(const OwnFiguresScope &scope);
    static QVariantList _ordersParams(const QString &organizationId, const OwnFiguresScope &scope);

    // master bank id → number of the pharmacy's live account rows at it (inactive ones too); an
    // empty map on any failure.
    static QCoro::Task<QHash<QString, int>> _loadAccountsPerBank(QString organizationId);
    // The ids of the acting user's employee rows at the pharmacy.
    static QCoro::Task<QStringList> employeeIdsOfUser(QString userId, QString organizationId);
    // Fills customer_name and employee_name of rows that lack them (parked rows), in chunks that
    // fit one statement; of the pharmacy's own customers and employees.
    static QCoro::Task<void> _resolvePendingNames(QList<QVariantMap> *rows, QString organizationId);

    // One invoice: its header (the list's columns without the computed ones), or none.
    static QCoro::Task<std::optional<QVariantMap>> invoiceHeader(QString orderId, QString organizationId);
    // Its lines with product_name, in the order they were entered.
    static QCoro::Task<QList<QVariantMap>> invoiceLines(QString orderId, QString organizationId);
    // The bank_transfer_data of its bank payment (else of its first payment), or none.
    static QCoro::Task<std::optional<QString>> invoiceBankData(QString orderId, QString organizationId);
    // The created_at of the sale that a return returns (a deleted one too), or none; never fails.
    static QCoro::Task<std::optional<QString>> _sourceInvoiceDateOf(QVariantMap header);
    // "yyyy-MM-dd  HH:mm" of a timestamp text, "—" for none, other text unchanged.
    static QString _formatInvoiceDate(const std::optional<QString> &text);
};
