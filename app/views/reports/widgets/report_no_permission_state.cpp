/*
 * Reuses the cashbox access-denied panel for reports, under an object name of its own.
 */
#include "views/reports/widgets/report_no_permission_state.h"

#include "views/financial_department/screens/cashbox/cashbox_access.h"

QWidget *reportNoPermissionState(QWidget *parent)
{
    QWidget *panel = CashboxAccess::accessDeniedPanel(parent);
    panel->setObjectName(QStringLiteral("report_no_permission"));
    return panel;
}
