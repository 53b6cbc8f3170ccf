/*
 * Resolves route names to widgets from two sources: a fixed table of known names and a map of
 * builders filled at run time. getScreenForRoute lets _screenForRoute run the installed builder or
 * fall back to the unknown-route page, then passes the widget through the gate. The builders, the
 * gate and the header factory are static and shared by all callers, so what is installed at the
 * moment a route is opened decides what it shows. Pages that are already open do not change when
 * one of them is replaced.
 */
#include "core/routers/route_table.h"

#include "core/localization/app_language.h"
#include "core/utils/bidi_safe_text.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The route names and the screen classes they open, in table order.
const RouteTable::Entry kRoutes[] = {
    {QStringLiteral("/ads_screen"), QStringLiteral("AdsScreen")},
    {QStringLiteral("/point_of_sales_screen"), QStringLiteral("PointOfSalesScreen")},
    {QStringLiteral("/payment_screen"), QStringLiteral("PaymentBaseScreen")},
    {QStringLiteral("/purchasing_items_screen"), QStringLiteral("PurchasingItemsScreen")},
    {QStringLiteral("/refund_Purchasing_Items_Screen"), QStringLiteral("RefundPurchasingItemsScreen")},
    {QStringLiteral("/shortages_screen"), QStringLiteral("ShortagesScreen")},
    {QStringLiteral("/manual_invoices_screen"), QStringLiteral("ManualInvoicesScreen")},
    {QStringLiteral("/orders_requests_screen"), QStringLiteral("OrdersRequestsScreen")},
    {QStringLiteral("/invoice_screen"), QStringLiteral("InvoiceScreen")},
    {QStringLiteral("/financial_department_screen"), QStringLiteral("FinancialDepartmentScreen")},
    {QStringLiteral("/cashbox_screen"), QStringLiteral("CashboxScreen")},
    {QStringLiteral("/cashbox_primary_jard_screen"), QStringLiteral("CashboxPrimaryJardScreen")},
    {QStringLiteral("/setup_wizard_screen"), QStringLiteral("SetupWizardScreen")},
    {QStringLiteral("/send_staff_notification_screen"), QStringLiteral("SendStaffNotificationScreen")},
    {QStringLiteral("/cashbox_jard_screen"), QStringLiteral("CashboxJardScreen")},
    {QStringLiteral("/cashbox_jard_detail_screen"), QStringLiteral("CashboxJardDetailScreen")},
    {QStringLiteral("/cashbox_profit_withdrawal_screen"), QStringLiteral("CashboxProfitWithdrawalScreen")},
    {QStringLiteral("/profit_loss_screen"), QStringLiteral("ProfitLossScreen")},
    {QStringLiteral("/income_statement_screen"), QStringLiteral("IncomeStatementScreen")},
    {QStringLiteral("/other_income_screen"), QStringLiteral("OtherIncomeScreen")},
    {QStringLiteral("/balance_sheet_v2_screen"), QStringLiteral("BalanceSheetV2Screen")},
    {QStringLiteral("/fixed_assets_screen"), QStringLiteral("FixedAssetsScreen")},
    {QStringLiteral("/loans_screen"), QStringLiteral("LoansScreen")},
    {QStringLiteral("/partners_screen"), QStringLiteral("PartnersScreen")},
    {QStringLiteral("/zakat_screen"), QStringLiteral("ZakatScreen")},
    {QStringLiteral("/employee_bonus_screen"), QStringLiteral("EmployeeBonusScreen")},
    {QStringLiteral("/employee_advances_screen"), QStringLiteral("EmployeeAdvancesScreen")},
    {QStringLiteral("/wallet_transfer_screen"), QStringLiteral("WalletTransferScreen")},
    {QStringLiteral("/general_log_screen"), QStringLiteral("GeneralLogScreen")},
    {QStringLiteral("/purchase_order_screen"), QStringLiteral("PurchaseOrderScreen")},
    {QStringLiteral("/customer_screen"), QStringLiteral("CustomerScreen")},
    {QStringLiteral("/suppliers_screen"), QStringLiteral("SuppliersScreen")},
    {QStringLiteral("/categories_screen"), QStringLiteral("CategoriesScreen")},
    {QStringLiteral("/storages_screen"), QStringLiteral("StoragesScreen")},
    {QStringLiteral("/chain_transfer_hub_screen"), QStringLiteral("ChainTransferHubScreen")},
    {QStringLiteral("/employees_screen"), QStringLiteral("EmployeesScreen")},
    {QStringLiteral("/student_requests_screen"), QStringLiteral("StudentRequestsScreen")},
    {QStringLiteral("/add_employee_attendance"), QStringLiteral("AddEmployeeAttendanceScreen")},
    {QStringLiteral("/expense_screen"), QStringLiteral("ExpensesScreen")},
    {QStringLiteral("/inventory_screen"), QStringLiteral("InventoryScreen")},
    {QStringLiteral("/reports_dashboard_screen"), QStringLiteral("ReportDashboardScreen")},
    {QStringLiteral("/items_reports_dashboard_screen"), QStringLiteral("ItemsReportsDashboard")},
    {QStringLiteral("/supplier_report_dashboard"), QStringLiteral("SupplierReportDashboard")},
    {QStringLiteral("/general_supplier_report_screen"), QStringLiteral("GeneralSupplierReportScreen")},
    {QStringLiteral("/customers_dashboard_report_screen"), QStringLiteral("CustomerReportsDashboard")},
    {QStringLiteral("/expense_reports_dashboard_screen"), QStringLiteral("ExpensesReportsDashboardScreen")},
    {QStringLiteral("/employees_report_screen"), QStringLiteral("GeneralEmployeeReportScreen")},
    {QStringLiteral("/sales_report_dashboard_screen"), QStringLiteral("SalesReportsDashboard")},
    {QStringLiteral("/inventory_report_screen"), QStringLiteral("InventoryReportsScreen")},
    {QStringLiteral("/profitability_reports_screen_screen"), QStringLiteral("ProfitabilityReportsScreen")},
    {QStringLiteral("/per_item_profitability_report_screen"), QStringLiteral("PerItemProfitabilityReportScreen")},
    {QStringLiteral("/reports_item_movement_screen"), QStringLiteral("ReportsItemMovementScreen")},
    {QStringLiteral("/item_movement_report"), QStringLiteral("ItemMovementReportScreen")},
    {QStringLiteral("/reports_expired_items_screen"), QStringLiteral("ReportsExpiredItemsScreen")},
    {QStringLiteral("/profit_reports_items_screen"), QStringLiteral("ProfitReportsItemsScreen")},
    {QStringLiteral("/item_turnover_reports_screen"), QStringLiteral("ItemTurnoverReportsScreen")},
    {QStringLiteral("/slow_moving_Items_report_screen"), QStringLiteral("SlowMovingItemsReportScreen")},
    {QStringLiteral("/current_item_reports_screen"), QStringLiteral("CurrentItemReportsScreen")},
    {QStringLiteral("/reorder_point_items_report"), QStringLiteral("ReorderPointItemsReport")},
    {QStringLiteral("/supplier_purchase_reports_screen"), QStringLiteral("SupplierPurchaseReportsScreen")},
    {QStringLiteral("/supplier_batch_reports_screen"), QStringLiteral("SupplierBatchReportsScreen")},
    {QStringLiteral("supplier_return_reports_screen"), QStringLiteral("SupplierReturnReportsScreen")},
    {QStringLiteral("supplier_discount_reports_screen"), QStringLiteral("SupplierDiscountReportsScreen")},
    {QStringLiteral("/general_customer_report_screen"), QStringLiteral("GeneralCustomerReportScreen")},
    {QStringLiteral("/customer_movement_report_screen"), QStringLiteral("CustomerMovementReportsScreen")},
    {QStringLiteral("/employee_names_reports_screen"), QStringLiteral("EmployeeNamesReportsScreen")},
    {QStringLiteral("/financial_performance_report_screen"), QStringLiteral("FinancialPerformanceEmployeesScreen")},
    {QStringLiteral("/comparison_reports_financial_screen"), QStringLiteral("ComparisonFinancialPerformanceScreen")},
    {QStringLiteral("/attendance_absence_reports_screen"), QStringLiteral("AttendanceAbsenceReportsScreen")},
    {QStringLiteral("/salesMovementReport"), QStringLiteral("SalesMovementReportScreen")},
    {QStringLiteral("/salesDiscountsReport"), QStringLiteral("SalesDiscountReportsScreen")},
    {QStringLiteral("/salesReturnsReport"), QStringLiteral("SalesReturnReportsScreen")},
    {QStringLiteral("/salesAverageReport"), QStringLiteral("ReportsAverageSalesScreen")},
    {QStringLiteral("/topSellingItemsReport"), QStringLiteral("TopSellingItemsReportsScreen")},
    {QStringLiteral("/salesByHourReport"), QStringLiteral("SalesByHourReportScreen")},
    {QStringLiteral("/employeeSalesPerformanceReport"), QStringLiteral("SalesPerformanceReportsEmployeesScreen")},
    {QStringLiteral("/topCustomersReport"), QStringLiteral("TopSellingCustomerReportsScreen")},
    {QStringLiteral("/setting_Screen"), QStringLiteral("SettingsScreen")},
    {QStringLiteral("/personal_profile_Screen"), QStringLiteral("PersonalProfileScreen")},
    {QStringLiteral("/pharmacy_profile_Screen"), QStringLiteral("PharmacyProfileScreen")},
    {QStringLiteral("/notifications_screen"), QStringLiteral("NotificationScreen")},
    {QStringLiteral("/change_password_screen"), QStringLiteral("ChangePasswordScreen")},
    {QStringLiteral("/all_languages_screen"), QStringLiteral("LanguagesScreen")},
    {QStringLiteral("/about_app_screen"), QStringLiteral("AboutAppScreen")},
    {QStringLiteral("/privacy_policy_screen"), QStringLiteral("PrivacyPolicyScreen")},
    {QStringLiteral("/condationa_screen"), QStringLiteral("PrivacyPolicyScreen")},
    {QStringLiteral("/support_screen"), QStringLiteral("SupportScreen")},
    {QStringLiteral("/delete_account_screen"), QStringLiteral("DeleteAccountScreen")},
};

