#pragma once

#include "models/reports/general_customer_report_models.h"
#include "models/reports/party_statement_data.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The statements of the general customer report and of the customer statement. Every statement
// filters on the selected pharmacy (bound by "?") and casts the stored text amounts to numbers.
class GeneralCustomerReportQueries {
public:
    GeneralCustomerReportQueries() = delete;
    // (pharmacy, start text, end text): net sales per customer, highest first.
    static const QString salesPerCustomer;
    // (pharmacy ×4): every live customer with balance and last dates, by name.
    static const QString getReports;
    // (customer, pharmacy): the customer's live ledger oldest first.
    static const QString statementRows;
    // (customer, pharmacy, lower, upper, customer, pharmacy, lower, upper): order notes, then notes
    // of payments without an order.
    static const QString statementNotes;
    // The sale lines of the orders whose ids fill `marks`; parameters (pharmacy, ids…).
    static QString invoiceItems(const QString &marks);
};

class _GeneralCustomerReportService {
public:
    _GeneralCustomerReportService() = delete;
    using Dates = std::optional<QDate>;

    // Empty without a selected pharmacy.
    static QCoro::Task<QList<CustomerSalesPointModel>> getCustomerSalesPoints(QDate from, QDate to);
    // The pharmacy's walk-in customer; none without a selected pharmacy.
    static QCoro::Task<std::optional<QString>> getGuestCustomerId();
    static QCoro::Task<QList<GeneralCustomerReportModel>> getGeneralCustomerReports();
    // No dates for all time; the end day is included.
    static QCoro::Task<CustomerStatementData> getCustomerStatement(QString customerId, QString customerName, Dates start,
                                                                   Dates end, bool detailed);

    static QCoro::Task<QHash<QString, QList<GeneralCustomerInvoiceItemModel>>> _getGeneralCustomerInvoiceItems(QStringList orderIds);
    // "yyyy-MM-dd" followed by "T23:59:59.999".
    static QString _toBound(QDate day);
};
