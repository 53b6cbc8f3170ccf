/*
 * Saves point-of-sale invoices and refunds, and looks up the guest customer and the usual sale
 * quantities. Both save methods run _prepare, which checks the input and settles ids, moments,
 * payment legs and stored texts, and then _save, which runs _write as one batch on the writer.
 * _write adds the order, its lines and stock movements, the customer's rows and the payments, in
 * that order. The prepared value carries everything between the steps, so nothing is looked up
 * about the invoice's storage or time during the write. The static helpers for status, cost, bank
 * data and batch allocation hold the arithmetic and touch no database.
 */
#include "services/pos/pos_order_service.h"

#include "core/config/guest_account.h"
#include "core/error/app_errors.h"
#include "core/error/state_errors.h"
#include "core/forms/usual_quantity.h"
#include "core/helper/financial_summary_bus.h"
#include "core/localization/app_language.h"
#include "core/utils/decimal_text.h"
#include "core/utils/line_order_ids.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/row_values.h"
#include "services/money/transactions_service.h"
#include "services/payments/payments_service.h"
#include "services/shortages/reorder_limit_shortage.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QHash>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

// An absent value is bound as SQL NULL, while a present but empty text stays an empty text.
QVariant textOrNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Gives the name shown in the argument error of guestPaymentLegs. The switch has no default
// branch; the return after it covers a value outside the enumeration.
QString methodName(PosPaymentMethod method)
{
    switch (method) {
    case PosPaymentMethod::cash:
        return QStringLiteral("cash");
    case PosPaymentMethod::customer:
        return QStringLiteral("customer");
    case PosPaymentMethod::bank:
        return QStringLiteral("bank");
    }
    return QString();
}

