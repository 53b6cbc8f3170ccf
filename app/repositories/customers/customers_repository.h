#pragma once

#include "core/error/result.h"
#include "models/customers/customer_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class LiveCount;
class QObject;

// The read side of the customer list of the selected pharmacy: pages with balances, filters, sorts
// and folded search, the live count that drives reloads, the plain count and the creators.
class CustomersRepository {
public:
    static constexpr int kPageSize = 30;

    QCoro::Task<Result<QList<CustomerWithUser>>> getPage(QString balanceFilter, std::optional<QString> createdBy, int offset,
                                                         QString sortBy, std::optional<QString> type);
    QCoro::Task<Result<QList<CustomerWithUser>>> search(QString balanceFilter, std::optional<QString> createdBy, int offset,
                                                        QString query, QString sortBy, std::optional<QString> type);
    QCoro::Task<int> count();
    // Re-run on every change of `customers` alone; the caller owns the returned object.
    LiveCount *watchCount(QObject *parent);
    QCoro::Task<QList<CreatorOption>> creators();

    // A search for a folded term that cannot match across two of the person's searched texts runs over
    // them joined into one, folded once for that term; any other over each text folded on its own.
    static QString _buildListSql(const QString &balanceFilter, bool hasCreator, bool hasType, bool searching,
                                 const QString &sortBy, const QString &joinedTerm = {});
    static QString _balanceCondition(const QString &balanceFilter);
    static QString _orderByClause(const QString &sortBy);
    static std::optional<CustomerWithUser> _rowToCustomer(const QVariantMap &row);

private:
    QCoro::Task<Result<QList<CustomerWithUser>>> _list(QString balanceFilter, std::optional<QString> createdBy, int offset,
                                                       std::optional<QString> pattern, QString sortBy,
                                                       std::optional<QString> type);
};