// Builders by route name: setScreen writes the map, hasScreen and _screenForRoute read it. A table
// route with no entry here is a normal state, since the table lists names whether or not their
// screens have been installed.
QHash<QString, RouteTable::Builder> &builders()
{
    static QHash<QString, RouteTable::Builder> b;
    return b;
}
}

const QList<RouteTable::Entry> &RouteTable::entries()
{
    // The array is copied once, at the first call. Later calls return the same list, so references
    // to it and to its entries stay usable until static objects are destroyed.
    static const QList<Entry> list(std::begin(kRoutes), std::end(kRoutes));
    return list;
}

QStringList RouteTable::routeNames()
{
    QStringList names;
    for (const Entry &e : entries())
        names << e.routeName;
    return names;
}

// A name counts as known when its class name is not empty, so a table entry with an empty
// screenClass would be treated as absent and setScreen would refuse it.
bool RouteTable::contains(const QString &routeName) { return !screenClassOf(routeName).isEmpty(); }

QString RouteTable::screenClassOf(const QString &routeName)
{
    // A linear search with an exact, case-sensitive match: "/setting_Screen" is found,
    // "/setting_screen" is not. The first match wins, so a name repeated in the table would never
    // reach its second entry. Two names may share a class, as "/privacy_policy_screen" and
    // "/condationa_screen" do.
    for (const Entry &e : entries())
        if (e.routeName == routeName)
            return e.screenClass;
    return QString();
}

