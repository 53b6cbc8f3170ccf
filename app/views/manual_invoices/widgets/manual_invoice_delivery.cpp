/*
 * Builds an invoice PDF in a worker, passes it to a replaceable hand-out function for printing or
 * saving, and reports a failure in a snack bar. The hand-out runs even if the context widget has
 * gone meanwhile; only the messages depend on it.
 */
#include "views/manual_invoices/widgets/manual_invoice_delivery.h"
#include "views/reports/widgets/export_notice.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_snack_bar.h"
#include "core/utils/detach.h"
#include "services/manual_invoices/manual_invoice_pdf.h"

#include <QPointer>

namespace {

QString exportFailed(const QString &detail)
{
    return tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ") + detail;
}

} // namespace

ManualInvoiceHandOut defaultManualInvoiceHandOut()
{
    // Not a coroutine itself: it returns the service's task for the caller to await. Page images
    // go only to printing; the file branch drops them.
    return [](bool print, QByteArray pdf, QString name, QList<QByteArray> pages) -> QCoro::Task<ExportResult> {
        if (print)
            return ReportExportService::printPdfBytes(std::move(pdf), std::move(name), std::move(pages));
        return ReportExportService::deliverPdfBytes(std::move(pdf), std::move(name));
    };
}

QCoro::Task<void> deliverManualInvoice(QWidget *context, ManualInvoice invoice, PharmacySeals seals, bool print,
                                       ManualInvoiceHandOut handOut)
{
    // The widget can be destroyed during either await, so it is checked through this pointer
    // afterwards. The invoice, seals and hand-out are taken by value and live in the coroutine
    // frame.
    QPointer<QWidget> guard(context);
    QString failure;
    try {
        // The printing plugin prints page images; a file needs none.
        ManualInvoiceDocument document = co_await ManualInvoicePdf::buildInWorker(invoice, seals, print);
        const QString name = ManualInvoicePdf::fileNameFor(invoice);
        const ExportResult result = co_await handOut(print, document.pdf, name, document.pngPages);
        if (guard)
            ExportNotice::showSaved(result, guard);
        if (!guard || result.ok)
            co_return;
        // A failed result without an error text gives "Export failed: no viewer available" in
        // English.
        failure = exportFailed(result.error.value_or(QStringLiteral("no viewer available")));
    } catch (const std::exception &error) {
        failure = exportFailed(QString::fromUtf8(error.what()));
    }
    if (guard)
        startDetached(AppSnackBar::danger(failure, std::nullopt, guard), guard);
}
