#pragma once

#include "bindings/lifecycle.h"
#include "core/utils/own_figures_scope.h"
#include "core/utils/observable.h"
#include "models/money/bank_model.h"
#include "services/pos/invoice_history_service.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

class SidelinedUploadsService;
namespace syncdb {
class Watch;
}

// The data of the invoice history: the pharmacy's live sales and returns, those still waiting in
// parked uploads, the search (text and line products) and the filters. The rows are read from the
// database a page at a time, filtered and ordered there; the parked rows (few) are kept here and
// merged into the pages in date order. Every filtering and every change of the tables loads the
// first page again and raises pagingResets. The screen binds to it and starts it with open(); it is
// dropped at sign-out and pharmacy switch.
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

    static constexpr int kPageSize = 30;

    void setSearchText(const QString &text);
    // The rows from offset on: those already read, else the next page after the last one read
    // (offsets are asked in order, as a paged list does); empty past the end or after a reset.
    QCoro::Task<QList<QVariantMap>> page(int offset, int limit);
    // Loads the first page again.
    void refresh() { _filterOrders(); }
    // One row (employee_id, employee_name) per employee of the listed and parked rows.
    QCoro::Task<QList<QVariantMap>> employeeOptionRows();
    // The filters sheet's choice, the four values together.
    void applyFilters(QStringList methods, std::optional<QString> bankAccount, bool hideReturned,
                      std::optional<QString> employeeKey);

    const QString &searchText() const { return searchText_; }
    const QList<QVariantMap> &pendingRows() const { return pending_; }
    // The rows read so far since the last reset, in list order (the first page at least).
    const QList<QVariantMap> &shownRows() const { return shown_; }
    // The net of each day of the rows read so far, over every row of that day that passes the filters.
    const QHash<QDate, double> &dayTotals() const { return dayTotals_; }
    bool loading() const { return loading_; }
    // A first page is being read.
    bool busy() const { return busy_; }
    // There is no row after the ones read.
    bool atEnd() const { return atEnd_; }
    const QStringList &methods() const { return methods_; }
    const std::optional<QString> &bankAccount() const { return bankAccount_; }
    bool hideReturned() const { return hideReturned_; }
    const std::optional<QString> &employeeKey() const { return employeeKey_; }
    const QList<BankModel> &bankAccounts() const { return bankAccounts_; }
    const QHash<QString, int> &accountsPerBank() const { return accountsPerBank_; }
    const QSet<QString> &itemMatches() const { return itemMatches_; }
    const QString &itemMatchesTerm() const { return itemMatchesTerm_; }
    // The search snapshot is read (a search then finds where its matches start without a walk).
    bool searchReady() const { return bool(snapshot_); }
    // Raised when the list moves back to its start (every filtering).
    int pagingResets() const { return pagingResets_; }
    // The hook of the page reads now running: cancelled when the list moves back to its start.
    const syncdb::ReadCancel &_pageReads() const { return pageReads_; }

    const OwnFiguresScope &_scope();
    // Fixes the scope before open() (tests; the screen of a user whose scope is already known).
    void _setScope(OwnFiguresScope scope) { scope_ = std::move(scope); }
    std::optional<BankModel> _selectedBankAccount() const;
    bool _isSoleAccountAtBank(const BankModel &account) const;
    bool _matchesBank(const QVariantMap &row) const;
    // Reads the first page under the current search and filters.
    void _filterOrders();
    InvoiceHistoryFilter _filter();
    // The filter for the page after the cursor, with where the term's matches start (when the
    // search snapshot is read).
    QCoro::Task<InvoiceHistoryFilter> _withTermStart(InvoiceHistoryFilter filter, std::optional<InvoiceHistoryCursor> cursor);

signals:
    // The shown rows, the loading flag or the bank accounts changed.
    void changed();

private:
    QString organizationId() const;
    void _startWatching();
    void _startWatchingBanks();
    QCoro::Task<void> _onTablesChanged();
    QCoro::Task<void> _refreshPendingRows();
    QCoro::Task<void> onBanks(QList<BankModel> banks);
    QCoro::Task<void> _dropStaleEmployeeFilter();
    bool _passesFilters(const QVariantMap &pendingRow) const;
    struct Page {
        QList<QVariantMap> rows;
        std::optional<InvoiceHistoryCursor> cursor;
        int pendingUsed = 0;
        bool atEnd = false;
    };
    // The next rows after (cursor, pendingUsed): database rows and parked rows by date.
    QCoro::Task<Page> _readPage(InvoiceHistoryFilter filter, std::optional<InvoiceHistoryCursor> cursor, int pendingUsed,
                                int limit);
    QCoro::Task<void> _loadFirstPage(int generation);
    // Drops the search snapshot, to be read again after the next first page of a search (until it
    // is read, searches walk the list as before).
    void _reloadSearchSnapshot();
    QCoro::Task<void> _readSearchSnapshot(int generation);

    // The totals of the rows' days not asked before (marked asked).
    QCoro::Task<QHash<QDate, double>> _newDayTotals(InvoiceHistoryFilter filter, QList<QVariantMap> rows,
                                                    syncdb::ReadCancel cancel);
    void _onSearchChanged();
    void _scheduleItemSearch();
    QCoro::Task<void> _runItemSearch(QString term);

    QString searchText_;
    QList<QVariantMap> pending_, shownPending_, shown_;
    std::optional<InvoiceHistoryCursor> cursor_;
    int pendingUsed_ = 0;
    bool atEnd_ = false;
    bool busy_ = false;
    int pageGeneration_ = 0;
    // Stops the page reads of the current generation when the list moves back to its start.
    syncdb::ReadCancel pageReads_;
    QHash<QDate, double> dayTotals_;
    QSet<QDate> daysAsked_;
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
    std::shared_ptr<const InvoiceSearchSnapshot> snapshot_;
    int snapshotGeneration_ = 0;
    bool snapshotStale_ = false;
    int pagingResets_ = 0;
    bool open_ = false;
};
