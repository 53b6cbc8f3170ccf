#pragma once

#include "bindings/registry.h"
#include "bindings/settings_access.h"

#include <QCoro/QCoroTask>

#include <memory>

class LegacyDatabase;

// Fills the registry at start-up: the core services, the controllers (lazy single instances, in a
// fixed order), then the ten controllers started before the root view exists.
QCoro::Task<void> initConfiguration(Registry &registry, SettingsAccess settings);

// The legacy local database (opened first) is registered as the first service.
void registerCoreServices(Registry &registry, std::shared_ptr<LegacyDatabase> legacyDatabase = {});
void registerControllers(Registry &registry, const SettingsAccess &settings);
// Puts the start-up controllers into the controller registry, in their fixed order.
void putStartupControllers(Registry &registry);
// Connects the road from start to a chosen pharmacy: the database phase of a pharmacy selection,
// the maintenance lock of server answers, the home entry.
void wireStartRoad(Registry &registry);
// Opens the spool of rescue dumps once, after the core services are registered; never fails.
QCoro::Task<void> initRescueSpool(Registry &registry);
