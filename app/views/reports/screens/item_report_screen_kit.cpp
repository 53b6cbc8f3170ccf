/*
 * Gives the item report pages a common frame, a replaceable body, a dialog opener and a table
 * export. A screen calls frame() once for its outer column, then freshBody() whenever it redraws.
 * runExport() cuts the table to the chosen columns, runs the replacement exporter if one is set or
 * else the export service, and reports the outcome only while the screen exists.
 */
#include "views/reports/screens/item_report_screen_kit.h"
#include "views/reports/widgets/export_notice.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/reports/report_controller_base.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/detach.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/app_snack_bar.h"
#include "services/report_export_service.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_page_frame.h"
#include "views/shell/header.h"

#include <QPointer>
#include <QVBoxLayout>

QString ItemReportScreenKit::sectionTitle()
{
    return tx(u"تقارير الأصناف", u"Items Reports", u"Ürün Raporları");
}

QVBoxLayout *ItemReportScreenKit::frame(QWidget *screen, std::function<QString()> pageTitle)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Without a running shell there is no DrawerScreenController, and the page starts at the top
    // edge with no header.
    if (Registry::hasInstance() && Registry::instance().isRegistered<DrawerScreenController>())
        outer->addWidget(ReportPageFrame::followingHeader([] { return std::optional<QString>(sectionTitle()); },
                                                          [pageTitle] { return std::optional<QString>(pageTitle()); }, screen));
    return outer;
}

QVBoxLayout *ItemReportScreenKit::freshBody(QWidget *&body, QVBoxLayout *page, const QString &objectName, int spacing)
{
    // body is the caller's own pointer, null on the first call, where delete does nothing. The old
    // body dies at once with all its children, so a handler of a widget inside it must queue the
    // redraw rather than call it directly.
    delete body;
    body = new QWidget;
    body->setObjectName(objectName);
    page->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

namespace {
QCoro::Task<void> showInDialog(QPointer<QWidget> screen, QWidget *body)
{
    if (screen)
        co_await CustomAlertMixin::showAlert(screen, body);
}
} // namespace

void ItemReportScreenKit::showDialog(QWidget *screen, QWidget *body)
{
    startDetached(showInDialog(screen, body), screen);
}

bool ItemReportScreenKit::canOpen()
{
    return ReportControllerBase::hasReportPermission(QStringLiteral("reports_items"));
}

ItemReportScreenKit::Exporter &ItemReportScreenKit::exporter()
{
    // Empty until a test sets it, which is how runExport() knows to use the export service.
    static Exporter current;
    return current;
}

QCoro::Task<void> ItemReportScreenKit::runExport(QWidget *screen, QString kind, QString base, QString title, QStringList columns,
                                                 QList<QStringList> rows, QStringList selected)
{
    QPointer<QWidget> self(screen);
    const QString prefix = tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: ");
    const auto cut = ReportColumnUtils::filterExportData(columns, rows, selected);
    try {
        ExportResult result;
        // A copy, so that replacing the exporter during the wait does not destroy the function
        // that is running.
        const Exporter run = exporter();
        if (run)
            result = co_await run(kind, base, cut.first, cut.second, title);
        else if (kind == QLatin1String("pdf"))
            result = co_await ReportExportService::exportPdf(base, cut.first, cut.second, title);
        else if (kind == QLatin1String("excel"))
            result = co_await ReportExportService::exportExcel(base, cut.first, cut.second);
        else if (kind == QLatin1String("print"))
            result = co_await ReportExportService::printTable(cut.first, cut.second, title);
        else
            co_return;
        // A failed result without a message is shown as "no viewer available". A kind other than
        // pdf, excel or print has already returned and shows nothing.
        if (self && !result.ok) {
            const QString message = prefix + result.error.value_or(QStringLiteral("no viewer available"));
            startDetached(AppSnackBar::danger(message, std::nullopt, self), self);
        } else if (self) {
            ExportNotice::showSaved(result, self);
        }
    } catch (const std::exception &e) {
        if (self)
            startDetached(AppSnackBar::danger(prefix + QString::fromUtf8(e.what()), std::nullopt, self), self);
    }
}
