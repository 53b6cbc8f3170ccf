#pragma once

#include "core/localization/app_language.h"
#include "core/utils/customer_debt_aging.h"
#include "core/utils/payment_method_match.h"
#include "services/pdf_page_layout.h"
#include "services/report_export_service.h"
#include "services/report_pdf_theme.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One printed invoice line: number, item name, expiry date, unit, quantity, price, amount.
struct PosInvoiceLine {
    QString number;
    QString itemName;
    QString expiryDate;
    QString unit;
    QString quantity;
    QString price;
    QString amount;

    QStringList cells() const { return {number, itemName, expiryDate, unit, quantity, price, amount}; }
};

// One saved sale or return as its printed document shows it.
struct PosInvoiceReportData {
    QString title;
    bool isReturn = false;
    QString invoiceNumber;
    QString date;
    QString time;
    QString customerName;
    QString notes;
    double subTotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
    double cashPart = 0;
    double bankPart = 0;      // bank and cheque
    double onAccountPart = 0;
    QList<PosInvoiceLine> lines;
    std::optional<CustomerDebtAging> aging;
};

// The printed form of one point-of-sale invoice: its document data, the spreadsheet rows, the file
// name and the A4 PDF. Static and without state; nothing here reads the database, files or network
// except the PDF build, which waits for the export engine's branding.
class PosInvoiceReport {
public:
    PosInvoiceReport() = delete;

    static PosInvoiceReportData fromOrder(const QVariantMap &order, const QList<QVariantMap> &lineRows,
                                          const InvoiceMoneySplit &split, AppLanguage language,
                                          std::optional<CustomerDebtAging> aging = std::nullopt);
    static QList<QStringList> rowsOf(const PosInvoiceReportData &data);
    static QStringList headers(AppLanguage language);
    static QList<QStringList> excelRows(AppLanguage language, const PosInvoiceReportData &data);
    static QString fileNameFor(const PosInvoiceReportData &data);
    static QString formatDayMonthYear(const std::optional<QString> &text);
    static QString formatHourMinute(const std::optional<QString> &text);

    // The PDF bytes in the active language, built in the export engine's worker. Raises when the
    // font cannot be read or the writer fails.
    static QCoro::Task<QByteArray> buildPdf(PosInvoiceReportData data, AppLanguage language);
    // The same with the pages as PNG images, for the printing plugin.
    static QCoro::Task<_BuiltPdf> buildPdfWithPages(PosInvoiceReportData data, AppLanguage language, int dpi = 150);
    // The document itself (worker side); raises like buildPdf.
    static _BuiltPdf buildDocument(const PosInvoiceReportData &data, AppLanguage language, const PdfBranding &branding,
                                   bool rtl, const QString &printDate, bool withPages = false, int dpi = 150);

    // The debt-ageing block, also placed under the totals of the printed purchase invoice.
    static PdfBox agingBox(AppLanguage language, const CustomerDebtAging &aging, bool rtl);
    static QStringList agingHeaders(AppLanguage language);
    static QStringList agingValues(const CustomerDebtAging &aging);

    // Pieces.
    static QString _money(double value);
    static double _toDouble(const QVariant &value);
    static QString _text(const QVariant &value);
    static QString _unitLabel(AppLanguage language, const QVariant &dosageForm);
    static QStringList _pad(QStringList cells, int count);

    static PdfFonts _fonts();
    static PdfBox _documentHead(const PdfBranding &branding, const PosInvoiceReportData &data, bool rtl,
                                AppLanguage language);
    static PdfTable _itemsTable(const QStringList &titles, const QList<QStringList> &rows, bool rtl);
    static PdfBox _totalsBand(AppLanguage language, const PosInvoiceReportData &data, bool rtl);
    static PdfBox _totalsBox(AppLanguage language, const PosInvoiceReportData &data, bool rtl);
    static PdfTableCell _boxCell(const QString &text, Qt::Alignment alignment, bool bold, bool rtl);
    static PdfBox _paymentBox(AppLanguage language, const PosInvoiceReportData &data, bool rtl);
    static PdfBox _boxTitle(const QString &text, bool rtl);
    static PdfBox _notesBox(AppLanguage language, const QString &notes, bool rtl);
    static PdfBox _signatures(AppLanguage language, bool rtl);
};
