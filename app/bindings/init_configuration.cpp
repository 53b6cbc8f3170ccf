/*
 * Fills the registry with the application's services and controllers and joins them to each other.
 * initConfiguration() drives it: the legacy database is opened, factories are registered, the
 * controllers needed from the start are built from them, and the callbacks between sign-in, sync
 * and navigation are set. Many controllers holding pharmacy data are also entered in two shared
 * lists, one for the database phase and one for the teardown at sign-out. Objects often reach each
 * other through callbacks that look the target up when called, so a type can refer to one
 * registered after it.
 */
#include "bindings/init_configuration.h"
#include "bindings/app_ui_requests.h"
#include "bindings/init_notifications.h"
#include "bindings/init_stock_reports.h"
#include "services/sync/kavelo_power_sync_connector.h"

#include "controllers/ads/ads_controller.h"
#include "controllers/chat/ai_chat_controller.h"
#include "controllers/financial/financial_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "controllers/products/products_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "controllers/language/language_controller.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "controllers/profile/profile_controller.h"
#include "controllers/theme/theme_controller.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/network/network_controller.h"
#include "core/api_helper/app_interceptors.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/api_helper/reachability_checker.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/helper/currency_helper.h"
#include "controllers/money/banks_controller.h"
#include "controllers/money/expenses_controller.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "controllers/invoices/invoice_history_controller.h"
#include "controllers/payment/payment_controller.h"
#include "services/money/banks_service.h"
#include "services/money/cashbox_service.h"
#include "services/financial_statements/fixed_assets_service.h"
#include "services/loans/loans_service.h"
#include "services/partners/organization_partners_service.h"
#include "services/money/expenses_service.h"
#include "services/money/ledger_service.h"
#include "services/money/wallet_transfer_service.h"
#include "core/database/legacy_database.h"
#include "services/auth/auth_service.h"
#include "bindings/init_power_sync.h"
#include "controllers/maintenance/maintenance_controller.h"
#include "core/routers/app_navigator.h"
#include "views/storages/chain_transfer_hub_screen.h"
#include "views/shell/screen_factories.h"
#include "views/shell/shell_session.h"
#include "services/employees/employees_service.h"
#include "controllers/employees/employee_shift_controller.h"
#include "controllers/employees/employees_controller.h"
#include "repositories/employees/employees_repository.h"
#include "services/release/release_service.h"
#include "services/ads/ads_service.h"
#include "core/routers/route_table.h"
#include "views/ads/screens/desktop_shell.h"
#include "services/sync/power_sync_manager.h"
#include "services/upload/pending_upload_watchdog.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "views/ads/screens/ads_screen.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/storages/storages_controller.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"
#include "services/money/cashbox_counts_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/products_service.h"
#include "services/products/remote_code_probe.h"
#include "services/onboarding/onboarding_service.h"
#include "services/profile/profile_service.h"
#include "services/users/user_search_service.h"
#include "services/customers/customers_service.h"
#include "repositories/customers/customers_repository.h"
#include "controllers/customers/customers_controller.h"
#include "controllers/allergies/allergies_controller.h"
#include "services/allergies/allergies_service.h"
#include "views/financial_department/cashbox_routes.h"
#include "views/pos/screens/pos_routes.h"
#include "services/manual_invoices/manual_invoices_service.h"
#include "bindings/student_bindings.h"
#include "views/students/students_routes.h"
#include "services/manual_invoices/pharmacy_seals_service.h"
#include "views/manual_invoices/screens/manual_invoices_screen.h"
#include "views/orders_items/orders_items_routes.h"
#include "views/payment/payment_routes.h"
#include "views/shortages/shortages_screen.h"
#include "views/suppliers/suppliers_routes.h"
#include "views/inventory/inventory_screen.h"
#include "views/customers/customers_routes.h"
#include "views/employees/employees_routes.h"
#include "views/reports/reports_routes.h"
#include "views/settings/settings_routes.h"
#include "views/categories/screens/categories_screen.h"
#include "controllers/suppliers/licensed_suppliers_controller.h"
#include "services/licensed_suppliers_service/licensed_suppliers_service.h"
#include "views/setup_wizard/setup_wizard_screen.h"
#include "controllers/suppliers/suppliers_controller.h"
#include "repositories/order_requests/orders_repository.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "repositories/employees/employees_repository.h"
#include "controllers/reports/reports_controller.h"
#include "controllers/reports/expense_report_controller.h"
#include "controllers/reports/sales_by_hour_report_controller.h"
#include "controllers/reports/top_selling_items_report_controller.h"
#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/customer_movement_report_controller.h"
#include "controllers/reports/supplier_purchase_report_controller.h"
#include "controllers/reports/general_supplier_report_controller.h"
#include "controllers/reports/general_employee_report_controller.h"
#include "controllers/reports/account_statement_controller.h"
#include "controllers/reports/per_item_profitability_report_controller.h"
#include "controllers/reports/sales_discount_report_controller.h"
#include "controllers/reports/sales_movement_report_controller.h"
#include "controllers/reports/sales_return_report_controller.h"
#include "services/order_requests_service/order_requests_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"
#include "services/shortages_service/shortages_service.h"
#include "services/suppliers_service/suppliers_service.h"

#include <QStandardPaths>
#include <QDebug>
#include <QMutex>
#include <algorithm>

// The registrations below keep the fixed order of start-up. A type that is not built yet keeps its
// place as a comment; it is registered there when it exists.

