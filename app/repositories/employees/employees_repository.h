#pragma once

#include "core/error/result.h"
#include "models/employees/employee_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class LiveCount;
class QObject;

// The staff list of the selected pharmacy: pages of 30 in name order, the same pages filtered by a
// folded search on name, e-mail and first phone, the number of live employees and its live stream.
// Without a selected pharmacy every read is empty.
class EmployeesRepository {
public:
    static constexpr int kPageSize = 30;

    QCoro::Task<Result<QList<EmployeeWithUser>>> getPage(int offset);
    QCoro::Task<Result<QList<EmployeeWithUser>>> search(int offset, QString query);
    // Fails when the database is not open.
    QCoro::Task<int> count();
    // Emits at once and after every change of `employees` alone, at most once per kCountThrottleMs;
    // errors become 0. Throws when the database is not open. The caller owns the returned object.
    LiveCount *watchCount(QObject *parent);
    // Shorter than a write and the page read it causes: edits made one after another each reach the
    // list once their own write and page are done, instead of waiting out the time since the last
    // run, while a burst of commits still re-reads at most once per this time.
    static constexpr int kCountThrottleMs = 10;

    static std::optional<EmployeeWithUser> _rowToEmployee(const QVariantMap &row);
    // The page statement; with the search it takes the pattern three times before LIMIT and OFFSET.
    static QString _listSql(bool searching);

private:
    QCoro::Task<Result<QList<EmployeeWithUser>>> _list(int offset, std::optional<QString> pattern);
};
