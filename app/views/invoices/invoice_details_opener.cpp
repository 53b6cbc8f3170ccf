/*
 * Loads one invoice's header, lines, bank data and source date by id, then opens the detail sheet
 * on them with an empty export action and an empty resell action. It ends early when the header is
 * not found.
 */
#include "views/invoices/invoice_details_opener.h"

#include "repositories/_shared/sql_fragments.h"
#include "services/pos/invoice_history_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/invoices/invoice_detail_sheet.h"

#include <QPointer>

QCoro::Task<void> showInvoiceDetailsForOrderId(QWidget *contextArg, QString orderId)
{
    QPointer<QWidget> context(contextArg);
    PowerSyncManager::db();
    const QString organizationId = currentOrganizationIdFromCache().value_or(QString());
    const std::optional<QVariantMap> header = co_await InvoiceHistoryService::invoiceHeader(orderId, organizationId);
    if (!header)
        co_return;
    // QCoro tasks start when called, so both reads are under way before the first is awaited.
    auto linesTask = InvoiceHistoryService::invoiceLines(orderId, organizationId);
    auto bankTask = InvoiceHistoryService::invoiceBankData(orderId, organizationId);
    const QList<QVariantMap> lines = co_await linesTask;
    const std::optional<QString> bankData = co_await bankTask;
    const std::optional<QString> sourceDate = co_await InvoiceHistoryService::_sourceInvoiceDateOf(*header);
    // The widget may be destroyed while the reads are suspended; QPointer then reads null and no
    // sheet is opened.
    if (!context)
        co_return;

    const InvoiceDetailSheet::DateFormatter formatDate = &InvoiceHistoryService::_formatInvoiceDate;
    const InvoiceDetailSheet::ExportAction noExport;
    const std::function<void()> noResell;
    co_await InvoiceDetailSheet::open(context, *header, lines, formatDate, noExport, noResell, bankData, sourceDate);
}
