/*
 * Reads the data an invoice action needs from the local database and passes it on to a sheet, an
 * exported document or a new screen. The details sheet gets callbacks that lead back here: one to
 * the export, the other to the resell. Resell and return share one pattern: show the loading
 * layer, start the queries together, close the layer, then either warn that there are no items or
 * push the next screen. Since a screen can close during any await, the sheet and export paths hold
 * it by QPointer and test it again afterwards.
 */
#include "views/invoices/invoice_history_screen.h"

#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"
#include "services/money/transactions_service.h"
#include "services/pos/invoice_actions_queries.h"
#include "services/pos/invoice_history_service.h"
#include "services/pos/pos_order_service.h"
#include "services/pos_invoice_report.h"
#include "services/report_export_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/invoices/invoice_detail_sheet.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/refund_pos_screen.h"
#include "views/reports/widgets/export_notice.h"

#include <QHBoxLayout>
#include <QPointer>

// The actions on one invoice: its details sheet and the sheet's exports, resell and return.

namespace {

// The modal loading indicator of resell and return: a tap outside does not close it.
QPointer<ModalLayer> showLoading(QWidget *context)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("invoiceActionLoading"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(24, 24, 24, 24);
    row->addWidget(new CustomLoadingWidget(40, QColor(), card));
    ModalLayer::Options options;
    options.barrierDismissible = false;
    options.escapeDismisses = false;
    options.maxWidth = 120;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame while captures would go with the temporary lambda.
    startDetached([](QWidget *ctx, QWidget *c, ModalLayer::Options o) -> QCoro::Task<void> {
        co_await ModalLayer::open(ctx, c, o);
    }(context, card, options));
    // The layer is looked up through the card it holds, so open must be started before this line.
    return ModalLayer::of(card);
}

void closeLoading(QPointer<ModalLayer> &layer)
{
    // The layer may already be gone, in which case there is nothing to finish. Clearing the
    // caller's pointer afterwards makes a second call harmless: a catch block can call this again
    // although the try block has already closed the layer.
    if (layer)
        layer->finish();
    layer = nullptr;
}

QString organizationId()
{
    // With no organization in the cache the queries run with an empty id instead of failing here.
    return currentOrganizationIdFromCache().value_or(QString());
}

QString noItemsTitle()
{
    return tx(u"تنبيه", u"alert", u"uyarı");
}

QString noItemsMessage()
{
    return tx(u"لا توجد أصناف في هذه الفاتورة", u"There are no items in this invoice", u"Bu faturada hiçbir öğe yok");
}

void showDownloadFailure(const QString &error)
{
    startDetached(AppSnackBar::danger(tx(u"خطأ", u"mistake", u"hata"),
                                      tx(u"فشل في تحميل بيانات الفاتورة", u"Failed to download invoice data",
                                         u"Fatura verileri indirilemedi") +
                                          QStringLiteral(": ") + error));
}

} // namespace

QCoro::Task<void> InvoiceHistoryScreen::_showInvoiceDetails(QVariantMap row)
{
    QPointer<InvoiceHistoryScreen> self(this);
    PowerSyncManager::db(); // a closed database fails here, to the caller
    const QString orderId = RowValues::toText(row.value(QStringLiteral("id")));
    const QString org = organizationId();
    // Lines and payment do not depend on each other, so both queries are started before the first
    // await.
    auto linesTask = InvoiceActionQueries::detailLines(orderId, org);
    auto paymentTask = InvoiceActionQueries::firstPayment(orderId, org);
    const QList<QVariantMap> lines = co_await linesTask;
    const std::optional<QVariantMap> payment = co_await paymentTask;
    // Bank data comes from the first payment alone; without a payment the sheet gets no bank data.
    const std::optional<QString> bankData =
        payment ? RowValues::toOptionalText(payment->value(QStringLiteral("bank_transfer_data"))) : std::nullopt;
    if (!self)
        co_return;
    const std::optional<QString> sourceDate = co_await InvoiceHistoryService::_sourceInvoiceDateOf(row);
    if (!self)
        co_return;
    // The sheet calls this later, while it is open, so the row and lines are captured by value.
    // The screen is held weakly, and an export asked for after it is gone does nothing.
    const InvoiceDetailSheet::ExportAction onExport = [self, row, lines](QString kind) -> QCoro::Task<void> {
        if (self)
            co_await self->_handleInvoiceExport(row, lines, kind);
    };
    std::function<void()> onResell;
    // A return keeps the empty function, so the sheet gets no resell action for it.
    if (RowValues::toText(row.value(QStringLiteral("type"))) != QLatin1String("return"))
        onResell = [self, orderId] {
            if (!self)
                return;
            // The sheet is finished before the reorder starts, so the loading layer and the sales
            // screen do not open on top of it.
            if (ModalLayer *sheet = ModalLayer::topmost(self))
                sheet->finish();
            startDetached(self->_openReorderScreen(orderId), self);
        };
    co_await InvoiceDetailSheet::open(this, row, lines, &InvoiceHistoryScreen::_formatDate, onExport, onResell, bankData, sourceDate);
}

