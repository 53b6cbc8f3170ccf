#pragma once

#include "models/reports/account_statement_model.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

// The employee account statement: the customer and supplier ledger rows of the selected pharmacy that
// the employee recorded (matched by employee id or user id), walked as one statement.
class _AccountStatementService {
public:
    _AccountStatementService() = delete;
    using Dates = std::optional<QDate>;

    // An empty user id matches by the employee id alone. No dates for all time; the end day is
    // included. The empty statement without a selected pharmacy.
    static QCoro::Task<AccountStatementData> getStatement(QString employeeId, QString userId, Dates start, Dates end);
};
