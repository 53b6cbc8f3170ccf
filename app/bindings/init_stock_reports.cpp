/*
 * Enters the stock report controllers in three places at once through one template, so that the
 * lists cannot drift apart. The registry gets a lazy builder, the database phase hooks get an
 * entry that makes the controller available again in each phase, and AuthController gets the type
 * for its teardown. Nothing is built here, since a controller first comes into being at its first
 * lookup.
 */
#include "bindings/init_stock_reports.h"

#include "bindings/init_power_sync.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/reports/current_items_report_controller.h"
#include "controllers/reports/expired_items_report_controller.h"
#include "controllers/reports/inventory_report_controller.h"
#include "controllers/reports/item_movement_report_controller.h"
#include "controllers/reports/reorder_point_report_controller.h"
#include "controllers/reports/stagnant_items_report_controller.h"

namespace {
template <typename C>
void addStockReport(Registry &registry, const QString &name)
{
    // The controllers take no services from the registry, so the builder ignores its argument.
    registry.lazy<C>([](Registry &) { return std::make_unique<C>(); });
    // This appends to a list without looking for duplicates: a second registration would replace
    // the builder above but leave two entries here.
    databasePhaseHooks().addController<C>(name);
    AuthController::addDataController<C>(name);
}
} // namespace

void registerStockReportControllers(Registry &registry)
{
    // The order of these calls is the order in which the database phase makes the controllers
    // available.
    addStockReport<CurrentItemsReportController>(registry, QStringLiteral("CurrentItemsReportController"));
    addStockReport<ItemMovementReportController>(registry, QStringLiteral("ItemMovementReportController"));
    addStockReport<ItemReportMovementController>(registry, QStringLiteral("ItemReportMovementController"));
    addStockReport<ReorderPointReportController>(registry, QStringLiteral("ReorderPointReportController"));
    addStockReport<ExpiredItemsReportController>(registry, QStringLiteral("ExpiredItemsReportController"));
    addStockReport<StagnantItemsReportController>(registry, QStringLiteral("StagnantItemsReportController"));
    addStockReport<InventoryReportController>(registry, QStringLiteral("InventoryReportController"));
}
