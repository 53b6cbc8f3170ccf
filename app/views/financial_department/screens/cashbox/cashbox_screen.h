#pragma once

#include "services/money/cashbox_counts_service.h"
#include "services/money/cashbox_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QVBoxLayout;

// The six figures of one refresh of the cash-box screen.
struct CashboxFigures {
    double expectedCash = 0;
    double expectedBank = 0;
    double customerReceivables = 0;
    QList<DisplayedBankBalance> perBank;
    QSet<QString> visaAccountIds;
    std::optional<QDateTime> openingCountAt;
};

// The pharmacy's money overview: the expected cash and bank money, every account's balance, the
// receivables of credit sales; where a manager adds, removes and sets up bank accounts and clears
// the Other balance.
class CashboxScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashboxScreen(bool autoOpenAddBank = false, QWidget *parent = nullptr);

    QCoro::Task<void> _refresh(QString organizationId);
    QCoro::Task<void> _maybeAutoOpenAddBank();
    QCoro::Task<void> _openAddBankSheet();
    QCoro::Task<void> _openReassignUnallocatedSheet();
    QCoro::Task<void> _openDeleteBankSheet();
    QCoro::Task<void> _toggleBankVisa(QString accountId, bool value);
    // A menu entry's value: "edit_opening" or "transfers"; others do nothing.
    QCoro::Task<void> _onMenu(QString value);

    double _unallocatedAmount() const;
    bool _hasUnallocatedBalance() const;
    bool _hasActiveBanks() const;

    bool loading() const { return loading_; }
    bool autoOpenAddBank() const { return autoOpenAddBank_; }
    const CashboxFigures &figures() const { return figures_; }
    bool banksExpanded() const { return banksExpanded_; }
    void setBanksExpanded(bool expanded);
    bool reassignOffered() const { return reassignOffered_; }
    // The menu entries' values, in order.
    QStringList menuValues() const;
    QMenu *menu() const { return menu_; }
    // How many refreshes stored their figures.
    int appliedRefreshes() const { return appliedRefreshes_; }

    // Awaited by a refresh between reading and storing its figures, given the refresh's number (tests
    // hold an older refresh back).
    static std::function<QCoro::Task<void>(int)> &beforeApplyForTests();

protected:
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<CashboxFigures> _read(QString organizationId);
    void render();
    void rebuildMenu();
    QWidget *_perBankList(QWidget *parent);
    QCoro::Task<void> _returnAndRefresh(QString routeName);

    bool autoOpenAddBank_;
    std::optional<QString> organizationId_;
    CashboxFigures figures_;
    bool banksExpanded_ = false;
    bool loading_ = true;
    bool reassignOffered_ = false;
    bool firstTrigger_ = true;
    int generation_ = 0;
    int appliedRefreshes_ = 0;
    QVBoxLayout *outer_ = nullptr;
    QMenu *menu_ = nullptr;
};
