#pragma once

#include "core/error/result.h"
#include "core/localization/app_language.h"
#include "core/utils/customer_debt_aging.h"
#include "models/purchasing_items/purchasing_order_request_model.h"
#include "services/report_export_service.h"
#include "services/report_pdf_theme.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The box/strip/pill breakdown of a purchase line ("1 3ش"); none for a line bought in whole boxes.
std::optional<QString> purchaseBreakdownSuffix(const QVariantMap &line);

// Everything one purchase invoice document needs; copied whole to the worker.
struct PurchaseInvoicePdfJob {
    PurchasingOrderRequestModel order;
    QList<QVariantMap> lines;
    AppLanguage language = AppLanguage::Arabic;
    PdfBranding branding;
    std::optional<CustomerDebtAging> aging;
    QString dateText; // the invoice's creation time as the history writes it
};

// The printed purchase invoice (or purchase return): A4, right to left in every language, Cairo
// Regular as its regular and bold face, the pharmacy header and the page label on every page.
class PurchaseInvoicePdf {
public:
    PurchaseInvoicePdf() = delete;

    // "purchase_invoice_" + the document number with every character but A–Z, a–z and 0–9 made "_".
    static QString fileNameFor(const QString &documentNumber);
    // No., Item, Quantity, Bonus, Cost Price, Discount, Amount in the language, in reading order.
    static QStringList headers(AppLanguage language);
    // The cells of each line in reading order (No. first).
    static QList<QStringList> rowsOf(const QList<QVariantMap> &lines);
    // The line's price: unit_price, else cost_price (0 when both are absent).
    static double linePrice(const QVariantMap &line);
    // A whole-number text (halves away from zero), "-0" written as "0".
    static QString wholeNumber(double value);
    static QString money(double value);

    // The document (worker side); throws when the font cannot be read or the writer fails.
    static _BuiltPdf buildDocument(const PurchaseInvoicePdfJob &job);
    // The PDF bytes, laid out and written in a worker thread; throws like buildDocument.
    static QCoro::Task<QByteArray> build(PurchaseInvoicePdfJob job);
};
