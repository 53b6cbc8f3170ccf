#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/own_figures_scope.h"
#include "core/utils/observable.h"
#include "models/money/bank_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <optional>

class SidelinedUploadsService;
namespace syncdb {
class Watch;
}

// The data of the invoice history: the pharmacy's live sales and returns, those still waiting in
// parked uploads, the search (text and line products) and the filters. The screen binds to it and
// starts it with open(); it is dropped at sign-out and pharmacy switch.
class InvoiceHistoryController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit InvoiceHistoryController(QObject *parent = nullptr);
    ~InvoiceHistoryController() override;

    // Durations that tests shorten.
    int itemSearchDelayMs = 250;
    // The parked-upload store (none: pending rows are not read).
    QPointer<SidelinedUploadsService> sidelined;

    // Starts the live list, the bank accounts and the listeners, with the screen's preset methods
    // (only "cash", "bank" and "debt" are kept). Throws when the local database is not open.
    void open(const QStringList &presetMethods = {});
    // Stops everything open() started.
    void close();
    void onClose() override { close(); }

    void setSearchText(const QString &text);
    // The filters sheet's choice, the four values together.
    void applyFilters(QStringList methods, std::optional<QString> bankAccount, bool hideReturned,
                      std::optional<QString> employeeKey);

    const QString &searchText() const { return searchText_; }
    const QList<QVariantMap> &listedRows() const { return listed_; }
    const QList<QVariantMap> &pendingRows() const { return pending_; }
    const QList<QVariantMap> &allRows() const { return all_; }
    const QList<QVariantMap> &shownRows() const { return shown_; }
    bool loading() const { return loading_; }
    const QStringList &methods() const { return methods_; }
    const std::optional<QString> &bankAccount() const { return bankAccount_; }
    bool hideReturned() const { return hideReturned_; }
    const std::optional<QString> &employeeKey() const { return employeeKey_; }
    const QList<BankModel> &bankAccounts() const { return bankAccounts_; }
    const QHash<QString, int> &accountsPerBank() const { return accountsPerBank_; }
    const QSet<QString> &itemMatches() const { return itemMatches_; }
    const QString &itemMatchesTerm() const { return itemMatchesTerm_; }
    // Raised when the list moves back to its start (every filtering).
    int pagingResets() const { return pagingResets_; }

    const OwnFiguresScope &_scope();
    // Fixes the scope before open() (tests; the screen of a user whose scope is already known).
    void _setScope(OwnFiguresScope scope) { scope_ = std::move(scope); }
    std::optional<BankModel> _selectedBankAccount() const;
    bool _isSoleAccountAtBank(const BankModel &account) const;
    bool _matchesBank(const QVariantMap &row) const;
    void _filterOrders();

signals:
    // The shown rows, the loading flag or the bank accounts changed.
    void changed();

private:
    QString organizationId() const;
    void _startWatching();
    void _startWatchingBanks();
    void applyListed(const QList<QVariantMap> &rows);
    QCoro::Task<void> _loadOrders();
    QCoro::Task<void> _refreshPendingRows();
    QCoro::Task<void> onBanks(QList<BankModel> banks);
    void _dropStaleEmployeeFilter();
    QList<QVariantMap> _mergedOrders() const;
    void _onSearchChanged();
    void _scheduleItemSearch();
    QCoro::Task<void> _runItemSearch(QString term);

    QString searchText_;
    QList<QVariantMap> listed_, pending_, all_, shown_;
    bool loading_ = true;
    QSet<QString> itemMatches_;
    QString itemMatchesTerm_;
    QTimer itemSearchTimer_;
    QString pendingTerm_;
    int generation_ = 0;
    QStringList methods_;
    std::optional<QString> bankAccount_;
    bool hideReturned_ = false;
    std::optional<QString> employeeKey_;
    QList<BankModel> bankAccounts_;
    QHash<QString, int> accountsPerBank_;
    std::optional<OwnFiguresScope> scope_;
    QPointer<syncdb::Watch> listWatch_, bankWatch_;
    QList<QMetaObject::Connection> listeners_;
    std::function<void()> busUnsubscribe_;
    int pagingResets_ = 0;
    bool open_ = false;
};
