#pragma once

#include "core/database/following_live_query.h"
#include "core/error/result.h"
#include "models/money/expense_model.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

// The live expense list of one pharmacy: emits the list at once and after every change. After a
// change followed row by row only the expenses read again are made anew.
class ExpensesWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Delivers the expenses of the rows the live list reads.
    void follow(FollowingLiveQuery *live);
    // What the last list delivered changed against the one before it, in the indices of the
    // expenses (see FollowingLiveQuery::Delivery).
    const FollowingLiveQuery::Delivery &lastChange() const { return change_; }
signals:
    void expenses(const QList<ExpenseModel> &list);
    // The live query failed; the watch stays open and delivers again after the next change.
    void failed(const QString &message);

private:
    QList<ExpenseModel> models_;
    FollowingLiveQuery::Delivery change_;
    // The lists delivered by the live query so far, and whether a whole one is being made.
    quint64 generation_ = 0;
    bool making_ = false;
};

// Writes every expenses row with the ledger rows of paid expenses, and reads the expense list.
class ExpensesService {
public:
    struct AddOptions {
        std::optional<QString> description;
        std::optional<QDateTime> fromDate;
        std::optional<QString> image;
        // Runs inside the insert's transaction after the expense and its ledger row are written.
        std::function<QCoro::Task<void>(syncdb::WriteContext &, QString expenseId)> inSameTransaction;
        std::optional<QString> systemKey;
        std::optional<QDateTime> toDate;
    };

    QCoro::Task<Result<Unit>> addExpense(std::optional<QDateTime> dueDate, QString name, QString organizationId, QString type,
                                         QString userId, double dailyAmount, double total, std::optional<QString> walletId,
                                         AddOptions options = {});
    QCoro::Task<Result<Unit>> updateExpense(ExpenseModel model, std::optional<QString> actingUserId);
    // Keeps to the pharmacy given, else the selected one.
    QCoro::Task<Result<Unit>> deactivateExpense(QString id, std::optional<QString> organizationId = std::nullopt);
    ExpensesWatch *watchOrganizationExpenses(QString organizationId, QObject *parent);
    QCoro::Task<std::optional<ExpenseModel>> getExpenseById(QString id, std::optional<QString> organizationId = std::nullopt);

    static std::optional<ExpenseModel> _rowToExpense(const QVariantMap &row);
    static QCoro::Task<std::optional<QString>> _resolveMasterBankId(QString walletId, QString organizationId,
                                                                    syncdb::WriteContext &tx);

private:
    QCoro::Task<void> _addExpense(std::optional<QDateTime> dueDate, QString name, QString organizationId, QString type,
                                  QString userId, double dailyAmount, double total, std::optional<QString> walletId,
                                  AddOptions options);
    QCoro::Task<void> _updateExpense(ExpenseModel model, std::optional<QString> actingUserId);
    QCoro::Task<void> _deactivateExpense(QString id, std::optional<QString> organizationId);
    static QCoro::Task<void> _writeLedgerRow(QString expenseId, QString organizationId, QString name, double total,
                                             QString walletId, QString userId, QDateTime at, syncdb::WriteContext &tx);
};