void registerCoreServices(Registry &registry, std::shared_ptr<LegacyDatabase> legacyDatabase)
{
    // The legacy local database is opened first, then in this order:
    //  1
    if (legacyDatabase)
        registry.lazyRef<LegacyDatabase>([legacyDatabase](Registry &) -> LegacyDatabase & { return *legacyDatabase; });
    //  2
    registry.lazyRef<HttpClient>([](Registry &) -> HttpClient & { return HttpClient::shared(); });
    //  3
    registry.lazy<ReachabilityChecker>([](Registry &) {
        // The addresses are read when the checker is built, not when it is registered, so the
        // environment has to be loaded before anything asks for it. AppStartup::run() does that in
        // its loadEnv step.
        return buildReachabilityChecker(EnvConfig::apiBaseUrl(), EnvConfig::powerSyncUrl());
    });
    //  4
    registry.lazy<NetworkInfo>([](Registry &r) { return std::make_unique<NetworkInfoImpl>(r.get<ReachabilityChecker>()); });
    //  5
    registry.lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
    //  6
    registry.lazy<ApiConsumer>([](Registry &r) { return std::make_unique<DioConsumer>(r.get<HttpClient>()); });
    //  7
    registry.lazy<AuthService>([](Registry &r) {
        // Asking for a type inside a factory builds what it needs first. Here the API consumer
        // brings in the HTTP client and the network information brings in the reachability
        // checker. Two factories that ask for each other this way would never finish, which is why
        // back references are made through callbacks instead.
        auto service = std::make_unique<AuthService>(r.get<ApiConsumer>(), r.get<CacheController>(), r.get<NetworkInfo>(),
                                                     &r.get<HttpClient>());
        // The callbacks keep a pointer to the registry, so the registry has to outlive this
        // service.
        Registry *registry = &r;
        // The language controller is registered after this service, in registerControllers(), so
        // it is looked up at each call and not while the service is built. Until it is registered
        // the answer is "ar".
        service->languageCode = [registry] {
            return registry->isRegistered<LanguageController>() ? registry->get<LanguageController>().locale()
                                                                 : QStringLiteral("ar");
        };
        // Sets the drawer back to its first entry, index 0. Without a drawer controller there is
        // nothing to reset and the call does nothing.
        service->resetDrawer = [registry] {
            if (registry->isRegistered<DrawerScreenController>())
                registry->get<DrawerScreenController>().setIndex(0);
        };
        // The request stages and the sync layer read the selected pharmacy from the stored role
        // themselves; the terminal operator never changes the organisation, so they agree with
        // getCurrentRole.
        return service;
    });
    //  8
    registry.lazy<AuthController>([](Registry &r) { return std::make_unique<AuthController>(r.get<AuthService>()); });
    // --- Upload area: parked upload batches and the pending-upload watchdog ---
    //  9
    registry.lazy<SidelinedUploadsService>([](Registry &) { return std::make_unique<SidelinedUploadsService>(); });
    // 10
    registry.lazy<PendingSyncDumpSpool>([](Registry &) { return std::make_unique<PendingSyncDumpSpool>(); });
    // 11
    registry.lazy<PendingUploadWatchdog>([](Registry &) {
        auto watchdog = std::make_unique<PendingUploadWatchdog>();
        // The lambda captures nothing, so the watchdog can call it without depending on the
        // registry. The role to reconnect with is found by the sync manager at that moment.
        watchdog->reconnect = []() -> QCoro::Task<void> { co_await PowerSyncManager::reconnectWithCurrentRole(); };
        return watchdog;
    });
    // --- end of the upload area ---
    // 12
    registry.lazy<ReleaseService>([](Registry &r) {
        return std::make_unique<ReleaseService>(r.get<ApiConsumer>(), r.get<CacheController>(), r.get<NetworkInfo>());
    });
}

