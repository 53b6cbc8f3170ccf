#pragma once

#include "services/financial_statements/employee_advances_service.h"
#include "views/financial_department/widgets/wallet_picker_field.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class SlicedTileColumn;

// Every employee's outstanding advance, with the forms that grant and settle advances and each
// employee's history of movements. Arabic in every language but the cash wallet's label.
class EmployeeAdvancesScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeAdvancesScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _hydrate();
    QCoro::Task<void> _openForm(bool advance, EmployeeAdvanceBalance line);
    QCoro::Task<void> _openHistory(EmployeeAdvanceBalance line);

    const QList<EmployeeAdvanceBalance> &lines() const { return lines_; }
    const QList<WalletOption> &walletOptions() const { return wallets_; }
    bool loading() const { return loading_; }

    // The employees' tiles: so many with the page, then at most so many a turn of the event loop, and
    // no more once so many milliseconds have gone.
    static constexpr int kFirstTiles = 12;
    static constexpr int kTileSlice = 40;
    static constexpr int kTileSliceMs = 5;

private:
    void render();
    // A load ended: the page shows what it holds.
    void _settle();

    EmployeeAdvancesService service_;
    std::optional<QString> orgId_;
    QList<EmployeeAdvanceBalance> lines_;
    QList<WalletOption> wallets_;
    bool loading_ = true;
    quint64 generation_ = 0;
    QVBoxLayout *outer_ = nullptr;
    QPointer<SlicedTileColumn> tilesColumn_;
};
