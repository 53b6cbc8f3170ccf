/*
 * Gives the stocktaking screens two helpers that wait on slow work while the screen may close. One
 * turns a live storage watch into a single answer with a time limit; the other runs a table export
 * and reports failures. Both catch standard exceptions, so a failure ends as a log line or a snack
 * bar.
 */
#include "views/inventory/inventory_screen_support.h"
#include "views/reports/widgets/export_notice.h"

#include "core/localization/app_language.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/storages/storages_service.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace inventory_screens {

// One timer serves as both deadline and wake-up: with waitMs 2000, a list arriving after 50 ms
// restarts it at 0 and the wait ends at once.
QCoro::Task<QList<OrganizationStorageModel>> firstStorages(StoragesService *storages, QString organizationId, int waitMs)
{
    QList<OrganizationStorageModel> list;
    if (!storages || organizationId.isEmpty())
        co_return list;
    try {
        // Owns the connections, whose lambdas refer to locals of this coroutine; they end with it.
        auto scope = std::make_unique<QObject>();
        OrganizationStoragesWatch *watch = storages->watchStorages(organizationId, scope.get());
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(watch, &OrganizationStoragesWatch::results, scope.get(),
                         [&list, &limit](const QList<OrganizationStorageModel> &found) {
                             list = found;
                             limit.start(0);
                         });
        // An error ends the wait early and leaves the list as it was.
        QObject::connect(watch, &OrganizationStoragesWatch::error, scope.get(), [&limit](const QString &) { limit.start(0); });
        limit.start(waitMs);
        co_await qCoro(&limit, &QTimer::timeout);
        watch->cancel();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading storage names: ") + QString::fromUtf8(e.what());
    }
    co_return list;
}

QString exportFailedPrefix() { return tx(u"فشل التصدير: ", u"Export failed: ", u"Dışa aktarma başarısız: "); }

QCoro::Task<void> deliverExport(QWidget *screen, Exporter exporter, QString kind, QString fileBase, QStringList columns,
                                QList<QStringList> rows, QString title)
{
    QPointer<QWidget> self(screen);
    const QString failure = exportFailedPrefix();
    try {
        ExportResult result;
        // A given exporter takes every kind; without one, an unknown kind ends quietly.
        if (exporter)
            result = co_await exporter(kind, fileBase, columns, rows, title);
        else if (kind == QStringLiteral("pdf"))
            result = co_await ReportExportService::exportPdf(fileBase, columns, rows, title);
        else if (kind == QStringLiteral("excel"))
            result = co_await ReportExportService::exportExcel(fileBase, columns, rows);
        else if (kind == QStringLiteral("print"))
            result = co_await ReportExportService::printTable(columns, rows, title);
        else
            co_return;
        if (self)
            ExportNotice::showSaved(result, self);
        if (!self || result.ok)
            co_return;
        co_await AppSnackBar::danger(failure + result.error.value_or(QStringLiteral("no viewer available")), std::nullopt, self);
    } catch (const std::exception &e) {
        // Started detached because C++ forbids co_await inside a catch handler.
        if (self)
            startDetached(AppSnackBar::danger(failure + QString::fromUtf8(e.what()), std::nullopt, self), self);
    }
}

} // namespace inventory_screens