// Registers factories and, for controllers tied to a pharmacy's data, adds entries to the shared
// lists beside them. The settings are captured by value, so the factories can run after this
// function has returned. A new data controller usually needs three things: its factory, a
// database-phase entry to be made available again, and a data-controller entry to be dropped at
// sign-out and switch. Leaving out the last one would let data of one pharmacy stay in memory for
// the next.
void registerControllers(Registry &registry, const SettingsAccess &settings)
{
    //  1
    registry.lazy<LanguageController>([settings](Registry &) { return std::make_unique<LanguageController>(settings); });
    //  2
    registry.lazy<ThemeController>([settings](Registry &) { return std::make_unique<ThemeController>(settings); });
    //  3
    registry.lazy<MaintenanceController>([](Registry &) { return std::make_unique<MaintenanceController>(); });
    //  4
    registry.lazy<CatalogEditRequestsController>([](Registry &) { return std::make_unique<CatalogEditRequestsController>(); });
    //  5
    registry.lazy<PharmacySelectionController>([](Registry &) {
        auto controller = std::make_unique<PharmacySelectionController>();
        // Asked before the pharmacy is left; false means that the user has not agreed to go on.
        // The reason is taken by value, so the coroutine owns it while it is suspended.
        controller->ensureUnsyncedChangesBackedUp = [](QString reason) -> QCoro::Task<bool> {
            // A copy of the session's callback as it is now. It lives in the coroutine's frame, so
            // replacing the callback while the backup dialog is open does not disturb the call
            // under way.
            const auto guard = ShellSession::instance().ensureUnsyncedChangesBackedUp;
            // With no callback installed there is nobody to ask, and leaving is allowed.
            if (!guard)
                co_return true;
            co_return co_await guard(reason);
        };
        // The first pair of brackets returns the stored factory and the second one runs it.
        // wireStartRoad() stores that factory, so showHome must not be called before it has run.
        controller->showHome = [] { AppNavigator::clearAndShow(QStringLiteral("HomeEntry"), ScreenFactories::homeEntry()()); };
        return controller;
    });
    //  6
    registry.lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
    //  7
    registry.lazy<NetworkController>([](Registry &r) { return std::make_unique<NetworkController>(r.get<ReachabilityChecker>()); });
    // The code-ownership probe reads the online flag of the registry installed at the time of the call.
    RemoteCodeProbe::onlineFlag() = []() -> std::optional<bool> {
        // No value means that the state is unknown, which the caller can tell apart from false,
        // known to be offline. The slot is filled at once and not in a factory, and it captures no
        // registry, so it remains usable when another registry is installed.
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<NetworkController>())
            return std::nullopt;
        return Registry::instance().get<NetworkController>().isOnline.get();
    };
    //  8
    registry.lazy<DrawerScreenController>([settings](Registry &) { return std::make_unique<DrawerScreenController>(settings); });
    //  9
    registry.lazy<SettingsDrawerController>([settings](Registry &) { return std::make_unique<SettingsDrawerController>(settings); });
    // 10
    registry.lazy<AdsService>([](Registry &r) {
        return std::make_unique<AdsService>(r.get<ApiConsumer>(), r.get<NetworkInfo>(), r.get<CacheController>());
    });
    // 11: the feed of the former pharmacy shows (from the stored feed) until a fresh one arrives; the
    // controller, with its votes and loads under way, goes at sign-out and switch.
    registry.lazy<AdsController>([](Registry &r) { return std::make_unique<AdsController>(&r.get<AdsService>()); });
    AuthController::addDataController<AdsController>(QStringLiteral("AdsController"));
    // The assistant chat's controller (registered on first use) goes at sign-out and switch too, so
    // that an answer under way reaches no conversation of the next session.
    AuthController::addDataController<AiChatController>(QStringLiteral("AiChatController"));
    // 12: the report hub's figures and the sales reports' data, re-created in each database phase.
    registry.lazy<ReportsController>([](Registry &) { return std::make_unique<ReportsController>(); });
    // The pair of lines here is repeated for the report controllers below. The database-phase
    // entry makes the controller available when a pharmacy's database is ready, and the
    // data-controller entry drops it at sign-out or switch, so its figures never mix two
    // pharmacies. The text is the name under which the entry is kept; keep it the same in both
    // lines and unique in the list.
    databasePhaseHooks().addController<ReportsController>(QStringLiteral("ReportsController"));
    AuthController::addDataController<ReportsController>(QStringLiteral("ReportsController"));
    registry.lazy<SalesMovementReportController>([](Registry &) { return std::make_unique<SalesMovementReportController>(); });
    databasePhaseHooks().addController<SalesMovementReportController>(QStringLiteral("SalesMovementReportController"));
    AuthController::addDataController<SalesMovementReportController>(QStringLiteral("SalesMovementReportController"));
    registry.lazy<SalesReturnReportController>([](Registry &) { return std::make_unique<SalesReturnReportController>(); });
    databasePhaseHooks().addController<SalesReturnReportController>(QStringLiteral("SalesReturnReportController"));
    AuthController::addDataController<SalesReturnReportController>(QStringLiteral("SalesReturnReportController"));
    registry.lazy<SalesDiscountReportController>([](Registry &) { return std::make_unique<SalesDiscountReportController>(); });
    databasePhaseHooks().addController<SalesDiscountReportController>(QStringLiteral("SalesDiscountReportController"));
    AuthController::addDataController<SalesDiscountReportController>(QStringLiteral("SalesDiscountReportController"));
    // The per-item profitability and the expenses reports' data.
    registry.lazy<PerItemProfitabilityReportController>([](Registry &) { return std::make_unique<PerItemProfitabilityReportController>(); });
    databasePhaseHooks().addController<PerItemProfitabilityReportController>(QStringLiteral("PerItemProfitabilityReportController"));
    AuthController::addDataController<PerItemProfitabilityReportController>(QStringLiteral("PerItemProfitabilityReportController"));
    registry.lazy<ExpenseReportController>([](Registry &) { return std::make_unique<ExpenseReportController>(); });
    databasePhaseHooks().addController<ExpenseReportController>(QStringLiteral("ExpenseReportController"));
    AuthController::addDataController<ExpenseReportController>(QStringLiteral("ExpenseReportController"));
    // The sales-by-hour and top selling items reports' data.
    registry.lazy<SalesByHourReportController>([](Registry &) { return std::make_unique<SalesByHourReportController>(); });
    databasePhaseHooks().addController<SalesByHourReportController>(QStringLiteral("SalesByHourReportController"));
    AuthController::addDataController<SalesByHourReportController>(QStringLiteral("SalesByHourReportController"));
    registry.lazy<TopSellingItemsReportController>([](Registry &) { return std::make_unique<TopSellingItemsReportController>(); });
    databasePhaseHooks().addController<TopSellingItemsReportController>(QStringLiteral("TopSellingItemsReportController"));
    AuthController::addDataController<TopSellingItemsReportController>(QStringLiteral("TopSellingItemsReportController"));
    registerStockReportControllers(registry);
    // The general supplier and customer reports' controllers (the party statements bind to them).
    registry.lazy<GeneralSupplierReportController>([](Registry &) { return std::make_unique<GeneralSupplierReportController>(); });
    databasePhaseHooks().addController<GeneralSupplierReportController>(QStringLiteral("GeneralSupplierReportController"));
    AuthController::addDataController<GeneralSupplierReportController>(QStringLiteral("GeneralSupplierReportController"));
    registry.lazy<GeneralCustomerReportController>([](Registry &) { return std::make_unique<GeneralCustomerReportController>(); });
    databasePhaseHooks().addController<GeneralCustomerReportController>(QStringLiteral("GeneralCustomerReportController"));
    AuthController::addDataController<GeneralCustomerReportController>(QStringLiteral("GeneralCustomerReportController"));
    // The supplier purchase and customer movement reports' controllers.
    registry.lazy<SupplierPurchaseReportController>([](Registry &) { return std::make_unique<SupplierPurchaseReportController>(); });
    databasePhaseHooks().addController<SupplierPurchaseReportController>(QStringLiteral("SupplierPurchaseReportController"));
    AuthController::addDataController<SupplierPurchaseReportController>(QStringLiteral("SupplierPurchaseReportController"));
    registry.lazy<CustomerMovementReportController>([](Registry &) { return std::make_unique<CustomerMovementReportController>(); });
    databasePhaseHooks().addController<CustomerMovementReportController>(QStringLiteral("CustomerMovementReportController"));
    AuthController::addDataController<CustomerMovementReportController>(QStringLiteral("CustomerMovementReportController"));
    // The general employee report's controller; the employee statements registered under their tags
    // go at the same teardown.
    registry.lazy<GeneralEmployeeReportController>([](Registry &) { return std::make_unique<GeneralEmployeeReportController>(); });
    databasePhaseHooks().addController<GeneralEmployeeReportController>(QStringLiteral("GeneralEmployeeReportController"));
    AuthController::addDataController<GeneralEmployeeReportController>(QStringLiteral("GeneralEmployeeReportController"));
    // The account statements are registered under tags, one per statement, so dropping the type
    // alone would not reach them. They need an entry with its own action in place of
    // addDataController().
    const QString statements = QStringLiteral("AccountStatementController");
    auto &teardown = AuthController::dataControllers();
    // The list belongs to AuthController and not to this registry, so it is still filled when a
    // second registry is set up. The name is looked for first: on the first run none matches and
    // the entry is added, on the second run it is found and nothing is added.
    if (std::none_of(teardown.cbegin(), teardown.cend(), [&statements](const auto &e) { return e.name == statements; }))
        teardown.push_back({statements, [](Registry &r) { AccountStatementController::dropRegistered(r); }});
    // 13: no screen reads it yet; dropped with the pharmacy's other data controllers.
    registry.lazy<FinancialController>([](Registry &) { return std::make_unique<FinancialController>(); });
    databasePhaseHooks().addController<FinancialController>(QStringLiteral("FinancialController"));
    AuthController::addDataController<FinancialController>(QStringLiteral("FinancialController"));
    // 14: the last of the database-phase controllers, dropped at sign-out and pharmacy switch.
    registry.lazy<PaymentController>([](Registry &) { return std::make_unique<PaymentController>(); });
    databasePhaseHooks().addController<PaymentController>(QStringLiteral("PaymentController"));
    AuthController::addDataController<PaymentController>(QStringLiteral("PaymentController"));
    // The invoice history's data, bound by its screen; it holds the pharmacy's invoices.
    registry.lazy<InvoiceHistoryController>([](Registry &r) {
        auto controller = std::make_unique<InvoiceHistoryController>();
        // The parked uploads are optional for this controller. The pointer is set only when the
        // service is registered, and the service then has to outlive the controller.
        if (r.isRegistered<SidelinedUploadsService>())
            controller->sidelined = &r.get<SidelinedUploadsService>();
        return controller;
    });
    // Only a teardown entry: the screen asks for the controller itself, so the database phase has
    // no need to prepare it, but its invoices must still go with the pharmacy.
    AuthController::addDataController<InvoiceHistoryController>(QStringLiteral("InvoiceHistoryController"));
    // 15
    registry.lazy<EmployeesService>([](Registry &) { return std::make_unique<EmployeesService>(); });
    // 16
    registry.lazy<EmployeesRepository>([](Registry &) { return std::make_unique<EmployeesRepository>(); });
    // 17
    registry.lazy<EmployeesController>([](Registry &r) {
        auto controller = std::make_unique<EmployeesController>(r.get<EmployeesRepository>(), r.get<EmployeesService>());
        AuthService *auth = &r.get<AuthService>();
        // The role is asked for at each call, so a controller that was built before a change of
        // role still answers for the present one.
        controller->isManager = [auth] { return auth->isManager(); };
        return controller;
    });
    databasePhaseHooks().addController<EmployeesController>(QStringLiteral("EmployeesController"));
    AuthController::addDataController<EmployeesController>(QStringLiteral("EmployeesController"));
    // 18
    registry.lazy<EmployeeShiftController>([](Registry &r) {
        // The service is the same instance that EmployeesController uses, since the registry hands
        // out one object for the type.
        return std::make_unique<EmployeeShiftController>(r.get<EmployeesService>());
    });
    databasePhaseHooks().addController<EmployeeShiftController>(QStringLiteral("EmployeeShiftController"));
    AuthController::addDataController<EmployeeShiftController>(QStringLiteral("EmployeeShiftController"));
    // 19
    registry.lazy<SuppliersService>([](Registry &) { return std::make_unique<SuppliersService>(); });
    // 20
    registry.lazy<SuppliersRepository>([](Registry &) { return std::make_unique<SuppliersRepository>(); });
    // 21
    registry.lazy<SuppliersController>([](Registry &r) {
        return std::make_unique<SuppliersController>(r.get<SuppliersRepository>(), r.get<SuppliersService>());
    });
    databasePhaseHooks().addController<SuppliersController>(QStringLiteral("SuppliersController"));
    AuthController::addDataController<SuppliersController>(QStringLiteral("SuppliersController"));
    // 22
    registry.lazy<CustomersService>([](Registry &) { return std::make_unique<CustomersService>(); });
    // 23
    registry.lazy<CustomersRepository>([](Registry &) { return std::make_unique<CustomersRepository>(); });
    // 24: the first of the database-phase controllers, dropped at sign-out and pharmacy switch.
    registry.lazy<CustomersController>([](Registry &r) {
        return std::make_unique<CustomersController>(r.get<CustomersService>(), r.get<CustomersRepository>());
    });
    databasePhaseHooks().addController<CustomersController>(QStringLiteral("CustomersController"));
    AuthController::addDataController<CustomersController>(QStringLiteral("CustomersController"));
    // 25 StoragesService           26 StoragesController
    // 27
    registry.lazy<ProductsService>([](Registry &) { return std::make_unique<ProductsService>(); });
    // 28
    registry.lazy<ProductsController>([](Registry &r) { return std::make_unique<ProductsController>(r.get<ProductsService>()); });
    databasePhaseHooks().addController<ProductsController>(QStringLiteral("ProductsController"));
    AuthController::addDataController<ProductsController>(QStringLiteral("ProductsController"));
    // 29
    registry.lazy<OrganizationProductsService>([](Registry &) { return std::make_unique<OrganizationProductsService>(); });
    // 30
    registry.lazy<OrganizationProductsController>([](Registry &r) {
        // Building this controller also builds the sign-in controller when it does not exist yet.
        // The sign-in factory in turn needs only core services, so the chain ends there.
        return std::make_unique<OrganizationProductsController>(r.get<AuthController>(), r.get<OrganizationProductsService>());
    });
    databasePhaseHooks().addController<OrganizationProductsController>(QStringLiteral("OrganizationProductsController"));
    AuthController::addDataController<OrganizationProductsController>(QStringLiteral("OrganizationProductsController"));
    // 31 UserSearchService (below)
    // 32
    registry.lazy<LicensedSuppliersService>([](Registry &) { return std::make_unique<LicensedSuppliersService>(); });
    registry.lazy<LicensedSuppliersController>([](Registry &r) {
        auto controller = std::make_unique<LicensedSuppliersController>(r.get<LicensedSuppliersService>());
        Registry *registry = &r;
        controller->reloadSuppliers = [registry]() -> QCoro::Task<void> {
            // Asks whether the controller has been built, not whether it is registered, because it
            // is registered from start-up on. If no screen has used it yet, it holds no list that
            // could be out of date, and get() would create it only to reload it.
            if (registry->hasBuilt<SuppliersController>())
                co_await registry->get<SuppliersController>().refreshSuppliers();
        };
        return controller;
    });
    // 33
    registerStudentServices(registry);
    // 34-37: NotificationsService, NotificationsController, NotificationPreferencesService,
    // NotificationTopicsService
    registerNotificationServices(registry);
    // 38 OnboardingService (below)
    // 31
    registry.lazy<UserSearchService>([](Registry &r) {
        // Kept as a pointer by the callback below, so the cache has to live as long as this
        // service.
        CacheController *cache = &r.get<CacheController>();
        auto service = std::make_unique<UserSearchService>(r.get<ApiConsumer>(), r.get<NetworkInfo>());
        // Configuration values with no built-in value; read from the settings store at each use.
        service->config = [cache] {
            UserSearchConfig config;
            // Reads one setting as text. A missing key and a value of another JSON type both give
            // no value: a stored number 5 is not turned into "5" but treated as not set.
            const auto text = [cache](const char *key) -> std::optional<QString> {
                const std::optional<nlohmann::ordered_json> v = cache->getterRaw(QString::fromLatin1(key));
                if (!v || !v->is_string())
                    return std::nullopt;
                return QString::fromStdString(v->get<std::string>());
            };
            config.pendingPasswordHash = text("pending_user_password_hash");
            // The development flavour brings its placeholder hash in its configuration and stores it
            // as the setting, so that customers can be added against the stand-in.
            if ((!config.pendingPasswordHash || config.pendingPasswordHash->isEmpty()) && EnvConfig::isDev() &&
                !EnvConfig::pendingUserPasswordHash().isEmpty()) {
                config.pendingPasswordHash = EnvConfig::pendingUserPasswordHash();
                // After this write the next call finds the stored text and skips the branch. In
                // other flavours the branch is not entered, so a missing setting stays missing and
                // the caller has to deal with that.
                cache->write(QStringLiteral("pending_user_password_hash"), config.pendingPasswordHash->toStdString());
            }
            return config;
        };
        Registry *registry = &r;
        service->currentOrganizationId = [registry]() -> std::optional<QString> {
            // Read from the sign-in service at each search, so that a switch of pharmacy takes
            // effect without rebuilding this service. A user without a role, or a role without an
            // organisation, gives no value; the id is optional itself and can be unset as well.
            const std::optional<Roles> role = registry->get<AuthService>().getCurrentRole();
            if (!role || !role->organization)
                return std::nullopt;
            return role->organization->id;
        };
        return service;
    });
    // 38
    registry.lazy<OnboardingService>([](Registry &r) {
        return std::make_unique<OnboardingService>(r.get<ApiConsumer>(), r.get<NetworkInfo>());
    });
    // 39
    registry.lazy<AllergiesService>([](Registry &) { return std::make_unique<AllergiesService>(); });
    // 40: a data controller, made available in the database phase and dropped at sign-out and switch.
    registry.lazy<AllergiesController>([](Registry &r) { return std::make_unique<AllergiesController>(r.get<AllergiesService>()); });
    databasePhaseHooks().addController<AllergiesController>(QStringLiteral("AllergiesController"));
    AuthController::addDataController<AllergiesController>(QStringLiteral("AllergiesController"));
    // Money: banks, cash box, expenses and the money ledger (41-46); the wallet transfers of place 52
    // are registered with them.
    // 41
    registry.lazy<BanksService>([](Registry &) { return std::make_unique<BanksService>(); });
    // 42
    registry.lazy<BanksController>([](Registry &r) { return std::make_unique<BanksController>(r.get<BanksService>()); });
    databasePhaseHooks().addController<BanksController>(QStringLiteral("BanksController"));
    AuthController::addDataController<BanksController>(QStringLiteral("BanksController"));
    // 43
    registry.lazy<ExpensesService>([](Registry &) { return std::make_unique<ExpensesService>(); });
    // 44
    registry.lazy<CashboxService>([](Registry &) { return std::make_unique<CashboxService>(); });
    // 45
    registry.lazy<CashboxCountsService>([](Registry &) { return std::make_unique<CashboxCountsService>(); });
    // 46
    registry.lazy<LedgerService>([](Registry &) { return std::make_unique<LedgerService>(); });
    // 52
    registry.lazy<WalletTransferService>([](Registry &) { return std::make_unique<WalletTransferService>(); });
    // 47
    registry.lazy<FixedAssetsService>([](Registry &) { return std::make_unique<FixedAssetsService>(); });
    // 48
    registry.lazy<LoansService>([](Registry &) { return std::make_unique<LoansService>(); });
    // 49
    registry.lazy<OrganizationPartnersService>([](Registry &) { return std::make_unique<OrganizationPartnersService>(); });
    // 50 ChainStockService        51 ChainTransferService      52 WalletTransferService
    // 53: joins the database-phase controllers after BanksController.
    registry.lazy<ExpensesController>([](Registry &r) {
        return std::make_unique<ExpensesController>(r.get<AuthController>(), r.get<ExpensesService>());
    });
    databasePhaseHooks().addController<ExpensesController>(QStringLiteral("ExpensesController"));
    AuthController::addDataController<ExpensesController>(QStringLiteral("ExpensesController"));
    // 54
    registry.lazy<OrdersRepository>([](Registry &) { return std::make_unique<OrdersRepository>(); });
    // 55
    registry.lazy<OrderRequestsService>([](Registry &) { return std::make_unique<OrderRequestsService>(); });
    // 56
    registry.lazy<PurchasingItemsService>([](Registry &) { return std::make_unique<PurchasingItemsService>(); });
    // 57
    registry.lazy<ShortagesService>([](Registry &r) { return std::make_unique<ShortagesService>(r.get<PurchasingItemsService>()); });
    // 58
    registry.lazy<ManualInvoicesService>([](Registry &r) { return std::make_unique<ManualInvoicesService>(r.get<ApiConsumer>()); });
    // 59: the seal images are cached under the application-support folder.
    registry.lazy<PharmacySealsService>([](Registry &r) {
        // The folder is passed as a function and asked for when it is needed. Qt builds this path
        // from the organisation and application names, so both have to be set before the first
        // use, and changing them later would move the cache.
        return std::make_unique<PharmacySealsService>(r.get<ApiConsumer>(), [] {
            return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        });
    });
    // 60: a data controller, made available in the database phase and dropped at sign-out and switch.
    registry.lazy<OrderRequestsController>([](Registry &r) {
        // Shares the product service with OrganizationProductsController, so both work on one
        // instance. Asking for this controller builds all three of its dependencies if they are
        // not there yet.
        return std::make_unique<OrderRequestsController>(r.get<AuthController>(), r.get<OrderRequestsService>(),
                                                         r.get<OrganizationProductsService>());
    });
    databasePhaseHooks().addController<OrderRequestsController>(QStringLiteral("OrderRequestsController"));
    AuthController::addDataController<OrderRequestsController>(QStringLiteral("OrderRequestsController"));
    // 61 StocktakingService
    // 62 StocktakingController
    // 63
    registry.lazy<ProfileService>([](Registry &r) {
        auto service = std::make_unique<ProfileService>(r.get<ApiConsumer>(), r.get<CacheController>(), r.get<NetworkInfo>());
        Registry *registry = &r;
        // Called with the user that the profile service has just fetched. It brings the sign-in
        // controller up to date, so the rest of the application does not go on showing the old
        // name, roles or country.
        service->userRefreshed = [registry](const User &user) {
            if (!registry->isRegistered<AuthController>())
                return;
            AuthController &auth = registry->get<AuthController>();
            // The user is stored before the signal goes out, because listeners read it from the
            // controller. One of them is the currency refresh of installCurrencySource(): a
            // changed country alters the currency of the amounts from here on. The logged-in flag
            // is left as it is.
            auth.user = user;
            emit auth.changed();
        };
        return service;
    });
    // Storages, chain membership and stocktaking records (25 StoragesService, 26 StoragesController,
    // 50 ChainStockService, 51 ChainTransferService, 61 StocktakingService).
    registry.lazy<StoragesService>([](Registry &) { return std::make_unique<StoragesService>(); });
    registry.lazy<StoragesController>([](Registry &r) { return std::make_unique<StoragesController>(r.get<StoragesService>()); });
    registry.lazy<ChainStockService>([](Registry &r) {
        auto service = std::make_unique<ChainStockService>(r.get<AuthService>());
        Registry *registry = &r;
        // The chain service gets the roles from three places, each through its own callback: the
        // role picked on the selection screen, the list shown there and the list of the signed-in
        // user. The controllers are looked up at each call, and one that is not registered gives
        // no role or an empty list, not an error.
        service->selectionSelectedRole = [registry]() -> std::optional<Roles> {
            if (!registry->isRegistered<PharmacySelectionController>())
                return std::nullopt;
            return registry->get<PharmacySelectionController>().selectedRole;
        };
        service->selectionRoles = [registry]() -> QList<Roles> {
            if (!registry->isRegistered<PharmacySelectionController>())
                return {};
            return registry->get<PharmacySelectionController>().roles;
        };
        service->controllerRoles = [registry]() -> QList<Roles> {
            if (!registry->isRegistered<AuthController>())
                return {};
            // The reference avoids copying the whole user. The list itself is returned by value,
            // so the caller keeps a valid list when the user is replaced or cleared afterwards.
            const std::optional<User> &user = registry->get<AuthController>().user;
            return user && user->roles ? *user->roles : QList<Roles>{};
        };
        return service;
    });
    registry.lazy<ChainTransferService>([](Registry &r) {
        // Uses the chain stock service built by the factory above, so the role callbacks set there
        // also apply to transfers.
        return std::make_unique<ChainTransferService>(r.get<AuthService>(), r.get<ChainStockService>());
    });
    registry.lazy<StocktakingService>([](Registry &r) {
        auto service = std::make_unique<StocktakingService>();
        Registry *registry = &r;
        // Returns how many parked upload entries were removed for one row of one table; 0 also
        // stands for a missing service. Both texts are taken by value, because the coroutine can
        // be suspended after its caller's own strings are gone.
        service->removeSidelinedByRowId = [registry](QString rowId, QString table) -> QCoro::Task<int> {
            if (!registry->isRegistered<SidelinedUploadsService>())
                co_return 0;
            const int removed = co_await registry->get<SidelinedUploadsService>().removeByRowId(rowId, table);
            co_return removed;
        };
        return service;
    });
    databasePhaseHooks().addController<StoragesController>(QStringLiteral("StoragesController"));
    registry.lazy<StocktakingController>([](Registry &r) {
        return std::make_unique<StocktakingController>(r.get<AuthService>(), r.get<StocktakingService>());
    });
    databasePhaseHooks().addController<StocktakingController>(QStringLiteral("StocktakingController"));
    AuthController::addDataController<StocktakingController>(QStringLiteral("StocktakingController"));
    // The hook below is shared by the whole program but keeps a pointer to this one registry. The
    // assignment replaces the hook of an earlier registry, and this registry has to be alive
    // whenever the database phase runs.
    Registry *storagesRegistry = &registry;
    databasePhaseHooks().sweepDeletedStocktakingResidue = [storagesRegistry]() -> QCoro::Task<void> {
        // Asking for the service here builds it if no screen has needed it yet, so the clean-up
        // does not depend on the stocktaking screens having been opened.
        co_await storagesRegistry->get<StocktakingService>().sweepDeletedStocktakingResidue();
    };
    // 64
    registry.lazy<ProfileController>([](Registry &) { return std::make_unique<ProfileController>(); });
    // This controller is built at start-up and is cleared in place at sign-out instead of being
    // dropped, so pointers to it stay valid. The step captures no registry; it looks the installed
    // one up when it runs and does nothing if the controller is not there.
    AuthController::addSignOutStep(QStringLiteral("ProfileController.clearSession"), [] {
        if (Registry::hasInstance() && Registry::instance().isRegistered<ProfileController>())
            Registry::instance().get<ProfileController>().clearSession();
    });
}

