#pragma once

#include "core/utils/local_day_offsets.h"

#include "models/reports/current_item_report_model.h"
#include "models/reports/item_movement_days.h"
#include "models/reports/item_movement_report_models.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

// The SQL of the items movement report around a condition on the movements (alias opt), outer-joined
// to their product record (op) and catalogue product (p), so that a movement whose product rows have
// not arrived yet is still listed.
class ItemMovementReportQueries {
public:
    ItemMovementReportQueries() = delete;
    // The movements in creation order per product record, without their product's name; the balance
    // is added in code.
    static QString buildMovements(const QString &condition);
    // The time, type and quantity of each of the condition's movements, in no given order (what the
    // chart places on days).
    static QString buildMovementDays(const QString &condition);
    // A condition on the movements (alias opt) that holds every movement placed on a local day from
    // `day` on, and leaves out only movements of a stored time surely placed before it; appends its
    // parameter.
    static QString placedFrom(QVariantList &params, const QDate &day);
    // The product name of each product record with movements of the pharmacy (pharmacy id).
    static QString buildMovementNames();
    // Incoming, outgoing and balance per catalogue product, by product name.
    static QString buildSummary(const QString &condition);
    // The same over all time from the totals each product record keeps (pharmacy id); products of one
    // name by id.
    static QString buildKeptSummary();
    // The first rows of buildKeptSummary that have a catalogue product, in its order, walking the
    // products by name and stopping at the limit (pharmacy id, limit).
    static QString buildKeptFirstSummary();
    // The one row of buildKeptSummary without a catalogue product (its records' product rows missing),
    // which comes first, with the number of kept rows summed into it (none: no such row; pharmacy id).
    static QString buildKeptUnnamedSummary();
    // Incoming, outgoing and the number of movements of the condition's movements.
    static QString buildTotals(const QString &condition);
    // The same over all time from the kept totals (pharmacy id).
    static QString buildKeptTotals();
    // The cards of every product record of the pharmacy that has movements (pharmacy id twice).
    static QString buildCards();
    // The ledger's inputs for one catalogue product of one pharmacy (product id, pharmacy id): its
    // movements, the sale lines and the supplier invoice lines of its records.
    static QString buildLedgerMovements();
    static QString buildLedgerSaleLines();
    static QString buildLedgerPurchaseLines();
    // The current detail of one catalogue product in one pharmacy.
    static QString buildProductDetail();
};

// The items movement report data: single movements with the running balance of their product
// record, totals per product, the movement lookup cards, and one product's movement ledger and
// current detail. The movements, totals and cards are those of the selected pharmacy.
class _ItemMovementReportService {
public:
    _ItemMovementReportService() = delete;
    using When = std::optional<QDateTime>;

    // Newest first. A start bound is the time itself; an end bound includes the whole end day.
    static QCoro::Task<QList<ItemMovementReportModel>> getItemMovements(When from, When to);
    // The local calendar days of the same movements with their quantities (ItemMovementDays), as the
    // chart places them: read without names, balances or order, and placed on a worker. Given a day,
    // only the days from it on (the movements before it are mostly not read).
    static QCoro::Task<std::vector<ItemMovementDayQuantity>> getItemMovementDays(When from, When to,
                                                                                 std::optional<QDate> placedFrom = std::nullopt);
    static QCoro::Task<QList<ItemMovementSummaryModel>> getItemMovementSummary(When from, When to);
    // The first `count` rows of getItemMovementSummary over all time, in its order, read without
    // summing every product (the first screen of cards; none without a selected pharmacy).
    static QCoro::Task<QList<ItemMovementSummaryModel>> getItemMovementFirstSummaries(int count);
    // The movements' incoming and outgoing sums and their number, of all products together; over
    // all time a row per product record is read, not every movement, on the reader long reads leave
    // free.
    static QCoro::Task<ItemMovementHeadline> getItemMovementHeadline(When from, When to);
    static QCoro::Task<QList<ItemMovementCardModel>> getItemMovementCards();
    // One page of the ledger; an empty kind is every kind. Read by the point of sale for any cashier.
    static QCoro::Task<QList<ItemMovementTransactionDetailModel>> getItemMovementTransactionsPage(
        QString productId, QString organizationId, QString kind, int limit, int offset);
    // Lets go of the ledger kept for the pages after the first (the sheet that read it closed).
    static void forgetLedger();
    // Starts reading the ledger of the product that a page will soon ask for; failures are left to
    // that page's read.
    static void prefetchLedger(QString productId, QString organizationId);
    // None when the product is unknown or deleted.
    static QCoro::Task<std::optional<CurrentItemReportModel>> getItemMovementProductDetail(QString productId,
                                                                                          QString organizationId);

    // The movement condition: live, of the pharmacy, inside the bounds; appends its parameters.
    static QString _condition(QVariantList &params, const QString &organizationId, When from, When to, bool withProducts);
    // Rows of buildMovements (per record, in creation order) with their running balance, newest
    // first. Movements of one record with the same time share the balance after all of them.
    // With names, each row's product name is its record's there (none: its product_name cell).
    static QList<ItemMovementReportModel> _withBalances(const syncdb::RowGrid &rows, const QHash<QString, QString> *names = nullptr);
    // One line of the ledger: the page's row but its time, and the time as the text it is sorted by.
    struct _LedgerLine {
        QString date;
        ItemMovementTransactionDetailModel row;
    };
    using _Ledger = QList<_LedgerLine>;
    // The ledger lines of the three inputs, every kind, newest first.
    static _Ledger _ledgerLines(const syncdb::RowGrid &movements, const syncdb::RowGrid &saleLines,
                                const syncdb::RowGrid &purchaseLines);
    // The ledger lines of one product of one pharmacy, every kind, newest first; the last one read is
    // kept until the database writes.
    static QCoro::Task<std::shared_ptr<const _Ledger>> _ledger(QString productId, QString organizationId);
    // The ledger read itself: the three statements, matched on a worker.
    static QCoro::Task<std::shared_ptr<const _Ledger>> _readLedger(QString productId, QString organizationId);
    // The order id a sale or sale-return description names; empty when none.
    static QString _saleReference(const QString &description);

    // Milliseconds since the epoch of date-time texts as parseIsoLocal reads them (a text without a
    // zone in local time; the lowest value when unreadable), with the local offset worked out once
    // per calendar day: a day without a clock change is read by arithmetic alone.
    class LocalMsecs {
    public:
        qint64 of(const QString &text);

    private:
        LocalDayOffsets offsets_;
    };
};

// The number of documents per type of the selected pharmacy: "sales", "sales_return", "purchase",
// "purchase_return".
class TransactionDistributionReportQueries {
public:
    TransactionDistributionReportQueries() = delete;
    static const QString &getDistribution();
};

class _TransactionDistributionReportService {
public:
    _TransactionDistributionReportService() = delete;
    // All four counts 0 without a selected pharmacy.
    static QCoro::Task<QMap<QString, double>> getTransactionTypeDistribution();
};