// The values are bound by position, so the list built in _write must keep exactly this column
// order. parent_id is bound as NULL there, and source_order_id is filled for returns only.
const QString kOrderInsert = QStringLiteral(
    "INSERT INTO orders (id, parent_id, type, organization_id, customer_id, employee_id, sub_total, discount, tax, "
    "tax_percentage, total, payment_method, payment_status, status, bank_name, bank_number, bank_transfer_date, notes, "
    "created_at, updated_at, source_order_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// orderItemParams supplies the fifteen values in this order; a column added here needs its value
// at the same place there.
const QString kLineInsert = QStringLiteral(
    "INSERT INTO order_items (id, order_id, organization_id, organization_product_id, packs_quantity, strips_quantity, "
    "pills_quantity, total_quantity, unit_price, subtotal, total, unit_cost, cost_basis, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Used when a sale line is drawn from batches: one row per share, which names the batch and its
// expiry date. The batch_id is what later lets kBatchStockSql count the issue against that batch.
const QString kBatchIssueInsert = QStringLiteral(
    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
    "employee_id, quantity, type, cost_price, expire_date, batch_id, description, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The movement without a batch: returned goods, and sales of a product that has no batches. With
// batch_id left NULL, such a row changes no batch's on_hand figure.
const QString kPlainMovementInsert = QStringLiteral(
    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
    "employee_id, quantity, type, cost_price, description, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// A product's newest sale lines' quantities, newest first.
// One product's newest sale quantities; a read of several products joins one such part per product.
const QString kNewestSaleQuantitiesSql = QStringLiteral(
    "SELECT * FROM (SELECT oi.organization_product_id AS product, CAST(oi.total_quantity AS REAL) AS quantity "
    "FROM order_items oi JOIN orders o ON o.id = oi.order_id "
    "WHERE oi.organization_product_id = ? AND oi.organization_id = ? AND oi.deleted_at IS NULL "
    "AND o.deleted_at IS NULL AND o.type = 'purchase' AND CAST(oi.total_quantity AS REAL) > 0 "
    "ORDER BY oi.created_at DESC, oi.rowid DESC LIMIT ?)");
// Parts in one statement, well under SQLite's limit of compound terms.
constexpr int kProductsPerRead = 100;

} // namespace

// Stock is not stored on the batch but derived from its movements: 10 in and 4 out leave 6 on
// hand, and a batch without movements has 0. Quantities are kept as text, hence the casts. The
// order by expiry date is essential, because planFefoAllocations takes the rows as they come and
// does not sort them.
const QString PosOrderService::kBatchStockSql = QStringLiteral(
    "SELECT pb.id AS batch_id, pb.expire_date AS expire_date, "
    "COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
    " WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END) "
    " FROM organization_product_transactions t WHERE t.batch_id = pb.id AND t.deleted_at IS NULL "
    " AND t.organization_id = pb.organization_id), 0) AS on_hand "
    "FROM product_batches pb WHERE pb.organization_product_id = ?1 AND pb.organization_id = ?2 "
    "AND pb.deleted_at IS NULL ORDER BY pb.expire_date ASC");

// Splits a sale that is not on a customer's account into payments whose amounts add up to the
// total. A bank sale of 100 with a cash part of 30 gives 70 by bank and 30 in cash; without a cash
// part there is a single leg of 100.
QList<PaymentLeg> PosOrderService::guestPaymentLegs(PosPaymentMethod paymentMethod, double cashPart, double total)
{
    if (paymentMethod == PosPaymentMethod::customer)
        throw ArgumentError(QStringLiteral("paymentMethod"), QStringLiteral("customer sales are not guest legs"),
                            methodName(paymentMethod));
    if (cashPart < 0)
        throw ArgumentError(QStringLiteral("cashPart"), QStringLiteral("must not be negative"), cashPart);
    const bool bank = paymentMethod == PosPaymentMethod::bank;
    // A cash part within the tolerance counts as none, so a rounding remainder neither creates a
    // tiny second leg nor makes a cash sale fail.
    if (!Money::exceedsTolerance(cashPart))
        return {PaymentLeg{total, bank ? QStringLiteral("bank") : QStringLiteral("cash")}};
    if (bank) {
        // Both legs must be larger than the tolerance. A cash part that reaches the total is
        // refused instead of being turned into a cash sale.
        if (Money::exceedsTolerance(total - cashPart))
            return {PaymentLeg{total - cashPart, QStringLiteral("bank")}, PaymentLeg{cashPart, QStringLiteral("cash")}};
        throw ArgumentError(QStringLiteral("cashPart"), QStringLiteral("must leave a bank part (less than the total)"),
                            cashPart);
    }
    throw ArgumentError(QStringLiteral("cashPart"), QStringLiteral("only a bank sale takes a cash part"), cashPart);
}

// For a total of 100, a payment of 100 or more is completed, 40 is partial and 0 is pending. The
// full payment is tested first, so an invoice with a total of zero is completed although nothing
// was paid.
QString PosOrderService::paymentStatusFor(double amountPaid, double total)
{
    if (amountPaid >= total)
        return QStringLiteral("completed");
    if (amountPaid > 0)
        return QStringLiteral("partial");
    return QStringLiteral("pending");
}

// Moves the invoice to the chosen day but keeps the current time of day: at 14:30 on 10 March,
// choosing 8 March gives 8 March 14:30. Choosing today is the same as choosing nothing, and the
// instant is then returned unchanged.
LocalInstant PosOrderService::resolveInvoiceTimestamp(const LocalInstant &now, const std::optional<QDate> &chosenDay)
{
    const QDateTime local = now.time.toLocalTime();
    if (!chosenDay || *chosenDay == local.date())
        return now;
    return LocalInstant{QDateTime(*chosenDay, local.time(), Qt::LocalTime), 0};
}

// Only the date of the chosen day counts; its time is dropped in favour of the time of now.
QDateTime PosOrderService::resolveInvoiceTimestamp(const QDateTime &now, const std::optional<QDateTime> &chosenDay)
{
    if (!chosenDay)
        return now;
    return resolveInvoiceTimestamp(LocalInstant{now, 0}, std::optional<QDate>(chosenDay->date())).time;
}

// Takes the quantity from the batches in the given order, skipping those with nothing on hand.
// With 3, 0 and 5 on hand and 10 wanted, the shares are 3 from the first, 5 from the third and the
// missing 2 again from the first. Without batches the plan is empty, and the caller writes a plain
// movement instead.
QList<FefoAllocation> PosOrderService::planFefoAllocations(const syncdb::Rows &batches, double quantity)
{
    QList<FefoAllocation> plan;
    if (batches.isEmpty())
        return plan;
    const auto share = [](const syncdb::Row &row, double take) {
        return FefoAllocation{take, RowValues::toOptionalText(row.value(QStringLiteral("batch_id"))),
                              RowValues::toOptionalText(row.value(QStringLiteral("expire_date")))};
    };
    double remaining = quantity;
    for (const syncdb::Row &row : batches) {
        if (remaining <= 0)
            break;
        const double onHand = RowValues::toDouble(row.value(QStringLiteral("on_hand")));
        if (onHand <= 0)
            continue;
        const double take = remaining <= onHand ? remaining : onHand;
        plan << share(row, take);
        remaining -= take;
    }
    // A shortage does not stop the sale: the rest is charged to the first batch, whose derived
    // stock may thus go below zero. The small threshold keeps a leftover of floating-point
    // subtraction from becoming a share of its own.
    if (remaining > 1e-7)
        plan << share(batches.first(), remaining);
    return plan;
}

// Cost and basis are stored together or not at all. A missing or zero average cost, or a blank
// basis, leaves both columns NULL, so a stored cost can be read together with the basis it rests
// on.
QPair<QVariant, QVariant> PosOrderService::lineCostParams(const PosInvoiceItem &item)
{
    const QString basis = item.costBasis.value_or(QString()).trimmed();
    if (item.averageCost && *item.averageCost > 0 && !basis.isEmpty())
        return {*item.averageCost, basis};
    return {QVariant(), QVariant()};
}

// The values follow the columns of kLineInsert. The line's amount fills both subtotal and total,
// created_at takes the invoice's moment, which may lie on another day, and updated_at takes the
// actual time of saving.
QVariantList PosOrderService::orderItemParams(const QString &lineId, const QString &orderId,
                                              const QString &organizationId, const PosInvoiceItem &item,
                                              const QString &timestampText, const QString &nowText)
{
    const QPair<QVariant, QVariant> cost = lineCostParams(item);
    return {lineId,          orderId,          organizationId, item.organizationProductId, item.boxes,
            item.strips,     item.pills,       item.totalQuantity, item.unitPrice,          item.amount,
            item.amount,     cost.first,       cost.second,    timestampText,              nowText};
}

// Builds the JSON stored with a bank payment. A cash leg has none, and neither has a bank leg
// without both a bank number and a bank name; one of the two is enough.
std::optional<QString> PosOrderService::bankDataFor(const PosInvoiceSave &s, const QString &paymentType, double amount,
                                                    bool visa)
{
    if (paymentType != QLatin1String("bank") || (!s.bankNumber && !s.bankName))
        return std::nullopt;
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()).toStdString(); };
    // The ordered type writes the keys in the order they are set here. Missing texts become empty
    // strings, whereas the two organization bank ids and the visa mark are left out when they do
    // not apply.
    nlohmann::ordered_json data;
    data["bank_number"] = text(s.bankNumber);
    data["transfer_bank"] = text(s.bankName);
    data["receiving_bank"] = text(s.receivingBankName);
    if (!s.transferOrganizationBankId.value_or(QString()).isEmpty())
        data["transfer_organization_bank_id"] = text(s.transferOrganizationBankId);
    if (!s.receivingOrganizationBankId.value_or(QString()).isEmpty())
        data["receiving_organization_bank_id"] = text(s.receivingOrganizationBankId);
    data["transfer_date"] = text(s.bankTransferDate);
    // This is the amount of the single leg, not of the invoice: in a sale of 100 with 30 in cash,
    // the bank data says 70.
    data["amount"] = amount;
    data["discount"] = 0.0;
    if (visa)
        data["is_visa"] = true;
    return QString::fromStdString(data.dump());
}

// Does all checking and lookup ahead of the write, so a bad argument or a failed storage lookup
// ends the save before any row is written. The save is taken by value because it is trimmed here
// and then handed on inside the result.
QCoro::Task<PosOrderService::_Prepared> PosOrderService::_prepare(PosInvoiceSave save, bool isReturn)
{
    // 1-3: the arguments.
    save.customerId = save.customerId.trimmed();
    if (save.customerId.isEmpty())
        throw ArgumentError(QStringLiteral("customerId"), QStringLiteral("must not be empty"), save.customerId);
    save.organizationId = save.organizationId.trimmed();
    if (save.organizationId.isEmpty())
        throw ArgumentError(QStringLiteral("organizationId"), QStringLiteral("must not be empty"), save.organizationId);
    _Prepared p;
    // A sale on a customer's account gets no legs here. _write adds its one payment later, if
    // something was paid.
    if (save.paymentMethod != PosPaymentMethod::customer)
        p.legs = guestPaymentLegs(save.paymentMethod, save.cashPart, save.total);

    // 4-5: the moment, the invoice timestamp and the order id.
    const LocalInstant now = LocalInstant::now();
    const LocalInstant stamp = resolveInvoiceTimestamp(now, save.invoiceDate);
    p.nowText = now.text();
    p.timestampText = stamp.text();
    p.customerRowsAt = stamp.time;
    // The separate timestamp is set only when a day was given, and _write passes it on as the
    // payment's creation time. The texts and the customer rows always use the resolved moment.
    if (save.invoiceDate)
        p.timestamp = stamp.time;
    // A caller may fix the order id in advance; a missing or blank one is replaced by a new id. It
    // is settled here because the descriptions below contain it.
    const QString fixedId = save.orderId.value_or(QString()).trimmed();
    p.orderId = fixedId.isEmpty() ? newId() : fixedId;

    // 6: the main storage (its failure stops the save).
    p.mainStorageId = co_await StoragesService::getMainStorageId(save.organizationId);

    // 7: the order's payment method.
    switch (save.paymentMethod) {
    case PosPaymentMethod::cash:
        p.orderPaymentMethod = QStringLiteral("cash");
        break;
    case PosPaymentMethod::bank:
        p.orderPaymentMethod = QStringLiteral("bank");
        break;
    case PosPaymentMethod::customer:
        // An account sale takes the type of its payment as the order's method, but only if an
        // amount was paid and a type was given. Otherwise the field keeps its initial value.
        if (save.paymentAmount > 0 && save.paymentType)
            p.orderPaymentMethod = *save.paymentType;
        break;
    }
    // 8: the open database.
    PowerSyncManager::db();

    // Texts stored in rows stay in the language of the moment they were written.
    if (isReturn) {
        p.stockDescription = tx(u"مردود - فاتورة", u"Return - invoice", u"İade - fatura");
        p.partyDescription = tx(u"مردود بيع", u"Sales Return", u"Satış İadesi");
        p.movementDescription = tx(u"استرداد مردود", u"Return refund", u"Geri ödeme");
    } else {
        p.stockDescription = tx(u"بيع - فاتورة", u"Sale - invoice", u"Satış - fatura");
        p.partyDescription = tx(u"فاتورة بيع", u"Bill of sale", u"Satış faturası");
        p.movementDescription = tx(u"دفع فاتورة", u"Pay a bill", u"Fatura öde");
    }
    const QString space = QStringLiteral(" ");
    p.stockDescription += space + p.orderId;
    p.partyDescription += space + p.orderId;
    p.movementDescription += space + p.orderId;
    p.isReturn = isReturn;
    // The move comes last, since the steps above still read from save.
    p.save = std::move(save);
    co_return p;
}

// Writes the order's lines and then the stock movements they cause, synchronously inside the
// batch. For sales it also adds product and quantity pairs to takenOut, which _write needs for the
// shortage check afterwards.
void PosOrderService::_writeLinesAndStock(syncdb::WriteScope &w, const _Prepared &p,
                                          QList<QPair<QString, double>> &takenOut)
{
    const PosInvoiceSave &s = p.save;
    const QStringList lineIds = LineOrderIds::ascending(int(s.items.size()));
    QList<QVariantList> lines;
    lines.reserve(s.items.size());
    for (qsizetype i = 0; i < s.items.size(); ++i)
        lines << orderItemParams(lineIds.at(i), p.orderId, s.organizationId, s.items.at(i), p.timestampText, p.nowText);
    // The lines are inserted together before any movement is written. An invoice without items
    // skips this statement.
    if (!lines.isEmpty())
        w.executeMany(kLineInsert, lines);

    const QVariant employee = textOrNull(s.employeeId);
    for (const PosInvoiceItem &item : s.items) {
        // A line with quantity zero keeps its row in the order but moves no stock.
        if (item.totalQuantity == 0)
            continue;
        if (p.isReturn) {
            // Returned goods come back into the main storage, without a batch.
            w.execute(kPlainMovementInsert,
                      {newId(), s.organizationId, item.organizationProductId, p.mainStorageId, employee,
                       DecimalText::withPoint(item.totalQuantity), QStringLiteral("in"),
                       DecimalText::withPoint(item.costPrice), p.stockDescription, p.timestampText, p.nowText});
            continue;
        }
        const QString cost = DecimalText::withPoint(item.costPrice);
        // Read after the earlier lines' issues: a later line of the same product sees their shares.
        const syncdb::Rows batches = w.getAll(kBatchStockSql, {item.organizationProductId, s.organizationId});
        if (batches.isEmpty()) {
            w.execute(kPlainMovementInsert,
                      {newId(), s.organizationId, item.organizationProductId, p.mainStorageId, employee,
                       DecimalText::shortest(item.totalQuantity), QStringLiteral("out"), cost, p.stockDescription,
                       p.timestampText, p.nowText});
        } else {
            QList<QVariantList> issues;
            // Each share becomes its own movement, so a line of 8 spread over batches of 3 and 5
            // gives two rows. They all carry the line's cost price and the main storage.
            for (const FefoAllocation &share : planFefoAllocations(batches, item.totalQuantity))
                issues << QVariantList{newId(),
                                       s.organizationId,
                                       item.organizationProductId,
                                       p.mainStorageId,
                                       employee,
                                       DecimalText::shortest(share.quantity),
                                       QStringLiteral("out"),
                                       cost,
                                       textOrNull(share.expiryDate),
                                       textOrNull(share.batchId),
                                       p.stockDescription,
                                       p.timestampText,
                                       p.nowText};
            if (!issues.isEmpty())
                w.executeMany(kBatchIssueInsert, issues);
        }
        // Returns never get here, as they continue earlier in the loop. A product that stands on
        // two lines is added twice, with the quantity of each line.
        if (item.totalQuantity > 0)
            takenOut << qMakePair(item.organizationProductId, item.totalQuantity);
    }
}

// Writes the whole invoice through the given context, without opening a transaction of its own.
// The prepared value is taken by copy, so the references into it stay valid for as long as this
// coroutine runs.
QCoro::Task<void> PosOrderService::_write(syncdb::WriteContext &tx, _Prepared p)
{
    const PosInvoiceSave &s = p.save;
    qInfo().noquote() << (p.isReturn ? QStringLiteral("[POS] Saving refund with employeeId: ")
                                     : QStringLiteral("[POS] Saving order with employeeId: "))
                             + s.employeeId.value_or(QStringLiteral("null"));
    // The status rests on the paymentAmount given by the caller and not on the sum of the legs, so
    // for cash and bank sales too the caller has to set it.
    const QString status = paymentStatusFor(s.paymentAmount, s.total);
    const QVariantList order{p.orderId,
                             QVariant(),
                             p.isReturn ? QStringLiteral("return") : QStringLiteral("purchase"),
                             s.organizationId,
                             s.customerId,
                             textOrNull(s.employeeId),
                             s.subTotal,
                             s.orderDiscount,
                             s.tax,
                             s.taxPercentage,
                             s.total,
                             p.orderPaymentMethod,
                             status,
                             QStringLiteral("completed"),
                             textOrNull(s.bankName),
                             textOrNull(s.bankNumber),
                             textOrNull(s.bankTransferDate),
                             textOrNull(s.notes),
                             p.timestampText,
                             p.nowText,
                             p.isReturn ? textOrNull(p.sourceOrderId) : QVariant()};
    co_await tx.execute(kOrderInsert, order);

    QList<QPair<QString, double>> takenOut;
    const auto linesAndStock = [&p, &takenOut](syncdb::WriteScope &w) { _writeLinesAndStock(w, p, takenOut); };
    // Must be finished before the shortage step, because takenOut is filled while this batch runs.
    co_await tx.batch(linesAndStock);

    // Only a sale lowers the stock, so only a sale can push a product across its reorder limit.
    if (!p.isReturn)
        co_await ReorderLimitShortage::addCrossed(tx, s.organizationId, takenOut);

    // The party row of the invoice: a debit of a sale, a credit of a return.
    const QString partyType = p.isReturn ? QStringLiteral("payment") : QStringLiteral("return");
    // The party row carries the full total, whatever was paid; payments get rows of their own
    // below. A sale of 100 with 40 paid thus gives a debit of 100 and a credit of 40, leaving 60
    // owed, while a fully paid sale comes out at zero.
    co_await TransactionsService::createCustomerTransaction(s.customerId, p.partyDescription, partyType, s.employeeId,
                                                            s.organizationId, tx, s.total, 0, false, p.customerRowsAt);

    // Cash and bank invoices bring their legs along. An account invoice has none and gets at most
    // one movement here; with nothing paid the loop does not run and the whole total stays on the
    // account.
    QList<PaymentLeg> movements = p.legs;
    if (s.paymentMethod == PosPaymentMethod::customer && s.paymentAmount > 0)
        movements << PaymentLeg{s.paymentAmount, s.paymentType.value_or(QStringLiteral("cash"))};
    for (const PaymentLeg &leg : movements) {
        // The visa mark applies to bank legs alone, so the cash leg of a mixed payment is stored
        // without it.
        const bool visa = leg.paymentType == QLatin1String("bank") && s.isVisa;
        PaymentInsert payment;
        payment.createdAt = p.timestamp;
        payment.customerId = s.customerId;
        payment.employeeId = s.employeeId;
        payment.notes = s.notes;
        payment.orderId = p.orderId;
        payment.organizationId = s.organizationId;
        payment.amount = leg.amount;
        payment.discount = 0;
        payment.paymentType = leg.paymentType;
        // The direction also serves as the type of the customer row below. It is the reverse of
        // the party row's type, which is how a payment offsets the invoice.
        const QString direction = p.isReturn ? QStringLiteral("return") : QStringLiteral("payment");
        payment.direction = direction;
        payment.bankTransferData = bankDataFor(s, leg.paymentType, leg.amount, visa);
        payment.isVisa = visa;
        // The customer row of this payment is written by the next call, with the invoice's own
        // description and moment.
        payment.skipAutoTransaction = true;
        co_await PaymentsService::createPayment(std::move(payment), tx);
        co_await TransactionsService::createCustomerTransaction(s.customerId, p.movementDescription, direction,
                                                                s.employeeId, s.organizationId, tx, leg.amount, 0, visa,
                                                                p.customerRowsAt);
    }
}

// Runs the prepared invoice as one write, so its rows are stored together or not at all.
QCoro::Task<void> PosOrderService::_save(_Prepared prepared)
{
    // The whole save runs on the writer in one hop: the services it calls are written against a
    // write context, which here runs their statements at once inside this batch.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [prepared](syncdb::WriteContext &tx) {
        // _write receives its own copy of the prepared value and therefore does not depend on the
        // lambda's capture.
        return _write(tx, prepared);
    };
    const auto work = [body](syncdb::WriteScope &w) { syncdb::WriteContext::runInline(w, body); };
    co_await PowerSyncManager::db().writeBatch(work);
    // Sent only after the batch has completed, so listeners that reload find the new rows. If the
    // write throws, this line is not reached and nobody is notified.
    FinancialSummaryBus::notifyChanged();
}