namespace {

// Amounts carry the currency of the signed-in user's country: the user held by the sign-in
// controller, else the one the sign-in service stored. Read again whenever the signed-in user
// changes and kept, so that a list of thousands of amounts, and a worker writing an export, read it
// without a look-up; gone with the controller.
void installCurrencySource(Registry &registry)
{
    // Holds the one value shared by the writer, which follows the sign-in controller, and the
    // readers, which can be on worker threads. Both sides go through the mutex, since an optional
    // with strings in it must not be read while it is being replaced.
    struct Cell {
        QMutex mutex;
        std::optional<CurrencySource> source;
        void set(std::optional<CurrencySource> value)
        {
            QMutexLocker lock(&mutex);
            source = std::move(value);
        }
    };
    // Owned jointly by the resolver and the connections below, so it stays valid whichever of them
    // goes last. Each call of this function makes a cell of its own: when the controller of an
    // earlier registry is destroyed later, it empties its own cell and not the new one.
    auto cell = std::make_shared<Cell>();
    CurrencyHelper::setCountryResolver([cell]() -> std::optional<CurrencySource> {
        // The lock is held while the return value is copied, so the caller gets a value of its
        // own. The resolver touches neither registry nor controller and can be called after both
        // are gone; it then returns no value.
        QMutexLocker lock(&cell->mutex);
        return cell->source;
    });
    AuthController *auth = &registry.get<AuthController>();
    Registry *r = &registry;
    const auto refresh = [r, auth, cell] {
        // Works on a copy of the user. With a user in the controller, that user's country decides;
        // with none, the stored user is tried. If there is still no user, or the user has no
        // country, the source stays unset and the cell is emptied, so the currency of a former
        // user does not linger.
        std::optional<User> user = auth->user;
        if (!user && r->isRegistered<AuthService>())
            user = r->get<AuthService>().getCurrentUser();
        std::optional<CurrencySource> source;
        if (user && user->country)
            source = CurrencySource{user->country->currency, user->country->icon};
        // The source is worked out before the lock is taken, so a reader waits only for the move.
        cell->set(std::move(source));
    };
    // The controller is also the context object, so the connection ends with it and the lambda
    // cannot run on a destroyed controller.
    QObject::connect(auth, &AuthController::changed, auth, refresh);
    // QObject sends this signal from its destructor, when the AuthController part has already been
    // destroyed. The lambda therefore uses the cell alone and must not read the controller.
    QObject::connect(auth, &QObject::destroyed, [cell] { cell->set(std::nullopt); });
    // Fills the cell now, because a user who was signed in before the connection was made would
    // otherwise count only after the next change.
    refresh();
}

} // namespace