// Gives the customer's debt ageing for the exported document, or nothing when the row has no
// customer, the customer is the organization's guest, or a lookup throws. An export therefore goes
// on without the ageing instead of failing because of it.
QCoro::Task<std::optional<CustomerDebtAging>> InvoiceHistoryScreen::_customerDebtAgingFor(QVariantMap row)
{
    const QString customer = RowValues::toText(row.value(QStringLiteral("customer_id"))).trimmed();
    if (customer.isEmpty())
        co_return std::nullopt;
    try {
        const QString org = RowValues::toText(row.value(QStringLiteral("organization_id")));
        // A row without an organization skips the guest test and goes straight to the ageing
        // lookup.
        if (!org.isEmpty()) {
            const std::optional<QString> guest = co_await PosOrderService::getGuestCustomerId(org);
            if (guest && *guest == customer)
                co_return std::nullopt; // walk-in sales carry no ageing
        }
        const CustomerDebtAging aging = co_await TransactionsService::getCustomerDebtAging(customer);
        co_return aging;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Builds the report data once from the row, its lines and the payment split, then delivers it by
// kind: "excel" writes a table, "print" prints a PDF with its page images, and every other value
// delivers the PDF bytes. A thrown exception and a result that is not ok end in the same error
// message.
QCoro::Task<void> InvoiceHistoryScreen::_handleInvoiceExport(QVariantMap row, QList<QVariantMap> lines, QString kind)
{
    QPointer<InvoiceHistoryScreen> self(this);
    // Kept outside the try block because C++ does not allow co_await inside a catch handler: the
    // handler only stores the text, and the message is awaited after it.
    QString failure;
    try {
        const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(row);
        const std::optional<CustomerDebtAging> aging = co_await _customerDebtAgingFor(row);
        const AppLanguage language = activeLanguage();
        const PosInvoiceReportData data = PosInvoiceReport::fromOrder(row, lines, split, language, aging);
        const QString fileName = PosInvoiceReport::fileNameFor(data);
        ExportResult result;
        if (kind == QLatin1String("excel")) {
            const QStringList headers = PosInvoiceReport::headers(language);
            const QList<QStringList> rows = PosInvoiceReport::excelRows(language, data);
            result = co_await ReportExportService::exportExcel(fileName, headers, rows);
        } else if (kind == QLatin1String("print")) {
            const _BuiltPdf built = co_await PosInvoiceReport::buildPdfWithPages(data, language);
            result = co_await ReportExportService::printPdfBytes(built.pdf, fileName, built.pngPages);
        } else {
            const QByteArray bytes = co_await PosInvoiceReport::buildPdf(data, language);
            result = co_await ReportExportService::deliverPdfBytes(bytes, fileName);
        }
        if (self)
            ExportNotice::showSaved(result, self);
        // A successful export ends here. With the screen gone there is nothing left to show the
        // error on.
        if (!self || result.ok)
            co_return;
        failure = result.error.value_or(QStringLiteral("no viewer available"));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    const QString title = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ") + failure;
    QWidget *context = self;
    co_await AppSnackBar::danger(title, std::nullopt, context);
}

// Loads the lines and the source invoice of a sale and opens the sales screen in payment mode with
// them. It runs detached from a button or from the sheet, so a std::exception is turned into a
// message here.
QCoro::Task<void> InvoiceHistoryScreen::_openReorderScreen(QString orderId)
{
    QPointer<ModalLayer> loading = showLoading(this);
    try {
        const QString org = organizationId();
        PowerSyncManager::db();
        auto linesTask = InvoiceActionQueries::reorderLines(orderId, org);
        auto sourceTask = InvoiceActionQueries::resellSource(orderId, org);
        const QList<QVariantMap> lines = co_await linesTask;
        const std::optional<QVariantMap> source = co_await sourceTask;
        // The layer is closed before the result is looked at, so neither the warning nor the new
        // screen appears under it.
        closeLoading(loading);
        if (lines.isEmpty()) {
            startDetached(AppSnackBar::warning(noItemsTitle(), noItemsMessage()));
            co_return;
        }
        PointOfSalesScreen::Args args;
        args.state.screenType = PurchasingItemsScreenType::payment;
        args.state.resaleSourceRows = lines;
        // A missing source row becomes an empty map; only missing lines stop the resell.
        args.state.resaleSourceInvoice = source.value_or(QVariantMap());
        AppNavigator::push(PointOfSalesScreen::kRoute, new PointOfSalesScreen(args));
    } catch (const std::exception &e) {
        closeLoading(loading);
        showDownloadFailure(QString::fromUtf8(e.what()));
    }
}

// Loads what the refund screen needs: the same lines as a resell, the order and its first payment.
// The hasReturn flag is passed on as the card saw it and is not read again here.
QCoro::Task<void> InvoiceHistoryScreen::_openRefundScreen(QString orderId, bool hasReturn)
{
    QPointer<ModalLayer> loading = showLoading(this);
    try {
        const QString org = organizationId();
        PowerSyncManager::db();
        auto linesTask = InvoiceActionQueries::reorderLines(orderId, org);
        auto orderTask = InvoiceActionQueries::returnOrder(orderId, org);
        auto paymentTask = InvoiceActionQueries::firstPayment(orderId, org);
        const QList<QVariantMap> lines = co_await linesTask;
        const std::optional<QVariantMap> order = co_await orderTask;
        const std::optional<QVariantMap> payment = co_await paymentTask;
        closeLoading(loading);
        if (lines.isEmpty()) {
            startDetached(AppSnackBar::warning(noItemsTitle(), noItemsMessage()));
            co_return;
        }
        // The guest customer is looked up only when the order was found and names an organization.
        // Otherwise it stays empty, and returnSourceMap is still called with whatever was found.
        std::optional<QString> guest;
        if (order) {
            const QString orderOrg = RowValues::toText(order->value(QStringLiteral("organization_id")));
            if (!orderOrg.isEmpty())
                guest = co_await PosOrderService::getGuestCustomerId(orderOrg);
        }
        const QVariantMap source = InvoiceActionQueries::returnSourceMap(order, payment, guest, orderId, hasReturn);
        AppNavigator::push(QStringLiteral("RefundPosScreen"), new RefundPosScreen(lines, source));
    } catch (const std::exception &e) {
        closeLoading(loading);
        showDownloadFailure(QString::fromUtf8(e.what()));
    }
}
