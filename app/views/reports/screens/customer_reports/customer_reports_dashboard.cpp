#include "views/reports/screens/customer_reports/customer_reports_dashboard.h"

#include "controllers/reports/report_controller_base.h"
#include "core/localization/app_language.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QLayoutItem>
#include <QVBoxLayout>

std::function<bool()> &CustomerReportsDashboard::permissionForTests()
{
    static std::function<bool()> permission;
    return permission;
}

CustomerReportsDashboard::CustomerReportsDashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomerReportsDashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    startOperatorScopedGates(this);
}

CustomerReportsDashboard::~CustomerReportsDashboard()
{
    stopOperatorScopedGates();
}

void CustomerReportsDashboard::readRoleGates()
{
    const std::function<bool()> &test = permissionForTests();
    canView_ = test ? test() : ReportControllerBase::hasReportPermission(QStringLiteral("reports_customers"));
    build();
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

void CustomerReportsDashboard::build()
{
    while (QLayoutItem *item = layout()->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!canView_) {
        layout()->addWidget(reportNoPermissionState(this));
        return;
    }
    ReportPageFrame::Args args;
    args.title = tx(u"تقارير الزبائن", u"Customer Reports", u"Müşteri Raporları");
    args.section = args.title;
    auto *frame = new ReportPageFrame(args, this);
    auto *grid = new CustomGirdView(entries(), frame->body()->parentWidget());
    grid->setObjectName(QStringLiteral("customerReportsGrid"));
    frame->body()->addWidget(grid);
    layout()->addWidget(frame);
}