// Builds the controllers that have to exist before the first screen. No constructor arguments are
// given here, so the factories have to be registered first: a call placed before
// registerControllers() would have nothing to build from. The order of the calls is the order in
// which the controllers come to life.
void putStartupControllers(Registry &registry)
{
    registry.put<LanguageController>();
    registry.put<ProfileController>();
    registry.put<PharmacySelectionController>();
    registry.put<NetworkController>();
    registry.put<HeaderController>();
    // The column choosers keep their choice in the shared header.
    CustomMultiSelectDropdown::selectionStore() = [](const QString &key, const QStringList &selected) {
        // The key tells the choosers apart, so each keeps its own list of columns. The store is
        // shared by the program and looks the header up at each call; without a header controller
        // the choice is simply not kept.
        if (Registry::hasInstance() && Registry::instance().isControllerRegistered<HeaderController>())
            Registry::instance().controller<HeaderController>().setHiddenFields(key, selected);
    };
    registry.put<DrawerScreenController>();
    registry.put<SettingsDrawerController>();
    registry.put<AdsController>();
    registry.put<AuthController>();
    // Has to follow the line that puts the sign-in controller, because it connects to that
    // instance and reads its user at once.
    installCurrencySource(registry);
    registry.put<CacheController>();
}

// The road from start to a chosen pharmacy: the database phase, maintenance, the screens it opens.
void wireStartRoad(Registry &registry)
{
    Registry *r = &registry;
    AuthService &auth = registry.get<AuthService>();
    // Set on this registry's service object and not on a shared slot, so a new registry needs it
    // set again. The lambda captures nothing, and the work starts only when the service calls it.
    auth.initPowerSync = []() -> QCoro::Task<void> { co_await initPowerSync(true); };
    // The token source outlives any one registry (a request may finish after a test's registry is
    // gone): it looks the installed registry up on every call.
    KaveloPowerSyncConnector::installedTokenSource() = {
        []() -> QCoro::Task<bool> {
            // Without a sign-in controller there is nobody to fetch a token for, and the answer is
            // the same false that a failed fetch gives.
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
                co_return false;
            const bool ok = co_await Registry::instance().get<AuthController>().getPowerSyncJWTToken();
            co_return ok;
        },
        []() -> std::optional<QString> {
            // The second callback passes on the error text that the sign-in controller holds. No
            // value means either that it has none or that there is no controller.
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
                return std::nullopt;
            return Registry::instance().get<AuthController>().powerSyncError;
        },
    };
    databasePhaseHooks().attachProductSearchWarmup = [] { ProductSearchIndexService::attachWarmup(); };
    databasePhaseHooks().attachProductCodeWarmup = [] { ProductCodeIndexService::attachWarmup(); };
    // Unlike the token source, this hook keeps a pointer to the given registry, so it has to be
    // set again for a new registry and must not be called once the old one is gone.
    databasePhaseHooks().currentPharmacyId = [r]() -> QString {
        const std::optional<Roles> role = r->get<AuthService>().getCurrentRole();
        // Three things can be missing: the role, its organisation and the organisation's id. In
        // each case the result is a null string, so callers test for an empty id instead of
        // handling an optional.
        if (!role || !role->organization || !role->organization->id)
            return QString();
        return *role->organization->id;
    };
    // The data controllers join databasePhaseHooks().controllers in this order as they are built:
    // CustomersController, StoragesController, SuppliersController, ProductsController,
    // OrganizationProductsController, AllergiesController, BanksController, ExpensesController,
    // OrderRequestsController, StocktakingController, EmployeesController, EmployeeShiftController,
    // ReportsController, FinancialController, PaymentController.
    installUiRequests();
    wireNotifications(registry);
    // The factory behind showHome of the pharmacy selection. Each call makes a new entry widget,
    // so returning home after a switch starts from a fresh screen and not from one that shows the
    // former pharmacy.
    ScreenFactories::homeEntry() = [] { return static_cast<QWidget *>(new HomeEntry()); };
    RouteTable::setScreen(QStringLiteral("/ads_screen"), [](const QVariantMap &) { return static_cast<QWidget *>(new AdsScreen()); });
    RouteTable::setScreen(QStringLiteral("/setup_wizard_screen"),
                          [](const QVariantMap &) { return static_cast<QWidget *>(new SetupWizardScreen(false)); });
    // The calls below let each area add its own routes. They run before AppStartup::run() creates
    // the root view, so the first navigation already finds them. A new area needs its call here,
    // or its paths stay unknown to the route table.
    registerFinancialDepartmentRoutes();
    registerSuppliersRoutes();
    registerPurchasingItemsRoutes();
    registerShortagesRoutes();
    registerPosRoutes();
    registerManualInvoicesRoutes();
    registerInventoryRoutes();
    registerCustomersRoutes();
    registerEmployeesRoutes();
    registerReportsRoutes();
    registerPaymentRoutes();
    registerChainTransferRoutes();
    registerOrdersItemsRoutes();
    registerCategoriesRoutes();
    registerSettingsRoutes();
    registerStudentRoutes();
}

