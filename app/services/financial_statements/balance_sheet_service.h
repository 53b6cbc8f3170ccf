#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

// One partner's line of the balance sheet's equity allocation.
struct PartnerEquityLine {
    QString partnerId;
    double remaining = 0; // share of the result less the profit withdrawals recorded; may be negative
};

struct BalanceSheetResult {
    QList<PartnerEquityLine> partnerEquityAllocation;
};

// The pharmacy's balance sheet at a moment. Until the statement itself is computed here the
// partner allocation is empty.
class BalanceSheetService {
public:
    QCoro::Task<BalanceSheetResult> compute(QDateTime asOf, QString organizationId);
};
