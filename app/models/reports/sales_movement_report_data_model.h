#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

struct GridRow;
struct SalesJournalEntry;
class LocalDateTimes;

// One sale or return invoice of the sales movement report.
struct SalesMovementRowModel {
    QString invoiceNumber; // the order id
    QString invoiceNo;     // the pharmacy's running number of the order (RecordNumbers); empty when unknown
    QString itemName;
    double costPrice = 0;
    QString employeeName;
    QString customerName;
    QString paymentType; // a buckets token, e.g. "cash,debt"
    double totalInvoice = 0;
    double paidAmount = 0;
    double discount = 0;
    std::optional<QDateTime> orderDate;
    QString orderDateKey; // "yyyy-MM-dd", empty without a date
    bool isReturn = false;

    static SalesMovementRowModel fromMap(const QVariantMap &row);
    static SalesMovementRowModel fromGridRow(const GridRow &row);
    // The same, its local time read through the days' offsets of `times` (the same moment).
    static SalesMovementRowModel fromGridRow(const GridRow &row, LocalDateTimes &times);
    bool operator==(const SalesMovementRowModel &) const = default;
};

// One line of an invoice of the sales movement report.
struct SalesMovementLineModel {
    QString orderId;
    QString productName;
    QString barCode;
    double packsQuantity = 0;
    double stripsQuantity = 0;
    double pillsQuantity = 0;
    double totalQuantity = 0;
    double costPrice = 0;
    double salePrice = 0;
    double returnedValue = 0;

    static SalesMovementLineModel fromMap(const QVariantMap &row);
    static SalesMovementLineModel fromGridRow(const GridRow &row);
    bool operator==(const SalesMovementLineModel &) const = default;
};

// The key figures of the sales of a period, with the total of its returns beside them.
struct SalesMovementSummaryModel {
    double totalSalesValue = 0;
    int invoicesCount = 0;
    int customersCount = 0;
    double averageInvoiceValue = 0;
    double returnsValue = 0;

    static SalesMovementSummaryModel fromMap(const QVariantMap &row, double returnsValue);
    double netAmount() const { return totalSalesValue - returnsValue; }
    bool operator==(const SalesMovementSummaryModel &) const = default;
};

// The money of a set of invoices by payment bucket.
struct SalesPaymentMethodsModel {
    double cashTotal = 0;
    double bankTotal = 0;
    double checkTotal = 0;
    double debitTotal = 0;

    static SalesPaymentMethodsModel fromMap(const QVariantMap &row);
    SalesPaymentMethodsModel minus(const SalesPaymentMethodsModel &other) const;
    SalesPaymentMethodsModel clampedAtZero() const;
    bool operator==(const SalesPaymentMethodsModel &) const = default;
};

// One bank wallet's share of the bank money of the report.
struct SalesBankSliceModel {
    static inline const QString kUnattributedKey = QStringLiteral("__unattributed_bank__");

    QString key; // an account id, a master bank id, or the unattributed key
    QString label;
    double amount = 0;

    bool isUnattributed() const { return key == kUnattributedKey; }
    // Net amount per bank key of the bank-breakdown rows (`bank_key`, `bank_total`): sales add,
    // returns subtract; the keys in the order first met.
    static QList<std::pair<QString, double>> netRawKeyTotals(const QList<QVariantMap> &salesRows,
                                                             const QList<QVariantMap> &returnRows);
    bool operator==(const SalesBankSliceModel &) const = default;
};

// A label and a value: a bar or a day of the sales charts.
struct SalesChartPointModel {
    QString label;
    double value = 0;

    static SalesChartPointModel fromMap(const QVariantMap &row);
    // One point per label: the sales points' values less the return points' values, in the order the
    // labels were first met (sales first). Callers sort the result.
    static QList<SalesChartPointModel> netByLabel(const QList<SalesChartPointModel> &sales,
                                                  const QList<SalesChartPointModel> &returns);
    bool operator==(const SalesChartPointModel &) const = default;
};

// The whole sales movement report of a period.
struct SalesMovementReportDataModel {
    SalesMovementSummaryModel summary;
    QList<SalesMovementRowModel> rows;
    QList<SalesChartPointModel> employeeChart;
    QList<SalesChartPointModel> dailySeries;
    SalesPaymentMethodsModel paymentTotals;
    QList<SalesBankSliceModel> bankSlices;
    QList<SalesMovementLineModel> lines;
    // The journal of the rows and lines (SalesJournalEntry::build), where the load made it as it read
    // them; none where it did not (the screen builds it then).
    std::shared_ptr<QList<SalesJournalEntry>> journal;
};
