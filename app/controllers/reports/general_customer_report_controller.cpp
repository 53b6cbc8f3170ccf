#include "controllers/reports/general_customer_report_controller.h"

#include "services/reports_service.h"

GeneralCustomerReportController::GeneralCustomerReportController(QObject *parent) : QObject(parent)
{
    fetchStatement = [](QString id, QString name, std::optional<QDate> start, std::optional<QDate> end, bool detailed) {
        return ReportsService::getCustomerStatement(std::move(id), std::move(name), start, end, detailed);
    };
}

QString GeneralCustomerReportController::statementContext() const
{
    return QStringLiteral("GeneralCustomerReportController._loadStatement");
}