bool RouteTable::setScreen(const QString &routeName, Builder builder)
{
    // Keeps the map's keys within the table. On false the builder has not been stored, so a caller
    // that ignores the result gets the unknown-route page when the route is opened.
    if (!contains(routeName))
        return false;
    // Inserting overwrites, so the last builder set for a route wins. An empty function is stored
    // too and still returns true, but hasScreen then reports false and the route opens the
    // unknown-route page.
    builders().insert(routeName, std::move(builder));
    return true;
}

// Tells that a callable builder is installed, not that it will give a widget: one that returns
// null still counts here.
bool RouteTable::hasScreen(const QString &routeName) { return builders().contains(routeName) && builders().value(routeName); }

// Handed out as a mutable reference: the gate is installed by assigning to it and taken out by
// assigning nullptr. It is read again for each route opened through getScreenForRoute.
std::function<QWidget *(QWidget *screen)> &RouteTable::screenGate()
{
    static std::function<QWidget *(QWidget *)> gate;
    return gate;
}

// The function receives the page as parent for the bar it makes. It is read in the page's
// constructor, so it has to be installed before the page is created.
std::function<QWidget *(QWidget *parent)> &RouteTable::unknownRouteHeader()
{
    static std::function<QWidget *(QWidget *)> header;
    return header;
}

