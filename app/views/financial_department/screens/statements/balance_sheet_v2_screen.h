#pragma once

#include "services/financial_statements/balance_sheet_service.h"

#include "views/financial_department/screens/statements/statement_parts.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The sheet's body: status, sections, grand totals; a row with a route calls `open` with it.
QWidget *balanceSheetBody(const BalanceSheetModel &m, std::function<void(QString)> open);

// The balance sheet of the selected pharmacy as of a day (now when opened). Arabic in every language.
class BalanceSheetV2Screen : public QWidget {
    Q_OBJECT
public:
    explicit BalanceSheetV2Screen(QWidget *parent = nullptr);

    QCoro::Task<void> _load();
    // Opens the route by name and, once that screen is closed, loads the sheet again.
    QCoro::Task<void> _openAndReload(QString route);
    // A picked day: the sheet as of its 23:59:59, loaded again.
    void setAsOfDay(QDate day);
    void pickDate();
    QDateTime asOf() const { return asOf_; }
    const std::optional<BalanceSheetModel> &model() const { return state_.model; }
    bool loading() const { return state_.loading; }

private:
    void render();

    std::optional<QString> orgId_;
    QDateTime asOf_;
    StatementParts::LoadState<BalanceSheetModel> state_;
    QVBoxLayout *outer_ = nullptr;
};
