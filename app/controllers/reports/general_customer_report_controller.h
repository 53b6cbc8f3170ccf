#pragma once

#include "bindings/lifecycle.h"
#include "controllers/reports/party_statement_side.h"
#include "core/utils/observable.h"
#include "models/reports/party_date_range.h"
#include "models/reports/party_statement_data.h"

#include <QObject>

// The general customer report's controller. Here its statement half, which the party statement
// screen binds to, and the report's period that an opened statement starts from; the customer list,
// ageing and chart come with the report screen.
class GeneralCustomerReportController : public QObject, public Lifecycle, public PartyStatementSide<CustomerStatementData> {
    Q_OBJECT
public:
    explicit GeneralCustomerReportController(QObject *parent = nullptr);

    // The period of the report's sales chart.
    Observable<CustomerDateRange> range{CustomerDateRange::allTime()};

    const std::optional<QString> &statementCustomerId() const { return statementPartyId; }
    const QString &statementCustomerName() const { return statementPartyName; }
    static CustomerDateRange presetRange(const QString &key) { return CustomerDateRange::preset(key); }

protected:
    PartyDateRange reportRange() const override { return range.get(); }
    QString statementContext() const override;
};
