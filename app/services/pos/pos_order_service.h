#pragma once

#include "core/utils/local_instant.h"
#include "models/pos/pos_sale_records.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace syncdb {
class WriteContext;
class WriteScope;
}

// The sale and return save of the point of sale: static operations without state, on the
// database handle of PowerSyncManager. A sale or return is one write transaction (one upload
// transaction), written in a single hop to the writer.
class PosOrderService {
public:
    PosOrderService() = delete;

    // The legs of a cash or bank settlement, the bank leg first. Throws ArgumentError (named
    // "paymentMethod" or "cashPart", with the rejected value) for a customer settlement, a negative
    // cash part, a cash part of a cash sale and a cash part that leaves no bank part.
    static QList<PaymentLeg> guestPaymentLegs(PosPaymentMethod paymentMethod, double cashPart, double total);
    // "completed" when paid ≥ total, "partial" when paid > 0, else "pending"; no tolerance.
    static QString paymentStatusFor(double amountPaid, double total);
    // Now when no day is chosen or the chosen day is today; else the chosen day at now's time of
    // day to the millisecond (the microseconds are 0).
    static LocalInstant resolveInvoiceTimestamp(const LocalInstant &now, const std::optional<QDate> &chosenDay);
    static QDateTime resolveInvoiceTimestamp(const QDateTime &now, const std::optional<QDateTime> &chosenDay);

    // The shares of an outgoing quantity by earliest expiry over batch rows (batch_id, expire_date,
    // on_hand) in the batch query's order; what the batches do not cover goes to the first batch.
    static QList<FefoAllocation> planFefoAllocations(const syncdb::Rows &batches, double quantity);
    // The batches of a product with their stock on hand, earliest expiry first (NULL first); its
    // arguments: the pharmacy product id, then the pharmacy id.
    static const QString kBatchStockSql;

    // The values of one order_items row in its column order.
    static QVariantList orderItemParams(const QString &lineId, const QString &orderId, const QString &organizationId,
                                        const PosInvoiceItem &item, const QString &timestampText, const QString &nowText);
    // unit_cost and cost_basis of a line: both set only with an average cost above 0 and a cost basis.
    static QPair<QVariant, QVariant> lineCostParams(const PosInvoiceItem &item);
    // The bank data text of one bank movement (keys in their fixed order), or none.
    static std::optional<QString> bankDataFor(const PosInvoiceSave &save, const QString &paymentType, double amount,
                                              bool visa);

    // Writes the sale whole or not at all; afterwards the money figures are told to reload.
    static QCoro::Task<void> saveInvoice(PosInvoiceSave save);
    // Writes the return (of the sale sourceOrderId when given) the same way.
    static QCoro::Task<void> saveRefundInvoice(PosInvoiceSave save, std::optional<QString> sourceOrderId = std::nullopt);

    // The id of the pharmacy's walk-in customer (the live customer whose user has the guest
    // account's e-mail), trimmed, or none. Fails when the local database is not open.
    static QCoro::Task<std::optional<QString>> getGuestCustomerId(QString organizationId);
    // The quantity the pharmacy usually sells of a product on one line: UsualQuantity::of its newest
    // sale lines (returns and deleted rows left out); none without any, or when the read fails.
    static QCoro::Task<std::optional<double>> usualSaleQuantity(QString organizationId, QString organizationProductId);
    // The same for several products in one read: by organization product id, only those with a usual quantity.
    static QCoro::Task<QHash<QString, double>> usualSaleQuantities(QString organizationId, QStringList organizationProductIds);

    // What both saves fix before their transaction.
    struct _Prepared {
        PosInvoiceSave save;
        bool isReturn = false;
        std::optional<QString> sourceOrderId;
        QList<PaymentLeg> legs;
        QString orderId;
        QString mainStorageId;
        QVariant orderPaymentMethod;
        QString timestampText;
        QString nowText;
        std::optional<QDateTime> timestamp; // the payments' created-at: only for a back-dated invoice
        QDateTime customerRowsAt;
        QString stockDescription;
        QString partyDescription;
        QString movementDescription;
    };

private:
    static QCoro::Task<_Prepared> _prepare(PosInvoiceSave save, bool isReturn);
    static QCoro::Task<void> _save(_Prepared prepared);
    static QCoro::Task<void> _write(syncdb::WriteContext &tx, _Prepared p);
    static void _writeLinesAndStock(syncdb::WriteScope &w, const _Prepared &p,
                            QList<QPair<QString, double>> &takenOut);
};
