#pragma once

#include "bindings/lifecycle.h"
#include "controllers/reports/party_statement_side.h"
#include "core/utils/observable.h"
#include "models/reports/party_date_range.h"
#include "models/reports/party_statement_data.h"

#include <QObject>

// The general supplier report's controller. Here its statement half, which the party statement
// screen binds to, and the report's period that an opened statement starts from; the report list,
// summaries and charts come with the report screen.
class GeneralSupplierReportController : public QObject, public Lifecycle, public PartyStatementSide<SupplierStatementData> {
    Q_OBJECT
public:
    explicit GeneralSupplierReportController(QObject *parent = nullptr);

    // The report's period.
    Observable<SupplierDateRange> rangeA{SupplierDateRange::allTime()};

    const std::optional<QString> &statementSupplierId() const { return statementPartyId; }
    const QString &statementSupplierName() const { return statementPartyName; }
    static SupplierDateRange presetRange(const QString &key) { return SupplierDateRange::preset(key); }

protected:
    PartyDateRange reportRange() const override { return rangeA.get(); }
    QString statementContext() const override;
};
