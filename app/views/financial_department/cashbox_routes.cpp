/*
 * Ties each route path of the financial department to a function that makes its screen.
 * Registering builds no widget: the route table gets the functions, and a screen comes into being
 * when its function is called, a new one on every call. Most functions ignore the route's
 * arguments; the detail view of a cash-box count takes its id from them. The paths are plain
 * strings shared with other code, such as FinancialDepartmentScreen::cards(), so a path changed in
 * one place must be changed in the other too.
 */
#include "views/financial_department/cashbox_routes.h"

#include "core/routers/route_table.h"
#include "views/expenses/expenses_screen.h"
#include "views/financial_department/financial_department_screen.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/financial_department/screens/statements/income_statement_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_detail_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_primary_jard_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_profit_withdrawal_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/financial_department/screens/employee_advances/employee_advances_screen.h"
#include "views/financial_department/screens/employee_bonus/employee_bonus_screen.h"
#include "views/financial_department/screens/fixed_assets/fixed_assets_screen.h"
#include "views/financial_department/screens/general_log/general_log_screen.h"
#include "views/financial_department/screens/loans/loans_screen.h"
#include "views/financial_department/screens/other_income/other_income_screen.h"
#include "views/financial_department/screens/partners/partners_screen.h"
#include "views/financial_department/screens/profit_loss/profit_loss_screen.h"
#include "views/financial_department/screens/transfer/wallet_transfer_screen.h"
#include "views/financial_department/screens/zakat/zakat_screen.h"

// Must run before a route of the department is opened. It also affects the landing page, because
// cards() asks the route table whether the income statement has a screen.
void registerFinancialDepartmentRoutes()
{
    // The cast gives the lambda the return type QWidget * instead of the concrete class. No parent
    // is passed, so the code that opens the route has to place the widget and see to its lifetime.
    RouteTable::setScreen(QStringLiteral("/financial_department_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new FinancialDepartmentScreen); });
    RouteTable::setScreen(QStringLiteral("/cashbox_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new CashboxScreen(false)); });
    RouteTable::setScreen(QStringLiteral("/wallet_transfer_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new WalletTransferScreen); });
    RouteTable::setScreen(QStringLiteral("/cashbox_profit_withdrawal_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new CashboxProfitWithdrawalScreen); });
    RouteTable::setScreen(QStringLiteral("/cashbox_jard_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new CashboxJardScreen(false)); });
    RouteTable::setScreen(QStringLiteral("/cashbox_primary_jard_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new CashboxPrimaryJardScreen(false)); });
    // Creating this screen already starts the watching of the expenses, so no further call is
    // needed after the route is opened.
    RouteTable::setScreen(QStringLiteral("/expense_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ExpensesScreen); });
    RouteTable::setScreen(QStringLiteral("/general_log_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new GeneralLogScreen); });
    // The one route here that reads its arguments. sourceIdFrom takes the entry "id" or, failing
    // that, the only entry of the map, so {"id": "a1"} opens the count a1. With neither, the
    // screen gets an empty id.
    RouteTable::setScreen(QStringLiteral("/cashbox_jard_detail_screen"), [](const QVariantMap &arguments) {
        return static_cast<QWidget *>(new CashboxJardDetailScreen(CashboxJardDetailScreen::sourceIdFrom(arguments)));
    });
    // the money records of the financial department
    RouteTable::setScreen(QStringLiteral("/employee_advances_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new EmployeeAdvancesScreen); });
    RouteTable::setScreen(QStringLiteral("/employee_bonus_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new EmployeeBonusScreen); });
    // The landing page has a card for this path, as it has for the other record, loan, partner,
    // statement and zakat routes below.
    RouteTable::setScreen(QStringLiteral("/fixed_assets_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new FixedAssetsScreen); });
    RouteTable::setScreen(QStringLiteral("/other_income_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new OtherIncomeScreen); });
    RouteTable::setScreen(QStringLiteral("/profit_loss_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new ProfitLossScreen); });
    // Loans and the partners' capital.
    RouteTable::setScreen(QStringLiteral("/loans_screen"), [](const QVariantMap &) { return static_cast<QWidget *>(new LoansScreen); });
    RouteTable::setScreen(QStringLiteral("/partners_screen"), [](const QVariantMap &) { return static_cast<QWidget *>(new PartnersScreen); });
    // The financial statements.
    RouteTable::setScreen(QStringLiteral("/balance_sheet_v2_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new BalanceSheetV2Screen); });
    // Once this path is installed, cards() no longer marks the income statement as coming soon.
    // Without this call the card would stay on the landing page with that mark.
    RouteTable::setScreen(QStringLiteral("/income_statement_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new IncomeStatementScreen); });
    // The zakat calculator (it checks availability itself as well).
    RouteTable::setScreen(QStringLiteral("/zakat_screen"), [](const QVariantMap &) { return static_cast<QWidget *>(new ZakatScreen); });
}