QCoro::Task<void> initRescueSpool(Registry &registry)
{
    // A failure is printed and start-up goes on.
    QString failure;
    try {
        // The spool is also built inside the try, so a std::exception from its constructor is
        // handled like one from init().
        co_await registry.get<PendingSyncDumpSpool>().init();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // Tests for null and not for empty: an exception with an empty text gives an empty but
    // non-null string and is still printed.
    if (!failure.isNull())
        qWarning().noquote() << QStringLiteral("⚠️ Pending-sync-dump spool init failed: ") + failure;
}

// The order is fixed. Both registration functions come before putStartupControllers(), which
// builds from their factories, and wireStartRoad() then works on the sign-in service. The registry
// has to outlive the coroutine and the callbacks set on the way, as several keep a pointer to it.
// Apart from a spool failure, exceptions go on to the caller, and AppStartup::run() turns a
// std::exception into a null result.
QCoro::Task<void> initConfiguration(Registry &registry, SettingsAccess settings)
{
    qInfo().noquote() << "ℹ️ Registering services and controllers";
    // Awaited first because its result decides what is registered. A null pointer leaves
    // LegacyDatabase out of the registry, so users of that type have to ask whether it is
    // registered. Otherwise the factory holds a share of the pointer, which keeps the database
    // object alive after this function has ended.
    std::shared_ptr<LegacyDatabase> legacyDatabase = co_await LegacyDatabase::initDatabase();
    registerCoreServices(registry, legacyDatabase);
    registerControllers(registry, settings);
    putStartupControllers(registry);
    wireStartRoad(registry);
    // Awaited before start-up goes on, so the spool has finished its own preparation, or failed
    // with a warning, by the time the root view appears and a forced sign-out could need it.
    co_await initRescueSpool(registry);
    qInfo().noquote() << "✅ Services and controllers registered";
    co_return;
}
