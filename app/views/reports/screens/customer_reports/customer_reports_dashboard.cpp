/*
 * Fills the shared report menu with the customer reports by handing the base class its names,
 * title, entries and permission hook. Title and entries go over as functions, so their texts are
 * made in the language active at each call.
 */
#include "views/reports/screens/customer_reports/customer_reports_dashboard.h"

#include "core/localization/app_language.h"


std::function<bool()> &CustomerReportsDashboard::permissionForTests()
{
    // One function for the whole process, empty until assigned; the menu gets its address.
    static std::function<bool()> permission;
    return permission;
}

CustomerReportsDashboard::CustomerReportsDashboard(QWidget *parent)
    : ReportMenuScreen(Menu{QStringLiteral("CustomerReportsDashboard"), QStringLiteral("reports_customers"), &permissionForTests(),
                            [] { return tx(u"تقارير الزبائن", u"Customer Reports", u"Müşteri Raporları"); }, &entries,
                            QStringLiteral("customerReportsGrid")},
                       parent)
{
}

QList<DepartmentEntity> CustomerReportsDashboard::entries()
{
    return {
        {tx(u"تقرير الزبائن العام", u"General Customer Report", u"Genel Müşteri Raporu"), QStringLiteral("/general_customer_report_screen"),
         false},
        {tx(u"تقارير حركة الزبون", u"Customer Movement Reports", u"Müşteri Hareket Raporları"),
         QStringLiteral("/customer_movement_report_screen"), false},
    };
}
