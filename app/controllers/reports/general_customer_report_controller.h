#pragma once

#include "controllers/reports/party_statement_side.h"
#include "controllers/reports/report_data_controller.h"
#include "core/utils/observable.h"
#include "core/utils/zakat_calculator.h"
#include "models/reports/general_customer_report_models.h"
#include "models/reports/party_date_range.h"
#include "models/reports/party_statement_data.h"
#include "services/money/receivables_count.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// The receivables of the customers, summed by the age of their last movement.
struct CustomerAgingBuckets {
    double upTo30Days = 0;
    double days31To60 = 0;
    double days61To90 = 0;
    double over90Days = 0;
    bool operator==(const CustomerAgingBuckets &) const = default;
};

// The general customer report's controller: every customer with balance, limit and last dates, the
// list's search, filters and order, the receivable total with its ageing, the net sales per customer
// over the report's period, and the statement half that the party statement screen binds to. The
// report's loads need the customers report right; a load started later wins over an older one.
class GeneralCustomerReportController : public ReportDataController, public PartyStatementSide<CustomerStatementData> {
    Q_OBJECT
public:
    using FetchCustomers = std::function<QCoro::Task<QList<GeneralCustomerReportModel>>()>;
    using FetchGuest = std::function<QCoro::Task<std::optional<QString>>()>;
    using FetchSales = std::function<QCoro::Task<QList<CustomerSalesPointModel>>(QDate, QDate)>;
    // The customers who owe, their debts aged as of today's end by zakat's ageing.
    using FetchAgedDebts = std::function<QCoro::Task<QList<ZakatCustomerDebt>>()>;

    explicit GeneralCustomerReportController(QObject *parent = nullptr);

    // The data sources; replaced in tests.
    FetchCustomers fetchCustomers;
    FetchGuest fetchGuestId;
    FetchSales fetchSalesPoints;
    FetchAgedDebts fetchAgedDebts;

    Observable<QString> &error = errorMessage;
    Observable<QList<GeneralCustomerReportModel>> customers;
    std::optional<QString> guestCustomerId;
    Observable<QString> listSearch;
    Observable<CustomerListSort> sort{CustomerListSort::balanceDesc};
    Observable<bool> onlyDebtors{false};
    Observable<bool> hideGuest{true};
    // The period of the report's sales chart.
    Observable<CustomerDateRange> range{CustomerDateRange::allTime()};
    Observable<QList<CustomerSalesPointModel>> salesPoints;
    Observable<double> salesTotal{0.0};

    void onInit() override;

    QCoro::Task<void> loadAll();
    QCoro::Task<void> applyPreset(QString key);
    // The two dates as given, key "custom".
    QCoro::Task<void> applyRange(QDateTime from, QDateTime to);
    static CustomerDateRange presetRange(const QString &key) { return CustomerDateRange::preset(key); }

    void setSort(CustomerListSort value);
    void setListSearch(const QString &text);
    void toggleOnlyDebtors();
    void toggleHideGuest();

    // The shown customers: guest left out while hidden, debtors only when asked, the search, the order.
    QList<GeneralCustomerReportModel> filteredCustomers() const;
    // The same as positions in customers.
    std::vector<qsizetype> filteredIndices() const;
    // What the customers other than the guest owe: the receivables counted as zakat counts them.
    static constexpr ReceivablesCount kReceivablesCount = ReceivablesCount::owedWithoutWalkIn;
    double totalReceivable() const;
    CustomerAgingBuckets aging() const;
    // One customer's part of it: none for the walk-in customer or one who owes nothing.
    CustomerAgingBuckets agingOf(const GeneralCustomerReportModel &customer) const;

    const std::optional<QString> &statementCustomerId() const { return statementPartyId; }
    const QString &statementCustomerName() const { return statementPartyName; }

    QCoro::Task<void> _loadChart();

signals:
    // The list's search text changed: only the shown customers differ.
    void listChanged();

protected:
    PartyDateRange reportRange() const override { return range.get(); }
    QString statementContext() const override;
    void _clearData() override;

private:
    bool isGuest(const GeneralCustomerReportModel &row) const { return guestCustomerId && row.customerId == *guestCustomerId; }
    // What the list's search reads of each customer, worked out once per list: the search texts in
    // lower case.
    struct RowKeys {
        QString name; // the display name
        QStringList searchTexts;
        // The search texts joined by a separator: a text without the separator is found in it exactly
        // when it is found in one of them.
        QString haystack;
    };
    const std::vector<RowKeys> &rowKeys() const;
    // Every customer's position in the order, worked out once per list.
    const std::vector<qsizetype> &order(CustomerListSort by) const;

    int chartGeneration_ = 0;
    mutable std::vector<RowKeys> rowKeys_;
    mutable bool rowKeysStale_ = true;
    mutable std::array<std::vector<qsizetype>, 3> orders_;
    // Each debtor's aged open debts, by customer id (CustomerDebtAging's five buckets).
    QHash<QString, std::array<double, 5>> agedBuckets_;
};
