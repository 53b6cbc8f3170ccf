#pragma once

#include "core/utils/own_figures_scope.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The position after the last listed row of a page, in the list's order (newest first, then by id).
struct InvoiceHistoryCursor {
    QString createdAt;
    QString id;
};

// What the invoice history lists: the pharmacy, the user's scope and the filters of the screen.
struct InvoiceHistoryFilter {
    QString organizationId;
    OwnFiguresScope scope = OwnFiguresScope::unrestricted();
    QStringList methods;                    // payment buckets; empty: every invoice
    std::optional<QString> bankKey;         // an organisation bank account id
    std::optional<QString> bankAlternative; // its master bank id, counted when bankAlternativeCounts
    bool bankAlternativeCounts = false;
    bool hideReturned = false;
    QStringList hiddenIds;                  // hidden besides (the sales that unsent returns return)
    std::optional<QString> employeeKey;     // the empty key: invoices without an employee
    QString term;                           // trimmed and lower-cased
    std::optional<QSet<QString>> itemMatchIds; // sales whose lines matched the term
    // From the search snapshot, for the page read next: the term's first matching row after the
    // page's start (the walk begins there), or termMatchesNothing when no row after it matches.
    std::optional<InvoiceHistoryCursor> termFrom;
    bool termMatchesNothing = false;
};

// What the search tests of every live order of a pharmacy (id, total as text, customer), in the
// list's order: a search finds where its first match lies without a walk over the table. The
// fields are views into one UTF-8 text (nothing to free a row), compared as SQLite compares text.
struct InvoiceSearchSnapshot {
    struct Entry {
        std::string_view createdAt, id, totalText, customerId;
        bool hasDate = true;     // created_at is not missing
        bool hasCustomer = true; // customer_id is not missing
    };
    QByteArray text;
    std::vector<Entry> entries; // newest first, then by id
    // The first entry after `after` (or the first of all) that the term matches, as the list
    // query's search condition would: its position; none when there is none; -1 when its place
    // in the list cannot be told here (a row without a date), the caller reading as before.
    // quotedId: the invoice whose running number the term is (RecordNumbers::idOf), if any.
    std::optional<qsizetype> firstMatch(const QString &term, const QSet<QByteArray> &customerIds,
                                        const std::optional<QSet<QString>> &itemIds,
                                        const std::optional<InvoiceHistoryCursor> &after,
                                        const QByteArray &quotedId = {}) const;
};

// The reads of the invoice history and of one invoice's details, on the local database. Static
// operations; every query keeps to the pharmacy.
class InvoiceHistoryService {
public:
    InvoiceHistoryService() = delete;

    // The paid columns (paid_amount, paid_cash, paid_bank, paid_check, payment_rows) over orders "o".
    static const QString &_paidColumnsSql();
    // The list query: every live order of the pharmacy with its names, paid and computed columns,
    // newest first. Its arguments: _ordersParams. (The history reads it by pages: historyPage.)
    static QString _ordersSqlFor(const OwnFiguresScope &scope);
    static QVariantList _ordersParams(const QString &organizationId, const OwnFiguresScope &scope);

    // One page of the listed rows (the columns of _ordersSqlFor) after the cursor. A cancelled hook
    // stops the read (it throws syncdb::ReadCancelled).
    static QCoro::Task<QList<QVariantMap>> historyPage(InvoiceHistoryFilter filter, std::optional<InvoiceHistoryCursor> after,
                                                       int limit, syncdb::ReadCancel cancel = syncdb::ReadCancel());
    // The net of each day from `from` to `to` over the rows the filter lists, by invoiceDayTotals' rules.
    static QCoro::Task<QHash<QDate, double>> dayTotals(InvoiceHistoryFilter filter, QDate from, QDate to,
                                                       syncdb::ReadCancel cancel = syncdb::ReadCancel());
    // The search snapshot of the pharmacy, read and sorted off the UI thread; null when it cannot be
    // read whole.
    static QCoro::Task<std::shared_ptr<const InvoiceSearchSnapshot>> searchSnapshot(QString organizationId);
    // The customers whose name holds the (lower-cased) term, as the list query's search finds them.
    static QCoro::Task<QSet<QByteArray>> customerIdsNamed(QString term);
    // The conditions of the filter (" AND …"), their arguments appended to params.
    static QString _filterSql(const InvoiceHistoryFilter &filter, QVariantList *params);
    // Whether some listed row of the scope has this employee key.
    static QCoro::Task<bool> hasEmployeeKey(QString organizationId, OwnFiguresScope scope, QString key);
    // One row (employee_id, employee_name) per employee of the listed rows of the scope.
    static QCoro::Task<QList<QVariantMap>> employeeRows(QString organizationId, OwnFiguresScope scope);
    // Which of the ids are listed rows of the scope.
    static QCoro::Task<QSet<QString>> listedIdsAmong(QString organizationId, OwnFiguresScope scope, QStringList ids);

    // The net of each calendar day over rows: sales add, returns subtract; cancelled rows, rows with
    // a parent order and rows without a readable date count nowhere.
    static QHash<QDate, double> dayTotalsOf(const QList<QVariantMap> &rows);
    // "created_at" parsed leniently; none when missing or unreadable.
    static std::optional<QDateTime> orderDateOf(const QVariantMap &row);

    // master bank id → number of the pharmacy's live account rows at it (inactive ones too); an
    // empty map on any failure.
    static QCoro::Task<QHash<QString, int>> _loadAccountsPerBank(QString organizationId);
    // The ids of the acting user's employee rows at the pharmacy.
    static QCoro::Task<QStringList> employeeIdsOfUser(QString userId, QString organizationId);
    // Fills customer_name and employee_name of rows that lack them (parked rows), in chunks that
    // fit one statement; of the pharmacy's own customers and employees.
    static QCoro::Task<void> _resolvePendingNames(QList<QVariantMap> *rows, QString organizationId);

    // One invoice: its header (the list's columns without the computed ones), or none.
    static QCoro::Task<std::optional<QVariantMap>> invoiceHeader(QString orderId, QString organizationId);
    // Its lines with product_name, in the order they were entered.
    static QCoro::Task<QList<QVariantMap>> invoiceLines(QString orderId, QString organizationId);
    // The bank_transfer_data of its bank payment (else of its first payment), or none.
    static QCoro::Task<std::optional<QString>> invoiceBankData(QString orderId, QString organizationId);
    // The created_at of the sale that a return returns (a deleted one too), or none; never fails.
    static QCoro::Task<std::optional<QString>> _sourceInvoiceDateOf(QVariantMap header);
    // "yyyy-MM-dd  HH:mm" of a timestamp text, "—" for none, other text unchanged.
    static QString _formatInvoiceDate(const std::optional<QString> &text);
};
