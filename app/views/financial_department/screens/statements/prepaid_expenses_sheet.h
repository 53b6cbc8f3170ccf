#pragma once

#include "services/financial_statements/income_statement_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

// The expenses behind the balance sheet's prepaid figure as of its instant: each entry's total, the
// days it is spread over, what the result counts of it up to the instant and the part ahead of it,
// and the parts' sum, which is the figure.
class PrepaidExpensesSheet {
public:
    using Entries = QList<IncomeStatementService::PrepaidEntry>;
    // The sheet's frame (report kit) with one row per entry ("prepaid_entry", its part ahead in the
    // property "ahead") and their total ("prepaid_total").
    static QWidget *build(const Entries &entries, const QDateTime &asOf, bool desktop);
    // Reads the entries of the pharmacy as of the instant and opens the sheet over the context (a
    // dialog on a desktop-wide window, a bottom sheet otherwise); returns when it is closed.
    static QCoro::Task<void> show(QWidget *context, QString organizationId, QDateTime asOf);
    static QString title();
    // "from – to (N days)", or a dash for an entry without a day to start from.
    static QString windowText(const IncomeStatementService::PrepaidEntry &entry);
};
