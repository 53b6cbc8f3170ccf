#pragma once

#include "core/localization/app_language.h"
#include "models/manual_invoices/manual_invoice_model.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "services/pdf_page_layout.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A built manual-invoice document: its PDF bytes and, when asked for, its pages as PNG images (the
// printing plugin prints page images; the form's preview shows them).
struct ManualInvoiceDocument {
    QByteArray pdf;
    QList<QByteArray> pngPages;
    int pageCount = 0;
};

// One cell of a three-cell band: a block laid out against the given side of its cell.
using PdfCell = std::function<PdfBox(Qt::Alignment side)>;

// Lays a manual invoice out as an A4 document with the pharmacy's stamp and signature, names its
// file, and formats the numbers the form and the list show. Static functions; the two document
// fonts are read once per process.
class ManualInvoicePdf {
public:
    ManualInvoicePdf() = delete;

    // The PDF bytes; right to left for Arabic. Raises when the fonts cannot be read or the writer fails.
    static QByteArray build(const ManualInvoice &invoice, const PharmacySeals &seals, AppLanguage language);
    static ManualInvoiceDocument buildDocument(const ManualInvoice &invoice, const PharmacySeals &seals,
                                               AppLanguage language, bool withPages, int dpi = 150);
    // The same in the background worker, in the active language; raises what the build raises.
    static QCoro::Task<ManualInvoiceDocument> buildInWorker(ManualInvoice invoice, PharmacySeals seals,
                                                            bool withPages, int dpi = 150);

    static QString fileNameFor(const ManualInvoice &invoice);
    static QStringList headers(AppLanguage language);
    static QList<QStringList> rowsOf(const ManualInvoice &invoice);
    static QString money(double value);
    static QString formatQuantity(double value);

    // Building blocks (the printed sale invoice uses `_band` and `_label` too).
    static std::optional<QImage> _image(const std::optional<PharmacySeal> &seal);
    static PdfBox _freeText(const QString &text, double fontSize, bool rtl, bool boldFirstLine = false);
    static PdfBox _band(bool rtl, PdfCell lead, std::optional<PdfCell> middle = std::nullopt,
                        std::optional<PdfCell> trail = std::nullopt);
    // In the manual invoice's fonts unless a document passes its own.
    static PdfCell _label(const QString &text, bool rtl, bool bold = true, double fontSize = 9,
                          const std::optional<PdfFonts> &fonts = std::nullopt, const QColor &color = Qt::black);
    static PdfBox _head(AppLanguage language, const ManualInvoice &invoice, bool rtl);
    static PdfTable _itemsTable(const QStringList &titles, const QList<QStringList> &rows, bool rtl);
    static PdfBox _totals(AppLanguage language, const ManualInvoice &invoice, bool rtl);
    static PdfBox _notesBox(AppLanguage language, const QString &notes, bool rtl);
    static PdfBox _signatures(AppLanguage language, bool rtl, std::optional<QImage> signature,
                              std::optional<QImage> stamp);
    // The height of the signing space of every slot.
    static double _signingSpace(bool hasSignature) { return hasSignature ? 50 : 22; }

    static PdfFonts _fonts();

private:
    static std::optional<PdfFonts> _loadedFonts;
};
