#pragma once

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/zakat_calculator.h"
#include "models/auth/roles.h"
#include "services/money/receivables_count.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class ExpensesService;

// The stock of one branch as found today.
struct ZakatStockFigures {
    double stockValue = 0;
    int unpricedCount = 0;
    int expiredCount = 0;
    double expiredValue = 0;
};

// Everything read for one branch's calculation.
struct ZakatBranchFigures {
    ZakatStockFigures stock;
    double cash = 0;
    double bank = 0;
    std::optional<QDateTime> lastCountedAt;
    QList<ZakatCustomerDebt> customerDebts; // by name
    double supplierDues = 0;
    double supplierDebits = 0;
};

// One partner offered for the split, with the percent taken from his profit share.
struct ZakatPartnerPrefill {
    QString partnerId;
    QString name;
    double sharePercent = 0;
};

// One saved calculation, as read back.
struct ZakatSnapshot {
    QString id;
    QString organizationId;
    double branchAmount = 0;
    QString calendar;
    QString hawlDate;
    QString nextHawlDate;
    std::optional<double> goldPrice;
    QString createdAt;
    std::optional<double> zakatAmount;
    std::optional<QString> expenseId;

    static ZakatSnapshot fromRow(const QVariantMap &row);
    // The branch's own zakat: its amount at its calendar's rate, when the owner's total reached the
    // nisab at the save (a zakat above 0) and the amount is positive; else 0. Throws for an unknown calendar.
    double branchZakat() const;
};

enum class ZakatPaymentOutcome { recorded, alreadyRecorded, nothingToPay, failed };

// The statements of the zakat service.
struct ZakatQueries {
    // For `count` branch ids bound in order.
    static QString latestSnapshots(int count);
    static const QString customersOwing;
    // The rows of `count` customers bound in order after the pharmacy.
    static QString customerRows(int count);
    static const QString lastCashboxCount;
    static const QString supplierBalances;
    static const QString stock;
};

// Reads one branch's zakat figures, keeps each confirmed calculation as a row of zakat_calculations and
// records the payment of a calculation's zakat as an expense.
class ZakatService {
public:
    explicit ZakatService(ExpensesService &expenses);

    // Ids per latestSnapshots and customer rows statement, well below the bound on parameters.
    static constexpr int kIdsPerStatement = 400;

    QCoro::Task<ZakatBranchFigures> loadBranchFigures(QString organizationId, QDateTime now);
    // The customers who owe, the walk-in customer left out: the receivables as the customer report counts them.
    static constexpr ReceivablesCount kReceivablesCount = ReceivablesCount::owedWithoutWalkIn;
    // Every customer who owes (the walk-in customer left out), its open debts aged as of the instant;
    // the one ageing of a debt, which the customer report reads too.
    static QCoro::Task<QList<ZakatCustomerDebt>> loadCustomerDebts(QString organizationId, QDateTime asOf);
    QCoro::Task<QList<ZakatPartnerPrefill>> loadPartners(QString organizationId, QDateTime asOf);
    QCoro::Task<QHash<QString, ZakatSnapshot>> latestSnapshots(QStringList organizationIds);
    QCoro::Task<QString> saveSnapshot(ZakatCalendar calendar, QString createdBy, QDateTime hawlDate, ZakatBranchInputs inputs,
                                      std::optional<ZakatJudged> verdict, QDateTime now, QString organizationId,
                                      std::optional<double> outsideWealth, std::optional<QList<ZakatPartnerShare>> partnerSplit,
                                      ZakatStockFigures stock, QStringList tickedCustomerIds, QStringList untickedCustomerIds);
    QCoro::Task<bool> isHawlPaid(QString organizationId, QString hawlDate);
    // Pays only a calculation of the selected pharmacy; any other gives nothingToPay.
    QCoro::Task<ZakatPaymentOutcome> recordPayment(QString expenseName, QDateTime paidAt, QString snapshotId, QString createdBy,
                                                   QString walletId);
    QCoro::Task<ExpenseAccrualWindow> paymentWindow(ZakatSnapshot snapshot);
    static QCoro::Task<void> setExpenseId(QString snapshotId, QString expenseId, QDateTime at, syncdb::WriteContext &tx);

    static QStringList managedOrganizationIds(const QList<Roles> &roles);

    // The `lines` object of a saved calculation, keys in their fixed order.
    static nlohmann::ordered_json _linesJson(const ZakatBranchInputs &inputs, const ZakatStockFigures &stock,
                                             const QStringList &ticked, const QStringList &unticked,
                                             std::optional<double> outsideWealth);
    // Year-month-day of the date's calendar day.
    static QString _dayText(const QDateTime &date);

private:
    static QCoro::Task<bool> _isHawlPaid(QString organizationId, QString hawlDate, syncdb::WriteContext *tx);
    static QCoro::Task<ZakatStockFigures> _stock(QString organizationId, QString today);
    // Everything but the stock and the owing customers: the supplier balances, the last count, cash and bank.
    QCoro::Task<void> _loadLedgerFigures(QString organizationId, ZakatBranchFigures &figures);
    static QList<ZakatCustomerDebt> _agedDebts(syncdb::Rows owing, syncdb::Rows rows, const QDateTime &asOf);

    ExpensesService &expenses_;
};