QCoro::Task<void> PosOrderService::saveInvoice(PosInvoiceSave save)
{
    _Prepared prepared = co_await _prepare(std::move(save), false);
    co_await _save(std::move(prepared));
}

// Differs from saveInvoice by the return flag, which turns the stock movements and customer rows
// around, and by the link to the order being returned. The link is optional: a missing or blank id
// is stored as NULL.
QCoro::Task<void> PosOrderService::saveRefundInvoice(PosInvoiceSave save, std::optional<QString> sourceOrderId)
{
    _Prepared prepared = co_await _prepare(std::move(save), true);
    if (sourceOrderId && !sourceOrderId->trimmed().isEmpty())
        prepared.sourceOrderId = sourceOrderId->trimmed();
    co_await _save(std::move(prepared));
}

// Finds the pharmacy's own customer row that belongs to the shared guest account, recognised by
// the email of its user. Gives none when there is no such row or its id is blank, so the caller
// must handle a pharmacy without a guest customer.
QCoro::Task<std::optional<QString>> PosOrderService::getGuestCustomerId(QString organizationId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList params{organizationId, QString::fromLatin1(kGuestAccountEmail)};
    const syncdb::Rows rows = co_await db.getAll(
        QStringLiteral("SELECT c.id AS id FROM customers c JOIN users u ON u.id = c.user_id "
                       "WHERE c.organization_id = ? AND c.deleted_at IS NULL AND u.email = ? LIMIT 1"),
        params);
    if (rows.isEmpty())
        co_return std::nullopt;
    const QString id = RowValues::toText(rows.first().value(QStringLiteral("id"))).trimmed();
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Goes through the reading of several products with a list of one, so both give the same answer.
// None can mean too little to go by, an empty id or a failed read.
QCoro::Task<std::optional<double>> PosOrderService::usualSaleQuantity(QString organizationId, QString organizationProductId)
{
    const QStringList one{organizationProductId};
    const QHash<QString, double> usual = co_await usualSaleQuantities(organizationId, one);
    const auto it = usual.constFind(organizationProductId);
    co_return it == usual.constEnd() ? std::nullopt : std::optional<double>(*it);
}

// Reads each product's newest sale quantities and lets UsualQuantity::of derive the usual one.
// Products for which it finds none are absent from the result, so callers must look up keys
// instead of expecting one entry per id.
QCoro::Task<QHash<QString, double>> PosOrderService::usualSaleQuantities(QString organizationId, QStringList organizationProductIds)
{
    organizationProductIds.removeAll(QString());
    // A repeated id would get two parts in the statement, and its quantities would be collected
    // twice: 2 and 3 would become 2, 3, 2, 3.
    organizationProductIds.removeDuplicates();
    QHash<QString, QList<double>> newestFirst;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        // Reads in groups: 250 products take three statements, with 100, 100 and 50 parts. An
        // empty pharmacy id ends the loop before the first read.
        for (qsizetype from = 0; !organizationId.isEmpty() && from < organizationProductIds.size(); from += kProductsPerRead) {
            const QStringList part = organizationProductIds.mid(from, kProductsPerRead);
            QStringList statements;
            QVariantList params;
            for (const QString &id : part) {
                statements << kNewestSaleQuantitiesSql;
                params << id << organizationId << UsualQuantity::kLines;
            }
            // UNION ALL is needed because equal rows matter: a plain UNION would merge two sales
            // of the same quantity into one and distort the usual figure. The parameters are
            // appended part by part, in the same order as the statements.
            const syncdb::Rows rows = co_await db.getAll(statements.join(QStringLiteral(" UNION ALL ")), params);
            for (const syncdb::Row &row : rows)
                newestFirst[RowValues::toText(row.value(QStringLiteral("product")))].append(
                    RowValues::toDouble(row.value(QStringLiteral("quantity"))));
        }
    } catch (const std::exception &e) {
        // A failure is reported and not thrown on, so a sale can go ahead without the suggestion.
        // Quantities from groups already read are dropped too, and the result is empty.
        AppErrors::report(e, QStringLiteral("PosOrderService.usualSaleQuantities"));
        co_return {};
    }
    QHash<QString, double> usual;
    for (auto it = newestFirst.constBegin(); it != newestFirst.constEnd(); ++it)
        if (const std::optional<double> quantity = UsualQuantity::of(it.value()))
            usual.insert(it.key(), *quantity);
    co_return usual;
}
