#pragma once

#include "core/utils/own_figures_scope.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace syncdb { class Watch; }

// Today's money figures of the point of sale: the header's three figures and the daily financial
// matrix, both read on the reader connection and filtered on the pharmacy (and, for a restricted
// user, on the acting user's own records). A whole day's ledger and customer figures come from the
// day totals the database keeps (ledger_day_totals, customer_transaction_day_totals); any other
// window sums the rows. Money figures are rounded to cents.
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

    // The same figures summed from the rows themselves, whatever the window.
    QCoro::Task<Summary> _loadSummaryFromRows(QString organizationId, OwnFiguresScope scope, Window window);
    QCoro::Task<Matrix> _loadMatrixFromRows(QString organizationId, OwnFiguresScope scope, Window window);
    // The day's credit sales and credit returns, from the orders.
    QCoro::Task<void> _loadCredit(Matrix &out, QString organizationId, OwnFiguresScope scope, Window window);
    // The day whose totals cover the window exactly, if the window is one whole day.
    static std::optional<QString> _keptDay(const Window &window);

    // The count query over ledger_entries and customer_transactions that money screens watch.
    static syncdb::Watch *watchMoneyRows(QObject *parent);
};
