#pragma once

#include "core/utils/own_figures_scope.h"
#include "services/pos/pos_financial_summary_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGridLayout;
class QLabel;
namespace syncdb { class Watch; }

// One wallet line of the daily financial matrix.
struct _WalletRow {
    QString label;
    PosFinancialSummaryService::WalletFigures figures;
};

// "Today's report": today's bank and cash money by kind of movement, and the sales and returns of
// today that stayed on credit; reloads while open whenever money rows change.
class DailyFinancialMatrix : public QWidget {
    Q_OBJECT
public:
    explicit DailyFinancialMatrix(QWidget *parent = nullptr);

    QCoro::Task<void> _loadMatrix();
    bool loading() const { return loading_; }
    const OwnFiguresScope &_scope();
    // The text of a table cell (row 0 is the head row), for tests and accessibility.
    QString cellText(int row, int column) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    bool loading_ = true;
    std::optional<_WalletRow> bank_;
    std::optional<_WalletRow> cash_;
    double creditSale_ = 0;
    double creditReturn_ = 0;
    std::optional<OwnFiguresScope> scope_;
    int generation_ = 0;
    QPointer<syncdb::Watch> watch_;
    QLabel *title_ = nullptr;
    QLabel *note_ = nullptr;
    QLabel *spinner_ = nullptr;
    QWidget *table_ = nullptr;
    QGridLayout *grid_ = nullptr;
};

// Opens the matrix in a dialog; completes when it closes.
QCoro::Task<void> showDailyFinancialMatrix(QWidget *context);
