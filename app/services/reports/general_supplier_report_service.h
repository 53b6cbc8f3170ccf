#pragma once

#include "models/reports/general_supplier_report_models.h"
#include "models/reports/party_statement_data.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The statements of the general supplier report and of the supplier statement. Every statement
// filters on the selected pharmacy (bound by "?") and casts the stored text amounts to numbers.
class GeneralSupplierReportQueries {
public:
    GeneralSupplierReportQueries() = delete;
    // (pharmacy, start text, end text, pharmacy): every live supplier with its net purchases in the
    // range, highest first, then by name.
    static const QString listAllWithTotals;
    // (pharmacy, start text, end text, pharmacy, start text, end text): one row of range totals.
    static const QString allSuppliersSummary;
    // (supplier, pharmacy): the supplier's live ledger oldest first.
    static const QString statementRows;
    // (supplier, pharmacy, lower, upper, supplier, pharmacy, lower, upper): notes of purchase invoices,
    // then of payments.
    static const QString statementNotes;
    // (supplier, pharmacy): every live purchase invoice of the supplier with its number and created key.
    static const QString invoicesForSupplier;
    // The purchase invoice lines of the requests whose ids fill `marks`; parameters (pharmacy, ids…).
    static QString invoiceItems(const QString &marks);
    // The created key of a row's `created_at` under the given alias ("" or "p."): its first 19
    // characters with the "T" made a blank.
    static QString _createdKeyExpr(const QString &alias = QString());
};

class _GeneralSupplierReportService {
public:
    _GeneralSupplierReportService() = delete;
    using Dates = std::optional<QDate>;

    // Empty lists and a zero summary without a selected pharmacy. Both days are included.
    static QCoro::Task<QList<SupplierPurchasePointModel>> getPurchasePoints(QDate from, QDate to);
    static QCoro::Task<GeneralSupplierSummaryModel> getRangeSummary(QDate from, QDate to);
    static QCoro::Task<QList<SupplierListItemModel>> getAllSuppliersWithTotals(QDate from, QDate to);
    // No dates for all time; the end day is included.
    static QCoro::Task<SupplierStatementData> getSupplierStatement(QString supplierId, QString supplierName, Dates start,
                                                                   Dates end, bool detailed);

    static QCoro::Task<QHash<QString, QList<GeneralSupplierInvoiceItemModel>>>
    _getGeneralSupplierInvoiceItems(QStringList orderRequestIds);
    // "yyyy-MM-dd" followed by "T23:59:59.999".
    static QString _toBound(QDate day);
};
