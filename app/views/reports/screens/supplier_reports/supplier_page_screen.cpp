/*
 * Builds the page of one supplier, two tabs inside a titled report frame, and the menu that leads
 * to the supplier reports. The page takes the supplier's id and name at construction and hands the
 * same pair to both tabs. The menu passes its title and entries to its base class as functions, so
 * their wording follows the language active when they are called, not the one at construction.
 */
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"

#include "controllers/reports/report_controller_base.h"
#include "core/localization/app_language.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/supplier_reports/supplier_sell_through_tab.h"
#include "views/reports/widgets/report_no_permission_state.h"
#include "views/reports/widgets/report_page_frame.h"

#include <QTabWidget>
#include <QVBoxLayout>

SupplierPageScreen::SupplierPageScreen(QString supplierId, QString supplierName, QWidget *parent)
    : QWidget(parent), supplierId_(std::move(supplierId)), supplierName_(std::move(supplierName))
{
    setObjectName(QStringLiteral("SupplierPageScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ReportPageFrame::Args args;
    // Read from the member: the constructor's parameters were moved from in the initializer list
    // and no longer hold the text.
    args.title = supplierName_;
    args.section = tx(u"تقارير الموردين", u"Supplier Reports", u"Tedarikçi Raporları");
    auto *frame = new ReportPageFrame(args, this);
    tabs_ = new QTabWidget(frame->body()->parentWidget());
    tabs_->setObjectName(QStringLiteral("supplierPageTabs"));
    // A tab widget keeps every page it holds: the statement is built once and keeps its state.
    tabs_->addTab(PartyStatementScreen::supplier(supplierId_, supplierName_, true),
                  tx(u"كشف حساب", u"Account Statement", u"Hesap Ekstresi"));
    // Created without a parent: addTab puts the page under the tab widget, which then deletes it
    // along with itself.
    tabs_->addTab(new SupplierSellThroughTab(supplierId_, supplierName_), tx(u"حركة بضاعة المورد", u"Supplier goods movement", u"Tedarikçi mal hareketi"));
    frame->body()->addWidget(tabs_, 1);
    outer->addWidget(frame);
}

std::function<bool()> &SupplierReportDashboard::permissionForTests()
{
    // Built on the first call and shared by all dashboards. The constructor passes its address, so
    // a function assigned later is still reached through the same pointer.
    static std::function<bool()> permission;
    return permission;
}

SupplierReportDashboard::SupplierReportDashboard(QWidget *parent)
    : ReportMenuScreen(Menu{QStringLiteral("SupplierReportDashboard"), QStringLiteral("reports_suppliers"), &permissionForTests(),
                            [] { return tx(u"تقارير الموردين", u"Supplier Reports", u"Tedarikçi Raporları"); }, &entries,
                            QStringLiteral("supplierReportsGrid")},
                       parent)
{
}

QList<DepartmentEntity> SupplierReportDashboard::entries()
{
    return {
        {tx(u"تقارير مشتريات الموردين", u"Supplier Purchase Reports", u"Tedarikçi Satın Alma Raporları"),
         QStringLiteral("/supplier_purchase_reports_screen"), false},
        {tx(u"تقارير مردودات الموردين", u"Supplier Return Reports", u"Tedarikçi İade Raporları"),
         QStringLiteral("supplier_return_reports_screen"), false},
        {tx(u"تقارير دفعات الموردين", u"Supplier Batch Reports", u"Tedarikçi Parti Raporları"),
         QStringLiteral("/supplier_batch_reports_screen"), false},
        {tx(u"تقارير خصومات الموردين", u"Supplier Discount Reports", u"Tedarikçi İndirim Raporları"),
         QStringLiteral("supplier_discount_reports_screen"), false},
    };
}
