#pragma once

#include "models/purchasing_items/purchasing_order_request_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class PurchasingItemsService;
#include <optional>

// The details of one purchase invoice or return: its header facts, its lines, the totals and up to
// three actions (print, re-order, convert to sale), each shown only when given.
class _PurchasingInvoiceDetailSheet : public QWidget {
    Q_OBJECT
public:
    struct Args {
        PurchasingOrderRequestModel order;
        QList<QVariantMap> lines;
        std::function<QString(const std::optional<QDateTime> &)> formatDate;
        std::optional<QDateTime> parentInvoiceDate;
        std::function<void()> onPrint;
        std::function<void()> onReorder;
        std::function<void()> onConvertToSale;
    };
    _PurchasingInvoiceDetailSheet(Args args, bool inSheet, QWidget *parent = nullptr);

    // The status in the active language: the six known values translated, others as trimmed, "--"
    // when empty.
    static QString _localizedOrderRequestStatus(const std::optional<QString> &status);

private:
    QWidget *_detailRow(const QString &label, const QString &value, const QString &name);
    QWidget *_summaryRow(const QString &label, double amount, bool emphasised, const QString &name);
    QWidget *_itemTile(const QVariantMap &line, int index);

    Args args_;
};

// Presents the sheet: a dialog of at most 700 × 700 with corners of 20 on desktop windows, a bottom
// sheet otherwise; completes when it is closed.
QCoro::Task<void> _presentPurchasingDetailSheet(QWidget *context, _PurchasingInvoiceDetailSheet::Args args);

// "--" for none; else the local time as year-month-day hour:minute, parts padded to two digits.
QString _formatPurchasingDate(const std::optional<QDateTime> &value);

// For a return with a parent, the creation time of the invoice it returns; none otherwise or on error.
QCoro::Task<std::optional<QDateTime>> _parentInvoiceDateOf(PurchasingItemsService *service, PurchasingOrderRequestModel order);

// Opens the sheet of one saved invoice or return, without actions; completes once it is closed,
// at once when the order request does not exist or the context went away meanwhile.
QCoro::Task<void> showPurchasingInvoiceDetailsForOrderRequestId(QWidget *context, QString orderRequestId);
