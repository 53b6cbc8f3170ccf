#include "views/invoices/invoice_details_opener.h"

#include "core/utils/responsive.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/pos/invoice_history_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/invoices/invoice_detail_sheet.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

QCoro::Task<void> showInvoiceDetailsForOrderId(QWidget *contextArg, QString orderId)
{
    QPointer<QWidget> context(contextArg);
    PowerSyncManager::db();
    const QString organizationId = currentOrganizationIdFromCache().value_or(QString());
    const std::optional<QVariantMap> header = co_await InvoiceHistoryService::invoiceHeader(orderId, organizationId);
    if (!header)
        co_return;
    auto linesTask = InvoiceHistoryService::invoiceLines(orderId, organizationId);
    auto bankTask = InvoiceHistoryService::invoiceBankData(orderId, organizationId);
    const QList<QVariantMap> lines = co_await linesTask;
    const std::optional<QString> bankData = co_await bankTask;
    const std::optional<QString> sourceDate = co_await InvoiceHistoryService::_sourceInvoiceDateOf(*header);
    if (!context)
        co_return;

    auto *dialog = new QDialog(context->window());
    dialog->setObjectName(QStringLiteral("invoiceDetailDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *sheet = new InvoiceDetailSheet(*header, lines, &InvoiceHistoryService::_formatInvoiceDate, {}, {}, bankData,
                                         sourceDate, dialog);
    layout->addWidget(sheet);
    QObject::connect(sheet, &InvoiceDetailSheet::closeRequested, dialog, &QDialog::accept);
    if (Responsive::isDesktop(context)) {
        dialog->setMaximumSize(700, 750);
        dialog->resize(700, 600);
    } else {
        dialog->resize(context->window()->size());
    }
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
}
