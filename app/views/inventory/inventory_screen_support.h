#pragma once

#include "models/organization_storages/organization_storage_model.h"
#include "services/report_export_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class StoragesService;

// What the stocktaking screens share.
namespace inventory_screens {

// The first list of the pharmacy's storages, or what arrived within the wait (empty when nothing
// did or the database failed).
QCoro::Task<QList<OrganizationStorageModel>> firstStorages(StoragesService *storages, QString organizationId, int waitMs);

// The deliverer of a table export (kind, file base, columns, rows, title); unset: the report export
// service.
using Exporter = std::function<QCoro::Task<ExportResult>(QString kind, QString fileBase, QStringList columns,
                                                         QList<QStringList> rows, QString title)>;

// Exports the table as "pdf", "excel" or "print" and tells a failure with "Export failed: " while
// the screen is shown.
QCoro::Task<void> deliverExport(QWidget *screen, Exporter exporter, QString kind, QString fileBase, QStringList columns,
                                QList<QStringList> rows, QString title);

QString exportFailedPrefix();

} // namespace inventory_screens
