#pragma once

#include "core/utils/fifo_sell_through.h"
#include "models/reports/supplier_sell_through_model.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The statements of the supplier sell-through. "sec" is a created key: the first 19 characters of a
// creation time with the "T" replaced by a blank.
class SupplierSellThroughQueries {
public:
    SupplierSellThroughQueries() = delete;

    // At most this many product ids per events or names statement.
    static constexpr int kIdsPerStatement = 400;

    // The supplier's live ledger rows, oldest first, with their kind. Parameters: the supplier three
    // times, then the pharmacy.
    static const QString settlementLedger;
    // The supplier's purchase and return requests, and its voided purchases. Parameters: supplier and
    // pharmacy, twice.
    static const QString purchaseGapRequests;
    // The products of the supplier's live purchases. Parameters: supplier, pharmacy.
    static const QString productsForSupplier;
    // The stock events of `count` products, ordered by product, time, kind and movement: `op_id`,
    // `kind`, `qty`, `unit_cost`, `source`, `batch_id`, and `at` for acquisitions (the only events
    // whose time the replay reads). Parameters: the pharmacy, then the ids (see eventParams).
    static QString buildEvents(int count);
    // The parameters of buildEvents for the pharmacy and a batch of ids.
    static QVariantList eventParams(const QString &organizationId, const QStringList &ids);
    // `op_id`, `product_name`, `bar_code` of `count` products. Parameters: the ids.
    static QString buildNames(int count);
};

// A product's barcode and name.
struct SellThroughProductName {
    QString barCode;
    QString name;
};

// What the background replay receives: a copy of the event rows, the supplier and the day bounds.
struct SupplierSellThroughContext {
    std::optional<QString> fromDay;
    QList<QVariantMap> rows;
    QString supplierId;
    std::optional<QString> toDay;
};

// Of one supplier's deliveries in a period, how much was sold, returned, otherwise issued and what
// remains, with the supplier's settlement and purchase gap. The replay runs in a background worker.
class _SupplierSellThroughReportService {
public:
    _SupplierSellThroughReportService() = delete;

    // The products the first rows hold: more than a screen of the table.
    static constexpr int kFirstRowsProducts = 40;

    // firstRows, when given, is told the first kFirstRowsProducts products' rows (with the whole
    // settlement and purchase gap) while the rest are read; not told when they are all the products.
    static QCoro::Task<SupplierSellThroughData> getReport(std::optional<QDate> from, QString supplierId, std::optional<QDate> to,
                                                          SupplierSellThroughFirstRows firstRows = nullptr);
    // The rows (by lowest sold share) and summary of the replay's lines; settlement and gap zero.
    static SupplierSellThroughData fold(const QHash<QString, SellThroughLine> &lines,
                                        const QHash<QString, SellThroughProductName> &names);
    // The replay of the context's rows.
    static QHash<QString, SellThroughLine> _walk(const SupplierSellThroughContext &context);
    // "yyyy-MM-dd".
    static QString _day(const QDate &day);
    // The ids, in order, in the fewest statements of at most kIdsPerStatement, their sizes differing by
    // one at most; with `readers`, in a multiple of that many (each reader then takes an even share).
    static QList<QStringList> _batches(const QStringList &ids, int readers = 1);
};
