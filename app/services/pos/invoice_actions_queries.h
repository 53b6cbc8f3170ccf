#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The reads behind the invoice history's actions on one invoice (details, resell, return) and the
// return source map they hand to the point of sale. Every query keeps to the pharmacy.
class InvoiceActionQueries {
public:
    InvoiceActionQueries() = delete;

    // The detail lines in their order of entry, with product_name, dosage_form_name and
    // item_expire_date: the line's own expiry, else the earliest of this sale's stock issues (the
    // movements whose description names the order), else the product's, else its earliest live batch.
    static QCoro::Task<QList<QVariantMap>> detailLines(QString orderId, QString organizationId);
    // The statement behind detailLines and its parameters.
    static const QString &detailLinesSql();
    static QVariantList detailLinesParams(const QString &orderId, const QString &organizationId);
    // The lines for a resell or a return: every line column, product_name, org_cost_price and
    // org_avg_cost_price, in their order of entry; each a plain copy.
    static QCoro::Task<QList<QVariantMap>> reorderLines(QString orderId, QString organizationId);
    // discount and tax_percentage of the live order, or none.
    static QCoro::Task<std::optional<QVariantMap>> resellSource(QString orderId, QString organizationId);
    // The live order's columns a return starts from, with paid_cash (its live cash legs), or none.
    static QCoro::Task<std::optional<QVariantMap>> returnOrder(QString orderId, QString organizationId);
    // bank_transfer_data and payment_type of the first live payment, bank legs first; none without one.
    static QCoro::Task<std::optional<QVariantMap>> firstPayment(QString orderId, QString organizationId);

    // The keys of the return source map in the order the checkout reads them.
    static const QStringList &returnSourceKeys();
    // The "receiving_bank" of a bank transfer data text that decodes into a JSON object, or none.
    static std::optional<QString> receivingBankOf(const QVariant &bankTransferData);
    // The map a return starts from: the order's values when it was found, then source_order_id and
    // source_has_return always.
    static QVariantMap returnSourceMap(const std::optional<QVariantMap> &order, const std::optional<QVariantMap> &payment,
                                       const std::optional<QString> &guestCustomerId, const QString &orderId,
                                       bool hasReturn);
};
