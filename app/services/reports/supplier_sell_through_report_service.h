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

#include <syncdb/connection.h>

#include <optional>

// The statements of the supplier sell-through. "sec" is a created key: the first 19 characters of a
// creation time with the "T" replaced by a blank.
class SupplierSellThroughQueries {
public:
    SupplierSellThroughQueries() = delete;

    // At most this many product ids per events statement.
    static constexpr int kIdsPerStatement = 400;

    // The supplier's live ledger rows, oldest first, with their kind. Parameters: the supplier three
    // times, then the pharmacy.
    static const QString settlementLedger;
    // The supplier's purchase and return requests, and its voided purchases. Parameters: supplier and
    // pharmacy, twice.
    static const QString purchaseGapRequests;
    // The products of the supplier's live purchases, with their names: `op_id`, `product_name`,
    // `bar_code`. Parameters: supplier, pharmacy.
    static const QString productsForSupplier;
    // What the events of `count` products are made of, in no set order, three kinds of rows told by
    // `part`:
    //   0, a stock movement that makes an event (kind "in" or "out", no transfer, no count, a quantity
    //      above 0): `op_id`, `type`, `qty`, `cost`, `created_at`, `order_kind` (null without a real
    //      order; 1 when it is a return, else 0), `id`, `batch_id`, and `void_source`, "void:" and the
    //      request id of a cancellation of an order request (null for any other movement);
    //   1, the request lines of a product in one second and direction: `op_id`, `type` ("in", or
    //      "out" for returns), `created_at` (the second), `order_kind` (the number of their different
    //      tags) and `batch_id` (the least tag: the supplier, or "void:" and the request's id);
    //   2, a stocktaking netted per count (a surplus an acquisition, a loss an other issue): `op_id`,
    //      `type` (the kind), `qty`, `cost` (the unit cost), `created_at` (the second of its last
    //      movement), `order_kind` (0 for a surplus, 1 for a loss) and `id` (the count's id).
    // Parameters: the pharmacy, then the ids (see eventParams).
    static QString buildEvents(int count);
    // The parameters of buildEvents for the pharmacy and a batch of ids.
    static QVariantList eventParams(const QString &organizationId, const QStringList &ids);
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
    // The events of a part's rows (see buildEvents) by product, each product's in replay order: by
    // second, intake before departures within a second (a sale return among the departures), then
    // by movement id.
    static QHash<QString, QList<SellThroughEvent>> _events(const syncdb::RowGrid &rows);
    // The replay of a part's rows, on the calling thread.
    static QHash<QString, SellThroughLine> _replayPart(const syncdb::RowGrid &rows, const std::optional<QString> &fromDay,
                                                       const QString &supplierId, const std::optional<QString> &toDay);
    // The replay of the context's rows.
    static QHash<QString, SellThroughLine> _walk(const SupplierSellThroughContext &context);
    // "yyyy-MM-dd".
    static QString _day(const QDate &day);
    // The ids, in order, in the fewest statements of at most kIdsPerStatement, their sizes differing by
    // one at most; with `readers`, in a multiple of that many (each reader then takes an even share).
    static QList<QStringList> _batches(const QStringList &ids, int readers = 1);
};