// Does not return null: a missing builder, an empty one and one that answered null all end at the
// unknown-route page. The table is not consulted, because setScreen admits only its names.
QWidget *_screenForRoute(const QString &routeName, const QVariantMap &arguments)
{
    // noquote() keeps QDebug from putting quotes and escapes around the text.
    qInfo().noquote() << "Route name: " + routeName;
    // The builder is looked up once and called in place, without a copy. It must therefore not
    // call setScreen while it runs: an insert can rehash the map and move or replace the function
    // being executed.
    const auto it = builders().constFind(routeName);
    if (it != builders().constEnd() && *it) {
        if (QWidget *screen = (*it)(arguments))
            return screen;
    }
    // Created without a parent, so ownership passes to whoever receives the widget.
    return new _UnknownRouteScreen(routeName);
}

QWidget *getScreenForRoute(const QString &routeName, const QVariantMap &arguments)
{
    QWidget *screen = _screenForRoute(routeName, arguments);
    const std::function<QWidget *(QWidget *)> &gate = RouteTable::screenGate();
    // The unknown-route page goes through the gate as well, since the gate wraps whatever was
    // built. Its result is passed on as it is, so a gate has to return a widget for the caller to
    // get one.
    return gate ? gate(screen) : screen;
}

QString Routes::drawerSectionRoute(const QString &routeName)
{
    // Works on the text alone; the first two names are not in the route table. For example
    // "/purchasing_items_refund" gives "/purchasing_items_screen", while "/customer_screen" comes
    // back unchanged, as does a name nobody knows.
    if (routeName == QLatin1String("/purchasing_items_payment") || routeName == QLatin1String("/purchasing_items_refund") ||
        routeName == QLatin1String("/refund_Purchasing_Items_Screen"))
        return QStringLiteral("/purchasing_items_screen");
    return routeName;
}

// The name is moved into routeName_, so the body must use the member; the parameter no longer
// holds the text.
_UnknownRouteScreen::_UnknownRouteScreen(QString routeName, QWidget *parent) : QWidget(parent), routeName_(std::move(routeName))
{
    setObjectName(QStringLiteral("_UnknownRouteScreen"));
    auto *layout = new QVBoxLayout(this);
    // The layout's default margins would inset the bar from the edges of the page.
    layout->setContentsMargins(0, 0, 0, 0);
    // The page stands where a feature screen will: under the bar the shell installs.
    if (const std::function<QWidget *(QWidget *)> &header = RouteTable::unknownRouteHeader())
        if (QWidget *bar = header(this))
            layout->addWidget(bar);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("unknown_route_text"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // The stretch factor gives the label the height the bar leaves over, so the centred text
    // stands in the middle of the remaining space.
    layout->addWidget(label_, 1);
    // Has to come after label_ is created, because it writes to it. The first display and a later
    // language change fill the text on the same path.
    retranslate();
}

QString _UnknownRouteScreen::text() const { return text_; }

void _UnknownRouteScreen::changeEvent(QEvent *event)
{
    // Text set from code does not follow a language change by itself, so the sentence is built
    // again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class gets every change event, the language change included; font, style and
    // enabled-state changes arrive here too.
    QWidget::changeEvent(event);
}

void _UnknownRouteScreen::retranslate()
{
    const QString sentence =
        tx(u"لم يتم تعريف شاشة لهذا المسار", u"No screen is defined for this path", u"Bu yol için tanımlanmış bir ekran yok");
    // text_ keeps the raw route name, while the label shows it passed through isolatedText, so the
    // two strings need not be equal. In English text_ reads "No screen is defined for this path:
    // /customer_screen".
    text_ = sentence + QStringLiteral(": ") + routeName_;
    // The route name keeps its own direction in a right-to-left sentence ("/customer_screen", not "customer_screen/").
    label_->setText(sentence + QStringLiteral(": ") + isolatedText(routeName_));
}
