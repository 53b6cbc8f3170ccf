#include "controllers/reports/general_supplier_report_controller.h"

#include "services/reports_service.h"

GeneralSupplierReportController::GeneralSupplierReportController(QObject *parent) : QObject(parent)
{
    fetchStatement = [](QString id, QString name, std::optional<QDate> start, std::optional<QDate> end, bool detailed) {
        return ReportsService::getSupplierStatement(std::move(id), std::move(name), start, end, detailed);
    };
}

QString GeneralSupplierReportController::statementContext() const
{
    return QStringLiteral("GeneralSupplierReportController._loadStatement");
}
