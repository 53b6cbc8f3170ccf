#pragma once

#include "core/utils/own_figures_scope.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

namespace syncdb { class Watch; }

// Today's money figures of the point of sale: the header's three figures and the daily financial
// matrix, both read on the reader connection and filtered on the pharmacy (and, for a restricted
// user, on the acting user's own records).
class PosFinancialSummaryService {
public:
    // Local midnight of today and of the next day, as local ISO-8601 text without a zone.
    struct Window {
        QString start;
        QString end;
    };
    static Window todayWindow(const QDateTime &now);

    struct Summary {
        double bank = 0;
        double cash = 0;
        double receivables = 0; // today's net change of customer debt
    };
    QCoro::Task<Summary> loadSummary(QString organizationId, OwnFiguresScope scope, Window window);

    struct WalletFigures {
        double sales = 0;
        double collections = 0;
        double supplierPayments = 0;
        double expenses = 0;
        bool operator==(const WalletFigures &) const = default;
    };
    struct Matrix {
        WalletFigures bank;
        WalletFigures cash;
        double creditSale = 0;
        double creditReturn = 0;
    };
    QCoro::Task<Matrix> loadMatrix(QString organizationId, OwnFiguresScope scope, Window window);

    // The count query over ledger_entries and customer_transactions that money screens watch.
    static syncdb::Watch *watchMoneyRows(QObject *parent);
};
